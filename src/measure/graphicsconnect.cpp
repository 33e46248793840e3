/*
 * Keeps a measurement's handles, shape and label in step and handles selection, dragging and pens
 * for the concrete shapes. paint first calls prepareToDraw: an unselected item rebuilds its
 * geometry from the handles, a selected one moves the handles onto its geometry, and then the
 * label is placed. A drag passes through itemChange, which limits the step before it happens and
 * moves the handles after it. Results reach the page through reportUpdate as an itemUpdate signal
 * carrying the model.
 */
#include "measure/graphicsconnect.h"

#include <QImage>
#include <QPainter>

#include "measure/graphicspoint.h"
#include "measure/graphicstext.h"
#include "measure/measurecontext.h"
#include "measure/measureevents.h"
#include "measure/base.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPathStroker>

GraphicsConnect::GraphicsConnect(Base *model, GraphicsText *label, MeasureContext *page)
    : points(model->pointList()), text(label), context(page), base(model)
{
    // Without ItemSendsGeometryChanges Qt would not report moves to itemChange, and both the
    // picture limit and the handle tracking there would stop working.
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemSendsGeometryChanges);
    setCursor(Qt::SizeAllCursor);
    for (GraphicsPoint *p : qAsConst(points))
        p->setOwner(this);
    if (text)
        text->setOwner(this);
}

QColor GraphicsConnect::highlightColor()
{
    return QColor(0, 120, 215);
}

void GraphicsConnect::selectionChanged()
{
    bool on = isSelected() || (text && text->isSelected());
    for (GraphicsPoint *p : qAsConst(points))
        on = on || p->isSelected();
    if (on == highlighted)
        return;
    highlighted = on;
    update();
    for (GraphicsPoint *p : qAsConst(points))
        p->update();
    if (text)
        text->update();
}

QPainterPath GraphicsConnect::shape() const
{
    const QPainterPath path = shapePath();
    if (path.isEmpty() || linePen.style() == Qt::NoPen)
        return path;
    // Only the stroke is hit, never the inside of a closed outline.
    QPainterPathStroker stroker;
    stroker.setCapStyle(linePen.capStyle());
    stroker.setJoinStyle(linePen.joinStyle());
    stroker.setMiterLimit(linePen.miterLimit());
    // Pens of width 0 or 1 get a hit area 4 units wide and width 3 gets 6, so thin lines can still
    // be grabbed.
    stroker.setWidth(linePen.width() > 1 ? linePen.width() + 3 : 4);
    return stroker.createStroke(path);
}

void GraphicsConnect::prepareToDraw()
{
    if (!isSelected())
        updateGeometry();
    else
        followShape();
    placeLabel();
}

void GraphicsConnect::settle()
{
    if (!hasOutline())
        return;
    prepareToDraw();
    // Some families place their label as they draw their extras: drawn here
    // onto a scratch picture, for those moves only.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.setPen(linePen);
    paintExtra(&painter);
}

void GraphicsConnect::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!hasOutline())
        return;
    prepareToDraw();
    painter->setPen(linePen);
    drawShape(painter);
    paintExtra(painter);
}

void GraphicsConnect::anchorLabel(const QPointF &itemPoint)
{
    if (text)
        text->setAnchor(mapToScene(itemPoint));
}

bool GraphicsConnect::paintExtra(QPainter *)
{
    return false;
}

QPointF GraphicsConnect::extraPoint() const
{
    return QPointF(0, 0);
}

void GraphicsConnect::setPenWidth(int width)
{
    linePen.setWidth(width);
    prepareGeometryChange();
    update();
}

void GraphicsConnect::setPenColor(const QColor &color)
{
    linePen.setColor(color);
    prepareGeometryChange();
    update();
}

bool GraphicsConnect::isMovable() const
{
    return flags() & QGraphicsItem::ItemIsMovable;
}

void GraphicsConnect::setMovable(bool movable)
{
    // Handles and label carry the flag too; otherwise a locked measurement could still be changed
    // by dragging a handle.
    setFlag(QGraphicsItem::ItemIsMovable, movable);
    for (GraphicsPoint *p : qAsConst(points))
        p->setFlag(QGraphicsItem::ItemIsMovable, movable);
    if (text)
        text->setFlag(QGraphicsItem::ItemIsMovable, movable);
}

void GraphicsConnect::addPoint(GraphicsPoint *point)
{
    points.append(point);
    point->setOwner(this);
}

void GraphicsConnect::removeLastPoint()
{
    // Only the pointer leaves the list; the handle itself is not deleted here.
    if (!points.isEmpty())
        points.removeLast();
}

bool GraphicsConnect::refresh()
{
    // Runs updateLabel without updateGeometry. refresh itself emits no itemUpdate; the caller
    // learns of a change from the return value.
    const bool changed = updateLabel().toBool();
    prepareGeometryChange();
    update();
    return changed;
}

QVariant GraphicsConnect::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == QGraphicsItem::ItemPositionChange && context && context->hasPicture()) {
        // Stop the whole shape where any handle would leave the picture. The
        // handle that goes furthest out decides, so two handles beyond one
        // edge do not push the shape back twice. Several selected shapes
        // dragged together share one limit and keep their arrangement.
        MoveLimits limits;
        if (!isSelected() || !context->selectionMoveLimits(&limits))
            limits.include(points, context->pictureBounds());
        // pos() is still the old position here, so the clamp works on the step: from x 10 to a
        // proposed 30 the step is 20, and if only 5 is allowed the item lands at 15.
        return pos() + limits.clamp(value.toPointF() - pos());
    }
    if (change == QGraphicsItem::ItemSelectedHasChanged)
        selectionChanged();
    if (change == QGraphicsItem::ItemPositionHasChanged) {
        // Handles follow at once, so the next step's clamping sees where they are.
        followShape();
    }
    return QGraphicsItem::itemChange(change, value);
}

QPointF GraphicsConnect::handlePos(int i) const
{
    return mapFromItem(points.at(i), 0, 0);
}

void GraphicsConnect::announceChange()
{
    prepareGeometryChange();
    update();
    reportUpdate();
}

void GraphicsConnect::reportUpdate()
{
    if (context)
        emit context->events()->itemUpdate(base);
}

QTransform GraphicsConnect::renderTransform(double k) const
{
    // The scene transform applies first, then k: item point (10, 20) of a shape at (5, 0) lies at
    // (15, 20) in the scene and at (30, 40) for k = 2.
    return sceneTransform() * QTransform::fromScale(k, k);
}
