/*
 * Turns typed settings into stored INI text and back. A read parses the settings file again, takes
 * one group out of it and converts the text under a key, using a default where the conversion
 * fails. A write hands updateIniFile a small edit of the parsed file, so the groups it doesn't
 * name are carried over. No state is held between calls, so they can come in any order.
 */
#include "settings/settingsstore.h"

#include "platform/defaultdirs.h"
#include "settings/inifile.h"

#include <QColor>

namespace {
const char *const configFile = "config.ini";

// Indexed by the number of the DrawProperty, so the entries must stay in the order of that enum:
// swapping two would read and write each property under the other's key.
const char *const drawKeys[DrawPropertyCount] = {
    "PointWidth",    "PointColor",    "LineWidth",     "LineColor",      "TextSize",
    "TextColor",     "Antialiasing",  "QuickSavePath", "DrawCrossWidth", "DrawCrossColor",
    "RingDistance1", "RingDistance2", "LineDistance1", "LineDistance2",
};

// A group that isn't in the file comes back empty, so callers look up keys without testing for the
// group first.
IniGroup readGroup(const char *group)
{
    IniFile file;
    readIniFile(settingsFilePath(), &file);
    return file.value(QString::fromLatin1(group));
}

// `stored` must already be in stored form. The [] creates a missing group, and insert replaces the
// value of an existing key.
bool writeValue(const char *group, const QString &key, const QString &stored, QString *error = nullptr)
{
    return updateIniFile(
        settingsFilePath(), [&](IniFile &file) { file[QString::fromLatin1(group)].insert(key, stored); }, error);
}

// The value of one drawing property, typed and checked; an invalid variant when
// the stored text is not a value of the property's type.
QVariant drawValue(DrawProperty property, const QString &stored)
{
    switch (property) {
    case PointColor:
    case LineColor:
    case TextColor:
    case DrawCrossColor: {
        // A colour nobody can see is no choice anyone made: it reads as unset,
        // the way the settings dialog shows it.
        const QColor color = iniToColor(stored);
        return color.isValid() && color.alpha() > 0 ? QVariant(color) : QVariant();
    }
    case PointWidth:
    case LineWidth:
    case TextSize:
    case DrawCrossWidth: {
        int v = 0;
        return iniToInt(stored, &v) ? QVariant(v) : QVariant();
    }
    case Antialiasing: {
        bool v = false;
        return iniToBool(stored, &v) ? QVariant(v) : QVariant();
    }
    case RingDistance1:
    case RingDistance2:
    case LineDistance1:
    case LineDistance2: {
        double v = 0;
        return iniToDouble(stored, &v) ? QVariant(v) : QVariant();
    }
    case QuickSavePath: {
        QString text;
        return iniToString(stored, &text) ? QVariant(text) : QVariant();
    }
    }
    return QVariant();
}
}  // namespace

QString settingsFilePath()
{
    return configFilePath(QString::fromLatin1(configFile));
}

QString drawSettingKey(DrawProperty property)
{
    const int index = int(property);
    // The enum can carry a number outside the table, so it is checked before it is used as an
    // index; writeDrawSetting takes the empty key as a refusal.
    if (index < 0 || index >= DrawPropertyCount)
        return QString();
    return QString::fromLatin1(drawKeys[index]);
}

DrawProperties readDrawSettings()
{
    // Read once, ahead of the loop, so that all the properties come from the same state of the
    // file.
    const IniGroup draw = readGroup("draw");
    DrawProperties map;
    for (int i = 0; i < DrawPropertyCount; ++i) {
        const auto property = DrawProperty(i);
        const QString key = QString::fromLatin1(drawKeys[i]);
        // value() alone would give an empty string both for a missing key and for a stored empty
        // text; contains() keeps the two apart.
        const QVariant value = draw.contains(key) ? drawValue(property, draw.value(key)) : QVariant();
        // An invalid variant also converts to an empty string, so a missing, an unusable and an
        // empty path all end in the default folder.
        if (property == QuickSavePath && value.toString().isEmpty())
            map.insert(property, platformDefaultDir("D:/"));
        else
            map.insert(property, value);
    }
    return map;
}

bool writeDrawSetting(DrawProperty property, const QVariant &value, QString *error)
{
    const QString key = drawSettingKey(property);
    if (key.isEmpty())
        return false;
    return writeValue("draw", key, iniFromVariant(value), error);
}

bool readIsDebug()
{
    QString text;
    iniToString(readGroup("base").value(QStringLiteral("isDebug")), &text);
    return text.contains(QLatin1String("true"));
}

QString readFilePath()
{
    QString dir;
    iniToString(readGroup("base").value(QStringLiteral("filePath")), &dir);
    return dir;
}

