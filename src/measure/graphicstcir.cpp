/*
 * Draws one circle, or two joined from centre to centre, and lists their sizes and distance.
 */
#include "measure/graphicstcir.h"

#include <cmath>

QVariant GraphicsTCir::updateLabel()
{
    return circleStep([this](const CircleFit &c1, QPainterPath &p, QList<LabelRecord> &lines) {
        const double r1 = c1.radius;
        p = circlePath(c1);
        CircleFit c2;
        // Six points alone are not enough: while the last two coincide, as right after a click,
        // circleThrough is not asked and c2 keeps its default, so the label stays with the first
        // circle.
        if (keyPoints.size() == 6 && keyPoints[4] != keyPoints[5])
            c2 = circleThrough(keyPoints[3], keyPoints[4], keyPoints[5]);
        // Until the second circle is defined only the first one is shown.
        const bool both = c2.isValid();
        lines = circleLines(QStringLiteral("1"), r1, 2 * M_PI * r1, !both);
        if (both) {
            const double r2 = c2.radius;
            p.addPath(circlePath(c2));
            p.moveTo(c1.centre);
            p.lineTo(c2.centre);
            lines += circleLines(QStringLiteral("2"), r2, 2 * M_PI * r2, false);
            lines.append({QStringLiteral("Dis = %1%2"), QLineF(c1.centre, c2.centre).length(), false, false});
        }
    });
}

bool GraphicsTCir::paintExtra(QPainter *)
{
    return anchorAt(0);
}
