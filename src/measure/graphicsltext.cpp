/*
 * Rebuilds the arrow path from the first two key points, and paintExtra() anchors the label at
 * their midpoint.
 */
#include "measure/graphicsltext.h"

#include <cmath>

QVariant GraphicsLText::updateLabel()
{
    if (keyPoints.size() < 2)
        return false;
    const QPointF a = keyPoints[0], b = keyPoints[1];
    const double t = std::atan2(b.y() - a.y(), a.x() - b.x());
    // The barbs lie 30 degrees either side of the shaft: with a = (0, 0) and b = (100, 0), t is pi
    // and they start near (82.7, -10) and (82.7, 10).
    const QPointF barb1 = b + 20 * QPointF(std::sin(t + M_PI / 3), std::cos(t + M_PI / 3));
    const QPointF barb2 = b + 20 * QPointF(std::sin(t + M_PI - M_PI / 3), std::cos(t + M_PI - M_PI / 3));
    QPainterPath p;
    p.moveTo(a);
    p.lineTo(b);
    p.moveTo(barb1);
    p.lineTo(b);
    p.lineTo(barb2);
    setPath(p);
    return true;
}

bool GraphicsLText::paintExtra(QPainter *)
{
    if (keyPoints.size() < 2)
        return false;
    anchorLabel((keyPoints[0] + keyPoints[1]) / 2);
    // The text may have been edited in place.
    reportUpdate();
    return true;
}
