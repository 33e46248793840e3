/*
 * Drops a perpendicular from handle 2 onto the line and reports its length, with a dashed
 * extension where the foot lies beyond the segment.
 */
#include "measure/graphicsver.h"

#include "measure/graphicspoint.h"
#include "measure/graphicstext.h"
#include "measure/measuregeometry.h"

#include <QPainter>
#include <cmath>

QVariant GraphicsVer::updateLabel()
{
    if (points.size() < 3 || !text)
        return false;
    const QPointF h0 = line.p1();
    const QPointF h2 = handlePos(2);
    const QPointF d = h0 - line.p2();
    // The projection is not limited to the segment. With h0 (0,0), the other end (10,0) and h2
    // (14,3), d is (-10,0), dd 100 and the dot product -140, so the foot is -1.4 * d = (14,0) and
    // the distance 3.
    const double dd = QPointF::dotProduct(d, d);
    // With handles 0 and 1 on one spot the line is a point: measure to it.
    const QPointF foot = dd > 0 ? h0 + QPointF::dotProduct(h2 - h0, d) / dd * d : h0;
    const QLineF candidate(h2, foot);
    const bool geometry = !sameLine(candidate, line2);
    line2 = candidate;
    const bool label = text->setValues({{QStringLiteral("Len = %1%2\n"), line.length(), false, false},
                                        {QStringLiteral("Dis = %1%2"), line2.length(), false, false}});
    return geometry || label;
}

QList<QLineF> GraphicsVer::dashedLines() const
{
    if (lineAbsent(line2))
        return {};
    const QPointF foot = line2.p2();
    const double x1 = line.x1(), x2 = line.x2(), fx = foot.x();
    if ((x1 < fx && fx < x2) || (x2 < fx && fx <= x1))
        return {};
    const QPointF end = std::fabs(x1 - fx) < std::fabs(x2 - fx) ? line.p1() : line.p2();
    return {QLineF(end, foot)};
}

void GraphicsVer::followShape()
{
    GraphicsLine::followShape();
    // updateLabel built line2 from handle 2 to the foot, so its p1 is where the handle belongs.
    if (!lineAbsent(line2) && points.size() >= 3)
        points[2]->setBasePos(mapToScene(line2.p1()));
}
