/*
 * Keeps a rectangle spanned by two handles in step with its label. updateGeometry() reads the
 * handles, stores the new rectangle, refreshes the label and then reports the change, while
 * followShape() goes the other way and puts the handles on the rectangle's corners.
 */
#include "measure/graphicsrect.h"

#include "measure/graphicspoint.h"
#include "measure/graphicstext.h"

#include <QPainter>
#include <cmath>

GraphicsRect::GraphicsRect(Base *model, GraphicsText *label, MeasureContext *page) : GraphicsConnect(model, label, page)
{
}

QRectF GraphicsRect::boundingRect() const
{
    return rect.normalized().adjusted(-10, -10, 10, 10);
}

void GraphicsRect::placeLabel()
{
    anchorLabel(rect.center());
}

void GraphicsRect::drawShape(QPainter *painter) const
{
    painter->drawRect(rect);
}

void GraphicsRect::followShape()
{
    if (points.size() < 2)
        return;
    points[0]->setBasePos(mapToScene(rect.topLeft()));
    points[1]->setBasePos(mapToScene(rect.topLeft() + QPointF(rect.width(), rect.height())));
}

void GraphicsRect::updateGeometry()
{
    if (points.size() < 2)
        return;
    const QPointF a = handlePos(0), b = handlePos(1);
    const QRectF r(a.x(), a.y(), b.x() - a.x(), b.y() - a.y());
    if (r.topLeft() == rect.topLeft() && QPointF(r.width(), r.height()) == QPointF(rect.width(), rect.height()))
        return;
    // Has to precede the assignment: boundingRect() is computed from rect, and the scene must
    // learn of the change while the old bounds still hold.
    prepareGeometryChange();
    rect = r;
    // The label is ready before the page hears of the change.
    updateLabel();
    update();
    reportUpdate();
}

QPainterPath GraphicsRect::shapePath() const
{
    QPainterPath path;
    if (rect.x() != 0 || rect.y() != 0 || rect.width() != 0 || rect.height() != 0)
        path.addRect(rect);
    return path;
}

QVariant GraphicsRect::updateLabel()
{
    if (!text)
        return false;
    // Sizes are signed, so the label takes absolute values: handles at (50, 40) and (20, 100) give
    // a width of -30 and a height of 60, shown in pixels as 30 and 60, with CLen 180 and Area
    // 1800.
    const double w = std::fabs(rect.width()), h = std::fabs(rect.height());
    return text->setValues({{QStringLiteral("Wid = %1%2\n"), w, false, false},
                            {QStringLiteral("Hei = %1%2\n"), h, false, false},
                            {QStringLiteral("CLen = %1%2\n"), 2 * (w + h), false, false},
                            {QStringLiteral("Area = %1%2"), w * h, true, false}});
}

bool GraphicsRect::paintExtra(QPainter *)
{
    // True only if the text changed, for example after a unit switch, so repainting an unchanged
    // label reports nothing.
    if (updateLabel().toBool())
        reportUpdate();
    return true;
}

void GraphicsRect::render(QPainter *painter, double k) const
{
    painter->drawRect(renderTransform(k).mapRect(rect));
}
