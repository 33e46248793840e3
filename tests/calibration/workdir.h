#pragma once
// Runs each test in a fresh temporary working directory, so the INI files the
// code under test opens by relative path never touch the checkout.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

class WorkDir
{
public:
    bool enter()
    {
        previous = QDir::currentPath();
        dir = std::make_unique<QTemporaryDir>();
        return dir->isValid() && QDir::setCurrent(dir->path());
    }
    void leave()
    {
        QDir::setCurrent(previous);
        dir.reset();
    }

private:
    QString previous;
    std::unique_ptr<QTemporaryDir> dir;
};
