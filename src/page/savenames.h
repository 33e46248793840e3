#pragma once
// File names chosen in save dialogs get the suffix of their format when the user
// typed none, as the Windows dialogs do: without one the picture writer cannot
// tell the format, and a CSV file would not open by double click.
#include <QString>
#include <QStringList>

// The suffix of the first pattern of a dialog filter: "*.jpg" -> "jpg",
// "Pictures (*.png *.bmp)" -> "png"; empty when there is none.
QString filterSuffix(const QString &filter);

// `path`, with "." + `suffix` appended when its file name has no suffix, or (when
// `accepted` is not empty) a suffix not in `accepted` (compared in lower case).
QString withDefaultSuffix(const QString &path, const QString &suffix, const QStringList &accepted = {});

// The suffixes a picture can be saved under ("jpg", "png", ...).
QStringList pictureSuffixes();
