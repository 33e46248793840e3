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

// Reads the "calibrate" array. Records with non-finite numbers are skipped; a
// missing or unreadable file gives an empty list.
QList<CalibrationRecord> readCalibrations();
// Rewrites the array with `records`, in order.
void writeCalibrations(const QList<CalibrationRecord> &records);
