#include "measure/graphicspar.h"

#include "measure/graphicspoint.h"
#include "measure/graphicstext.h"
#include "measure/measuregeometry.h"

QVariant GraphicsPar::updateLabel()
{
    if (points.size() < 3 || !text)
        return false;
    const QPointF h2 = handlePos(2);
    const QPointF m = (line.p1() + line.p2()) / 2;
    const QLineF candidate(line.p1() + h2 - m, line.p2() + h2 - m);
    const bool geometry = !sameLine(candidate, line2);
    line2 = candidate;
    // Found again even when the copy stays put: handles 0 and 1 moved together
    // leave the copy where it was but change the distance.
    const QPointF d = line2.p2() - line2.p1();
    const double dd = QPointF::dotProduct(d, d);
    const double t = dd > 0 ? QPointF::dotProduct(m - line2.p1(), d) / dd : 0;
    foot = line2.p1() + t * d;
    // The label follows the first line too, even when the copy stays put.
    const bool label = text->setValues({{QStringLiteral("Len = %1%2\n"), line.length(), false, false},
                                        {QStringLiteral("Dis = %1%2"), QLineF(m, foot).length(), false, false}});
    return geometry || label;
}

bool GraphicsPar::paintExtra(QPainter *)
{
    return !foot.isNull();
}

void GraphicsPar::followShape()
{
    GraphicsLine::followShape();
    if (!foot.isNull() && points.size() >= 3)
        points[2]->setBasePos(mapToScene((line2.p1() + line2.p2()) / 2));
}
