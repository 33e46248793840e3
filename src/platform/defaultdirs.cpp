#include "platform/defaultdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>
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

QString configFolder()
{
    QString dir;
    if (const QCoreApplication *app = QCoreApplication::instance())
        dir = app->property("zorvatConfigFolder").toString();
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        if (dir.isEmpty())
            dir = QDir::homePath() + QStringLiteral("/.config/zorvat");
    }
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
}

QString configFilePath(const QString &name)
{
    const QString folder = configFolder();
    const QString path = folder + name;
    QDir().mkpath(folder);
    const QFileInfo old(QDir::current().filePath(name));
    // The same file when the folder is the working one: nothing to move.
    if (old.isFile() && !QFileInfo::exists(path) && old.absoluteFilePath() != QFileInfo(path).absoluteFilePath()) {
        // A rename fails across file systems: then a copy, the old file removed
        // where the folder allows it (else it stays, and is not read again).
        if (!QFile::rename(old.absoluteFilePath(), path) && QFile::copy(old.absoluteFilePath(), path))
            QFile::remove(old.absoluteFilePath());
    }
    return path;
}