bool writeFilePath(const QString &dir, QString *error)
{
    return writeValue("base", QStringLiteral("filePath"), iniFromString(dir), error);
}

bool readAlignFrames()
{
    const IniGroup base = readGroup("base");
    bool on = true;
    // The default is returned outright, so the result doesn't depend on what a failed conversion
    // leaves in `on`.
    if (!iniToBool(base.value(QStringLiteral("alignFrames")), &on))
        return true;
    return on;
}

bool writeAlignFrames(bool on, QString *error)
{
    return writeValue("base", QStringLiteral("alignFrames"), iniFromVariant(QVariant(on)), error);
}

bool readCropToCommonArea()
{
    const IniGroup base = readGroup("base");
    bool on = false;
    if (!iniToBool(base.value(QStringLiteral("cropToCommonArea")), &on))
        return false;
    return on;
}

bool writeCropToCommonArea(bool on, QString *error)
{
    return writeValue("base", QStringLiteral("cropToCommonArea"), iniFromVariant(QVariant(on)), error);
}

bool readShowAllCameras()
{
    const IniGroup base = readGroup("base");
    bool on = false;
    if (!iniToBool(base.value(QStringLiteral("showAllCameras")), &on))
        return false;
    return on;
}

bool writeShowAllCameras(bool on, QString *error)
{
    return writeValue("base", QStringLiteral("showAllCameras"), iniFromVariant(QVariant(on)), error);
}

QString readRememberedText(const QString &key)
{
    QString text;
    if (!iniToString(readGroup("base").value(key), &text))
        return QString();
    return text;
}

int readRememberedInt(const QString &key, int minimum, int maximum, int fallback)
{
    int value = 0;
    // Both bounds are allowed, and a value outside them is not clamped: with 0 to 4, a stored 4 is
    // kept but 5 gives the fallback. The fallback itself isn't checked, so it may lie outside the
    // range.
    if (!iniToInt(readGroup("base").value(key), &value) || value < minimum || value > maximum)
        return fallback;
    return value;
}

bool writeRemembered(const QString &key, const QVariant &value, QString *error)
{
    return writeValue("base", key, iniFromVariant(value), error);
}

ScaleBarStyle readScaleBarStyle()
{
    const IniGroup draw = readGroup("draw");
    ScaleBarStyle style;
    bool shown = false;
    if (iniToBool(draw.value(QStringLiteral("ScaleBar")), &shown))
        style.shown = shown;
    int corner = 0;
    // The number is checked before the cast, so the enum only ever holds a real corner. A stored 4
    // is past Qt::BottomRightCorner (3) and leaves the default in place.
    if (iniToInt(draw.value(QStringLiteral("ScaleBarCorner")), &corner) && corner >= Qt::TopLeftCorner
        && corner <= Qt::BottomRightCorner)
        style.corner = Qt::Corner(corner);
    // An unseen colour would hide the bar; it reads as the default.
    const QColor color = iniToColor(draw.value(QStringLiteral("ScaleBarColor")));
    if (color.isValid() && color.alpha() > 0)
        style.color = color;
    return style;
}

bool writeScaleBarStyle(const ScaleBarStyle &style, QString *error)
{
    return updateIniFile(
        settingsFilePath(),
        [&](IniFile &file) {
            // A reference into the file's own group: the three keys change in one rewrite and the
            // drawing properties in the same group stay.
            IniGroup &draw = file[QStringLiteral("draw")];
            draw.insert(QStringLiteral("ScaleBar"), iniFromVariant(QVariant(style.shown)));
            draw.insert(QStringLiteral("ScaleBarCorner"), iniFromVariant(QVariant(int(style.corner))));
            draw.insert(QStringLiteral("ScaleBarColor"), iniFromColor(style.color));
        },
        error);
}

QStringList readRecentFiles()
{
    const IniGroup recent = readGroup("recent");
    QStringList files;
    for (int i = 1; i <= maxRecentFiles; ++i) {
        QString path;
        // Gaps and repeats are passed over and the first place wins: a, nothing, a, b under file1
        // to file4 gives a, b.
        if (iniToString(recent.value(QStringLiteral("file%1").arg(i)), &path) && !path.isEmpty()
            && !files.contains(path))
            files.append(path);
    }
    return files;
}

bool writeRecentFiles(const QStringList &files, QString *error)
{
    return updateIniFile(
        settingsFilePath(),
        [&](IniFile &file) {
            // Starts from an empty group so that old entries go: after five stored paths, writing
            // two leaves only file1 and file2. Editing the old group would keep file3 to file5.
            IniGroup recent;
            for (int i = 0; i < files.size() && i < maxRecentFiles; ++i)
                recent.insert(QStringLiteral("file%1").arg(i + 1), iniFromString(files.at(i)));
            file[QStringLiteral("recent")] = recent;
        },
        error);
}
