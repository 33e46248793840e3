#include "camera/videorecorder.h"

#include "camera/framesink.h"
#include "camera/mycamera.h"
#include "imaging/imageconvert.h"
#include "platform/capturebackend.h"
#include "platform/safefile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStorageInfo>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <vector>
#ifdef Q_OS_LINUX
#include <pthread.h>
#endif

namespace {
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// `stem` + `tail` + "." + `suffix`, with "_2", "_3", ... before the suffix
// while a file of that name exists.
QString freeName(const QString &stem, const QString &tail, const QString &suffix)
{
    QString name = stem + tail + QLatin1Char('.') + suffix;
    for (int n = 2; QFileInfo::exists(name) && n < 10000; ++n)
        name = stem + QStringLiteral("_%1").arg(n) + tail + QLatin1Char('.') + suffix;
    return name;
}

// A new empty file under a free name, made so that no existing file is ever
// replaced (a file made in between is skipped too). Empty on failure.
QString claimFile(const QString &stem, const QString &suffix, QString *error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = freeName(stem, QString(), suffix);
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!QFileInfo::exists(name)) {
            if (error)
                *error = file.errorString();
            return {};
        }
    }
    if (error)
        *error = QStringLiteral("No free file name");
    return {};
}

QString pictureName(const QString &stem, quint64 number)
{
    return freeName(stem, QStringLiteral("_%1").arg(number, 4, 10, QLatin1Char('0')), QStringLiteral("jpg"));
}
}  // namespace

// The hand-over between the capture thread (one producer) and the writer
// thread: at most `capacity` frames wait; buffers are reused.
class VideoRecorder::Queue : public FrameSink
{
public:
    struct Item {
        cv::Mat frame;
        qint64 at = 0;
    };

    Queue(int frames, int intervalMs) : capacity(size_t(frames)), interval(intervalMs) { }

    void takeFrame(const cv::Mat &frame, qint64 steadyMs) override
    {
        if (closed || frame.empty())
            return;
        if (interval > 0) {
            // Capture thread only.
            if (nextDue != 0 && steadyMs < nextDue)
                return;
            nextDue = (nextDue == 0 ? steadyMs : nextDue) + interval;
            if (nextDue <= steadyMs)
                nextDue = steadyMs + interval;  // the camera paused: the pace starts again
        }
        cv::Mat buffer;
        {
            std::lock_guard<std::mutex> locker(lock);
            if (items.size() >= capacity) {
                ++dropped;
                return;
            }
            if (!spare.empty()) {
                buffer = spare.back();
                spare.pop_back();
            }
        }
        frame.copyTo(buffer);  // outside the lock: the writer is not held up
        {
            std::lock_guard<std::mutex> locker(lock);
            items.push_back({buffer, steadyMs});
        }
        wake.notify_one();
    }

    // Waits for the next frame; false once closed and (or, discarding) empty.
    bool pop(Item &item)
    {
        std::unique_lock<std::mutex> locker(lock);
        wake.wait(locker, [this] { return !items.empty() || closed; });
        if (items.empty() || discard)
            return false;
        item = std::move(items.front());
        items.pop_front();
        return true;
    }

    void recycle(cv::Mat &buffer)
    {
        std::lock_guard<std::mutex> locker(lock);
        if (!buffer.empty() && spare.size() < capacity + 2)
            spare.push_back(buffer);
        buffer.release();
    }

    // No more frames are taken; with `drop`, those waiting are not written either.
    void close(bool drop)
    {
        {
            std::lock_guard<std::mutex> locker(lock);
            closed = true;
            discard = discard || drop;
        }
        wake.notify_all();
    }

    quint64 droppedFrames() const { return dropped; }

private:
    const size_t capacity;
    const qint64 interval;
    qint64 nextDue = 0;
    std::atomic<bool> closed{false};
    std::atomic<quint64> dropped{0};
    std::mutex lock;  // items, spare, discard
    std::condition_variable wake;
    std::deque<Item> items;
    std::vector<cv::Mat> spare;
    bool discard = false;
};

VideoRecorder::VideoRecorder(MyCamera *theCamera, QObject *parent) : QObject(parent), camera(theCamera)
{
    freeSpace = [](const QString &dir) { return QStorageInfo(dir).bytesAvailable(); };
    connect(camera, &MyCamera::cameraStatusChange, this, [this](bool open) {
        if (!open)
            cameraClosed();
    });
    // From the writer thread; what it tells waits under outcomeLock.
    connect(
        this, &VideoRecorder::writerReady, this,
        [this] {
            if (isRecording() && camera)
                camera->setFrameSink(queue);
        },
        Qt::QueuedConnection);
    connect(
        this, &VideoRecorder::fileChanged, this,
        [this] {
            {
                std::lock_guard<std::mutex> locker(outcomeLock);
                path = outcome.file;
            }
            emit notice(tr("此系统无法写入 MP4，改为 AVI (MJPG)"));
        },
        Qt::QueuedConnection);
    connect(this, &VideoRecorder::writerEnded, this, &VideoRecorder::writerDone, Qt::QueuedConnection);
}

