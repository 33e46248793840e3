/*
 * Converts loosely typed property values into crosshair pens and bounded distances, keeping no
 * state; crossPen and sanitizedProperty clamp the width through the same function.
 */
#include "measure/drawproperties.h"

#include <cmath>

QColor propertyColor(const QVariant &value)
{
    return value.value<QColor>();
}

int crossPenWidth(const QVariant &value)
{
    return qBound(0, value.toInt(), 3);
}

QPen crossPen(const QColor &color, int width)
{
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QPen crossPen(const QMap<DrawProperty, QVariant> &properties)
{
    return crossPen(propertyColor(properties.value(DrawCrossColor)), crossPenWidth(properties.value(DrawCrossWidth)));
}

QVariant sanitizedProperty(DrawProperty key, const QVariant &value)
{
    double low = 0;
    switch (key) {
    case RingDistance1:
    case RingDistance2: break;
    case LineDistance1:
    case LineDistance2: low = -99.99; break;
    case DrawCrossWidth: return value.isValid() ? QVariant(crossPenWidth(value)) : value;
    default: return value;
    }
    if (!value.isValid())
        return value;
    bool ok = false;
    const double d = value.toDouble(&ok);
    // An unset value has already returned above; text that is no number, NaN and infinity become 0
    // here.
    if (!ok || !std::isfinite(d))
        return QVariant(0.0);
    // A line distance of -150 becomes -99.99 and a ring distance of -5 becomes 0.
    return QVariant(qBound(low, d, 99.99));
}
