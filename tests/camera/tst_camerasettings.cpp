/*
 * Checks that settings given to the capture object reach the simulated camera, are confirmed by
 * settingApplied, and can be read back. A test starts streaming, queues settings by type number,
 * and waits for the confirmations before it compares. The simulator supplies the other side: its
 * log of property writes, its lens position, and switches to hold frames or unplug it. Waiting is
 * needed throughout because the settings are applied asynchronously to the calls.
 */
#include "camerafixture.h"
#include "testregistry.h"
#include "testwait.h"

#include <QSignalSpy>
#include <QtTest>
#include <opencv2/videoio.hpp>

// Settings through the capture object, on the simulated camera.
class TestCameraSettings : public QObject
{
    Q_OBJECT

    std::shared_ptr<SimulatedCamera> sim;
    std::unique_ptr<MyCamera> camera;
    std::unique_ptr<EventLog> log;

    void startStreaming()
    {
        camera->cameraChange(0, SimulatedCamera::devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(log->frames >= 2 && camera->isCameraOpen(), threadWaitMs);
    }
    // Looks for an exact pair in the simulator's write log. The property is an OpenCV id such as
    // CAP_PROP_PAN, not the type number given to setCameraInfo().
    bool written(int property, double value) const
    {
        const auto w = sim->writes();
        return std::find(w.begin(), w.end(), std::make_pair(property, value)) != w.end();
    }

private slots:
    void init() { startSimulatedCamera(sim, camera, log); }
    void cleanup() { endSimulatedCamera(sim, camera, log); }

    void readBacksWithoutCamera()
    {
        // Without a camera the record is marked invalid and each field reads -1, the same answer
        // the single read-backs below give.
        const CameraSettings s = camera->currentSettings();
        QVERIFY(!s.valid);
        const int ints[] = {s.brightness, s.contrast, s.hue,   s.saturation, s.focus,     s.autoFocus,
                            s.resolution, s.zoom,     s.gamma, s.gain,       s.sharpness, s.whiteBalanceRed,
                            s.backlight,  s.roll,     s.iris,  s.exposure};
        for (int v : ints)
            QCOMPARE(v, -1);
        QCOMPARE(camera->getFocus(), -1);
        for (const auto &row : cameraControlTable)
            QCOMPARE(camera->control(row.control), -1);
    }

    void settingsReachTheCameraAndReadBack()
    {
        startStreaming();
        QSignalSpy applied(camera.get(), &MyCamera::settingApplied);
        camera->setCameraInfo(1, 90);
        camera->setCameraInfo(1024, 7);
        camera->setCameraInfo(65536, -6);
        camera->setCameraInfo(32768, 5575);
        // The two coordinates travel in one value: 17 * 256 + 15 = 4367. It is sent as type 64 and
        // is requested last, yet it is applied second, since the pending settings go out in order
        // of type.
        camera->blinkArea(17, 15);
        QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 5, threadWaitMs);
        QCOMPARE(applied.at(0), (QVariantList{1, 90}));
        QCOMPARE(applied.at(1), (QVariantList{64, 4367}));  // 64 after 1, before 1024
        QVERIFY(written(cv::CAP_PROP_PAN, 4367));
        QCOMPARE(camera->control(CameraControl::Brightness), 90);
        QCOMPARE(camera->control(CameraControl::Gain), 7);
        QCOMPARE(camera->control(CameraControl::Exposure), -6);
        QCOMPARE(camera->control(CameraControl::BlueGain), 5575);
        const CameraSettings s = camera->currentSettings();
        QVERIFY(s.valid);
        QCOMPARE(s.brightness, 90);
        // The blue gain comes back in the field named iris. Resolution stays -1 even in a valid
        // record.
        QCOMPARE(s.iris, 5575);
        QCOMPARE(s.resolution, -1);
        QCOMPARE(s.autoFocus, 1);
    }

