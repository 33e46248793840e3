#pragma once
// A real, tiny file system for write-failure tests: a tmpfs of a few KiB mounted on
// a temporary directory (needs root or CAP_SYS_ADMIN; otherwise isMounted() is
// false and reason() says why, for the test's QSKIP).
#include <QString>
#include <memory>

class QTemporaryDir;

class SmallDisk
{
public:
    explicit SmallDisk(int kib = 64);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return mounted; }
    QString reason() const { return why; }
    QString path() const;
    QString filePath(const QString &name) const;

    // Takes every free byte with a filler file; true once a write has failed.
    bool fill();
    // Remounts the file system read-only; root's privileges do not get around it.
    bool makeReadOnly();

private:
    std::unique_ptr<QTemporaryDir> dir;
    bool mounted = false;
    QString why;
};
