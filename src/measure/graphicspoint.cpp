/*
 * Draws a handle and turns its moves into changes of the owning shape. A move, by mouse or by
 * code, passes through itemChange(), which first bends the proposed position to the constraint and
 * the picture and then, once it is applied, has the owner recompute if the handle is selected.
 * Selection changes go to the owner too, and paint() asks it whether to highlight.
 */
#include "measure/graphicspoint.h"

#include "measure/graphicsconnect.h"
#include "measure/measurecontext.h"

#include <QCursor>
#include <QPainter>
#include <QPen>

GraphicsPoint::GraphicsPoint(const QPointF &position, MeasureContext *page, int keep)
    : constraint(keep), basePos(position), context(page)
{
    setRect(-7, -7, 15, 15);
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemSendsGeometryChanges);
    setCursor(Qt::SizeAllCursor);
    // Comes after setFlags(): without ItemSendsGeometryChanges, itemChange() would not hear of
    // this move and could not limit it.
    setPos(position);
}

void GraphicsPoint::setBasePos(const QPointF &point)
{
    // Set first because itemChange() reads it during setPos(); a YFixed handle would otherwise
    // snap back to its old y.
    basePos = point;
    setPos(point);
}

void GraphicsPoint::setPenWidth(int width)
{
    QPen p = pen();
    p.setWidth(width);
    setPen(p);
}

void GraphicsPoint::setPenColor(const QColor &color)
{
    QPen p = pen();
    p.setColor(color);
    setPen(p);
}

void GraphicsPoint::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (!owner || !owner->isHighlighted()) {
        QGraphicsEllipseItem::paint(painter, option, widget);
        return;
    }
    // Same size as ever, in the selection colour and filled.
    QPen p = pen();
    p.setColor(GraphicsConnect::highlightColor());
    QColor fill = GraphicsConnect::highlightColor();
    fill.setAlpha(110);
    painter->setPen(p);
    painter->setBrush(fill);
    painter->drawEllipse(rect());
}

QVariant GraphicsPoint::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == QGraphicsItem::ItemSelectedHasChanged && owner)
        owner->selectionChanged();
    if (change == QGraphicsItem::ItemPositionChange) {
        QPointF p = value.toPointF();
        if (constraint == YFixed)
            p.setY(basePos.y());
        else if (constraint == XFixed)
            p.setX(basePos.x());
        // Runs after the constraint, so the picture's edge wins: a fixed y of -5 becomes 0, and x
        // = 700 in a picture 640 wide becomes 640.
        if (context && context->hasPicture()) {
            const QRectF r = context->pictureBounds();
            if (p.x() < 0)
                p.setX(0);
            if (p.y() < 0)
                p.setY(0);
            if (p.x() > r.width())
                p.setX(r.width());
            if (p.y() > r.height())
                p.setY(r.height());
        }
        return p;
    }
    if (change == QGraphicsItem::ItemPositionHasChanged && owner && isSelected()) {
        // The user drags this handle: the shape and its result follow at once.
        owner->updateGeometry();
    }
    return QGraphicsEllipseItem::itemChange(change, value);
}
