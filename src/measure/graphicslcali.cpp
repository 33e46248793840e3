/*
 * Draws a tick reaching 100 units to either side of each handle, square to the line between them;
 * paintExtra adds that line.
 */
#include "measure/graphicslcali.h"

#include "measure/measuregeometry.h"

#include <QPainter>
#include <cmath>

void GraphicsLCali::updateGeometry()
{
    if (points.size() < 2)
        return;
    const QPointF h0 = handlePos(0), h1 = handlePos(1);
    if (sameLine(QLineF(h0, h1), caliLine))
        return;
    prepareGeometryChange();
    // While both ends coincide the ticks stand upright.
    const double a = h0 == h1 ? 0.0 : std::atan((h1.y() - h0.y()) / (h1.x() - h0.x()));
    // For a level line a is 0, so the tick runs from 100 above handle 0 to 100 below it.
    line = QLineF(h0.x() + 100 * std::sin(a), h0.y() - 100 * std::cos(a), h0.x() - 100 * std::sin(a),
                  h0.y() + 100 * std::cos(a));
    line2 = line.translated(h1 - h0);
    caliLine = QLineF(h0, h1);
    update();
}

bool GraphicsLCali::paintExtra(QPainter *painter)
{
    painter->drawLine(caliLine);
    return true;
}
