#include "measure/graphicscir.h"

#include "measure/measuregeometry.h"

QVariant GraphicsCir::updateLabel()
{
    if (keyPoints.size() < 3 || !text)
        return false;
    const CircleFit c = circleThrough(keyPoints[0], keyPoints[1], keyPoints[2]);
    QPainterPath p;
    QList<LabelRecord> lines;
    if (c.isValid()) {
        p = circlePath(c);
        lines = circleLines(QString(), c.radius, p.length(), true);
    }
    const bool geometry = setPath(p);
    const bool label = text->setValues(lines);
    return geometry || label;
}

bool GraphicsCir::paintExtra(QPainter *)
{
    if (!keyPoints.isEmpty())
        anchorLabel(keyPoints[0]);
    return true;
}