    // The camera stalls (no frame comes): read-backs and property writes still
    // answer, a resolution change still goes through.
    void nothingWaitsForAStalledCamera()
    {
        startStreaming();
        sim->setFramesHeld(true);
        // The stall has to be real before anything is tested: the reader must already be blocked
        // waiting for a frame.
        QTRY_VERIFY_WITH_TIMEOUT(sim->isReaderWaiting(), threadWaitMs);
        QVERIFY(camera->currentSettings().valid);
        QVERIFY(camera->getFocus() >= 0);
        QSignalSpy applied(camera.get(), &MyCamera::settingApplied);
        camera->setCameraInfo(128, 3);
        camera->setCameraInfo(2, 33);
        QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 2, threadWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(log->events.contains("res:1280*720"), threadWaitMs);
        QCOMPARE(camera->currentSettings().contrast, 33);
        // Still blocked, so both settings were applied without a frame having come to free the
        // reader. The new size can show in an image only once frames flow again.
        QVERIFY(sim->isReaderWaiting());
        sim->setFramesHeld(false);
        QTRY_COMPARE_WITH_TIMEOUT(camera->currentImage().size(), QSize(1280, 720), threadWaitMs);
        QCOMPARE(camera->frameWidth(), 1280);
    }

    // Frames carry the lens position they were taken at; the serial tells them apart.
    void framesShowTheFocusTheLensReached()
    {
        sim->setLensSpeed(4000);
        startStreaming();
        QSignalSpy applied(camera.get(), &MyCamera::settingApplied);
        camera->setCameraInfo(16, 300);
        QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, threadWaitMs);
        QCOMPARE(applied.first(), (QVariantList{16, 300}));
        QTRY_COMPARE_WITH_TIMEOUT(sim->lastFrameFocus(), 300, threadWaitMs);
        QCOMPARE(camera->getFocus(), 300);
        // Frames read from now on were taken with the lens at 300. The counter
        // runs ahead of the stored frame, so the wait is on the frame itself.
        const quint64 reached = camera->frameSerial();
        quint64 serial = 0;
        QImage frame;
        // The comma expression fetches image and serial together on each retry and tests only the
        // serial, so the frame kept is the one that ended the wait.
        QTRY_VERIFY_WITH_TIMEOUT((frame = camera->currentImage(&serial), serial > reached), threadWaitMs);
        QCOMPARE(frame.size(), QSize(1920, 1080));
        QVERIFY(serial <= camera->frameSerial());
        // Automatic focus leaves the lens alone when it goes off again.
        sim->setLensSpeed(0);
        camera->setCameraInfo(32, 1);
        QTRY_VERIFY_WITH_TIMEOUT(sim->lastFrameFocus() != 300, threadWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(camera->getFocus(), sim->lastFrameFocus(), threadWaitMs);
        camera->setCameraInfo(32, 0);
        // Three confirmations in all: the focus value, automatic on, automatic off. Only after the
        // last is the lens position final enough to compare.
        QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 3, threadWaitMs);
        const int kept = sim->lastFrameFocus();
        QCOMPARE(camera->getFocus(), kept);
    }

    void unpluggedWhileSettingsAreWrittenEndsCleanly()
    {
        startStreaming();
        QSignalSpy applied(camera.get(), &MyCamera::settingApplied);
        // About 2 ms per round, with the camera pulled at round 30, so writes are made before,
        // during and after the loss.
        for (int i = 0; i < 60; ++i) {
            camera->setCameraInfo(1, i);
            camera->setCameraInfo(16, 100 + i);
            if (i == 30)
                sim->unplug();
            QTest::qWait(2);
        }
        QTRY_VERIFY_WITH_TIMEOUT(log->events.contains("open:0"), threadWaitMs);
        // The capture thread must end by itself; wait() would return false after 30 s.
        QVERIFY(camera->wait(30000));
        QVERIFY(!camera->isCameraOpen());
        QCOMPARE(camera->getFocus(), -1);
        const int before = applied.size();
        camera->setCameraInfo(1, 99);  // dropped: no camera
        // Several passes of the controller go by, so a setting that had been queued would have
        // shown. The loop sent brightness values up to 59, so a 99 in the write log could come
        // only from this call.
        QTest::qWait(3 * Controller::passIntervalMs);
        QCOMPARE(applied.size(), before);
        QVERIFY(!written(cv::CAP_PROP_BRIGHTNESS, 99));
    }
};
ZORVAT_TEST(TestCameraSettings)
#include "tst_camerasettings.moc"
