#pragma once
// Stored calibrations in "./calibration.ini" (working directory) and the scale
// arithmetic shared by the dialog and the selector.
#include "common/types.h"

#include <QList>
#include <QString>

// "mm", "um" or "mil" for the unit codes 3, 4 and 5; empty for any other code.
QString calibrationUnitText(int unitCode);
// The inverse; 0 for a text other than the three.
int calibrationUnitCode(const QString &unitText);

// Micrometres per pixel for `length` units ("mm", "um" or "mil") over
// `pixelLength` pixels; 0 for any other unit text (the scale stays unset).
double calibrationScale(double length, double pixelLength, const QString &unitText);

// A drawn calibration shape is only usable when it has a finite, positive length;
// a degenerate circle or an empty picture widget would give an infinite scale.
bool isUsablePixelLength(double pixelLength);

// A length drawn on the live page counts display pixels; scale it to camera pixels.
double cameraPixelLength(double drawnLength, int frameWidth, int widgetWidth);

// Bounds on what "./calibration.ini" may hold; the dialog itself allows names of
// three characters and lengths up to 100000.
constexpr int maxCalibrations = 1000;
constexpr int maxCalibrationNameLength = 64;
constexpr double maxCalibrationLength = 100000;
constexpr int maxCalibrationWidth = 100000;

// A usable record: a name, a length in (0, 100000], one of the three units and a
// finite, positive scale.
bool isValidCalibration(const CalibrationRecord &record);

// What the dialog accepts as a length: 0.001 to 100000 with at most three
// decimals, exactly as typed: the locale's decimal point or "." (where "." does
// not group thousands), the locale's group separator only between groups of
// three. Anything else ("1e3", "-1", "0,5" where "," groups) is refused, never
// altered. Partial: nothing typed yet.
constexpr double minCalibrationLength = 0.001;
constexpr int calibrationLengthDecimals = 3;
enum class LengthText { Invalid, Partial, Complete };
// Classifies a typed length; `value` gets the length when it is complete (else 0).
LengthText parseCalibrationLength(const QString &text, double *value = nullptr);

QString calibrationFilePath();

// Reads the "calibrate" array: the valid records among the indices present (up to
// "size"), in index order, at most maxCalibrations of them; invalid ones are
// skipped. A missing or unreadable file gives an empty list.
QList<CalibrationRecord> readCalibrations();
// Rewrites the array with `records`, in order, all-or-nothing: on failure (false,
// reason in `error`) the previous file is untouched.
bool writeCalibrations(const QList<CalibrationRecord> &records, QString *error = nullptr);
