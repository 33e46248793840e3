#include "platform/cameracapture.h"
#include "platform/simulatedcamera.h"
#include "testregistry.h"

#include <QtTest>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace {

// Share of pixels that differ noticeably between two frames of equal size.
double differingShare(const cv::Mat &a, const cv::Mat &b)
{
    cv::Mat diff, channels[3];
    cv::absdiff(a, b, diff);
    cv::split(diff, channels);
    const cv::Mat largest = cv::max(cv::max(channels[0], channels[1]), channels[2]);
    return double(cv::countNonZero(largest > 12)) / double(largest.total());
}

// Local detail: variance of the Laplacian.
double sharpness(const cv::Mat &frame)
{
    cv::Mat grey, lap;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    cv::Laplacian(grey, lap, CV_32F);
    cv::Scalar mean, dev;
    cv::meanStdDev(lap, mean, dev);
    return dev[0] * dev[0];
}

}  // namespace

class TestSimulatedCamera : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimulatedCamera> camera;

    cv::Mat frame()
    {
        cv::Mat f;
        if (!camera->read(f))
            return cv::Mat();
        return f;
    }

private slots:
    void init()
    {
        camera = std::make_unique<SimulatedCamera>();
        camera->setFrameIntervalMs(0);
    }

    void closedCameraAnswersLikeAClosedCapture()
    {
        cv::Mat f(4, 4, CV_8UC3);
        QVERIFY(!camera->read(f));
        QVERIFY(f.empty());
        QCOMPARE(camera->get(cv::CAP_PROP_TILT), 0.0);
        QVERIFY(!camera->set(cv::CAP_PROP_FOCUS, 100));
    }

    void streamsAtTheRequestedSize()
    {
        QVERIFY(camera->open(0, SimulatedCamera::devicePath()));
        cv::Mat f = frame();
        QCOMPARE(f.cols, 1920);
        QCOMPARE(f.rows, 1080);
        QCOMPARE(f.type(), CV_8UC3);
        QVERIFY(camera->set(cv::CAP_PROP_FRAME_WIDTH, 640));
        QVERIFY(camera->set(cv::CAP_PROP_FRAME_HEIGHT, 480));
        f = frame();
        QCOMPARE(f.cols, 640);
        QCOMPARE(f.rows, 480);
        QCOMPARE(camera->get(cv::CAP_PROP_FRAME_WIDTH), 640.0);
    }

    void remembersWrittenProperties_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<double>("value");
        QTest::newRow("focus") << int(cv::CAP_PROP_FOCUS) << 321.0;
        QTest::newRow("blue gain") << int(cv::CAP_PROP_IRIS) << 4090.0;
        QTest::newRow("exposure") << int(cv::CAP_PROP_EXPOSURE) << -14.0;
        QTest::newRow("focus cell") << int(cv::CAP_PROP_PAN) << 4367.0;
        QTest::newRow("save command") << int(cv::CAP_PROP_SHARPNESS) << 20.0;
        QTest::newRow("unused id") << int(cv::CAP_PROP_SETTINGS) << 1.0;
    }
    void remembersWrittenProperties()
    {
        QFETCH(int, property);
        QFETCH(double, value);
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_AUTOFOCUS, 0);  // focus reads the lens under automatic focus
        QVERIFY(camera->set(property, value));
        camera->release();
        QVERIFY(camera->open(0, QString()));  // kept across a reopen, like the device
        QCOMPARE(camera->get(property), value);
        QCOMPARE(camera->writes().back(), std::make_pair(property, value));
    }

    void answersTheFirmwareNumber()
    {
        QVERIFY(camera->open(0, QString()));
        QCOMPARE(camera->get(cv::CAP_PROP_TILT), SimulatedCamera::firmwareNumber);
        QVERIFY(!camera->set(cv::CAP_PROP_TILT, 99));
        QCOMPARE(camera->get(cv::CAP_PROP_TILT), SimulatedCamera::firmwareNumber);
    }

    void flipBitsMirrorThePicture_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("flipCode");
        QTest::newRow("vertical") << (1 | 4 | 8) << 0;
        QTest::newRow("horizontal") << (2 | 4 | 8) << 1;
        QTest::newRow("both") << (1 | 2 | 4 | 8) << -1;
    }
    void flipBitsMirrorThePicture()
    {
        QFETCH(int, flags);
        QFETCH(int, flipCode);
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 320);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 240);
        const cv::Mat plain = frame();
        camera->set(cv::CAP_PROP_BACKLIGHT, flags);
        const cv::Mat flipped = frame();
        cv::Mat expected;
        cv::flip(plain, expected, flipCode);
        // Only the drifting speck may differ from the mirrored picture.
        QVERIFY(cv::norm(expected, flipped, cv::NORM_L1) < 0.05 * cv::norm(plain, flipped, cv::NORM_L1));
    }

    void focusSharpensTheMatchingDepth()
    {
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 640);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 480);
        camera->set(cv::CAP_PROP_AUTOFOCUS, 0);
        camera->setLensSpeed(0);
        const cv::Rect left(0, 0, 160, 480), right(480, 0, 160, 480);
        // The specimen tilts: near on the left, far on the right.
        camera->set(cv::CAP_PROP_FOCUS, 80);
        cv::Mat f = frame();
        QVERIFY(sharpness(f(left)) > 2 * sharpness(f(right)));
        camera->set(cv::CAP_PROP_FOCUS, 330);
        f = frame();
        QVERIFY(sharpness(f(right)) > 2 * sharpness(f(left)));
    }

    // Breathing scales and shifts every blur level alike: the frame at a focus is
    // the plain frame at that focus seen through breathingWarp.
    void breathingMovesThePicture_data()
    {
        QTest::addColumn<int>("focus");
        QTest::newRow("near") << 40;
        QTest::newRow("far") << 380;
    }
    void breathingMovesThePicture()
    {
        QFETCH(int, focus);
        const cv::Size size(640, 480);
        auto grab = [&](bool breathing) {
            SimulatedCamera c;
            c.setFrameIntervalMs(0);
            c.setLensSpeed(0);
            c.setBreathing(breathing);
            c.open(0, QString());
            c.set(cv::CAP_PROP_FRAME_WIDTH, size.width);
            c.set(cv::CAP_PROP_FRAME_HEIGHT, size.height);
            c.set(cv::CAP_PROP_AUTOFOCUS, 0);
            c.set(cv::CAP_PROP_FOCUS, focus);
            cv::Mat f;
            c.read(f);
            return f;
        };
        const cv::Mat plain = grab(false), breathing = grab(true);
        QCOMPARE(breathing.size(), size);
        cv::Mat expected;
        cv::warpAffine(plain, expected, cv::Mat(SimulatedCamera::breathingWarp(focus, size)), size,
                       cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REFLECT);
        // Inside a margin that the moved speck and the reflected border stay out of.
        const cv::Rect inner(40, 40, 400, 400);
        const double moved = cv::norm(plain(inner), breathing(inner), cv::NORM_L1);
        const double left = cv::norm(expected(inner), breathing(inner), cv::NORM_L1);
        QVERIFY2(left < 0.1 * moved, qPrintable(QString("%1 of %2").arg(left).arg(moved)));
        // The corners move by more than a pixel from the middle of the travel.
        const cv::Matx23d w = SimulatedCamera::breathingWarp(focus, size);
        QVERIFY(std::abs(w(0, 0) * 639 + w(0, 2) - 639) > 1);
    }

    void breathingIsOffByDefaultAndStillAtMidTravel()
    {
        const cv::Matx23d w = SimulatedCamera::breathingWarp(200, cv::Size(640, 480));
        QCOMPARE(cv::norm(cv::Mat(w), cv::Mat(cv::Matx23d(1, 0, 0, 0, 1, 0))), 0.0);
        SimulatedCamera plain, breathing;
        breathing.setBreathing(true);
        QCOMPARE(cv::norm(plain.sharpView(200, cv::Size(320, 240)),
                          breathing.sharpView(200, cv::Size(320, 240)), cv::NORM_INF), 0.0);
        QVERIFY(cv::norm(plain.sharpView(300, cv::Size(320, 240)),
                         breathing.sharpView(300, cv::Size(320, 240)), cv::NORM_INF) > 0);
        QVERIFY(cv::norm(plain.sharpView(200, cv::Size(320, 240)),
                         plain.sharpView(300, cv::Size(320, 240)), cv::NORM_INF) == 0);
    }

    void pictureSettingsChangeThePicture_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<double>("value");
        QTest::newRow("brightness") << int(cv::CAP_PROP_BRIGHTNESS) << 90.0;
        QTest::newRow("contrast") << int(cv::CAP_PROP_CONTRAST) << 10.0;
        QTest::newRow("saturation") << int(cv::CAP_PROP_SATURATION) << 0.0;
        QTest::newRow("hue") << int(cv::CAP_PROP_HUE) << 80.0;
        QTest::newRow("zoom") << int(cv::CAP_PROP_ZOOM) << 60.0;
    }
    void pictureSettingsChangeThePicture()
    {
        QFETCH(int, property);
        QFETCH(double, value);
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 320);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 240);
        const cv::Mat before = frame();
        camera->set(property, value);
        QVERIFY(differingShare(before, frame()) > 0.1);
    }

    void manualExposureNeedsAutoExposureOff()
    {
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 320);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 240);
        const cv::Mat before = frame();
        camera->set(cv::CAP_PROP_EXPOSURE, 3);
        QVERIFY(differingShare(before, frame()) < 0.01);
        camera->set(cv::CAP_PROP_BACKLIGHT, 4);  // automatic exposure off
        QVERIFY(cv::mean(frame())[1] > cv::mean(before)[1] + 20);
    }

    // A motor's lens: it travels, passes the target in the frame it arrives
    // with, is short of it in the next, and rests from then on.
    void lensSwingsBeforeItRests()
    {
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 160);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 120);
        camera->set(cv::CAP_PROP_AUTOFOCUS, 0);
        camera->set(cv::CAP_PROP_FOCUS, 200);
        camera->setLensSpeed(2000);
        QVERIFY(!frame().empty());
        QCOMPARE(camera->lastFrameFocus(), 200);
        camera->set(cv::CAP_PROP_FOCUS, 300);
        QList<int> seen;
        const auto resting = [&seen] {
            return seen.size() >= 5 && seen.mid(seen.size() - 5) == QList<int>({300, 300, 300, 300, 300});
        };
        for (int i = 0; i < 400 && !resting(); ++i) {
            QTest::qSleep(2);
            QVERIFY(!frame().empty());
            seen << camera->lastFrameFocus();
        }
        QStringList trace;
        for (int v : seen)
            trace << QString::number(v);
        const int arrived = seen.indexOf(303);  // a quarter of the travel, at most 3
        QVERIFY2(arrived >= 0, qPrintable(trace.join(' ')));
        for (int i = 0; i < arrived; ++i)
            QVERIFY(seen[i] >= 200 && seen[i] <= 300 && (i == 0 || seen[i] >= seen[i - 1]));
        QCOMPARE(seen.value(arrived + 1), 299);
        for (int i = arrived + 2; i < seen.size(); ++i)
            QCOMPARE(seen[i], 300);
    }

    void pausedPictureRepeatsItself()
    {
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 320);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 240);
        camera->set(cv::CAP_PROP_AUTOFOCUS, 0);
        camera->setLensSpeed(0);
        camera->set(cv::CAP_PROP_FOCUS, 100);
        camera->setPictureFrozen(true);
        const cv::Mat paused = frame().clone();
        camera->set(cv::CAP_PROP_FOCUS, 300);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(cv::norm(frame(), paused, cv::NORM_INF), 0.0);
        QCOMPARE(camera->lastFrameFocus(), 100);
        camera->setPictureFrozen(false);
        QVERIFY(cv::norm(frame(), paused, cv::NORM_L1) > 0);
        QCOMPARE(camera->lastFrameFocus(), 300);
    }

    void noiseMakesEveryFrameNew()
    {
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 320);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 240);
        camera->setLensSpeed(0);
        camera->setPictureNoise(10);
        const cv::Mat a = frame().clone(), b = frame().clone();
        const double perPixel = cv::norm(a, b, cv::NORM_L1) / double(a.total() * a.channels());
        QVERIFY2(perPixel > 4, qPrintable(QString::number(perPixel)));
        camera->setPictureNoise(0);
        const cv::Mat c = frame().clone(), d = frame().clone();
        QVERIFY(cv::norm(c, d, cv::NORM_L1) / double(c.total() * c.channels()) < 0.5);
    }

    void tellsWhichFocusAFrameShows()
    {
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 320);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 240);
        camera->set(cv::CAP_PROP_AUTOFOCUS, 0);
        camera->setLensSpeed(0);
        camera->set(cv::CAP_PROP_FOCUS, 150);
        const cv::Mat at150 = frame().clone();
        camera->set(cv::CAP_PROP_FOCUS, 152);
        const cv::Mat at152 = frame().clone();
        QCOMPARE(camera->focusShownBy(at150, 100, 200), 150);
        QCOMPARE(camera->focusShownBy(at152, 100, 200), 152);
        QCOMPARE(camera->focusShownBy(at150, 151, 200), 151);  // the nearest it may say
        cv::Mat small;
        cv::resize(at150, small, cv::Size(160, 120));
        QCOMPARE(camera->focusShownBy(small, 100, 200), -1);
    }

    void unpluggedCameraFailsUntilReplugged()
    {
        QVERIFY(camera->open(0, QString()));
        QVERIFY(!frame().empty());
        camera->unplug();
        QVERIFY(frame().empty());
        camera->release();
        QVERIFY(!camera->open(0, QString()));
        camera->replug();
        QVERIFY(camera->open(0, QString()));
        QVERIFY(!frame().empty());
    }

    void unplugEndsAHeldRead()
    {
        QVERIFY(camera->open(0, QString()));
        camera->setFramesHeld(true);
        std::atomic<bool> result{true};
        std::thread reader([&] {
            cv::Mat f;
            result = camera->read(f);
        });
        QTRY_VERIFY(camera->isReaderWaiting());
        camera->unplug();
        reader.join();
        QVERIFY(!result);
    }

    void processCameraRoutesTheSimulatedPath()
    {
        auto sim = std::make_shared<SimulatedCamera>();
        sim->setFrameIntervalMs(0);
        cameraCapture.setSimulatedCamera(sim);
        {
            QMutexLocker locker(&captureMutex);
            QVERIFY(cameraCapture.open(0, SimulatedCamera::devicePath()));
            QVERIFY(cameraCapture.isOpened());
            QCOMPARE(cameraCapture.get(cv::CAP_PROP_TILT), SimulatedCamera::firmwareNumber);
            cv::Mat f;
            QVERIFY(cameraCapture.read(f));
            cameraCapture.release();
            QVERIFY(!cameraCapture.isOpened());
            QVERIFY(!sim->isOpened());
        }
        cameraCapture.setSimulatedCamera(nullptr);
    }
};
ZORVAT_TEST(TestSimulatedCamera)
#include "tst_simulatedcamera.moc"
