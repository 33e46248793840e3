/*
 * Picks the default folder for the platform; on Windows the given path passes through untouched.
 */
#include "platform/defaultdirs.h"

#include <QDir>
#include <QStandardPaths>

QString platformDefaultDir(const QString &windowsPath)
{
#ifdef Q_OS_WIN
    return windowsPath;
#else
    Q_UNUSED(windowsPath);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The pictures location can be named without existing on disk.
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::homePath();
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
#endif
}
