#include "camerafixture.h"
#include "testregistry.h"
#include "testwait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <opencv2/videoio.hpp>

namespace {
const QStringList opening{"firmware:12", "open:1", "res:1920*1080"};
const QStringList closing{"open:0", "res:0x0"};

// Whether a frame arrived after the last opening.
bool streamingAgain(const EventLog &log)
{
    return log.events.lastIndexOf("frame") > log.events.lastIndexOf("open:1")
           && log.events.lastIndexOf("open:1") > log.events.lastIndexOf("open:0");
}
// A camera whose reads wait out the backend's timeout and fail, until it has
// started (after `silentReads` reads; never when negative).
class SlowToStartDevice : public FixedSizeDevice
{
public:
    explicit SlowToStartDevice(int silent) : silentReads(silent) { }
    bool read(cv::Mat &frame) override
    {
        if (opened && (silentReads < 0 || reads++ < silentReads)) {
            QThread::msleep(600);  // a read timeout of the real backend is a second
            frame.release();
            return false;
        }
        return FixedSizeDevice::read(frame);
    }
    const int silentReads;
    std::atomic<int> reads{0};
};
}  // namespace

class TestMyCamera : public QObject
{
    Q_OBJECT

    std::shared_ptr<SimulatedCamera> sim;
    std::unique_ptr<MyCamera> camera;
    std::unique_ptr<EventLog> log;
    // Counts the lookups of the device list, so that a test can wait until the detector has looked
    // again. Being atomic, it may be counted in another thread.
    std::atomic<int> polls{0};

    void stopAndSettle()
    {
        camera->stopCamera();
        QVERIFY(camera->wait(30000));
        QTRY_COMPARE_WITH_TIMEOUT(log->events.mid(log->events.size() - 2), closing, threadWaitMs);
    }

    // The camera starts opening a device that never opens and waits an hour to retry.
    std::shared_ptr<DeadDevice> startOpeningDeadDevice()
    {
        auto dead = installDeadDevice();
        // Set before the thread starts, so that the first failed attempt already leads into the
        // long wait: 3600 * 1000 ms is one hour.
        camera->setOpenRetryInterval(3600 * 1000);
        camera->cameraChange(0, "/dev/video9");
        return dead;
    }

private slots:
    void init()
    {
        startSimulatedCamera(sim, camera, log);
        camera->deviceDetector().setEnumerator([this](QStringList &names, QStringList &paths) {
            ++polls;
            return listCameras(names, paths);
        });
    }
    void cleanup()
    {
        endSimulatedCamera(sim, camera, log);
        cameraCapture.setBackendFolders({});
    }

    void opensStreamsAndCloses()
    {
        QVERIFY(!camera->isCameraOpen());
        camera->cameraChange(0, SimulatedCamera::devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= 3, threadWaitMs);
        QVERIFY(camera->isCameraOpen());
        stopAndSettle();
        QCOMPARE(log->folded(), opening + QStringList{"frame"} + closing);
        QVERIFY(!camera->isCameraOpen());
        QVERIFY(!sim->isOpened());

        // Live frames come at the display size; the full frame stays available.
        QCOMPARE(log->lastFrame.size(), QSize(320, 180));
        QCOMPARE(log->lastFrame.format(), QImage::Format_RGB32);
        QCOMPARE(camera->currentImage().size(), QSize(1920, 1080));
        QCOMPARE(camera->frameWidth(), 1920);
        QCOMPARE(camera->frameHeight(), 1080);
        // The stream was asked for in MJPG at the current size.
        const auto writes = sim->writes();
        QVERIFY(std::find(writes.begin(), writes.end(),
                          std::make_pair(int(cv::CAP_PROP_FOURCC), double(CaptureDevice::fourcc('M', 'J', 'P', 'G'))))
                != writes.end());
    }

    // A device that reports no size: its frames tell what it delivers.
    void reportsTheSizeTheDeviceDelivers()
    {
        cameraCapture.setDevice(std::make_shared<FixedSizeDevice>());
        camera->setDisplaySize(QSize());
        camera->cameraChange(0, "/dev/video4");
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= 1, threadWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(log->events.contains("res:640*480"), threadWaitMs);
        QCOMPARE(camera->frameWidth(), 640);
        QCOMPARE(camera->frameHeight(), 480);
        QCOMPARE(camera->requestedFrameSize(), QSize(1920, 1080));
        QCOMPARE(log->lastFrame.size(), QSize(640, 480));  // shown as it comes
        stopAndSettle();
    }

