/*
 * Narrows a range of offsets until it keeps each included handle inside the picture, then holds a
 * drag to that range.
 */
#include "measure/measurecontext.h"

#include "measure/graphicspoint.h"

void MoveLimits::include(const QList<GraphicsPoint *> &handles, const QRectF &picture)
{
    for (GraphicsPoint *p : handles) {
        const QPointF q = p->scenePos();
        // A handle at x 30 in a picture 100 wide leaves -30 to 70.
        lowX = qMax(lowX, -q.x());
        lowY = qMax(lowY, -q.y());
        highX = qMin(highX, picture.width() - q.x());
        highY = qMin(highY, picture.height() - q.y());
    }
}

QPointF MoveLimits::clamp(const QPointF &delta) const
{
    QPointF d = delta;
    if (d.x() < lowX)
        d.setX(lowX);
    else if (d.x() > highX)
        d.setX(highX);
    if (d.y() < lowY)
        d.setY(lowY);
    else if (d.y() > highY)
        d.setY(highY);
    return d;
}
