#include "measure/graphicslcir.h"

#include "measure/measuregeometry.h"

#include <cmath>

QVariant GraphicsLCir::updateLabel()
{
    if (keyPoints.size() < 3 || !text)
        return false;
    const CircleFit c = circleThrough(keyPoints[0], keyPoints[1], keyPoints[2]);
    QPainterPath p;
    QList<LabelRecord> lines;
    if (c.isValid()) {
        const double r = c.radius;
        p = circlePath(c);
        if (keyPoints.size() == 4) {
            p.moveTo(c.centre);
            p.lineTo(keyPoints[3]);
            lines = circleLines(QString(), r, 2 * M_PI * r, false);
            lines.append({QStringLiteral("Len = %1%2"), QLineF(c.centre, keyPoints[3]).length(), false, false});
        } else {
            lines = circleLines(QString(), r, 2 * M_PI * r, true);
        }
    }
    const bool geometry = setPath(p);
    const bool label = text->setValues(lines);
    return geometry || label;
}

bool GraphicsLCir::paintExtra(QPainter *)
{
    if (!keyPoints.isEmpty())
        anchorLabel(keyPoints[0]);
    return true;
}
