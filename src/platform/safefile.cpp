#include "platform/safefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}
}  // namespace

bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    // Non-blocking, so that opening a FIFO returns at once instead of waiting.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        setError(error, systemError(errno));
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        setError(error, systemError(errno));
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        setError(error, QCoreApplication::translate("SafeFile", "不是普通文件"));
        ::close(fd);
        return false;
    }
    if (qint64(info.st_size) > maxBytes || qint64(info.st_size) > qint64(std::numeric_limits<int>::max())) {
        setError(error, QCoreApplication::translate("SafeFile", "文件过大（%1 字节，上限 %2 字节）")
                            .arg(qint64(info.st_size))
                            .arg(maxBytes));
        ::close(fd);
        return false;
    }
    QByteArray data;
    data.resize(int(info.st_size));
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd, data.data() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            setError(error, systemError(errno));
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;  // shrank while reading: take what is there
        done += n;
    }
    ::close(fd);
    data.resize(int(done));
    if (bytes)
        *bytes = data;
    return true;
}

bool writeFileWhole(const QString &path, const std::function<bool(QSaveFile &, QString &)> &fill, QString *error)
{
    // The new file replaces the old one's name: a FIFO, a device or a socket
    // (or a link to one) would be replaced by a regular file.
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        setError(error, QCoreApplication::translate("SafeFile", "不是普通文件"));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    QString reason;
    const bool filled = fill(file, reason);
    // A write error inside the buffer outranks whatever the filler made of it
    // (an image writer says "Unknown error" for a full disk).
    const bool flushed = file.flush() && file.error() == QFileDevice::NoError;
    if (!filled || !flushed) {
        if (!flushed || reason.isEmpty())
            reason = file.errorString();
        setError(error, reason);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

bool writeFileWhole(const QString &path, const QByteArray &content, QString *error)
{
    return writeFileWhole(
        path,
        [&content](QSaveFile &file, QString &reason) {
            // write() returns -1 on error, so this comparison catches errors and short writes
            // alike.
            if (file.write(content) != content.size()) {
                reason = file.errorString();
                return false;
            }
            return true;
        },
        error);
}
