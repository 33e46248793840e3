#pragma once
// Persistent settings in config.ini in the configuration folder. Every call reads or
// rewrites the file itself, so a read always sees the latest write and nothing is
// cached. Values are checked by type before use (settings/inifile.h); a write
// replaces the file all-or-nothing and returns false when it could not.
#include "common/types.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

// Where config.ini is (platform/defaultdirs.h: configFilePath).
QString settingsFilePath();

// The key of a drawing property in the "draw" group; empty outside 0..13.
QString drawSettingKey(DrawProperty property);

// All fourteen drawing properties; missing keys and values that are not of the
// property's type (int, QColor, bool, double, text) are invalid variants, except the
// quick-save directory, which falls back to the platform's default folder.
DrawProperties readDrawSettings();

// Writes only the key of `property`; an index outside 0..13 writes nothing.
// False with the reason in `error` when the file could not be replaced.
bool writeDrawSetting(DrawProperty property, const QVariant &value, QString *error = nullptr);

// True when base/isDebug contains "true" (case-sensitive); hand-edited only.
bool readIsDebug();

// The directory last used by the open and save dialogs; empty when never stored.
QString readFilePath();
bool writeFilePath(const QString &dir, QString *error = nullptr);

// Whether a focus series registers its frames (base/alignFrames); true when the
// key is missing or not a boolean.
bool readAlignFrames();
bool writeAlignFrames(bool on, QString *error = nullptr);
// "裁剪到共同区域": crop a registered stack to the area every frame covers (off by default).
bool readCropToCommonArea();
bool writeCropToCommonArea(bool on, QString *error = nullptr);

// Whether the device list shows cameras of every make (base/showAllCameras);
// false when the key is missing or not a boolean.
bool readShowAllCameras();
bool writeShowAllCameras(bool on, QString *error = nullptr);

// Choices of the last session in group "base": the calibration in use (its name),
// the display unit, the camera resolution (its index), the focus series' step and
// range. A missing key, or a value of another type or out of range, gives the
// fallback, so a damaged file starts like a first run.
QString readRememberedText(const QString &key);
int readRememberedInt(const QString &key, int minimum, int maximum, int fallback);
bool writeRemembered(const QString &key, const QVariant &value, QString *error = nullptr);

// The scale bar of calibrated pages ("比例尺"), keys ScaleBar, ScaleBarCorner and
// ScaleBarColor of group "draw". Off until the user switches it on, so pictures
// are painted as before; a value of the wrong type or range reads as its default.
struct ScaleBarStyle {
    bool shown = false;
    Qt::Corner corner = Qt::BottomRightCorner;
    QColor color = Qt::white;
};
Q_DECLARE_METATYPE(ScaleBarStyle)
ScaleBarStyle readScaleBarStyle();
bool writeScaleBarStyle(const ScaleBarStyle &style, QString *error = nullptr);

// Pictures opened lately, newest first (group "recent", keys file1..file10).
constexpr int maxRecentFiles = 10;
QStringList readRecentFiles();
// Replaces the whole list; entries beyond maxRecentFiles are not stored.
bool writeRecentFiles(const QStringList &files, QString *error = nullptr);
