/*
 * Checks which property writes a Controller sends to the camera, in what order and when. A test
 * records changes with setInfo on its own thread; the controller sends them in passes from its
 * thread, and they end in the log of a fake device installed in the shared cameraCapture. Closing
 * the fake's gate holds a pass at its current write, so a test can record more changes or switch
 * states before letting it go on. Writes need both an opened device and setCameraOpen(true). Each
 * test gets a new device and controller, so the log starts empty.
 */
#include "camera/controller.h"
#include "camerafixture.h"
#include "testregistry.h"
#include "testwait.h"

#include <QSignalSpy>
#include <QtTest>
#include <condition_variable>
#include <mutex>
#include <opencv2/videoio.hpp>

namespace {

using Write = std::pair<int, double>;
using Writes = QVector<Write>;
using Pairs = QVector<QPair<int, int>>;

// Records every property written; a closed gate holds a write until it opens.
class RecordingDevice : public CaptureDevice
{
public:
    bool open(int, const QString &) override { return opened = true; }
    bool isOpened() const override { return opened; }
    bool read(cv::Mat &frame) override
    {
        frame.release();
        return false;
    }
    // The wait gives up the mutex, so writeWaiting(), writes() and setGate() still work from the
    // test thread while a write is held here. A held write is logged only once the gate opens, so
    // writes() does not show it before then.
    bool set(int property, double value) override
    {
        std::unique_lock<std::mutex> locker(lock);
        waiting = !gateOpen;
        wake.notify_all();
        wake.wait(locker, [this] { return gateOpen; });
        waiting = false;
        log.append({property, value});
        return opened;
    }
    double get(int) const override { return 0; }
    void release() override { opened = false; }

    void setGate(bool open)
    {
        std::lock_guard<std::mutex> locker(lock);
        gateOpen = open;
        wake.notify_all();
    }
    bool writeWaiting() const
    {
        std::lock_guard<std::mutex> locker(lock);
        return waiting;
    }
    Writes writes() const
    {
        std::lock_guard<std::mutex> locker(lock);
        return log;
    }

    // Atomic because open(), isOpened() and release() touch it without taking the lock, while
    // set() reads it on the controller's thread.
    std::atomic<bool> opened{false};

private:
    mutable std::mutex lock;
    std::condition_variable wake;
    bool gateOpen = true;
    bool waiting = false;
    Writes log;
};

constexpr int sharpness = cv::CAP_PROP_SHARPNESS;

}  // namespace

// Lets addColumn and QFETCH carry these types in a QVariant. The macro specializes a Qt template,
// so it has to stay outside the unnamed namespace.
Q_DECLARE_METATYPE(Pairs)
Q_DECLARE_METATYPE(Writes)

class TestController : public QObject
{
    Q_OBJECT

    std::shared_ptr<RecordingDevice> device;
    std::unique_ptr<Controller> controller;

    void openDevice()
    {
        // cameraCapture is shared with the controller's thread, so opening and releasing it here
        // are done under captureMutex.
        QMutexLocker locker(&captureMutex);
        QVERIFY(cameraCapture.open(0, "/dev/video0"));
    }
    // Starts a pass whose first write (sharpness 5) is held at the device, so that
    // what is recorded next all lands in the following pass.
    void holdAPass()
    {
        device->setGate(false);
        controller->setInfo(2048, 5);
        QTRY_VERIFY_WITH_TIMEOUT(device->writeWaiting(), threadWaitMs);
    }
    void finishPasses()
    {
        device->setGate(true);
        QTRY_VERIFY_WITH_TIMEOUT(!controller->isRunning(), threadWaitMs);
    }

private slots:
    void init()
    {
        device = std::make_shared<RecordingDevice>();
        cameraCapture.setDevice(device);
        controller = std::make_unique<Controller>();
    }
    void cleanup()
    {
        // The order matters: a write still held at the gate would keep the controller's destructor
        // waiting, so the gate opens first. The controller then goes before the capture is
        // released, so no pass is left to write to it.
        device->setGate(true);
        controller.reset();
        {
            QMutexLocker locker(&captureMutex);
            cameraCapture.release();
        }
        removeCameras();
    }

