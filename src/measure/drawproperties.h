#pragma once
// How drawing property values become pens, widths and colours, and how stored
// values are kept in range before they reach a shape or a crosshair line.
#include "common/types.h"

#include <QColor>
#include <QPen>
#include <QVariant>

// A colour from a variant: a colour as it is, anything else converted (an
// invalid colour when that fails).
QColor propertyColor(const QVariant &value);

// Crosshair pen width: the dialogs offer 1..3, and 0 (an unset width) is Qt's
// one-pixel cosmetic pen.
int crossPenWidth(const QVariant &value);
// Pen of crosshair lines: solid, square caps, bevel joins.
QPen crossPen(const QColor &color, int width);
QPen crossPen(const QMap<DrawProperty, QVariant> &properties);

// A value as it may reach the scene: distances finite and within the ranges the
// settings dialog offers, everything else unchanged.
QVariant sanitizedProperty(DrawProperty key, const QVariant &value);
