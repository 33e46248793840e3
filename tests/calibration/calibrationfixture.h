#pragma once
// A stored calibration as the calibration tests write them.
#include "calibration/calibrationstore.h"
#include "common/types.h"

// `length` in the unit with code `unit`, `real` its size of one pixel.
inline CalibrationRecord record(const QString &name, double length, int unit, double real)
{
    CalibrationRecord r;
    r.name = name;
    r.length = length;
    r.unit = calibrationUnitText(unit);
    r.real = real;
    return r;
}
