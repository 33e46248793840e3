/*
 * Draws one crosshair line and, given a context, confines its movement to one axis inside the
 * picture. A proposed position passes through itemChange, which announces it, pins the other
 * coordinate to 0 and clamps the rest; once the move is done, itemChange stores the position as a
 * fraction of the picture. placeRelative goes the other way, from fraction to position, with
 * placing set so that the stored fraction survives. Picking uses a tolerance in screen pixels,
 * converted by the zoom of the scene's first view.
 */
#include "measure/graphicscross.h"

#include "measure/crossgrid.h"
#include "measure/measurecontext.h"
#include "measure/measureevents.h"

#include <QCursor>
#include <QGraphicsView>
#include <QPainter>
#include <QPainterPathStroker>
#include <cmath>

GraphicsCross::GraphicsCross(int lineDirection, CrossGrid *owner, MeasureContext *page)
    : direction(lineDirection), grid(owner), context(page)
{
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemSendsGeometryChanges);
    setCursor(Qt::SizeAllCursor);
}

double GraphicsCross::pickTolerance() const
{
    // In scene units at the zoom the page is shown at.
    double scale = 1.0;
    if (scene() && !scene()->views().isEmpty()) {
        const QTransform t = scene()->views().first()->transform();
        // The root of the determinant is the zoom: at 2x it is sqrt(4) = 2, so 3 screen pixels
        // become 1.5 scene units.
        scale = std::sqrt(std::abs(t.determinant()));
    }
    return pickPixels / (scale > 1e-6 && std::isfinite(scale) ? scale : 1.0);
}

QRectF GraphicsCross::boundingRect() const
{
    QRectF r = QGraphicsLineItem::boundingRect();
    // Half a unit on each side matches the minimum width of 1 that shape() strokes.
    if (pen().widthF() == 0)
        r.adjust(-0.5, -0.5, 0.5, 0.5);
    const double d = pickTolerance();
    return r.adjusted(-d, -d, d, d);
}

QPainterPath GraphicsCross::shape() const
{
    QPainterPath path;
    path.moveTo(line().p1());
    path.lineTo(line().p2());
    QPainterPathStroker stroker;
    stroker.setWidth(qMax(1.0, pen().widthF()) + 2 * pickTolerance());
    stroker.setCapStyle(Qt::FlatCap);
    return stroker.createStroke(path);
}

void GraphicsCross::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // No selection outline: the line itself is what the user sees and drags.
    painter->setPen(pen());
    painter->drawLine(line());
}

bool GraphicsCross::isMovable() const
{
    return flags() & QGraphicsItem::ItemIsMovable;
}

void GraphicsCross::setPenWidth(int width)
{
    QPen p = pen();
    p.setWidth(width);
    setPen(p);
}

void GraphicsCross::setPenColor(const QColor &color)
{
    QPen p = pen();
    p.setColor(color);
    setPen(p);
}

void GraphicsCross::remove()
{
    if (grid)
        grid->remove(this);
}

void GraphicsCross::placeRelative(const QPointF &fraction, const QSizeF &size)
{
    relative = fraction;
    hasRelative = true;
    // On a picture 800 wide a fraction of 1.0 asks for x 800 and is clamped to 799; without this
    // flag itemChange would store 0.99875 in place of the given fraction.
    placing = true;
    setPos(direction == Vertical ? fraction.x() * size.width() : 0,
           direction == Horizontal ? fraction.y() * size.height() : 0);
    placing = false;
}

QVariant GraphicsCross::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == QGraphicsItem::ItemPositionHasChanged && context && !placing && context->hasPicture()) {
        const QRectF r = context->pictureBounds();
        if (r.width() > 0 && r.height() > 0) {
            const QPointF p = pos();
            relative = QPointF(p.x() / r.width(), p.y() / r.height());
            hasRelative = true;
        }
    }
    if (change != QGraphicsItem::ItemPositionChange || !context)
        return QGraphicsLineItem::itemChange(change, value);
    emit context->events()->crossStatusChanged(nullptr);
    QPointF p = value.toPointF();
    if (direction == Horizontal)
        p.setX(0);
    else if (direction == Vertical)
        p.setY(0);
    const QRectF r = context->pictureBounds();
    if (p.x() < 0)
        p.setX(0);
    if (p.y() < 0)
        p.setY(0);
    // The upper limit is width - 1: on width 800 a proposed 805 becomes 799. With a width or
    // height of 0 only the lower limit holds on that axis.
    if (r.width() > 0 && p.x() >= r.width())
        p.setX(r.width() - 1);
    if (r.height() > 0 && p.y() >= r.height())
        p.setY(r.height() - 1);
    return p;
}
