#pragma once
// Result label of a measurement: formats measured values in the chosen unit and
// follows its anchor point, keeping a user's drag offset.
#include <QGraphicsTextItem>
#include <QList>
#include <QPointF>
#include <QString>

// One line of a label. `format` holds %1 for the number and %2 for the unit suffix.
struct LabelRecord {
    QString format;
    double value = 0;  // scene units: pixels, square pixels or degrees
    bool isArea = false;
    bool isAngle = false;
};

class GraphicsConnect;

class GraphicsText : public QGraphicsTextItem
{
    Q_OBJECT
public:
    enum { Type = QGraphicsItem::UserType + 3 };

    GraphicsText(double scale, int unit, QGraphicsItem *parent = nullptr);
    int type() const override { return Type; }

    void setUnit(int unit);
    void setScale(double scale);
    void setFactor(double factor);
    bool setValues(const QList<LabelRecord> &list);
    bool setValue(const LabelRecord &record);
    QString format(const LabelRecord &record) const;
    // The number and unit suffix a line shows ("px", "um", "°", …; areas carry
    // the length's suffix); false when the line is empty.
    bool shownValue(const LabelRecord &record, double *value, QString *suffix) const;
    double toPixels(double distance) const;
    void setAnchor(const QPointF &point);
    // Puts the label at `pos`, `offset` away from its anchor (an undone drag).
    void placeAt(const QPointF &pos, const QPointF &offset);
    void rescale(double k);

    void setOwner(GraphicsConnect *item) { owner = item; }
    GraphicsConnect *ownerItem() const { return owner; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    int unitCode() const { return unit; }
    double scaleValue() const { return labelScale; }
    double factorValue() const { return factor; }
    QPointF offsetValue() const { return offset; }
    QList<LabelRecord> recordList() const { return records; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString build(const QList<LabelRecord> &list) const;
    // Diagonal of the page's picture in scene units; 0 while there is none.
    double pictureDiagonal() const;
    void rebuild();

    QPointF lastPos;
    QPointF offset;
    int unit;
    double labelScale;
    double factor = 1.0;
    QList<LabelRecord> records;
    GraphicsConnect *owner = nullptr;
};