VideoRecorder::~VideoRecorder()
{
    if (queue) {
        if (camera)
            camera->setFrameSink(nullptr);
        queue->close(false);
    }
    if (writerThread.joinable())
        writerThread.join();
}

void VideoRecorder::setWriterFactory(WriterFactory factory)
{
    writerFactory = std::move(factory);
}

void VideoRecorder::setFreeSpaceProbe(FreeSpace probe)
{
    freeSpace = std::move(probe);
}

bool VideoRecorder::start(const QString &theFolder, const Options &theOptions, const QDateTime &when, QString *error)
{
    if (active || !camera) {
        if (error)
            *error = tr("正在录像");
        return false;
    }
    if (theFolder.isEmpty() || !QDir().mkpath(theFolder)) {
        if (error)
            *error = tr("无法创建文件夹：%1").arg(QDir::toNativeSeparators(theFolder));
        return false;
    }
    const QString stem = QDir(theFolder).filePath(when.toString(QStringLiteral("yyyyMMdd_hhmmss_zzz")));
    QString name;
    if (theOptions.mode == Mode::TimeLapsePictures) {
        // The series' stem is free when its first picture's name is.
        name = pictureName(stem, 1);
    } else {
        QString reason;
        name = claimFile(stem, VideoFileWriter::suffix(theOptions.container), &reason);
        if (name.isEmpty()) {
            if (error)
                *error = tr("无法写入视频文件：%1").arg(reason);
            return false;
        }
    }
    options = theOptions;
    options.intervalMs = qMax(1, options.intervalMs);
    folder = theFolder;
    path = name;
    active = true;
    stopping = false;
    stopProblem.clear();
    written = 0;
    pictureBytes = 0;
    startedAt = steadyMs();
    endedAt = 0;
    const bool video = options.mode == Mode::Video;
    fps = options.mode == Mode::TimeLapseVideo ? timeLapseFps : videoRate(camera ? camera->frameRate() : 0);
    queue = std::make_shared<Queue>(video ? queueFrames : 2, video ? 0 : options.intervalMs);
    // The writer takes frames once it is ready (see runWriter()).
    writerThread = std::thread([this] { runWriter(); });
    return true;
}

void VideoRecorder::stop()
{
    stopWith(QString());
}

void VideoRecorder::cameraClosed()
{
    if (isRecording())
        stopWith(tr("相机已断开"));
}

void VideoRecorder::stopWith(const QString &problem)
{
    if (!isRecording())
        return;
    stopping = true;
    stopProblem = problem;
    endedAt = steadyMs();
    if (camera)
        camera->setFrameSink(nullptr);
    // The frames already taken are part of the recording.
    queue->close(false);
}

double VideoRecorder::videoRate(double cameraFps)
{
    // OpenCV's AVI writer keeps whole rates only: frames are placed at the rate
    // the file plays at.
    return cameraFps >= 1 ? std::round(cameraFps) : fallbackFps;
}

qint64 VideoRecorder::elapsedMs() const
{
    if (!startedAt)
        return 0;
    const qint64 end = endedAt ? qint64(endedAt) : steadyMs();
    return end - startedAt;
}

qint64 VideoRecorder::bytesWritten() const
{
    if (options.mode == Mode::TimeLapsePictures)
        return pictureBytes;
    return path.isEmpty() ? 0 : QFileInfo(path).size();
}

quint64 VideoRecorder::framesDropped() const
{
    return queue ? queue->droppedFrames() : 0;
}

bool VideoRecorder::enoughSpace()
{
    const qint64 free = freeSpace ? freeSpace(folder) : -1;
    return free < 0 || free >= reserveBytes;  // unknown: the writes tell
}

