#pragma once
#include <QString>

// The folder that stands in for the fixed Windows drive paths ("D:/", "d:/"):
// unchanged on Windows, the user's pictures folder (or home) elsewhere.
// Always ends with "/".
QString platformDefaultDir(const QString &windowsPath);

// The folder of the program's configuration files (config.ini, calibration.ini,
// the crosshair store): the user's configuration folder (~/.config/zorvat/ on
// Linux, QStandardPaths::AppConfigLocation), never the folder the program was
// started from. The application's property "zorvatConfigFolder" replaces it
// (the tests keep their files in their working folder). Ends with "/".
QString configFolder();
// `name` in configFolder(), which is made when missing. A file of that name left
// in the working folder by an older version, and not yet in the configuration
// folder, is moved there first, so that its settings are read once more.
QString configFilePath(const QString &name);
