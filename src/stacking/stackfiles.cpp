/*
 * Runs a FileStack job as one blocking call: a local event loop waits for the job's finished
 * signal, and its flag becomes the return value. Meanwhile each frameDone signal goes on to the
 * caller's function, and std::cout is redirected from before start() until the loop has ended.
 */
#include "stacking/stackfiles.h"

#include <QEventLoop>

#include <iostream>
#include <streambuf>

namespace {
// Swallows what is written to it.
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char *, std::streamsize n) override { return n; }
};

// While alive, std::cout writes nowhere. Only made and dropped while no
// worker step runs, so no thread writes during the swap.
class QuietCout
{
public:
    QuietCout() : old(std::cout.rdbuf(&null)) { }
    ~QuietCout() { std::cout.rdbuf(old); }
    QuietCout(const QuietCout &) = delete;
    QuietCout &operator=(const QuietCout &) = delete;

private:
    // Must stay declared before old: members are built in this order, and old's initialiser
    // already hands null to std::cout.
    NullBuffer null;
    std::streambuf *old;
};
}  // namespace

bool stackFiles(FileStack &stack, const QStringList &inputs, bool align, bool crop,
                const std::function<void(const QString &path, const FrameReport &report)> &frameDone)
{
    const QMetaObject::Connection lines =
        QObject::connect(&stack, &FileStack::frameDone, [&](int, const QString &path, const FrameReport &report) {
            if (frameDone)
                frameDone(path, report);
        });
    bool ok = false;
    {
        QuietCout quiet;
        stack.cropToCommonArea = crop;
        if (stack.start(inputs, align)) {
            QEventLoop loop;
            QObject::connect(&stack, &FileStack::finished, &loop, [&](bool done) {
                ok = done;
                loop.quit();
            });
            loop.exec();
        }
    }
    // The lambda refers to this call's frameDone argument, while the stack lives on.
    QObject::disconnect(lines);
    return ok;
}
