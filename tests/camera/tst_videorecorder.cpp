/*
 * These tests run a VideoRecorder on a simulated camera and judge the result by playing back or
 * decoding the files it leaves. A typical test starts the live stream, gives the recorder a writer
 * factory, starts it with a fixed time and waits in the event loop until enough frames are
 * written. The recording then ends through stop() or by a forced failure. The file is read only
 * after the finished signal, which carries its path and a problem text that is empty after a
 * normal stop. Two wrapper writers around the real one cause the failures and delays.
 */
#include "camera/videorecorder.h"
#include "camerafixture.h"
#include "platform/capturebackend.h"
#include "smalldisk.h"
#include "testregistry.h"
#include "videoplayback.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {
using Container = VideoFileWriter::Container;
using Mode = VideoRecorder::Mode;

// The real writers, from the module the program loads. Loaded, it stays for the
// rest of the process: these tests run after those that check the capture
// library is not loaded (the classes run in the order of their files).
VideoRecorder::WriterFactory moduleWriters()
{
    // The static makes the first call load the backend and lets later calls reuse it.
    static const VideoWriterBackend backend = loadVideoWriterBackend({QStringLiteral(ZORVAT_BACKEND_DIR)});
    return backend.make;
}

// A writer that stops taking data after `good` frames, as on a full disk.
class FailingWriter : public VideoFileWriter
{
public:
    // The real writer is made at once, so moduleWriters() must already give a usable factory;
    // init() checks that before each test.
    explicit FailingWriter(int goodFrames) : real(moduleWriters()()), good(goodFrames) { }
    bool open(const QString &path, Container c, double fps, cv::Size size, QString *error) override
    {
        return real->open(path, c, fps, size, error);
    }
    // With good = 10, calls 1 to 10 reach the real writer; call 11 finds 0 and returns false
    // without touching it, so the file holds just the frames accepted before.
    bool write(const cv::Mat &frame) override { return good-- > 0 && real->write(frame); }
    // Closing reaches the real writer even after refused frames, so what it took can still be
    // finished into a file that plays.
    bool close() override { return real->close(); }

    std::unique_ptr<VideoFileWriter> real;
    int good;
};
// A real writer that can be held up, as an encoder that falls behind, and that
// may have no MP4 encoder.
class GatedWriter : public FailingWriter
{
public:
    // A budget of 1 << 30 frames, over a year at 30 a second, means the inherited limit does not
    // come into play.
    explicit GatedWriter(bool mp4 = true) : FailingWriter(1 << 30), hasMp4(mp4) { }
    bool open(const QString &path, Container c, double fps, cv::Size size, QString *error) override
    {
        // Refusing before the real writer is called keeps it from creating an .mp4 file; an AVI
        // open on the same object still goes through.
        if (c == Container::Mp4 && !hasMp4)
            return false;
        return FailingWriter::open(path, c, fps, size, error);
    }
    bool write(const cv::Mat &frame) override
    {
        // wait() releases the lock, so the test thread can call hold() and isWaiting() while a
        // write is held up. With the gate open, waiting rises and falls under one hold of the
        // lock, so isWaiting() reports only a write that is really stopped.
        std::unique_lock<std::mutex> locker(lock);
        ++waiting;
        opened.wait(locker, [this] { return !held; });
        --waiting;
        return FailingWriter::write(frame);
    }
    // Opening the gate wakes the blocked write; closing it also notifies, but the wait condition
    // still fails, so nothing gets through.
    void hold(bool on)
    {
        std::lock_guard<std::mutex> locker(lock);
        held = on;
        opened.notify_all();
    }
    bool isWaiting()
    {
        std::lock_guard<std::mutex> locker(lock);
        return waiting > 0;
    }

private:
    const bool hasMp4;
    // Guards held and waiting, which the writing side and the test both use.
    std::mutex lock;
    std::condition_variable opened;
    bool held = false;
    int waiting = 0;
};
}  // namespace

// Each test keeps its recorder as a local while the camera it points to is a member. The recorder
// is therefore destroyed when the test returns, also after a failed check, and before cleanup()
// ends the camera.
class TestVideoRecorder : public QObject
{
    Q_OBJECT

    std::shared_ptr<SimulatedCamera> sim;
    std::unique_ptr<MyCamera> camera;
    std::unique_ptr<EventLog> log;
    // A fixed start time makes the file names predictable: 4 May 2026, 09:30:15.250 becomes
    // 20260504_093015_250.
    QDateTime when = QDateTime(QDate(2026, 5, 4), QTime(9, 30, 15, 250));

