#pragma once
// Records the live picture: every frame to a video file, or (time-lapse) one
// frame every so many seconds to numbered pictures or to a video.
//
// The capture thread hands frames over through a bounded queue and never
// waits: when the writer falls behind, frames are dropped and counted. The
// writer thread encodes and writes; the GUI thread only starts, stops and reads
// the counters. A recording stops by itself when the disk fills, a write fails
// or the camera is lost; what was written stays a file that plays.
#include "platform/videofilewriter.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class MyCamera;

class VideoRecorder : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Video, TimeLapsePictures, TimeLapseVideo };
    struct Options {
        Mode mode = Mode::Video;
        VideoFileWriter::Container container = VideoFileWriter::Container::Avi;
        int intervalMs = 10000;  // time-lapse: between two pictures
    };
    using WriterFactory = std::function<std::unique_ptr<VideoFileWriter>()>;
    // Free bytes for this user in `folder`; called on the writer thread.
    using FreeSpace = std::function<qint64(const QString &folder)>;

    // Frames the queue holds before it drops (about a quarter second of video).
    static constexpr int queueFrames = 8;
    // A recording stops while this much is still free, so that the file can be finished.
    static constexpr qint64 reserveBytes = qint64(64) << 20;
    // A time-lapse video plays at this rate.
    static constexpr double timeLapseFps = 10;
    // The rate of a camera that names none.
    static constexpr double fallbackFps = 30;

    // The rate a recording plays at, for a camera that names `cameraFps`.
    static double videoRate(double cameraFps);

    explicit VideoRecorder(MyCamera *camera, QObject *parent = nullptr);
    ~VideoRecorder() override;  // stops and waits for the writer

    // Where writers come from (default: the real-camera module).
    void setWriterFactory(WriterFactory factory);
    void setFreeSpaceProbe(FreeSpace probe);

    // Starts recording into `folder`, the file named from `when`. False (and
    // nothing started) when the folder cannot take a new file, with the reason
    // in `error`.
    bool start(const QString &folder, const Options &options, const QDateTime &when, QString *error = nullptr);
    // Ends the recording: the frames taken are written and the file finished,
    // then finished() follows.
    void stop();
    // From start() until finished().
    bool isActive() const { return active; }
    // Between start() and stop() (or a stop of its own).
    bool isRecording() const { return active && !stopping; }
    Mode mode() const { return options.mode; }

    // The file written (for numbered pictures, the first one's name).
    QString filePath() const { return path; }
    qint64 elapsedMs() const;
    // Bytes on disk so far.
    qint64 bytesWritten() const;
    quint64 framesWritten() const { return written; }
    quint64 framesDropped() const;

signals:
    // The recording ended; `problem` says why when it stopped by itself (empty
    // when the user stopped it). `path` is what was kept (empty: nothing).
    void finished(const QString &path, const QString &problem);
    // Something the user should know while it goes on (a format not available).
    void notice(const QString &text);
    // Writer thread to this object: frames may come; the file has another name; it has ended.
    void writerReady(QPrivateSignal);
    void fileChanged(QPrivateSignal);
    void writerEnded(QPrivateSignal);

private:
    class Queue;
    void runWriter();
    void writerDone();
    void cameraClosed();
    void stopWith(const QString &problem);
    bool enoughSpace();

    QPointer<MyCamera> camera;  // the window deletes it before its children
    double fps = fallbackFps;
    WriterFactory writerFactory;
    FreeSpace freeSpace;
    Options options;
    QString folder;
    QString path;
    std::shared_ptr<Queue> queue;
    std::thread writerThread;
    bool active = false;
    bool stopping = false;
    QString stopProblem;  // GUI thread
    qint64 startedAt = 0;
    std::atomic<qint64> endedAt{0};
    std::atomic<quint64> written{0};
    std::atomic<qint64> pictureBytes{0};

    std::mutex outcomeLock;  // what the writer thread tells the GUI thread
    struct {
        QString file;     // a new name for the recording
        QString kept;     // what it kept (empty: nothing)
        QString problem;  // why it stopped by itself
    } outcome;
};
