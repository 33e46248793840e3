#include "calibration/calibrationstore.h"

#include <QSettings>
#include <cmath>

namespace {
const char *const calibrationFile = "./calibration.ini";
}

QString calibrationUnitText(int unitCode)
{
    switch (unitCode) {
    case UnitMillimetre:
        return QStringLiteral("mm");
    case UnitMicrometre:
        return QStringLiteral("um");
    case UnitMil:
        return QStringLiteral("mil");
    default:
        return QString();
    }
}

int calibrationUnitCode(const QString &unitText)
{
    if (unitText == QLatin1String("mm"))
        return UnitMillimetre;
    if (unitText == QLatin1String("um"))
        return UnitMicrometre;
    if (unitText == QLatin1String("mil"))
        return UnitMil;
    return UnitNone;
}

double calibrationScale(double length, double pixelLength, const QString &unitText)
{
    double factor = 0;
    switch (calibrationUnitCode(unitText)) {
    case UnitMicrometre:
        factor = 1;
        break;
    case UnitMillimetre:
        factor = 1000.0;
        break;
    case UnitMil:
        factor = 25.4;
        break;
    default:
        return 0;
    }
    return length / pixelLength * factor;
}

bool isUsablePixelLength(double pixelLength)
{
    return std::isfinite(pixelLength) && pixelLength > 0;
}

double cameraPixelLength(double drawnLength, int frameWidth, int widgetWidth)
{
    return drawnLength * (double(frameWidth) / double(widgetWidth));
}

QList<CalibrationRecord> readCalibrations()
{
    QSettings settings(calibrationFile, QSettings::IniFormat);
    QList<CalibrationRecord> records;
    // A hand-edited "size" may be huge; no entry lies beyond the highest index present.
    int highest = 0;
    settings.beginGroup("calibrate");
    for (const QString &group : settings.childGroups())
        highest = qMax(highest, group.toInt());
    settings.endGroup();
    const int size = qMin(settings.beginReadArray("calibrate"), highest);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        CalibrationRecord r;
        r.name = settings.value("name").toString();
        r.length = settings.value("length").toDouble();
        r.unit = settings.value("unit").toString();
        r.real = settings.value("real").toDouble();
        if (!std::isfinite(r.length) || !std::isfinite(r.real))
            continue;
        records.append(r);
    }
    settings.endArray();
    return records;
}

void writeCalibrations(const QList<CalibrationRecord> &records)
{
    QSettings settings(calibrationFile, QSettings::IniFormat);
    settings.beginWriteArray("calibrate", records.size());
    for (int i = 0; i < records.size(); ++i) {
        settings.setArrayIndex(i);
        const CalibrationRecord &r = records.at(i);
        settings.setValue("name", r.name);
        settings.setValue("length", r.length);
        settings.setValue("unit", r.unit);
        settings.setValue("real", r.real);
    }
    settings.endArray();
}
