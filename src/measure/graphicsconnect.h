#pragma once
// Graphics item of a measurement: turns the model's handles into geometry,
// paints it, places the label, and keeps handles and shape together.
#include "common/types.h"

#include <QGraphicsItem>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QVariant>

class Base;
class GraphicsPoint;
class GraphicsText;
class MeasureContext;
class QPainter;

class GraphicsConnect : public QGraphicsItem
{
public:
    enum { Type = QGraphicsItem::UserType + 1 };

    GraphicsConnect(Base *base, GraphicsText *text, MeasureContext *context);

    QPainterPath shape() const override;
    int type() const override { return Type; }
    // Keeps handles and shape together (the shape follows its handles, or the
    // handles follow a dragged shape), places the label, draws the shape.
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // What paint() moves (handles and shape together, the label placed), done
    // without painting: a first paint then finds nothing to move, and asks for
    // no second one.
    void settle();

    virtual void updateGeometry() = 0;
    virtual QPainterPath shapePath() const = 0;
    // Recomputes the type's derived geometry and label; true when either changed.
    virtual QVariant updateLabel() = 0;
    virtual bool paintExtra(QPainter *painter);
    virtual QPointF extraPoint() const;
    // Paints the shape onto a saved picture: scene coordinates times k, own pen.
    virtual void render(QPainter *painter, double k) const = 0;
    // Moves the handles onto the geometry while the whole shape is dragged.
    virtual void followShape() = 0;
    // A ring or line distance, for the families whose construction uses one.
    virtual void setDistance(DrawProperty, double) { }
    // What a calibration shape measured, in scene units; 0 when it measured nothing.
    virtual double calibrationLength() const { return 0; }

    void setPenWidth(int width);
    void setPenColor(const QColor &color);
    QPen pen() const { return linePen; }
    bool isMovable() const;
    void setMovable(bool movable);
    void addPoint(GraphicsPoint *point);
    void removeLastPoint();
    // Re-runs the construction after a change of distances, scale, unit or frame
    // ratio; true when the result changed.
    bool refresh();

    // The measurement is selected: its item, one of its handles or its label.
    // Its handles and label are then drawn highlighted.
    bool isHighlighted() const { return highlighted; }
    void selectionChanged();
    static QColor highlightColor();

    QList<GraphicsPoint *> pointList() const { return points; }
    GraphicsText *label() const { return text; }
    Base *model() const { return base; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    // Steps of paint() that differ by family.
    virtual bool hasOutline() const { return true; }
    virtual void placeLabel() { }
    virtual void drawShape(QPainter *painter) const = 0;
    // Moves the label to a point given in item coordinates.
    void anchorLabel(const QPointF &itemPoint);
    // Handle i in this item's coordinates.
    QPointF handlePos(int i) const;
    void announceChange();
    // Tells the page the results or the text may have changed.
    void reportUpdate();
    // The steps of paint() before it draws.
    void prepareToDraw();
    // Item coordinates to picture coordinates for rendering.
    QTransform renderTransform(double k) const;

    QList<GraphicsPoint *> points;
    GraphicsText *text;
    MeasureContext *context;
    Base *base;
    QPen linePen;
    bool highlighted = false;
};