    // Reads that time out are a camera not yet delivering, not one gone: it
    // has until the no-frame time to start; then it is given up, once.
    void readTimeoutsWaitForTheFirstFrame_data()
    {
        QTest::addColumn<int>("silentReads");
        QTest::addColumn<bool>("delivers");
        QTest::newRow("starts after two timeouts") << 2 << true;
        QTest::newRow("never starts") << -1 << false;
    }
    void readTimeoutsWaitForTheFirstFrame()
    {
        QFETCH(int, silentReads);
        QFETCH(bool, delivers);
        auto device = std::make_shared<SlowToStartDevice>(silentReads);
        cameraCapture.setDevice(device);
        camera->setNoFrameTimeout(3000);
        camera->setOpenRetryInterval(3600 * 1000);  // no restart within the test
        // Counted in this thread: the signal comes from the capture thread.
        int noFrames = 0;
        connect(
            camera.get(), &MyCamera::noFrames, this, [&noFrames] { ++noFrames; }, Qt::QueuedConnection);
        camera->cameraChange(0, "/dev/video7");
        if (delivers) {
            QTRY_VERIFY_WITH_TIMEOUT(log->frames >= 1, 20000);
            QVERIFY(camera->isCameraOpen());
            QVERIFY(!log->events.contains("open:0"));
            QCOMPARE(noFrames, 0);
            stopAndSettle();
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(noFrames, 1, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!camera->isRunning(), threadWaitMs);
            QCOMPARE(log->frames, 0);
            QCOMPARE(log->events.count("open:0"), 1);
        }
        disconnect(camera.get(), &MyCamera::noFrames, this, nullptr);
        cameraCapture.setDevice(nullptr);
    }

    void switchesWithoutStoppingTheThread()
    {
        int starts = 0;
        connect(camera.get(), &QThread::started, this, [&] { ++starts; });
        camera->cameraChange(0, SimulatedCamera::devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= 2, threadWaitMs);
        // Another camera (the simulator stands behind every path now).
        cameraCapture.setDevice(sim);
        camera->cameraChange(1, "/dev/v4l/by-id/usb-other-video-index0");
        QTRY_VERIFY_WITH_TIMEOUT(log->count("open:1") == 2 && streamingAgain(*log), threadWaitMs);
        stopAndSettle();
        cameraCapture.setDevice(nullptr);
        const QStringList session = opening + QStringList{"frame"} + closing;
        QCOMPARE(log->folded(), session + session);
        QCOMPARE(starts, 1);
    }

    void failedSwitchClosesTwice()
    {
        camera->cameraChange(0, SimulatedCamera::devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= 2, threadWaitMs);
        auto dead = installDeadDevice();
        camera->cameraChange(1, "/dev/v4l/by-id/elsewhere");
        QVERIFY(camera->wait(30000));
        QCOMPARE(dead->opens.load(), 7);
        QTRY_COMPARE_WITH_TIMEOUT(log->folded(), opening + QStringList{"frame"} + closing + closing, threadWaitMs);
    }

    void cameraThatNeverOpensEmitsNothing()
    {
        auto dead = installDeadDevice();
        camera->cameraChange(0, "/dev/video9");
        QVERIFY(camera->wait(30000));
        QCOMPARE(dead->opens.load(), 7);
        // Gives queued signals the chance to arrive, so that an empty log means none was sent.
        QTest::qWait(20);
        QVERIFY(log->events.isEmpty());
    }

    void simulatedCameraLoadsNoCaptureLibrary()
    {
        camera->cameraChange(0, SimulatedCamera::devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= 2, threadWaitMs);
        stopAndSettle();
        QFile maps("/proc/self/maps");
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libopencv_core"));
        QVERIFY(!mapped.contains("libopencv_videoio"));
    }

