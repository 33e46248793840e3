/*
 * Runs a hundred unplug and replug cycles through the real signal path between a MyCamera and a
 * DeviceWidget. The camera's detector reports the devices to the list, the list announces the
 * chosen one, and that signal opens the camera, so a reopening after a replug comes through the
 * list as well. An EventLog counts openings, closings and frames, and each step waits on it or on
 * the widget's rows before the next begins. Memory is compared between an early cycle and the end.
 * Last, a camera closed by the user has to stay closed.
 */
#include "camera/deviceinfowidget.h"
#include "camera/devicewidget.h"
#include "camerafixture.h"
#include "testregistry.h"
#include "testwait.h"

#include <QFile>
#include <QtTest>
#include <memory>

namespace {

// Resident memory of this process in MiB (0 where unknown).
double residentMiB()
{
    // The second field of statm is the resident size in pages, counted here as 4096 bytes each:
    // 25600 pages give 100 MiB. The 0 returned on failure makes the caller skip its memory check.
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool memoryIsMeasurable = false;  // the sanitizers keep their own heap
#else
constexpr bool memoryIsMeasurable = true;
#endif

}  // namespace

// The camera and the device list wired as the main window wires them, with the
// simulated camera pulled out and put back while it streams.
class TestReplug : public QObject
{
    Q_OBJECT
private slots:
    void streamingSurvivesHundredReplugs()
    {
        auto sim = installSimulator(2);
        auto camera = std::make_unique<MyCamera>();
        // Short intervals, since each of the hundred cycles waits for the detector to notice two
        // changes.
        camera->deviceDetector().setPollInterval(10);
        camera->setOpenRetryInterval(10);
        camera->setDisplaySize(QSize(480, 270));
        EventLog log(*camera);
        DeviceWidget list;
        list.resize(300, 300);
        list.show();
        connect(camera.get(), &MyCamera::detect, &list, &DeviceWidget::deviceChange);
        // Passing the camera as context ends this connection when the camera is destroyed, so the
        // lambda cannot run on the emptied pointer while the list still exists.
        connect(&list, &DeviceWidget::cameraWork, camera.get(),
                [&camera](int index, const QString &, const QString &path) { camera->cameraChange(index, path); });
        connect(&list, &DeviceWidget::cameraClose, camera.get(), [&camera] { camera->stopCamera(); });

        // The simulated camera shows up in the list; the user picks it.
        QTRY_COMPARE_WITH_TIMEOUT(list.deviceRows().size(), 1, threadWaitMs);
        QCOMPARE(list.deviceRows().first()->name(), QString("Keltra_Simulator"));
        QTest::mouseClick(list.deviceRows().first()->findChild<QWidget *>("radioButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(log.frames >= 2, threadWaitMs);

        double memoryAfterWarmUp = 0;
        for (int cycle = 0; cycle < 100; ++cycle) {
            sim->unplug();
            // The chosen camera keeps its row when it is pulled out, now offline, so the row count
            // stays 1 and the state has to be checked too.
            QTRY_VERIFY_WITH_TIMEOUT(list.deviceRows().size() == 1 && !list.deviceRows().first()->isOnline(),
                                     threadWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!camera->isCameraOpen(), threadWaitMs);
            // Read once the camera is closed, so a higher count can only come from an opening
            // after the replug.
            const int opensBefore = log.count("open:1");
            sim->replug();
            // Listed again: chosen again and streaming.
            QTRY_VERIFY_WITH_TIMEOUT(log.count("open:1") > opensBefore
                                         && log.events.lastIndexOf("frame") > log.events.lastIndexOf("open:1"),
                                     threadWaitMs);
            QVERIFY(list.deviceRows().first()->isOnline());
            QVERIFY(list.deviceRows().first()->isSelected());
            // Ten cycles let caches and buffers reach their usual size first. The 64 MiB allowed
            // for the other 90 cycles are about 0.7 MiB each, so a leaked full-size frame per
            // cycle would show.
            if (cycle == 9)
                memoryAfterWarmUp = residentMiB();
        }
        if (memoryIsMeasurable && memoryAfterWarmUp > 0) {
            const double growth = residentMiB() - memoryAfterWarmUp;
            QVERIFY2(growth < 64, qPrintable(QString("grew by %1 MiB").arg(growth)));
        }
        // The camera is streaming, so exactly one opening has no closing yet: 101 to 100 if each
        // cycle opened once.
        QCOMPARE(log.count("open:1"), log.count("open:0") + 1);

        // Closed by the user: a replug does not bring it back.
        list.closeSelected();
        QVERIFY(camera->wait(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!camera->isCameraOpen(), threadWaitMs);
        const int opens = log.count("open:1");
        sim->unplug();
        // With nothing chosen no offline row is kept, unlike in the cycles above, so the list
        // becomes empty.
        QTRY_VERIFY_WITH_TIMEOUT(list.deviceRows().isEmpty(), threadWaitMs);
        sim->replug();
        QTRY_COMPARE_WITH_TIMEOUT(list.deviceRows().size(), 1, threadWaitMs);
        // That something does not happen cannot be waited for, so an unwanted restart gets some
        // time to show itself.
        QTest::qWait(100);
        QVERIFY(!camera->isRunning());
        QCOMPARE(log.count("open:1"), opens);
        QVERIFY(!list.deviceRows().first()->isSelected());

        // The camera goes first, so its thread has ended before the simulated device is taken
        // away.
        camera.reset();
        cameraCapture.setSimulatedCamera(nullptr);
    }
};
ZORVAT_TEST(TestReplug)
#include "tst_replug.moc"
