#include "measure/graphicstcir.h"

#include "measure/measuregeometry.h"

#include <cmath>

QVariant GraphicsTCir::updateLabel()
{
    if (keyPoints.size() < 3 || !text)
        return false;
    const CircleFit c1 = circleThrough(keyPoints[0], keyPoints[1], keyPoints[2]);
    QPainterPath p;
    QList<LabelRecord> lines;
    if (c1.isValid()) {
        const double r1 = c1.radius;
        p = circlePath(c1);
        CircleFit c2;
        if (keyPoints.size() == 6 && keyPoints[4] != keyPoints[5])
            c2 = circleThrough(keyPoints[3], keyPoints[4], keyPoints[5]);
        // Until the second circle is defined only the first one is shown.
        if (c2.isValid()) {
            const double r2 = c2.radius;
            p.addPath(circlePath(c2));
            p.moveTo(c1.centre);
            p.lineTo(c2.centre);
            lines = circleLines(QStringLiteral("1"), r1, 2 * M_PI * r1, false);
            lines += circleLines(QStringLiteral("2"), r2, 2 * M_PI * r2, false);
            lines.append({QStringLiteral("Dis = %1%2"), QLineF(c1.centre, c2.centre).length(), false, false});
        } else {
            lines = circleLines(QStringLiteral("1"), r1, 2 * M_PI * r1, true);
        }
    }
    const bool geometry = setPath(p);
    const bool label = text->setValues(lines);
    return geometry || label;
}

bool GraphicsTCir::paintExtra(QPainter *)
{
    if (!keyPoints.isEmpty())
        anchorLabel(keyPoints[0]);
    return true;
}
