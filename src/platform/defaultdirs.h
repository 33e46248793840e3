#pragma once
#include <QString>

// The folder that stands in for the fixed Windows drive paths ("D:/", "d:/"):
// unchanged on Windows, the user's pictures folder (or home) elsewhere.
// Always ends with "/".
QString platformDefaultDir(const QString &windowsPath);
