// Choosing cameras as a user does: the streaming camera chosen again, a camera
// that opens but shows nothing, a camera chosen while another fails to open.
#include "camerafixture.h"
#include "testregistry.h"
#include "testwait.h"

#include <QtTest>
#include <atomic>
#include <functional>
#include <mutex>

namespace {
// Opens only `good`; the seventh open calls `onSeventhOpen` first. Records the
// paths it was asked to open.
class ScriptedDevice : public FixedSizeDevice
{
public:
    bool open(int, const QString &path) override
    {
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> guard(lock);
            paths << path;
            if (paths.size() == 7)
                hook = onSeventhOpen;
        }
        if (hook)
            hook();
        return path == good && FixedSizeDevice::open(0, path);
    }
    QStringList opened() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return paths;
    }

    QString good;
    std::function<void()> onSeventhOpen;

private:
    mutable std::mutex lock;
    QStringList paths;
};
}  // namespace

class TestCameraChoice : public QObject
{
    Q_OBJECT
    std::shared_ptr<SimulatedCamera> sim;
    std::unique_ptr<MyCamera> camera;
    std::unique_ptr<EventLog> log;

private slots:
    void init() { startSimulatedCamera(sim, camera, log); }
    void cleanup() { endSimulatedCamera(sim, camera, log); }

    void choosingTheStreamingCameraAgainChangesNothing()
    {
        camera->cameraChange(0, SimulatedCamera::devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= 2, threadWaitMs);
        camera->cameraChange(0, SimulatedCamera::devicePath());
        const int frames = log->frames;
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= frames + 5, threadWaitMs);
        QCOMPARE(log->count("open:1"), 1);
        QCOMPARE(log->count("open:0"), 0);
    }

    void openingWithoutFramesIsReportedOnceAndRetriesBackOff()
    {
        // Counted in this thread: the signal comes from the capture thread.
        int reported = 0;
        QObject counter;
        connect(
            camera.get(), &MyCamera::noFrames, &counter, [&reported] { ++reported; }, Qt::QueuedConnection);
        // The back-off as it stands when the failure is told, read in the camera
        // thread before it can try (and double it) again.
        std::atomic<int> firstBackoff{-1};
        MyCamera *cam = camera.get();
        const auto watch = connect(
            cam, &MyCamera::noFrames, cam,
            [cam, &firstBackoff] {
                int unset = -1;
                firstBackoff.compare_exchange_strong(unset, cam->restartBackoff());
            },
            Qt::DirectConnection);
        sim->setFramesHeld(true);
        camera->setNoFrameTimeout(30);
        camera->cameraChange(0, SimulatedCamera::devicePath());
        QTRY_COMPARE_WITH_TIMEOUT(log->count("open:0"), 1, threadWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(reported, 1, threadWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(firstBackoff.load(), 20, threadWaitMs);
        disconnect(watch);
        // The listed camera is tried again, each time after a longer wait.
        QTRY_VERIFY_WITH_TIMEOUT(log->count("open:0") >= 3, threadWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(camera->restartBackoff() >= 80, threadWaitMs);
        QCOMPARE(reported, 1);
        QCOMPARE(log->count("frame"), 0);

        // Once it delivers, it streams, and waits are back to none.
        sim->setFramesHeld(false);
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= 2, threadWaitMs);
        QCOMPARE(camera->restartBackoff(), 0);
        QCOMPARE(reported, 1);
    }

    void cameraChosenDuringTheLastOpenAttemptIsOpenedNext()
    {
        auto device = std::make_shared<ScriptedDevice>();
        device->good = "/dev/v4l/by-id/second";
        MyCamera *cam = camera.get();
        // Not the shared pointer: the device would hold itself and never go.
        ScriptedDevice *scripted = device.get();
        device->onSeventhOpen = [cam, scripted] { cam->cameraChange(1, scripted->good); };
        cameraCapture.setDevice(device);
        camera->cameraChange(0, "/dev/v4l/by-id/first");
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= 1, threadWaitMs);
        const QStringList paths = device->opened();
        QCOMPARE(paths.size(), 8);
        QCOMPARE(paths.count("/dev/v4l/by-id/first"), 7);
        QCOMPARE(paths.last(), device->good);
        QCOMPARE(log->count("open:1"), 1);
    }
};
ZORVAT_TEST(TestCameraChoice)
#include "tst_camerachoice.moc"
