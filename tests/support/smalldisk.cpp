/*
 * Mounts a size-limited tmpfs over a temporary directory, which can then be filled up or made
 * read-only. If mounting fails, the reason is kept and both operations return false.
 */
#include "smalldisk.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallDisk::SmallDisk(int kib) : dir(std::make_unique<QTemporaryDir>())
{
    if (!dir->isValid()) {
        why = QStringLiteral("no temporary directory");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(kib) + "k";
    if (::mount("tmpfs", QFile::encodeName(dir->path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        why = QStringLiteral("cannot mount a tmpfs here (%1); a full disk needs root or CAP_SYS_ADMIN")
                  .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted = true;
}

// Detaching works even while files are still open. It runs before the dir member is destroyed, so
// the temporary directory is removed after the mount is gone.
SmallDisk::~SmallDisk()
{
    if (mounted)
        ::umount2(QFile::encodeName(dir->path()).constData(), MNT_DETACH);
}

QString SmallDisk::path() const
{
    return dir->path();
}

QString SmallDisk::filePath(const QString &name) const
{
    return dir->filePath(name);
}

bool SmallDisk::fill()
{
    if (!mounted)
        return false;
    const int fd = ::open(QFile::encodeName(filePath(QStringLiteral("filler"))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(512, 'f');
    bool full = false;
    // Smaller and smaller writes take the last bytes too.
    for (int size = block.size(); size >= 1; size /= 2) {
        while (::write(fd, block.constData(), size_t(size)) == size) { }
        // Each round overwrites the verdict, so the one-byte round decides; a single byte cannot
        // be written partly, so its failure sets errno.
        full = errno == ENOSPC;
    }
    ::close(fd);
    return full;
}

// Remounting keeps the files, but fails while one is open for writing.
bool SmallDisk::makeReadOnly()
{
    return mounted
           && ::mount("tmpfs", QFile::encodeName(dir->path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr)
                  == 0;
}
