/*
 * Turns calibrations into text and back, computes their scale, and keeps the list in an INI file.
 * A typed length passes parseCalibrationLength(), then calibrationScale() makes micrometres per
 * pixel of it. Reading collects the numbered keys into records and drops those that
 * isValidCalibration() refuses; writing replaces the whole array in one update. No state is kept
 * between calls, so each read or write goes to the file again.
 */
#include "calibration/calibrationstore.h"

#include "platform/defaultdirs.h"
#include "settings/inifile.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {
const char *const calibrationFile = "calibration.ini";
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

// 100 mm over 500 pixels gives 100 / 500 * 1000 = 200 micrometres per pixel; 10 mil over 100
// pixels gives 2.54. The division has no guard for a zero `pixelLength`, so callers check
// isUsablePixelLength() first. The 0 for an unknown unit is a scale that isValidCalibration()
// refuses.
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
    // The finite test is needed beside the comparison, because infinity is also greater than 0.
    return std::isfinite(pixelLength) && pixelLength > 0;
}

double cameraPixelLength(double drawnLength, int frameWidth, int widgetWidth)
{
    // 300 display pixels in a 960 wide widget showing a 1920 wide frame are 600 camera pixels. The
    // casts keep the fraction: 1920 / 1280 is 1.5, not 1. A widget width of 0 gives no finite
    // result, which isUsablePixelLength() refuses.
    return drawnLength * (double(frameWidth) / double(widgetWidth));
}

bool isValidCalibration(const CalibrationRecord &r)
{
    return !r.name.isEmpty() && r.name.size() <= maxCalibrationNameLength && std::isfinite(r.length) && r.length > 0
           && r.length <= maxCalibrationLength && calibrationUnitCode(r.unit) != UnitNone && std::isfinite(r.real)
           && r.real > 0;
}

namespace {
// Empty text counts as all digits; parseCalibrationLength() relies on that for ".5" and "5.". Only
// ASCII 0 to 9 pass, not the digits of other scripts.
bool allDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// "1.000.000" with the locale's separator: groups of three after the first.
bool readGrouped(const QString &text, QChar separator, QString *digits)
{
    const QStringList groups = text.split(separator);
    for (int i = 0; i < groups.size(); ++i) {
        const QString &g = groups.at(i);
        // With "," as separator "12,000" passes; "1,00", "1234,567" and ",000" fail. `digits` is
        // written only on success.
        if (!allDigits(g) || g.isEmpty() || (i == 0 ? g.size() > 3 : g.size() != 3))
            return false;
    }
    *digits = groups.join(QString());
    return true;
}
}  // namespace

LengthText parseCalibrationLength(const QString &typed, double *value)
{
    // Cleared first, so every return other than Complete leaves the caller with 0.
    if (value)
        *value = 0;
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return LengthText::Partial;
    const QLocale locale;
    const QChar point = locale.decimalPoint();
    const QChar group = locale.groupSeparator();
    // "." is a decimal point too, unless the locale groups with it.
    auto isPoint = [&](QChar c) { return c == point || (c == QLatin1Char('.') && group != QLatin1Char('.')); };
    // Position of the single decimal point, -1 when there is none; a second point makes the text
    // invalid.
    int at = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (!isPoint(text.at(i)))
            continue;
        if (at >= 0)
            return LengthText::Invalid;
        at = i;
    }
    QString whole = at >= 0 ? text.left(at) : text;
    QString fraction = at >= 0 ? text.mid(at + 1) : QString();
    QString digits;
    if (allDigits(whole)) {
        digits = whole;
    } else if (!readGrouped(whole, group, &digits)) {
        // "0.5" where "." groups thousands is no grouping: it can only be a point.
        const int dot = whole.indexOf(QLatin1Char('.'));
        // Where "." groups and "," is the point, "0.5" has no point yet and fails as grouping, so
        // its one dot splits it into "0" and "5". "1.000" never gets here: it is valid grouping
        // and means 1000.
        if (at >= 0 || group != QLatin1Char('.') || dot < 0 || whole.indexOf(QLatin1Char('.'), dot + 1) >= 0)
            return LengthText::Invalid;
        fraction = whole.mid(dot + 1);
        digits = whole.left(dot);
        if (!allDigits(digits))
            return LengthText::Invalid;
    }
    // Every key counts: more decimals than the field keeps are refused, never cut.
    if (!allDigits(fraction) || fraction.size() > calibrationLengthDecimals)
        return LengthText::Invalid;
    // A lone point has no digits on either side and counts as nothing typed yet.
    if (digits.isEmpty() && fraction.isEmpty())
        return LengthText::Partial;
    const double v = (digits.isEmpty() ? QStringLiteral("0") : digits)
                         .append(QLatin1Char('.'))
                         .append(fraction.isEmpty() ? QStringLiteral("0") : fraction)
                         .toDouble();
    if (v > maxCalibrationLength || v < minCalibrationLength)
        return LengthText::Invalid;
    if (value)
        *value = v;
    return LengthText::Complete;
}

QString calibrationFilePath()
{
    return configFilePath(QString::fromLatin1(calibrationFile));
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
        // "3/name" gives 3. The key "size" has no slash and gives 0, which stands for "not part of
        // a record", as valid indices start at 1.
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
    // Each record brings several keys, so its index turns up repeatedly: 1, 1, 3 becomes 1, 3. The
    // sort must come first, since std::unique removes only neighbouring duplicates; it also makes
    // the limit below keep the lowest indices.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    QMap<int, CalibrationRecord> byIndex;
    for (int i = 0; i < qMin(indices.size(), maxCalibrations); ++i)
        byIndex.insert(indices.at(i), CalibrationRecord());
    // Indices with a field that did not parse or is out of range. The whole record is dropped
    // then, rather than listed with a default in that field. Unknown fields are ignored, and a
    // missing width or height does not count as broken.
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
        else if (field == QLatin1String("height"))
            good = iniToInt(it.value(), &r.height) && r.height > 0 && r.height <= maxCalibrationWidth;
        if (!good)
            broken.insert(index);
    }
    QList<CalibrationRecord> records;
    // QMap iterates by ascending key, which gives the index order.
    for (auto it = byIndex.constBegin(); it != byIndex.constEnd(); ++it) {
        if (!broken.contains(it.key()) && isValidCalibration(it.value()))
            records.append(it.value());
    }
    return records;
}

bool writeCalibrations(const QList<CalibrationRecord> &records, QString *error)
{
    // Refused before the file is touched, so the list on disk never outgrows what
    // readCalibrations() returns.
    if (records.size() > maxCalibrations) {
        if (error)
            *error = QCoreApplication::translate("CalibrationStore", "最多保存 %1 个标定").arg(maxCalibrations);
        return false;
    }
    return updateIniFile(
        calibrationFilePath(),
        [&records](IniFile &file) {
            // Built from empty and put in place of the old group, so keys of deleted records do
            // not linger. Numbering restarts at 1 without gaps: records read from indices 1 and 3
            // are written as 1 and 2.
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
                if (r.height > 0)
                    group.insert(prefix + QLatin1String("height"), QString::number(r.height));
            }
            group.insert(QStringLiteral("size"), QString::number(records.size()));
            file.insert(QStringLiteral("calibrate"), group);
        },
        error);
}
