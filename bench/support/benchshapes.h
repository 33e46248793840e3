#pragma once
// The benchmarks' page of measurements: shape n of up to 500 on a 25 x 20 grid of
// 76 x 54 cells, cycling through every tool.
#include <QList>
#include <QPointF>

// The tool of shape n and the points a user clicks for it (a polygon closes with a
// double click on its last point).
inline QList<QPointF> benchShapeClicks(int n, int *type)
{
    static const int types[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15};
    *type = types[n % 14];
    const QPointF o(8 + (n % 25) * 76, 8 + (n / 25) * 54);
    switch (*type) {
    case 4:
    case 5: return {o, o + QPointF(50, 0), o + QPointF(30, 30)};
    case 6: return {o, o + QPointF(50, 5), o + QPointF(10, 40), o + QPointF(60, 30)};
    case 8:
    case 9:
    case 10: return {o + QPointF(5, 20), o + QPointF(25, 2), o + QPointF(45, 20)};
    case 11: return {o, o + QPointF(50, 0), o + QPointF(60, 40), o + QPointF(5, 40)};
    case 12: return {o + QPointF(5, 20), o + QPointF(20, 5), o + QPointF(35, 20), o + QPointF(60, 40)};
    case 14:
        return {o + QPointF(2, 15),  o + QPointF(12, 5),  o + QPointF(22, 15),
                o + QPointF(40, 30), o + QPointF(50, 20), o + QPointF(60, 30)};
    default: return {o, o + QPointF(55, 35)};
    }
}
