#include "measure/graphicsang.h"

#include "measure/graphicspoint.h"
#include "measure/graphicstext.h"
#include "measure/measuregeometry.h"

#include <QPainter>

QVariant GraphicsAng::updateLabel()
{
    if (points.size() < 4 || !text)
        return false;
    const QLineF candidate(handlePos(2), handlePos(3));
    const bool geometry = !sameLine(candidate, line2);
    line2 = candidate;
    // Recomputed on every step: moving the first line alone changes the angle too.
    // The angle between the two rays, whichever line was drawn first.
    double angle = line.angleTo(line2);
    if (angle > 180)
        angle = 360 - angle;
    const bool label = text->setValue({QStringLiteral("Ang = %1%2"), angle, false, true});
    return geometry || label;
}

QPointF GraphicsAng::extraPoint() const
{
    QPointF p;
    if (lineAbsent(line2) || intersectLines(line, line2, &p) == QLineF::NoIntersection)
        return QPointF(0, 0);
    return p;
}

QList<QLineF> GraphicsAng::dashedLines() const
{
    if (lineAbsent(line2))
        return {};
    QPointF ip;
    if (intersectLines(line, line2, &ip) != QLineF::UnboundedIntersection)
        return {};
    QList<QLineF> out;
    for (const QLineF &l : {line, line2}) {
        QPointF end;
        if (ip.x() >= l.x1())
            end = l.x1() >= l.x2() ? l.p1() : l.p2();  // larger x, first on a tie
        else
            end = l.x1() < l.x2() ? l.p1() : l.p2();  // smaller x, second on a tie
        out.append(QLineF(ip, end));
    }
    return out;
}

void GraphicsAng::followShape()
{
    GraphicsLine::followShape();
    if (!lineAbsent(line2) && points.size() >= 4) {
        points[2]->setBasePos(mapToScene(line2.p1()));
        points[3]->setBasePos(mapToScene(line2.p2()));
    }
}
