#include "measure/measuresettings.h"

#include "measure/drawproperties.h"

double scaledCalibration(double real, int calibrationWidth, int pictureWidth)
{
    if (calibrationWidth <= 0 || pictureWidth <= 0)
        return real;
    // The same feature spans fewer pixels of a narrower frame of the same field.
    return real * double(calibrationWidth) / double(pictureWidth);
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

void MeasureSettings::setCalibration(double scale, int frameWidth, const QString &calibration)
{
    real = scale;
    width = frameWidth;
    name = calibration;
    emit calibrationChanged();
}

void MeasureSettings::setDrawProperty(DrawProperty key, const QVariant &value)
{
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
