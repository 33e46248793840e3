/*
 * Measures perimeter and area of the closed polygon and hands its path and label lines to
 * setResult.
 */
#include "measure/graphicspoly.h"

#include <cmath>

QVariant GraphicsPoly::updateLabel()
{
    const int n = keyPoints.size();
    if (n < 2 || !text)
        return false;
    QPainterPath p;
    p.moveTo(keyPoints[0]);
    for (int i = 1; i < n; ++i)
        p.lineTo(keyPoints[i]);
    p.lineTo(keyPoints[0]);
    double area = 0;
    if (n >= 3) {
        // Shoelace sum, whose sign depends on the turning direction, hence the fabs. (0,0), (4,0),
        // (4,3) give 0 + 12 + 0, so the area is 6.
        for (int i = 0; i < n; ++i) {
            const QPointF &a = keyPoints[i];
            const QPointF &b = keyPoints[(i + 1) % n];
            area += a.x() * b.y() - b.x() * a.y();
        }
        area = std::fabs(area / 2);
    }
    return setResult(p, {{QStringLiteral("CLen = %1%2\n"), p.length(), false, false},
                         {QStringLiteral("Area = %1%2"), area, true, false}});
}

bool GraphicsPoly::paintExtra(QPainter *)
{
    return anchorAt(0);
}
