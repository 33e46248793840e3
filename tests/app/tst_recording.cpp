// Recording the live picture from the window's toolbar, with the simulated
// camera: the file lands in the pictures' folder under the clock's name, the
// row shows the time and size, and a recording that ends by itself says so.
#include "app/recordflow.h"
#include "camera/videorecorder.h"
#include "platform/capturebackend.h"
#include "platform/simulatedcamera.h"
#include "cameradevices.h"
#include "testregistry.h"
#include "videoplayback.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
// An upper limit, not a fixed delay: each waiting check goes on as soon as its condition holds.
constexpr int waitMs = 20000;

// The count comes from playing the file, so it can be held against the recorder's own counter.
int framesIn(const QString &path)
{
    return playVideo(path).frames;
}
QString notice(QWidget *w)
{
    return child<QLabel>(w, "statusNotice")->text();
}
QString recordStatus(QWidget *w)
{
    return child<QLabel>(w, "recordStatus")->text();
}
// The boxes about recordings the user was shown.
QStringList recordingBoxes(const TestWindow &w)
{
    return w.told.filter("录像");
}
// The flow is looked up in the window's object tree and used without a null check, so the window
// must already have built it.
VideoRecorder *recorderOf(QWidget *w)
{
    return w->findChild<RecordFlow *>()->videoRecorder();
}
}  // namespace

class TestRecording : public QObject
{
    Q_OBJECT
    WorkDir work;
    // Kept here as well so that a test can unplug the camera while the window is streaming from
    // it.
    std::shared_ptr<SimulatedCamera> sim;

    // A window streaming the simulator at a camera's pace, its pictures' folder in
    // the work folder; `modulePresent`: its recorder finds the video writers.
    std::unique_ptr<TestWindow> streamingWindow(bool modulePresent = true)
    {
        auto w = makeShownWindow();
        w->DrawChange(QuickSavePath, work.filePath("shots"));
        // Set before the camera is chosen and before any recording starts; without it the recorder
        // keeps the factory it was built with.
        if (modulePresent)
            recorderOf(w.get())->setWriterFactory(loadVideoWriterBackend({QStringLiteral(ZORVAT_BACKEND_DIR)}).make);
        // QVERIFY cannot be used in a function that returns a value, so failure is passed on as
        // null and each caller checks it.
        if (!chooseSimulatorIn(*w, waitMs))
            return nullptr;
        return w;
    }

private slots:
    void init()
    {
        QVERIFY(work.enter());
        sim = installSimulator(SimulatedCamera::defaultFrameIntervalMs);
    }
    void cleanup()
    {
        // Runs after a failed test too; the test's window, a local, is already gone by then.
        removeCameras();
        sim.reset();
        work.leave();
    }

    void recordThenStopLeavesAVideoInThePicturesFolder()
    {
        auto w = streamingWindow();
        QVERIFY(w);
        QPushButton *record = child(w.get(), "recordButton");
        QCOMPARE(record->text(), QString("录像"));
        // The button becomes usable some time after the stream is chosen, and a click on a
        // disabled button would do nothing.
        QTRY_VERIFY_WITH_TIMEOUT(record->isEnabled(), waitMs);
        QVERIFY(recordStatus(w.get()).isEmpty());

        QTest::mouseClick(record, Qt::LeftButton);
        // Compared without waiting: the click itself must switch the button over.
        QCOMPARE(record->text(), QString("停止"));
        QVERIFY(!child(w.get(), "timeLapseButton")->isEnabled());
        QVERIFY(!child<QComboBox>(w.get(), "recordFormat")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(recorderOf(w.get())->framesWritten() >= 20, waitMs);
        // The prefix leaves one digit open, so it accepts 00:00:00 to 00:00:09; at 00:00:10 it no
        // longer matches.
        QTRY_VERIFY_WITH_TIMEOUT(recordStatus(w.get()).startsWith("录像 00:00:0"), waitMs);
        QVERIFY(recordStatus(w.get()).endsWith(" MB"));

        QTest::mouseClick(record, Qt::LeftButton);
        const QString path = work.filePath("shots/20190715_140509_123.avi");
        // The notice marks the end of saving, so the file is played only after it has appeared.
        QTRY_COMPARE_WITH_TIMEOUT(notice(w.get()), "已保存：" + QDir::toNativeSeparators(path), waitMs);
        QCOMPARE(record->text(), QString("录像"));
        QVERIFY(recordStatus(w.get()).isEmpty());
        QCOMPARE(quint64(framesIn(path)), recorderOf(w.get())->framesWritten());
        QVERIFY(recordingBoxes(*w).isEmpty());
    }

    // Closing the window while recording keeps the recording.
    void closingTheWindowFinishesTheFile()
    {
        auto w = streamingWindow();
        QVERIFY(w);
        QTest::mouseClick(child(w.get(), "recordButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(recorderOf(w.get())->framesWritten() >= 10, waitMs);
        // Read before the window goes, as the recorder is reached through it. Frames may still
        // arrive until then, hence "at least": with 10 read here, a file of 12 passes.
        const quint64 written = recorderOf(w.get())->framesWritten();
        // Nothing waits after this, so the file must be complete when the window's destructor
        // returns.
        w.reset();
        QVERIFY(framesIn(work.filePath("shots/20190715_140509_123.avi")) >= int(written));
    }

    // The user is told why a recording ended, and what it kept.
    void aRecordingThatEndsByItselfSaysWhy_data()
    {
        QTest::addColumn<bool>("modulePresent");
        // Only the start of the box's text; the second row stops at the colon, leaving the reason
        // after it unchecked.
        QTest::addColumn<QString>("told");
        QTest::newRow("camera unplugged")
            << true
            << "提醒|录像已停止：相机已断开\n已录制的部分保存在："
                   + QDir::toNativeSeparators(work.filePath("shots/20190715_140509_123.avi"));
        QTest::newRow("no video writers") << false << "提醒|无法录像：";
    }
    void aRecordingThatEndsByItselfSaysWhy()
    {
        QFETCH(bool, modulePresent);
        QFETCH(QString, told);
        auto w = streamingWindow(modulePresent);
        QVERIFY(w);
        QPushButton *record = child(w.get(), "recordButton");
        QTest::mouseClick(record, Qt::LeftButton);
        // Without writers no frame would ever be counted, so the click alone has to bring up the
        // box.
        if (modulePresent) {
            QTRY_VERIFY_WITH_TIMEOUT(recorderOf(w.get())->framesWritten() >= 10, waitMs);
            sim->unplug();
        }
        QTRY_COMPARE_WITH_TIMEOUT(recordingBoxes(*w).size(), 1, waitMs);
        QVERIFY2(recordingBoxes(*w).first().startsWith(told), qPrintable(recordingBoxes(*w).first()));
        QCOMPARE(record->text(), QString("录像"));
        // A folder that was never created also lists as empty, which suits the case without
        // writers.
        const QStringList left = QDir(work.filePath("shots")).entryList(QDir::Files);
        if (modulePresent)
            QCOMPARE(quint64(framesIn(work.filePath("shots/" + left.value(0)))), recorderOf(w.get())->framesWritten());
        else
            QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    }
};

ZORVAT_TEST(TestRecording)
#include "tst_recording.moc"