    void writesOnePassInTableOrder_data()
    {
        QTest::addColumn<Pairs>("changes");
        QTest::addColumn<Writes>("expected");
        // Type 16 is recorded three times but only its last value, 200, goes out. Brightness comes
        // first although it was recorded after focus, and a focus write is preceded by switching
        // autofocus off.
        QTest::newRow("coalesced within a period")
            << Pairs{{16, 100}, {16, 150}, {1, 30}, {16, 200}}
            << Writes{{cv::CAP_PROP_BRIGHTNESS, 30}, {cv::CAP_PROP_AUTOFOCUS, 0}, {cv::CAP_PROP_FOCUS, 200}};
        // Focus alone leaves autofocus at 0; the mode is written after it, so the recorded 1 is
        // what remains.
        QTest::newRow("focus and mode: the mode decides")
            << Pairs{{32, 1}, {16, 123}}
            << Writes{{cv::CAP_PROP_AUTOFOCUS, 0}, {cv::CAP_PROP_FOCUS, 123}, {cv::CAP_PROP_AUTOFOCUS, 1}};
        QTest::newRow("resolution index 2")
            << Pairs{{128, 2}} << Writes{{cv::CAP_PROP_FRAME_WIDTH, 3840}, {cv::CAP_PROP_FRAME_HEIGHT, 2160}};
        // Has no size behind it, so neither width nor height is written.
        QTest::newRow("resolution index 7") << Pairs{{128, 7}} << Writes{};
        QTest::newRow("blue gain of 409") << Pairs{{32768, 4090}} << Writes{{cv::CAP_PROP_IRIS, 4090}};
        // The value sent is the position minus 14: position 0 gives -14, and position 17 in the
        // next row gives 3.
        QTest::newRow("shutter at 0") << Pairs{{65536, -14}} << Writes{{cv::CAP_PROP_EXPOSURE, -14}};
        QTest::newRow("shutter at 17") << Pairs{{65536, 3}} << Writes{{cv::CAP_PROP_EXPOSURE, 3}};
        // Both coordinates travel in one number, the first times 256 plus the second: 17 * 256 +
        // 15 = 4367.
        QTest::newRow("focus area 17, 15") << Pairs{{64, 4367}} << Writes{{cv::CAP_PROP_PAN, 4367}};
        // The known types are single bits up to 65536: 3 has two bits set, 0 has none, and 131072
        // is one bit too high.
        QTest::newRow("not a type") << Pairs{{3, 1}, {0, 1}, {131072, 1}} << Writes{};
        // Sixteen types make eighteen writes, since focus adds an autofocus write and resolution
        // sends width and height. The table order is not numeric: 128 and 256 go out before 64.
        QTest::newRow("every type, recorded backwards")
            << Pairs{{65536, -6}, {32768, 5570}, {16384, 269}, {8192, 47}, {2048, 4}, {1024, 7}, {512, 668}, {64, 2056},
                     {256, 20},   {128, 3},      {32, 0},      {16, 210},  {8, 40},   {4, 30},   {2, 60},    {1, 56}}
            << Writes{{cv::CAP_PROP_BRIGHTNESS, 56}, {cv::CAP_PROP_CONTRAST, 60},      {cv::CAP_PROP_HUE, 30},
                      {cv::CAP_PROP_SATURATION, 40}, {cv::CAP_PROP_AUTOFOCUS, 0},      {cv::CAP_PROP_FOCUS, 210},
                      {cv::CAP_PROP_AUTOFOCUS, 0},   {cv::CAP_PROP_FRAME_WIDTH, 1280}, {cv::CAP_PROP_FRAME_HEIGHT, 720},
                      {cv::CAP_PROP_ZOOM, 20},       {cv::CAP_PROP_PAN, 2056},         {cv::CAP_PROP_GAMMA, 668},
                      {cv::CAP_PROP_GAIN, 7},        {cv::CAP_PROP_SHARPNESS, 4},      {cv::CAP_PROP_BACKLIGHT, 47},
                      {cv::CAP_PROP_ROLL, 269},      {cv::CAP_PROP_IRIS, 5570},        {cv::CAP_PROP_EXPOSURE, -6}};
    }
    void writesOnePassInTableOrder()
    {
        QFETCH(Pairs, changes);
        QFETCH(Writes, expected);
        openDevice();
        controller->setCameraOpen(true);
        // The controller signals from its own thread: recorded queued, in this one.
        QList<QVariantList> applied;
        // Passing this as context makes the lambda run in the test thread, so the list needs no
        // lock, but reports arrive only while events are processed.
        connect(controller.get(), &Controller::settingApplied, this, [&applied](int type, int value) {
            applied.append(QVariantList{type, value});
        });
        holdAPass();
        for (const auto &change : changes)
            controller->setInfo(change.first, change.second);
        finishPasses();
        QCoreApplication::processEvents();  // the last queued reports
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(device->writes(), (Writes{{sharpness, 5}} + expected));
        // Each written pair is reported once, with its last value.
        QMap<int, int> last;
        for (const auto &change : changes) {
            const bool known =
                std::find(Controller::typeOrder, Controller::typeOrder + Controller::typeCount, change.first)
                != Controller::typeOrder + Controller::typeCount;
            if (known)
                last[change.first] = change.second;
        }
        // An index above 4 writes nothing, so no report is expected for it either. The default of
        // 0 lets cases without a resolution through.
        if (last.value(128, 0) > 4)
            last.remove(128);
        // Reports count types, not writes: the first case logs four writes, the held one included,
        // but gives 1 + 2 = 3 reports, as autofocus and focus share one.
        QCOMPARE(applied.size(), 1 + last.size());
        QCOMPARE(applied.first(), (QVariantList{2048, 5}));
        for (int i = 1; i < applied.size(); ++i)
            QCOMPARE(applied.at(i).at(1).toInt(), last.value(applied.at(i).at(0).toInt()));
    }

