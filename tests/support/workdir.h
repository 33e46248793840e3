#pragma once
// A fresh temporary working directory for a test, so the INI files and pictures
// the code under test opens by relative path never touch the checkout.
#include <QString>
#include <memory>

class QTemporaryDir;

class WorkDir
{
public:
    WorkDir();
    ~WorkDir();
    WorkDir(const WorkDir &) = delete;
    WorkDir &operator=(const WorkDir &) = delete;

    // Makes a new directory and changes into it; false when either fails.
    bool enter();
    // Back to the previous working directory; the temporary one is removed.
    void leave();

    QString path() const;
    QString filePath(const QString &name) const;

private:
    QString previous;
    std::unique_ptr<QTemporaryDir> dir;
};
