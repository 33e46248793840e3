#pragma once
// Focus stacking of picture files: the focus-series worker fuses them one step
// per file, in name order, as it fuses the frames of a live series. It opens
// the files the way Open does (same reader, same formats, same limits), and it
// has no widgets, so the command line uses it too.
#include "stacking/picanalyse.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

class FileStack : public QObject
{
    Q_OBJECT
public:
    enum class Failure {
        None,
        TooFew,      // fewer than two pictures
        Unreadable,  // not a picture Open takes (missing, not a regular file, other type, too large, undecodable)
        MixedSizes,  // not the size of the first picture
        Cancelled,
    };

    explicit FileStack(QObject *parent = nullptr);
    ~FileStack() override;

    // A series that grows less than this (log of the scale from the first
    // file to the last) is fused in name order.
    static constexpr double minGrowth = 0.002;

    // Plain sorting by file name (code-point order, so "img10" comes before
    // "img2", as `ls` sorts in the C locale); the folder decides only between
    // equal names.
    static QStringList nameOrder(const QStringList &paths);

    // Checks every file's header (readable, within Open's limits, the first
    // picture's size), then starts the first step. False when refused: nothing
    // has run and failure() tells why (a job already running refuses without
    // changing it). Otherwise finished() follows.
    bool start(const QStringList &paths, bool alignFrames);
    // Stops after the step in flight; finished(false) with Cancelled follows.
    void cancel();
    bool isRunning() const { return running; }

    // The files in the order they are fused: name order, or its reverse when
    // registering a series whose picture grows along it (the most magnified
    // frame gives the geometry).
    QStringList files() const { return order; }
    QSize pictureSize() const { return size; }
    // The fused picture after a successful run; null otherwise.
    QImage result() const { return fused; }
    // The same, handed over: the job keeps no copy.
    QImage takeResult();
    // Registration outcomes of the last run.
    SeriesCounts counts() const { return seriesCounts; }
    // Fewer than half the frames after the first were registered (predicted
    // and skipped ones are not): the result may show doubled edges.
    bool poorlyRegistered() const { return 2 * seriesCounts.registered < order.size() - 1; }

    // When set before start(), the result is cropped to the area every fused
    // frame covers.
    bool cropToCommonArea = false;

    Failure failure() const { return failed; }
    QString failedFile() const { return failedPath; }
    // The failed file's size (MixedSizes).
    QSize failedSize() const { return failedPictureSize; }
    // The reason from the file system or the picture reader (Unreadable), or the
    // two sizes (MixedSizes).
    QString reason() const { return why; }
    // One text for the user, naming the file: "无法打开图片：…", "图片尺寸不同：…".
    QString errorText() const;

signals:
    // A file has been through the worker: its place in files(), its path and
    // what became of it. Connected slots may run events: no step is in flight.
    void frameDone(int index, const QString &path, const FrameReport &report);
    void finished(bool ok);

private:
    void stepDone();
    // Opens the next file while the worker fuses the one before.
    void prefetch(int index);
    // Opens file `index` into `picture`; false with the failure and its reason.
    bool open(int index, QImage *picture, Failure *f, QString *reason, QSize *got) const;
    QString sizeReason(const QSize &got) const;
    bool refuse(Failure f, const QString &path, const QString &reason, const QSize &got = QSize());
    void end(Failure f);

    PicAnalyse worker;
    QStringList order;
    QSize size;
    int current = -1;  // the file in the worker
    QImage next;       // file current + 1, opened
    Failure nextFailure = Failure::None;
    QString nextReason;
    QSize nextSize;
    bool running = false;
    bool cancelRequested = false;
    QImage fused;
    SeriesCounts seriesCounts;
    Failure failed = Failure::None;
    QString failedPath;
    QSize failedPictureSize;
    QString why;
};
