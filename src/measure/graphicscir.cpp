/*
 * Outlines the circle through three key points, lists its radius, circumference and area, and
 * anchors the label at key point 0.
 */
#include "measure/graphicscir.h"

#include <cmath>

QVariant GraphicsCir::updateLabel()
{
    return circleStep([](const CircleFit &c, QPainterPath &p, QList<LabelRecord> &lines) {
        p = circlePath(c);
        lines = circleLines(QString(), c.radius, 2 * M_PI * c.radius, true);
    });
}

bool GraphicsCir::paintExtra(QPainter *)
{
    return anchorAt(0);
}