    // Sets the frame interval before choosing the device, then waits for a first frame, so that a
    // test starts recording with the picture already flowing.
    void streamAtCameraPace()
    {
        startSimulatedCamera(sim, camera, log);
        sim->setFrameIntervalMs(SimulatedCamera::defaultFrameIntervalMs);
        camera->cameraChange(0, SimulatedCamera::devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= 1, 20000);
    }

private slots:
    // An empty factory fails here, and Qt Test then skips the test function instead of running it
    // without a writer.
    void init() { QVERIFY(moduleWriters()); }
    void cleanup() { endSimulatedCamera(sim, camera, log); }

    void recordsTheLivePictureAtTheCamerasRateAndSize_data()
    {
        // The enum travels as an int, which QFETCH can handle without registering a metatype.
        QTest::addColumn<int>("container");
        QTest::newRow("avi") << int(Container::Avi);
        QTest::newRow("mp4") << int(Container::Mp4);
    }
    void recordsTheLivePictureAtTheCamerasRateAndSize()
    {
        QFETCH(int, container);
        streamAtCameraPace();
        // The .avi name clashes directly in the AVI row, and in the MP4 row if the recording falls
        // back to AVI.
        QTemporaryDir dir;
        // A file of the name the recording would take stays as it is.
        const QString taken = dir.filePath("20260504_093015_250.avi");
        QFile existing(taken);
        QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("keep") == 4);
        existing.close();

