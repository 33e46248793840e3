/*
 * Builds the outline and the label lines together in one circleStep() callback, so an inner circle
 * is drawn exactly when its values are listed; the setters store a distance and call refresh().
 */
#include "measure/graphicsring.h"

#include <cmath>

QVariant GraphicsRing::updateLabel()
{
    return circleStep([this](const CircleFit &c, QPainterPath &p, QList<LabelRecord> &lines) {
        const double r = c.radius;
        p = circlePath(c);
        lines = circleLines(QStringLiteral("1"), r, 2 * M_PI * r, false);
        // Both distances run inwards from the outer circle: 200 um at 2 um per pixel and frame
        // ratio 1 is 100 pixels, so r = 150 gives r2 = 50.
        const double r2 = r - text->toPixels(ringDistance1);
        const double r3 = r - text->toPixels(ringDistance2);
        // A distance of 0, which toPixels() also returns for pixel units, leaves r2 equal to r and
        // adds no circle.
        if (r2 > 0 && r2 < r) {
            p.addPath(circlePath({c.centre, r2}));
            lines += circleLines(QStringLiteral("2"), r2, 2 * M_PI * r2, false);
        }
        if (r3 > 0 && r3 < r) {
            p.addPath(circlePath({c.centre, r3}));
            lines += circleLines(QStringLiteral("3"), r3, 2 * M_PI * r3, true);
        }
    });
}

bool GraphicsRing::paintExtra(QPainter *)
{
    return anchorAt(0);
}

void GraphicsRing::setRingDistance1(double d)
{
    ringDistance1 = d;
    refresh();
}

void GraphicsRing::setRingDistance2(double d)
{
    ringDistance2 = d;
    refresh();
}

void GraphicsRing::setDistance(DrawProperty key, double value)
{
    if (key == RingDistance1)
        setRingDistance1(value);
    else if (key == RingDistance2)
        setRingDistance2(value);
}
