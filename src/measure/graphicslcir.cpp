/*
 * Outlines a circle and, once a fourth key point exists, adds a line from the centre to it.
 */
#include "measure/graphicslcir.h"

#include <cmath>

QVariant GraphicsLCir::updateLabel()
{
    return circleStep([this](const CircleFit &c, QPainterPath &p, QList<LabelRecord> &lines) {
        const double r = c.radius;
        p = circlePath(c);
        const bool withLine = keyPoints.size() == 4;
        // With a Len row to follow, the area row must keep its newline.
        lines = circleLines(QString(), r, 2 * M_PI * r, !withLine);
        if (withLine) {
            p.moveTo(c.centre);
            p.lineTo(keyPoints[3]);
            lines.append({QStringLiteral("Len = %1%2"), QLineF(c.centre, keyPoints[3]).length(), false, false});
        }
    });
}

bool GraphicsLCir::paintExtra(QPainter *)
{
    return anchorAt(0);
}