void VideoRecorder::runWriter()
{
#ifdef Q_OS_LINUX
    pthread_setname_np(pthread_self(), "zorvat-record");  // for top and the CPU figures
#endif
    // Copies: the GUI thread does not touch these while the writer runs.
    const Options o = options;
    QString file = path;
    QString problem;
    const double rate = fps;
    std::unique_ptr<VideoFileWriter> writer;
    if (o.mode != Mode::TimeLapsePictures) {
        if (writerFactory) {
            writer = writerFactory();
        } else {
            VideoWriterBackend backend = loadVideoWriterBackend();
            if (backend.make)
                writer = backend.make();
            else
                problem = tr("无法录像：%1").arg(backend.error);
        }
        if (!writer && problem.isEmpty())
            problem = tr("无法录像：%1").arg(QStringLiteral("no video writer"));
    }
    // Frames come once the writer is there: loading the module takes a moment,
    // which would otherwise fill the queue and cost the recording's first frames.
    emit writerReady(QPrivateSignal());
    const QString stem = file.left(file.lastIndexOf(QLatin1Char('_')));  // pictures: without "_0001.jpg"
    bool opened = false;
    cv::Size size;
    cv::Mat last, scaled;
    qint64 first = -1, lastSpaceCheck = 0;
    quint64 count = 0;
    Queue::Item item;
    while (problem.isEmpty() && queue->pop(item)) {
        if (writer && !opened) {
            size = item.frame.size();
            QString reason;
            opened = writer->open(file, o.container, rate, size, &reason);
            if (!opened && o.container == VideoFileWriter::Container::Mp4) {
                // No MP4 encoder here: the recording goes on as AVI.
                QFile::remove(file);
                QString claimed = claimFile(file.left(file.size() - 4), QStringLiteral("avi"), &reason);
                opened =
                    !claimed.isEmpty() && writer->open(claimed, VideoFileWriter::Container::Avi, rate, size, &reason);
                if (!claimed.isEmpty()) {
                    file = claimed;
                    {
                        std::lock_guard<std::mutex> locker(outcomeLock);
                        outcome.file = claimed;
                    }
                    emit fileChanged(QPrivateSignal());
                }
            }
            if (!opened) {
                problem = tr("无法写入视频文件：%1").arg(reason);
                break;
            }
        }
        const cv::Mat *frame = &item.frame;
        if (writer && item.frame.size() != size) {
            // Another resolution chosen while recording: the video keeps its size.
            cv::resize(item.frame, scaled, size, 0, 0, cv::INTER_AREA);
            frame = &scaled;
        }
        if (o.mode != Mode::Video || item.at - lastSpaceCheck >= 1000 || lastSpaceCheck == 0) {
            lastSpaceCheck = item.at;
            if (!enoughSpace()) {
                problem = tr("磁盘空间不足");
                break;
            }
        }
        if (o.mode == Mode::TimeLapsePictures) {
            const QString name = count == 0 ? file : pictureName(stem, count + 1);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter encoder(&buffer, "jpg");
            encoder.setQuality(95);
            QString reason;
            if (!encoder.write(matToImage(*frame)))
                reason = encoder.errorString();
            else if (!writeFileWhole(name, bytes, &reason))
                reason = reason.isEmpty() ? QStringLiteral("write failed") : reason;
            if (!reason.isEmpty()) {
                problem = tr("写入失败：%1").arg(reason);
                break;
            }
            pictureBytes += bytes.size();
            written = ++count;
            queue->recycle(item.frame);
            continue;
        }
        bool ok = true;
        if (o.mode == Mode::Video) {
            // The file plays at the camera's rate: a frame goes where its time
            // says. A camera that delivers slower holds the picture; one that
            // delivers faster loses its surplus frames.
            if (first < 0)
                first = item.at;
            qint64 slot = std::llround(double(item.at - first) * rate / 1000.0);
            if (slot > qint64(count) + qint64(2 * rate)) {
                first += qint64(double(slot - qint64(count)) * 1000.0 / rate);  // a long stall: not filled
                slot = qint64(count);
            }
            if (slot + 1 < qint64(count)) {
                queue->recycle(item.frame);
                continue;
            }
            while (ok && qint64(count) < slot && !last.empty()) {
                ok = writer->write(last);
                if (ok)
                    written = ++count;
            }
        }
        ok = ok && writer->write(*frame);
        if (!ok) {
            problem = tr("写入失败");
            break;
        }
        written = ++count;
        queue->recycle(last);
        if (frame == &item.frame)
            last = item.frame;
        else
            scaled.copyTo(last);
    }
    // Also when the writer gave up: the capture thread stops handing frames.
    queue->close(!problem.isEmpty());
    if (writer && opened && !writer->close() && problem.isEmpty())
        problem = tr("写入失败");
    QString kept = file;
    if (count == 0) {
        if (o.mode != Mode::TimeLapsePictures)
            QFile::remove(file);  // the empty name claimed at the start
        kept.clear();
    }
    {
        std::lock_guard<std::mutex> locker(outcomeLock);
        outcome.kept = kept;
        outcome.problem = problem;
    }
    emit writerEnded(QPrivateSignal());
}

void VideoRecorder::writerDone()
{
    if (writerThread.joinable())
        writerThread.join();
    QString keptPath, problem;
    {
        std::lock_guard<std::mutex> locker(outcomeLock);
        keptPath = outcome.kept;
        problem = outcome.problem;
    }
    if (camera)
        camera->setFrameSink(nullptr);
    if (!endedAt)
        endedAt = steadyMs();
    const QString why = problem.isEmpty() ? stopProblem : problem;
    active = false;
    stopping = false;
    emit finished(keptPath, why);
}