    void missingBackendIsReportedOncePerChoice()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        cameraCapture.setBackendFolders({empty.path()});
        // Collected in this thread: the signal comes from the capture thread.
        QStringList errors;
        QObject collector;
        connect(
            camera.get(), &MyCamera::cameraError, &collector, [&errors](const QString &e) { errors << e; },
            Qt::QueuedConnection);
        for (int choice = 1; choice <= 2; ++choice) {
            camera->cameraChange(0, "/dev/video9");
            QVERIFY(camera->wait(30000));
            QTRY_COMPARE_WITH_TIMEOUT(errors.size(), choice, threadWaitMs);
        }
        QVERIFY(errors.first().startsWith(QStringLiteral("无法加载相机后端：")));
        QVERIFY(log->events.isEmpty());
    }

    void twoCaptureRequestsGiveOneCapture()
    {
        camera->cameraChange(0, SimulatedCamera::devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= 1, threadWaitMs);
        // With the loop waiting for the camera, both requests meet the same frame.
        sim->setFramesHeld(true);
        QTRY_VERIFY_WITH_TIMEOUT(sim->isReaderWaiting(), threadWaitMs);
        camera->requestCapture();
        camera->requestCapture();
        const int framesBefore = log->frames;
        sim->setFramesHeld(false);
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= framesBefore + 3, threadWaitMs);
        QCOMPARE(log->count("capture"), 1);
        QCOMPARE(log->captured.first().size(), QSize(1920, 1080));
        // The captured frame is announced before the live frame that follows it.
        QVERIFY(log->events.indexOf("capture") < log->events.lastIndexOf("frame"));
    }

    void restartsWhenTheUnpluggedCameraReturns()
    {
        camera->cameraChange(0, SimulatedCamera::devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= 2, threadWaitMs);
        sim->unplug();
        QTRY_COMPARE_WITH_TIMEOUT(log->count("open:0"), 1, threadWaitMs);
        sim->replug();
        QTRY_VERIFY_WITH_TIMEOUT(log->count("open:1") == 2 && streamingAgain(*log), threadWaitMs);
        const QStringList session = opening + QStringList{"frame"};
        QCOMPARE(log->folded(), session + closing + session);
    }

    void stopCameraPreventsTheRestart()
    {
        camera->cameraChange(0, SimulatedCamera::devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= 2, threadWaitMs);
        stopAndSettle();
        sim->unplug();
        const int afterUnplug = polls + 2;
        QTRY_VERIFY_WITH_TIMEOUT(polls >= afterUnplug, threadWaitMs);
        sim->replug();
        const int afterReplug = polls + 5;
        QTRY_VERIFY_WITH_TIMEOUT(polls >= afterReplug, threadWaitMs);
        QTest::qWait(20);
        QVERIFY(!camera->isRunning());
        QCOMPARE(log->count("open:1"), 1);
        // An alive notice already queued when the camera was stopped is ignored too.
        camera->onAlive();
        QVERIFY(!camera->isRunning());
    }

    // A GUI thread that does not keep up skips frames; nothing piles up for it.
    void busyReceiverGetsOnlyTheNewestFrame()
    {
        camera->cameraChange(0, SimulatedCamera::devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= 1, threadWaitMs);
        const long long before = sim->framesDelivered();
        const int noticesBefore = log->frames;
        // Keep the GUI thread busy (no event processing) until ten frames were read,
        // however slow the machine is.
        QElapsedTimer guard;
        guard.start();
        while (sim->framesDelivered() - before < 10 && guard.elapsed() < 60000)
            QThread::msleep(10);
        const long long read = sim->framesDelivered() - before;
        QCoreApplication::processEvents();
        QVERIFY2(read >= 10, qPrintable(QString::number(read)));
        QVERIFY(log->frames - noticesBefore <= 3);
    }

    void stoppingWhileOpeningEndsAtOnce()
    {
        auto dead = startOpeningDeadDevice();
        QTRY_COMPARE_WITH_TIMEOUT(dead->opens.load(), 1, threadWaitMs);
        camera->requestStop();
        QVERIFY(camera->wait(30000));
        QCOMPARE(dead->opens.load(), 1);
    }

    void destroyingWhileStreamingClosesTheCamera()
    {
        camera->cameraChange(0, SimulatedCamera::devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= 2, threadWaitMs);
        QVERIFY(sim->isOpened());
        camera.reset();
        QVERIFY(!sim->isOpened());
    }

    void destroyingWhileOpeningReturns()
    {
        auto dead = startOpeningDeadDevice();
        QTRY_COMPARE_WITH_TIMEOUT(dead->opens.load(), 1, threadWaitMs);
        camera.reset();
        QCOMPARE(dead->opens.load(), 1);
    }
};
ZORVAT_TEST(TestMyCamera)
#include "tst_mycamera.moc"
