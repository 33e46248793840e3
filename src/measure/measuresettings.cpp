/*
 * Holds the measurement settings and reports changes through signals. Setters store their values
 * before they emit, so a slot already reads the new state. For a picture's scale, the aspect
 * ratios are compared first and only then is the scale converted by width.
 */
#include "measure/measuresettings.h"

#include "measure/drawproperties.h"

// A scale of 2.0 taken at width 1920 becomes 3.0 at width 1280.
double scaledCalibration(double real, int calibrationWidth, int pictureWidth)
{
    if (calibrationWidth <= 0 || pictureWidth <= 0)
        return real;
    // The same feature spans fewer pixels of a narrower frame of the same field.
    return real * double(calibrationWidth) / double(pictureWidth);
}

bool calibrationApplies(const QSize &made, const QSize &picture)
{
    if (made.width() <= 0 || picture.width() <= 0 || made.height() <= 0 || picture.height() <= 0)
        return true;
    // Within a pixel of the same ratio: 1920x1080 and 1280x720, not 640x480.
    const qint64 cross = qint64(made.width()) * picture.height() - qint64(made.height()) * picture.width();
    // 1920x1080 against 1280x720 gives 0 and passes; against 640x480 it gives 230400, far above
    // the 1920 allowed.
    return qAbs(cross) <= qint64(qMax(made.width(), picture.width()));
}

MeasureSettings::MeasureSettings(QObject *parent) : QObject(parent) { }

void MeasureSettings::setTool(int type)
{
    if (type == currentTool)
        return;
    currentTool = type;
    emit toolChanged(type);
}

void MeasureSettings::setUnit(int unit)
{
    currentUnit = unit;
    emit unitChanged(unit);
}

void MeasureSettings::setCalibration(double scale, int frameWidth, const QString &calibration, int frameHeight,
                                     int unit)
{
    real = scale;
    calibrationUnitCode = unit;
    width = frameWidth;
    height = frameHeight;
    name = calibration;
    calibrated = true;
    emit calibrationChanged();
}

void MeasureSettings::clearCalibration()
{
    real = 1.0;
    width = 0;
    height = 0;
    name.clear();
    calibrated = false;
    emit calibrationChanged();
}

double MeasureSettings::scaleAt(const QSize &picture) const
{
    // The flag needs its own test: a cleared calibration has size 0 x 0, which
    // calibrationApplies() accepts as unknown.
    if (!calibrated || !calibrationApplies(QSize(width, height), picture))
        return 0;
    return scaledCalibration(real, width, picture.width());
}

void MeasureSettings::setDrawProperty(DrawProperty key, const QVariant &value)
{
    // Listeners get the sanitized value, the same one that is stored, not the caller's.
    const QVariant kept = sanitizedProperty(key, value);
    properties[key] = kept;
    emit drawPropertyChanged(key, kept);
}

void MeasureSettings::setDrawProperties(const DrawProperties &map)
{
    properties.clear();
    for (auto i = map.constBegin(); i != map.constEnd(); ++i)
        properties.insert(i.key(), sanitizedProperty(i.key(), i.value()));
    emit drawPropertiesReplaced();
}

void MeasureSettings::setScaleBarStyle(const ScaleBarStyle &style)
{
    barStyle = style;
    emit scaleBarChanged();
}
