/*
 * Fits a circle through three handles and keeps its radius, -1 for none, from which
 * calibrationLength gives the diameter: 40 for radius 20, 0 without a circle.
 */
#include "measure/graphicsccali.h"

#include "measure/measuregeometry.h"

#include <cmath>

QVariant GraphicsCCali::updateLabel()
{
    if (keyPoints.size() < 3)
        return false;
    const CircleFit c = circleThrough(keyPoints[0], keyPoints[1], keyPoints[2]);
    radius = c.isValid() ? c.radius : -1;
    setPath(c.isValid() ? circlePath(c) : QPainterPath());
    return true;
}

bool GraphicsCCali::paintExtra(QPainter *)
{
    return false;
}

double GraphicsCCali::calibrationLength() const
{
    return radius > 0 && std::isfinite(radius) ? 2 * radius : 0.0;
}
