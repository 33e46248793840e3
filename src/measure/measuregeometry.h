#pragma once
// Plane geometry shared by the circle-based shapes and picture rendering.
#include <QLineF>
#include <QPointF>

struct CircleFit {
    QPointF centre;
    double radius = -1;
    // False for collinear or coincident points (radius -1) and non-finite results.
    bool isValid() const;
};

// Circle through three points; radius -1 and centre (0, 0) when they are collinear.
CircleFit circleThrough(const QPointF &p1, const QPointF &p2, const QPointF &p3);

// Arc from the first through the second to the third of three angles (degrees, as
// QLineF::angle): the arc starts at point startIndex (0 or 2).
struct ArcSpan {
    int startIndex = 0;
    double startAngle = 0;
    double sweep = 0;
};
ArcSpan arcSpan(double a0, double a1, double a2);

// Qt's fuzzy comparison of both ends.
bool sameLine(const QLineF &a, const QLineF &b);
// A line whose four coordinates all lie within 1e-12 of 0 counts as absent.
bool lineAbsent(const QLineF &l);

// Line intersection that reports whether the lines meet only when extended.
QLineF::IntersectType intersectLines(const QLineF &a, const QLineF &b, QPointF *point);
