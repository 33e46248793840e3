/*
 * Switches the process-wide working directory to a temporary one and back; the destructor does the
 * return if dir is still set.
 */
#include "workdir.h"

#include <QDir>
#include <QTemporaryDir>

WorkDir::WorkDir() = default;

WorkDir::~WorkDir()
{
    if (dir)
        leave();
}

bool WorkDir::enter()
{
    previous = QDir::currentPath();
    dir = std::make_unique<QTemporaryDir>();
    return dir->isValid() && QDir::setCurrent(dir->path());
}

void WorkDir::leave()
{
    // Moves out first, so the directory being removed is no longer the current one.
    QDir::setCurrent(previous);
    dir.reset();
}

QString WorkDir::path() const
{
    return dir ? dir->path() : QString();
}

QString WorkDir::filePath(const QString &name) const
{
    return dir ? dir->filePath(name) : QString();
}