    void resolutionChangeReportsTheNewSize()
    {
        openDevice();
        controller->setCameraOpen(true);
        QStringList texts;
        connect(controller.get(), &Controller::resolutionChange, this,
                [&texts](const QString &text) { texts.append(text); });
        controller->setInfo(128, 2);
        QTRY_COMPARE_WITH_TIMEOUT(texts.size(), 1, threadWaitMs);
        QCOMPARE(texts.first(), QString("3840*2160"));
        QCOMPARE(controller->frameWidth(), 3840);
        QCOMPARE(controller->frameHeight(), 2160);
        QTRY_VERIFY_WITH_TIMEOUT(!controller->isRunning(), threadWaitMs);
        controller->setInfo(128, 7);
        QTRY_VERIFY_WITH_TIMEOUT(!controller->isRunning(), threadWaitMs);
        // Delivers any report still queued, so an unwanted second text would show up in the count.
        QCoreApplication::processEvents();
        QCOMPARE(texts.size(), 1);
        QCOMPARE(controller->frameWidth(), 3840);
    }

    void changeWhileClosedIsNeverApplied()
    {
        // Had it been kept, autofocus 0 and focus 99 would follow the brightness write in the log.
        controller->setInfo(16, 99);  // no camera: dropped
        openDevice();
        controller->setCameraOpen(true);
        controller->setInfo(1, 5);
        QTRY_VERIFY_WITH_TIMEOUT(!device->writes().isEmpty(), threadWaitMs);
        // Comparing only after the passes end also catches writes that come after the first.
        QTRY_VERIFY_WITH_TIMEOUT(!controller->isRunning(), threadWaitMs);
        QCOMPARE(device->writes(), (Writes{{cv::CAP_PROP_BRIGHTNESS, 5}}));
    }

    // Recorded between the device open and the end of the open sequence: written
    // as soon as the camera counts as open.
    void changeDuringTheOpenGoesOutWhenOpen()
    {
        openDevice();
        controller->setInfo(1, 70);
        // Two full intervals give a pass time to run, so an empty log shows that the change is
        // being held back.
        QTest::qWait(2 * Controller::passIntervalMs);
        QVERIFY(device->writes().isEmpty());
        controller->setCameraOpen(true);
        QTRY_COMPARE_WITH_TIMEOUT(device->writes(), (Writes{{cv::CAP_PROP_BRIGHTNESS, 70}}), threadWaitMs);
    }

    void passesStopWhenTheCameraCloses()
    {
        openDevice();
        controller->setCameraOpen(true);
        holdAPass();
        controller->setInfo(1, 20);
        // Has to return while the write is still held, because this same thread opens the gate
        // afterwards. The held sharpness write completes, but the waiting brightness change is
        // dropped.
        controller->setCameraOpen(false);
        finishPasses();
        QCOMPARE(device->writes(), (Writes{{sharpness, 5}}));
    }

    // Shutting down while a write hangs at the device: the destructor waits for
    // that one write only.
    void shutDownEndsThePasses()
    {
        openDevice();
        controller->setCameraOpen(true);
        holdAPass();
        controller->setInfo(1, 20);
        // Called with the gate still closed, so it must not block on the held write. Brightness 20
        // is pending at this point and must not reach the log.
        controller->shutDown();
        device->setGate(true);
        QVERIFY(controller->wait(30000));
        QCOMPARE(device->writes(), (Writes{{sharpness, 5}}));
    }
};
ZORVAT_TEST(TestController)
#include "tst_controller.moc"
