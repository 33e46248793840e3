/*
 * Solves the plane geometry behind circles and arcs: the circle through three points, the arc that
 * passes through a middle angle, and a few line tests. The functions keep no state; a circle that
 * cannot be fitted comes back with radius -1, which isValid() rejects.
 */
#include "measure/measuregeometry.h"

#include <QtGlobal>
#include <cmath>

bool CircleFit::isValid() const
{
    return radius > 0 && std::isfinite(radius) && std::isfinite(centre.x()) && std::isfinite(centre.y());
}

CircleFit circleThrough(const QPointF &p1, const QPointF &p2, const QPointF &p3)
{
    const double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y(), x3 = p3.x(), y3 = p3.y();
    // Twice the signed area of the triangle, so a value near 0 means collinear or coincident
    // points. For (0, 0), (2, 0), (0, 2) it is -4, which leads to centre (1, 1) and radius √2.
    const double d = (x1 - x3) * (y1 - y2) - (x1 - x2) * (y1 - y3);
    CircleFit c;
    if (std::fabs(d) < 1e-5) {
        c.radius = -1;
        c.centre = QPointF(0, 0);
        return c;
    }
    const double a = ((x1 * x1 - x2 * x2) + (y1 * y1 - y2 * y2)) / 2;
    const double b = ((x1 * x1 - x3 * x3) + (y1 * y1 - y3 * y3)) / 2;
    const double cx = -((y1 - y3) * a - (y1 - y2) * b) / d;
    const double cy = -((x1 - x2) * b - (x1 - x3) * a) / d;
    c.centre = QPointF(cx, cy);
    c.radius = std::hypot(x1 - cx, y1 - cy);
    return c;
}

ArcSpan arcSpan(double a0, double a1, double a2)
{
    ArcSpan s;
    // When a1 does not lie between a0 and a2, the arc wraps: 350, 5, 20 starts at 350 and sweeps
    // 20 + 360 - 350 = 30.
    const bool outside = (a1 < a0 && a1 < a2) || (a1 > a0 && a1 > a2);
    if (outside) {
        // The arc passes through 0 degrees.
        if (a2 <= a0) {
            s.startIndex = 0;
            s.startAngle = a0;
            s.sweep = a2 + 360 - a0;
        } else {
            s.startIndex = 2;
            s.startAngle = a2;
            s.sweep = a0 + 360 - a2;
        }
    } else if (a0 < a2) {
        s.startIndex = 0;
        s.startAngle = a0;
        s.sweep = a2 - a0;
    } else {
        s.startIndex = 2;
        s.startAngle = a2;
        s.sweep = a0 - a2;
    }
    return s;
}

bool sameLine(const QLineF &a, const QLineF &b)
{
    // End order counts: a line and its reverse differ.
    return a.p1() == b.p1() && a.p2() == b.p2();
}

bool lineAbsent(const QLineF &l)
{
    const double e = 1e-12;
    return std::fabs(l.x1()) < e && std::fabs(l.y1()) < e && std::fabs(l.x2()) < e && std::fabs(l.y2()) < e;
}

QLineF::IntersectType intersectLines(const QLineF &a, const QLineF &b, QPointF *point)
{
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    return a.intersects(b, point);
#else
    return a.intersect(b, point);
#endif
}
