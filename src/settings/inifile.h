#pragma once
// The INI files of the working directory, read and written without QSettings:
// QSettings decodes any "@Variant(...)" it finds and allocates whatever length
// the bytes claim, so a damaged file could crash the program at every start.
// Here every value stays text until a typed accessor below has checked it.
//
// The layout is the one QSettings writes (and keeps reading what it wrote):
// "[group]" lines, "key=value" lines, "\" in keys for "/", %XX / %UXXXX in names,
// C-style escapes and quotes in values, colours as "@Variant(...)".
#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>

// Keys of one group, with their values in stored form (see iniFromString).
using IniGroup = QMap<QString, QString>;
// Groups by name; keys outside any group live under "General", as with QSettings.
using IniFile = QMap<QString, IniGroup>;

// Settings files are small; anything bigger is not one of ours and is not read.
constexpr qint64 maxIniFileBytes = 1024 * 1024;

// Parses INI text. Any bytes are accepted; lines that make no sense are skipped.
IniFile parseIni(const QByteArray &bytes);
// The text of `file` as QSettings would write it (ASCII only).
QByteArray iniText(const IniFile &file);

// Reads `path` into `file`. A missing file gives an empty `file` and true; a file
// that cannot be read, is not a regular file or is larger than maxIniFileBytes
// gives false with the reason in `error`.
bool readIniFile(const QString &path, IniFile *file, QString *error = nullptr);
// Replaces `path` with `file` all-or-nothing: the previous file survives any failure.
bool writeIniFile(const QString &path, const IniFile &file, QString *error = nullptr);
// Reads `path`, lets `change` edit it and writes it back. A file that exists but
// cannot be read is left alone (false), so that a write never drops its groups.
bool updateIniFile(const QString &path, const std::function<void(IniFile &)> &change, QString *error = nullptr);

// Stored form of values. Plain text has a leading "@" doubled, as in QSettings.
QString iniFromString(const QString &text);
QString iniFromColor(const QColor &color);
// int, double, bool, QString and QColor variants in stored form; others as their text.
QString iniFromVariant(const QVariant &value);

// Checked readers of a stored value; each fails on anything else.
bool iniToString(const QString &stored, QString *text);
bool iniToInt(const QString &stored, int *value);
bool iniToDouble(const QString &stored, double *value);  // finite numbers only
bool iniToBool(const QString &stored, bool *value);
// A colour stored by QSettings ("@Variant(...)" of an RGB QColor) or written as a
// name QColor accepts ("#rrggbb", "red"); an invalid colour for anything else.
QColor iniToColor(const QString &stored);
