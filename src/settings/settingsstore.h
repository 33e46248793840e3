#pragma once
// Persistent settings in "./config.ini" (working directory). Every call opens its
// own QSettings, so a read always sees the latest write and nothing is cached.
#include "common/types.h"

#include <QString>
#include <QVariant>

// The key of a drawing property in the "draw" group; empty outside 0..13.
QString drawSettingKey(DrawProperty property);

// All fourteen drawing properties; missing keys are invalid variants, except the
// quick-save directory, which falls back to the platform's default folder.
DrawProperties readDrawSettings();

// Writes only the key of `property`; an index outside 0..13 writes nothing.
void writeDrawSetting(DrawProperty property, const QVariant &value);

// True when base/isDebug contains "true" (case-sensitive); hand-edited only.
bool readIsDebug();

// The directory last used by the open and save dialogs; empty when never stored.
QString readFilePath();
void writeFilePath(const QString &dir);
