#include "measure/graphicscir.h"

QVariant GraphicsCir::updateLabel()
{
    return circleStep([](const CircleFit &c, QPainterPath &p, QList<LabelRecord> &lines) {
        p = circlePath(c);
        lines = circleLines(QString(), c.radius, p.length(), true);
    });
}

bool GraphicsCir::paintExtra(QPainter *)
{
    return anchorAt(0);
}
