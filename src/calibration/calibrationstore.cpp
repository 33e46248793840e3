#include "calibration/calibrationstore.h"

#include "settings/inifile.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {
const char *const calibrationFile = "./calibration.ini";
}

QString calibrationUnitText(int unitCode)
{
    switch (unitCode) {
    case UnitMillimetre: return QStringLiteral("mm");
    case UnitMicrometre: return QStringLiteral("um");
    case UnitMil: return QStringLiteral("mil");
    default: return QString();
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
    case UnitMicrometre: factor = 1; break;
    case UnitMillimetre: factor = 1000.0; break;
    case UnitMil: factor = 25.4; break;
    default: return 0;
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

bool isValidCalibration(const CalibrationRecord &r)
{
    return !r.name.isEmpty() && r.name.size() <= maxCalibrationNameLength && std::isfinite(r.length) && r.length > 0
           && r.length <= maxCalibrationLength && calibrationUnitCode(r.unit) != UnitNone && std::isfinite(r.real)
           && r.real > 0;
}

LengthText parseCalibrationLength(const QString &text, double *value)
{
    if (value)
        *value = 0;
    const QChar localePoint = QLocale().decimalPoint();
    QString digits;
    bool point = false;
    int decimals = 0;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
            if (point)
                ++decimals;
        } else if (c == QLatin1Char('.') || c == localePoint) {
            if (point)
                return LengthText::Invalid;
            point = true;
            digits += QLatin1Char('.');
        } else {
            return LengthText::Invalid;
        }
    }
    if (decimals > calibrationLengthDecimals)
        return LengthText::Invalid;
    if (digits.isEmpty() || digits == QLatin1String("."))
        return LengthText::Partial;
    const double v = digits.toDouble();  // always "." here
    if (v > maxCalibrationLength)
        return LengthText::Invalid;
    if (value)
        *value = v;
    // "0" and "0.0" may still become "0.05".
    return v < minCalibrationLength ? LengthText::Partial : LengthText::Complete;
}

QString calibrationFilePath()
{
    return QString::fromLatin1(calibrationFile);
}

QList<CalibrationRecord> readCalibrations()
{
    IniFile file;
    readIniFile(calibrationFilePath(), &file);
    const IniGroup group = file.value(QStringLiteral("calibrate"));
    int size = 0;
    if (!iniToInt(group.value(QStringLiteral("size")), &size) || size <= 0)
        return {};
    // Only the indices present count: a hand-edited "size" may be huge.
    auto indexOf = [size](const QString &key) {
        const int slash = key.indexOf(QLatin1Char('/'));
        bool ok = false;
        const int index = key.left(slash).toInt(&ok);
        return slash > 0 && ok && index >= 1 && index <= size ? index : 0;
    };
    QList<int> indices;
    for (auto it = group.constBegin(); it != group.constEnd(); ++it) {
        if (const int index = indexOf(it.key()))
            indices.append(index);
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    QMap<int, CalibrationRecord> byIndex;
    for (int i = 0; i < qMin(indices.size(), maxCalibrations); ++i)
        byIndex.insert(indices.at(i), CalibrationRecord());
    QSet<int> broken;
    for (auto it = group.constBegin(); it != group.constEnd(); ++it) {
        const int index = indexOf(it.key());
        if (!byIndex.contains(index))
            continue;
        CalibrationRecord &r = byIndex[index];
        const int slash = it.key().indexOf(QLatin1Char('/'));
        const QString field = it.key().mid(slash + 1);
        bool good = true;
        if (field == QLatin1String("name"))
            good = iniToString(it.value(), &r.name);
        else if (field == QLatin1String("length"))
            good = iniToDouble(it.value(), &r.length);
        else if (field == QLatin1String("unit"))
            good = iniToString(it.value(), &r.unit);
        else if (field == QLatin1String("real"))
            good = iniToDouble(it.value(), &r.real);
        else if (field == QLatin1String("width"))
            good = iniToInt(it.value(), &r.width) && r.width > 0 && r.width <= maxCalibrationWidth;
        if (!good)
            broken.insert(index);
    }
    QList<CalibrationRecord> records;
    for (auto it = byIndex.constBegin(); it != byIndex.constEnd(); ++it) {
        if (!broken.contains(it.key()) && isValidCalibration(it.value()))
            records.append(it.value());
    }
    return records;
}

bool writeCalibrations(const QList<CalibrationRecord> &records, QString *error)
{
    if (records.size() > maxCalibrations) {
        if (error)
            *error = QCoreApplication::translate("CalibrationStore", "最多保存 %1 个标定").arg(maxCalibrations);
        return false;
    }
    return updateIniFile(
        calibrationFilePath(),
        [&records](IniFile &file) {
            IniGroup group;
            for (int i = 0; i < records.size(); ++i) {
                const CalibrationRecord &r = records.at(i);
                const QString prefix = QString::number(i + 1) + QLatin1Char('/');
                group.insert(prefix + QLatin1String("name"), iniFromString(r.name));
                group.insert(prefix + QLatin1String("length"), iniFromVariant(r.length));
                group.insert(prefix + QLatin1String("unit"), iniFromString(r.unit));
                group.insert(prefix + QLatin1String("real"), iniFromVariant(r.real));
                // Only when known: older files have no width, and older readers skip it.
                if (r.width > 0)
                    group.insert(prefix + QLatin1String("width"), QString::number(r.width));
            }
            group.insert(QStringLiteral("size"), QString::number(records.size()));
            file.insert(QStringLiteral("calibrate"), group);
        },
        error);
}
