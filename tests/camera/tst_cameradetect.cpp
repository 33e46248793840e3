/*
 * Drives the camera detector's polling thread against a fake enumeration and checks what it emits:
 * device lists, alive signals and the unreadable notice. A test changes the device set under a
 * lock, the detector reads it through the installed enumerator on its next poll, and the resulting
 * signals are queued back into the test's thread, where lambdas record them. Polls are counted
 * rather than time measured, so a test changes something, lets a few polls pass, and then compares
 * the records. The hooks are installed before a test calls start().
 */
#include "camera/cameradetect.h"
#include "testregistry.h"
#include "testwait.h"

#include <QtTest>
#include <atomic>
#include <memory>
#include <mutex>

class TestCameraDetect : public QObject
{
    Q_OBJECT

    // The device set the fake enumeration reports.
    std::mutex devicesLock;
    QStringList names, paths;
    std::atomic<int> polls{0};

    std::unique_ptr<CameraDetect> detector;
    QList<QStringList> reportedNames, reportedPaths;
    int alives = 0;

    // Names and paths change under one lock, so a poll sees either the old pair of lists or the
    // new one, not a mixture.
    void setDevices(const QStringList &n, const QStringList &p)
    {
        std::lock_guard<std::mutex> locker(devicesLock);
        names = n;
        paths = p;
    }
    // Lets a few polls go by and their signals arrive.
    void pollsPass(int count = 3)
    {
        // The counter rises inside the enumerator, before that poll has emitted anything. With a
        // count of 3, the first two polls have completed when the target is reached; the qWait
        // then runs the event loop so that their queued signals arrive.
        const int target = polls + count;
        QTRY_VERIFY_WITH_TIMEOUT(polls >= target, threadWaitMs);
        QTest::qWait(5);
    }

private slots:
    void init()
    {
        setDevices({}, {});
        polls = 0;
        reportedNames.clear();
        reportedPaths.clear();
        alives = 0;
        detector = std::make_unique<CameraDetect>();
        detector->setPollInterval(5);
        detector->setEnumerator([this](QStringList &n, QStringList &p) {
            std::lock_guard<std::mutex> locker(devicesLock);
            n = names;
            p = paths;
            ++polls;
            return int(p.size());
        });
        // Queued into this thread, as the device list receives them.
        connect(detector.get(), &CameraDetect::detect, this, [this](QStringList n, QStringList p) {
            reportedNames << n;
            reportedPaths << p;
        });
        connect(detector.get(), &CameraDetect::alive, this, [this] { ++alives; });
    }
    void cleanup() { detector.reset(); }

    void nothingIsReportedWhileNoDeviceExists()
    {
        detector->start();
        pollsPass();
        QVERIFY(reportedPaths.isEmpty());
    }

    void reportsChangesOfThePathSetOnly()
    {
        setDevices({"Keltra_A", "cam"}, {"/p/a", "/p/b"});
        detector->start();
        pollsPass();
        QCOMPARE(reportedPaths, QList<QStringList>{QStringList({"/p/a", "/p/b"})});
        QCOMPARE(reportedNames.first(), QStringList({"Keltra_A", "cam"}));

        // A new name under an unchanged path gives no report, so the count stays at 1.
        setDevices({"Keltra_Renamed", "cam"}, {"/p/a", "/p/b"});  // same paths
        pollsPass();
        QCOMPARE(reportedPaths.size(), 1);

        setDevices({"cam", "Keltra_A"}, {"/p/b", "/p/a"});  // same set, new order
        pollsPass();
        QCOMPARE(reportedPaths.size(), 2);

        setDevices({}, {});  // the last device goes
        pollsPass();
        QCOMPARE(reportedPaths.size(), 3);
        QVERIFY(reportedPaths.last().isEmpty());
        QVERIFY(reportedNames.last().isEmpty());
    }

    void aliveEveryPollWhileTheWatchedPathIsListed()
    {
        setDevices({"Keltra_A"}, {"/p/a"});
        detector->start();
        pollsPass();
        QCOMPARE(alives, 0);  // nothing watched yet

        detector->setWatchedPath("/p/A");  // paths compare case-sensitively
        pollsPass();
        QCOMPARE(alives, 0);

        detector->setWatchedPath("/p/a");
        // Five polls but only four signals are required, because the fifth may have been counted
        // and not yet have emitted.
        pollsPass(5);
        QVERIFY(alives >= 4);

        setDevices({}, {});
        pollsPass();
        // Taken after a few polls without the device, so that signals already on their way are
        // included and the next comparison shows a real standstill.
        const int gone = alives;
        pollsPass();
        QCOMPARE(alives, gone);

        setDevices({"Keltra_A"}, {"/p/a"});
        pollsPass();
        QVERIFY(alives > gone);

        detector->setWatchedPath(QString());
        pollsPass();
        const int unwatched = alives;
        pollsPass();
        QCOMPARE(alives, unwatched);
    }

    void unreadableDevicesAreSaidOnce()
    {
        // Atomic because the access check reads it while this thread changes it. True means that
        // the devices cannot be read.
        std::atomic<bool> blocked{true};
        detector->setAccessCheck([&blocked] { return blocked.load(); });
        QList<bool> said;  // queued into this thread
        connect(detector.get(), &CameraDetect::devicesUnreadable, this,
                [&said](bool unreadable) { said.append(unreadable); });
        detector->start();
        pollsPass(5);
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first(), true);
        blocked = false;  // the user was given access
        pollsPass(5);
        QCOMPARE(said.size(), 2);
        QCOMPARE(said.last(), false);
        detector.reset();  // before `blocked` goes
    }

    void destructionEndsTheLongestPause()
    {
        // With a pause of an hour, the second poll cannot come during the test. The thread can end
        // within the 30 s allowed only if stopPolling() interrupts the pause.
        detector->setPollInterval(3600 * 1000);
        detector->start();
        QTRY_COMPARE_WITH_TIMEOUT(polls.load(), 1, threadWaitMs);
        detector->stopPolling();
        QVERIFY(detector->wait(30000));
    }
};
ZORVAT_TEST(TestCameraDetect)
#include "tst_cameradetect.moc"