        VideoRecorder recorder(camera.get());
        recorder.setWriterFactory(moduleWriters());
        QSignalSpy finished(&recorder, &VideoRecorder::finished);
        QSignalSpy notices(&recorder, &VideoRecorder::notice);
        VideoRecorder::Options options;
        options.container = Container(container);
        QVERIFY(recorder.start(dir.path(), options, when));
        QVERIFY(recorder.isRecording());
        QTRY_VERIFY_WITH_TIMEOUT(recorder.elapsedMs() >= 3000, 20000);
        recorder.stop();
        // The end of the recording is reported by signal, so the file is not opened until that has
        // arrived.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        const QString path = finished.first().at(0).toString();
        QCOMPARE(finished.first().at(1).toString(), QString());  // stopped by the user
        QCOMPARE(path, recorder.filePath());
        QVERIFY(path != taken);
        // MP4 is expected only if it was asked for and no notice came. With a notice the fallback
        // to AVI is accepted, so the test also passes where no MP4 encoder exists.
        QVERIFY(path.endsWith(notices.isEmpty() && container == int(Container::Mp4) ? ".mp4" : ".avi"));
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("keep"));

        const Playback p = playVideo(path);
        QCOMPARE(p.size, QSize(camera->frameWidth(), camera->frameHeight()));
        QCOMPARE(quint64(p.frames), recorder.framesWritten());
        const double rate = VideoRecorder::videoRate(camera->frameRate());
        QCOMPARE(rate, 30.0);
        QVERIFY(qAbs(p.fps - rate) < 0.01);
        // Three seconds play for three seconds, whatever the camera's pace did.
        const double expected = recorder.elapsedMs() * rate / 1000.0;
        // For 3000 ms at 30 frames a second, 90 frames are expected and 9 + 3 = 12 either way are
        // allowed, so 78 to 102 pass.
        QVERIFY2(qAbs(p.frames - expected) <= 0.1 * expected + 3,
                 qPrintable(QString("%1 frames, %2 expected").arg(p.frames).arg(expected)));
        QVERIFY(!recorder.isActive());
    }

    void timeLapseTakesAPictureEveryInterval_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("numbered pictures") << int(Mode::TimeLapsePictures);
        QTest::newRow("one video") << int(Mode::TimeLapseVideo);
    }
    void timeLapseTakesAPictureEveryInterval()
    {
        QFETCH(int, mode);
        streamAtCameraPace();
        QTemporaryDir dir;
        VideoRecorder recorder(camera.get());
        recorder.setWriterFactory(moduleWriters());
        QSignalSpy finished(&recorder, &VideoRecorder::finished);
        VideoRecorder::Options options;
        options.mode = Mode(mode);
        options.intervalMs = 150;
        QVERIFY(recorder.start(dir.path(), options, when));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.framesWritten() >= 3, 20000);
        recorder.stop();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(finished.first().at(1).toString(), QString());
        const int pictures = int(recorder.framesWritten());
        const QSize size(camera->frameWidth(), camera->frameHeight());
        // The video plays at the fixed time-lapse rate, not the camera's, and has one frame for
        // each picture taken.
        if (Mode(mode) == Mode::TimeLapseVideo) {
            const Playback p = playVideo(recorder.filePath());
            QCOMPARE(p.frames, pictures);
            QCOMPARE(p.fps, VideoRecorder::timeLapseFps);
            QCOMPARE(p.size, size);
            return;
        }
        // The zero-padded numbers make name order the order of taking. At least three pictures
        // were waited for, so index 2 exists and must be number 0003.
        QStringList files = QDir(dir.path()).entryList({"*.jpg"}, QDir::Files, QDir::Name);
        QCOMPARE(files.size(), pictures);
        QCOMPARE(files.first(), QString("20260504_093015_250_0001.jpg"));
        QCOMPARE(files.at(2), QString("20260504_093015_250_0003.jpg"));
        // A picture that cannot be decoded gives a null image of size 0 x 0 and fails here as
        // well.
        for (const QString &name : files)
            QCOMPARE(QImageReader(dir.filePath(name)).read().size(), size);
    }

    // A recording that cannot go on stops by itself, says why and keeps a file that plays.
    void aRecordingThatCannotGoOnKeepsWhatItWrote_data()
    {
        // The problem texts are compared word for word with what the recorder reports, so a change
        // of wording there has to be made here too.
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("problem");
        QTest::newRow("writes fail") << "write"
                                     << "写入失败";
        QTest::newRow("disk fills") << "disk"
                                    << "磁盘空间不足";
        QTest::newRow("camera lost") << "unplug"
                                     << "相机已断开";
    }
    void aRecordingThatCannotGoOnKeepsWhatItWrote()
    {
        QFETCH(QString, cause);
        QFETCH(QString, problem);
        streamAtCameraPace();
        QTemporaryDir dir;
        VideoRecorder recorder(camera.get());
        static constexpr int good = 10;
        recorder.setWriterFactory(cause == "write" ? VideoRecorder::WriterFactory(
                                      [] { return std::unique_ptr<VideoFileWriter>(new FailingWriter(good)); })
                                                   : moduleWriters());
        // Starts at 2^40 bytes, far from full. The cast comes before the shift because an int
        // cannot be shifted by 40; the atomic lets the probe be read from another thread while the
        // test changes it.
        std::atomic<qint64> free{qint64(1) << 40};
        recorder.setFreeSpaceProbe([&free](const QString &) { return qint64(free); });
        QSignalSpy finished(&recorder, &VideoRecorder::finished);
        QVERIFY(recorder.start(dir.path(), {}, when));
        // Ten frames is also all the failing writer accepts, so this wait can succeed in every
        // row. In the "write" row the next frame then ends the recording with no further step.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.framesWritten() >= quint64(good), 20000);
        // One byte under the reserve must be enough to stop the recording.
        if (cause == "disk")
            free = VideoRecorder::reserveBytes - 1;
        else if (cause == "unplug")
            sim->unplug();
        // Nothing calls stop() here: the signal has to come from the recorder's own reaction to
        // the failure.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(finished.first().at(1).toString(), problem);
        const QString path = finished.first().at(0).toString();
        QCOMPARE(path, recorder.filePath());
        const Playback p = playVideo(path);
        QVERIFY(p.frames >= good);
        // A refused frame must not be counted as written, or the count would exceed what plays.
        QCOMPARE(quint64(p.frames), recorder.framesWritten());
        QCOMPARE(p.size, QSize(camera->frameWidth(), camera->frameHeight()));
    }

    // Another resolution chosen while recording: the video keeps the size it began with.
    void aResolutionChangeKeepsTheVideosSize()
    {
        streamAtCameraPace();
        QTemporaryDir dir;
        VideoRecorder recorder(camera.get());
        recorder.setWriterFactory(moduleWriters());
        QSignalSpy finished(&recorder, &VideoRecorder::finished);
        QVERIFY(recorder.start(dir.path(), {}, when));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.framesWritten() >= 5, 20000);
        camera->setCameraInfo(128, 4);  // 640*480, as the settings panel asks for it
        QTRY_VERIFY_WITH_TIMEOUT(log->events.contains("res:640*480"), 20000);
        // Counted after the change has been reported, so the ten further frames show that
        // recording goes on at the new resolution.
        const quint64 before = recorder.framesWritten();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.framesWritten() >= before + 10, 20000);
        recorder.stop();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(finished.first().at(1).toString(), QString());
        const Playback p = playVideo(recorder.filePath());
        // The starting size is written out because the camera has changed its resolution by now.
        QCOMPARE(p.size, QSize(1920, 1080));
        QCOMPARE(quint64(p.frames), recorder.framesWritten());
    }

    // A disk that fills without the free space telling it beforehand: the file
    // stops growing, the recording stops, and what fitted still plays.
    void aDiskThatFillsUnnoticedStopsTheRecording()
    {
        // Declared before the recorder, so the disk outlives it and any file it still has open.
        SmallDisk disk(8 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        streamAtCameraPace();
        VideoRecorder recorder(camera.get());
        recorder.setWriterFactory(moduleWriters());
        // A negative answer has to count as unknown, not as less than the reserve; otherwise the
        // recording would end with the disk space text instead of the write failure expected
        // below.
        recorder.setFreeSpaceProbe([](const QString &) { return qint64(-1); });
        QSignalSpy finished(&recorder, &VideoRecorder::finished);
        QVERIFY(recorder.start(disk.path(), {}, when));
        // The wait is longer than elsewhere because the recording itself must fill the disk.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QCOMPARE(finished.first().at(1).toString(), QString("写入失败"));
        const QString path = finished.first().at(0).toString();
        QCOMPARE(path, disk.filePath("20260504_093015_250.avi"));
        // The frames that fitted, without the index that did not.
        const Playback p = playVideo(path);
        // A frame may be counted before its data fails to reach the disk, so the file may hold
        // fewer than the count but not more.
        QVERIFY(p.frames >= 1 && quint64(p.frames) <= recorder.framesWritten());
        QCOMPARE(p.size, QSize(camera->frameWidth(), camera->frameHeight()));
    }

    // An encoder that falls behind costs frames, counted, never the live picture.
    void aWriterThatFallsBehindDropsFramesNotTheLivePicture()
    {
        streamAtCameraPace();
        QTemporaryDir dir;
        VideoRecorder recorder(camera.get());
        // The factory hands this pointer to a unique_ptr, so it may be called only once, and the
        // gate is used only while the recording keeps the writer alive. It is closed before the
        // start so that the very first write blocks.
        auto *gate = new GatedWriter;
        gate->hold(true);
        recorder.setWriterFactory([gate] { return std::unique_ptr<VideoFileWriter>(gate); });
        QSignalSpy finished(&recorder, &VideoRecorder::finished);
        QVERIFY(recorder.start(dir.path(), {}, when));
        QTRY_VERIFY_WITH_TIMEOUT(gate->isWaiting(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.framesDropped() >= 10, 20000);
        // Taken while the writer is still held up, so the ten frames that follow prove the live
        // picture does not wait for it.
        const int shown = log->frames;
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= shown + 10, 20000);
        // The gate must open before the end is awaited: a write still blocked would keep the
        // recording from finishing.
        gate->hold(false);
        recorder.stop();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(finished.first().at(1).toString(), QString());
        QCOMPARE(quint64(playVideo(recorder.filePath()).frames), recorder.framesWritten());
        QVERIFY(recorder.framesWritten() >= 1);
    }

    // MP4 asked for where no encoder writes it: the recording is AVI, and the user is told.
    void withoutAnMp4EncoderTheRecordingIsAvi()
    {
        streamAtCameraPace();
        QTemporaryDir dir;
        VideoRecorder recorder(camera.get());
        // Makes a new writer on each call, so the recorder may ask again for its AVI attempt.
        recorder.setWriterFactory([] { return std::unique_ptr<VideoFileWriter>(new GatedWriter(false)); });
        QSignalSpy finished(&recorder, &VideoRecorder::finished);
        QSignalSpy notices(&recorder, &VideoRecorder::notice);
        VideoRecorder::Options options;
        options.container = Container::Mp4;
        QVERIFY(recorder.start(dir.path(), options, when));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.framesWritten() >= 5, 20000);
        recorder.stop();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(finished.first().at(0).toString(), dir.filePath("20260504_093015_250.avi"));
        // The AVI must be the only file: the refused MP4 attempt may leave nothing behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"20260504_093015_250.avi"});
        QCOMPARE(quint64(playVideo(recorder.filePath()).frames), recorder.framesWritten());
    }

    void aFolderThatCannotBeMadeStartsNothing()
    {
        streamAtCameraPace();
        QTemporaryDir dir;
        // A plain file stands where the parent folder would have to be, so creating the folder
        // fails whatever rights the user has.
        QFile file(dir.filePath("plain"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        VideoRecorder recorder(camera.get());
        QString error;
        QVERIFY(!recorder.start(dir.filePath("plain/videos"), {}, when, &error));
        // The message has to name the path that failed.
        QVERIFY(error.contains("plain"));
        QVERIFY(!recorder.isActive());
    }
};

ZORVAT_TEST(TestVideoRecorder)
#include "tst_videorecorder.moc"
