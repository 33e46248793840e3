#pragma once
// Result label of a measurement: formats measured values in its page's unit and
// scale and follows its anchor point, keeping a user's drag offset. The unit,
// scale and frame ratio are asked of the page each time, never kept.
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
class MeasureContext;

class GraphicsText : public QGraphicsTextItem
{
    Q_OBJECT
public:
    enum { Type = QGraphicsItem::UserType + 3 };

    // `fixedUnit` -1: shows the page's unit; else always this one (UnitNone: text
    // the user types).
    explicit GraphicsText(int fixedUnit = -1, QGraphicsItem *parent = nullptr);
    int type() const override { return Type; }

    bool setValues(const QList<LabelRecord> &list);
    bool setValue(const LabelRecord &record);
    QString format(const LabelRecord &record) const;
    // The number and unit suffix a line shows ("px", "um", "°", …; areas carry
    // the length's suffix); false when the line is empty.
    bool shownValue(const LabelRecord &record, double *value, QString *suffix) const;
    double toPixels(double distance) const;
    // Shows the latest values again in the page's current unit and scale.
    void rebuild();
    void setAnchor(const QPointF &point);
    // Puts the label at `pos`, `offset` away from its anchor (an undone drag).
    void placeAt(const QPointF &pos, const QPointF &offset);
    void rescale(double k);

    void setOwner(GraphicsConnect *item) { owner = item; }
    GraphicsConnect *ownerItem() const { return owner; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // Shapes the text now (a restore does it in its slices), so that the first
    // paint only draws it.
    void prepareGlyphs();

    // What the label formats with: from its page, or pixels at 1 um per pixel
    // and frame ratio 1 outside one.
    int unitCode() const;
    double scaleValue() const;
    double factorValue() const;
    QPointF offsetValue() const { return offset; }
    QList<LabelRecord> recordList() const { return records; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString build(const QList<LabelRecord> &list) const;
    // The text layouts keep their shaped glyphs between paints.
    void keepGlyphs();
    // Diagonal of the page's picture in scene units; 0 while there is none.
    double pictureDiagonal() const;
    MeasureContext *page() const;

    QPointF lastPos;
    QPointF offset;
    int fixedUnit;
    QList<LabelRecord> records;
    GraphicsConnect *owner = nullptr;
    QString textBeforeEdit;  // the free text as it was when editing in place began
};
