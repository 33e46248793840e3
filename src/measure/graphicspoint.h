#pragma once
// Draggable point handle of a shape. A constrained handle keeps one coordinate of
// its reference position; every handle stays inside the scene rectangle.
#include <QGraphicsEllipseItem>
#include <QPointF>

class GraphicsConnect;
class MeasureContext;

class GraphicsPoint : public QGraphicsEllipseItem
{
public:
    enum { Type = QGraphicsItem::UserType + 2 };
    enum Constraint { Free = 0, XFixed = 1, YFixed = 2 };

    GraphicsPoint(const QPointF &position, MeasureContext *context, int constraint);
    int type() const override { return Type; }

    void setBasePos(const QPointF &point);
    QPointF basePosition() const { return basePos; }
    // Scales the reference position only (live rescale of the floating handle).
    void scaleBasePos(double k) { basePos *= k; }
    void setPenWidth(int width);
    void setPenColor(const QColor &color);
    void setOwner(GraphicsConnect *item) { owner = item; }
    GraphicsConnect *ownerItem() const { return owner; }
    int constraintCode() const { return constraint; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    GraphicsConnect *owner = nullptr;
    int constraint;
    QPointF basePos;
    MeasureContext *context;
};
