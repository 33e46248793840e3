// The real main window with the simulated camera, driven as a user does: choose
// the camera in the device list, watch the live picture, measure on it, save and
// capture frames, unplug the camera, close the live tab and the window.
#include "app/zorvatplatform.h"
#include "calibration/accountitem.h"
#include "calibration/calibratecombobox.h"
#include "calibration/calibrationstore.h"
#include "camera/deviceinfowidget.h"
#include "camera/devicewidget.h"
#include "camera/mycamera.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "page/showlabel.h"
#include "page/showwidget.h"
#include "page/videowidget.h"
#include "platform/cameracapture.h"
#include "platform/simulatedcamera.h"
#include "pagehelpers.h"
#include "cameradevices.h"
#include "testregistry.h"
#include "testwait.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace {
// Generous: a loaded machine may be slow to deliver, but nothing here is timed.
constexpr int waitMs = 20000;

QString status(QWidget *w)
{
    return child<QLabel>(w, "statusLabel1")->text();
}
// Reads like "1920*1080" while the camera delivers and "0x0" once it is closed.
QString resolution(QWidget *w)
{
    return child<QLabel>(w, "statusLabel2")->text();
}
DeviceWidget *devices(QWidget *w)
{
    return child<DeviceWidget>(w, "page_1");
}
ShowLabel *liveLabel(ShowWidget *page)
{
    return page->display()->showLabel();
}

}  // namespace

// Each test gets its own working directory and a newly installed simulator before it builds a
// window. The window is a local of the test, so it is destroyed before cleanup() removes the
// camera and leaves the directory. Frames and status reports come from the camera's thread, which
// is why most checks after an action poll with a timeout instead of comparing at once.
class TestLiveCamera : public QObject
{
    Q_OBJECT
    WorkDir work;
    // Kept so that a test can unplug the device, hold back its frames and ask whether it is open.
    std::shared_ptr<SimulatedCamera> sim;

    // A shown window whose device list polls quickly.
    std::unique_ptr<TestWindow> makeWindow() { return makeShownWindow(); }

    // Chooses the simulator in the device list, as a user clicks it; returns the
    // live page once it shows camera frames.
    ShowWidget *chooseSimulator(TestWindow &w)
    {
        ShowWidget *live = chooseSimulatorIn(w, waitMs);
        // The caller must check for null; the waits below would dereference it.
        if (!live)
            return nullptr;
        // The QTRY macros leave with a plain return, which a function with a result cannot
        // contain, hence the lambda. A failed wait is recorded and ends just the lambda, so the
        // page is still returned.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!liveLabel(live)->shownPixmap().isNull(), waitMs);
            QTRY_COMPARE_WITH_TIMEOUT(status(&w), QString("连接成功"), waitMs);
        }();
        return live;
    }

private slots:
    void initTestCase() { registerCommonTypes(); }
    void init()
    {
        QVERIFY(work.enter());
        sim = installSimulator(10);
    }
    void cleanup()
    {
        removeCameras();
        sim.reset();
        work.leave();
    }

    // The resolution chosen yesterday is the one the camera opens with today.
    void theCameraOpensAtTheRememberedResolution()
    {
        // Written before the window is built, so that the window finds the setting when it starts.
        QFile file("config.ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[base]\nresolution=3\n");
        // Closing flushes the text to disk before the window can read it.
        file.close();
        auto w = makeWindow();
        // The settings panel shows the remembered entry before a camera has been chosen.
        QCOMPARE(child<QComboBox>(child<QWidget>(w.get(), "page_2"), "comboBox_2")->currentText(), QString("1280*720"));
        QVERIFY(chooseSimulator(*w));
        QTRY_COMPARE_WITH_TIMEOUT(resolution(w.get()), QString("1280*720"), waitMs);
        QCOMPARE(w->liveCamera()->frameWidth(), 1280);
    }

    // A calibration made at 1920x1080 keeps measuring right on the live page
    // after the camera switches to another 16:9 size (the scale follows the
    // frame width); at 4:3 the simulator, like a real camera, shows another crop
    // of its sensor: results fall back to pixels and the status row says why.
    void liveCalibrationFollowsAResolutionChange_data()
    {
        QTest::addColumn<int>("entry");  // of the settings panel's resolution list
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("scale");  // 0: refused
        // At 1280 pixels each pixel covers 1920 / 1280 = 1.5 times as much of the same view, so
        // 5.0 becomes 7.5.
        QTest::newRow("1280x720") << 3 << "1280*720" << 5.0 * 1920 / 1280;
        QTest::newRow("640x480") << 4 << "640*480" << 0.0;
    }
    void liveCalibrationFollowsAResolutionChange()
    {
        QFETCH(int, entry);
        QFETCH(QString, text);
        QFETCH(double, scale);
        // Has to exist before the window is made: the test clicks its row in the calibration list
        // further down.
        QVERIFY(writeCalibrations({{"A", 1, "mm", 5.0, 1920, 1080}}));
        auto w = makeWindow();
        ShowWidget *live = chooseSimulator(*w);
        QVERIFY(live);
        // The calibration was made at this size, so choosing it here must give exactly 5.0,
        // without scaling.
        QTRY_COMPARE_WITH_TIMEOUT(resolution(w.get()), QString("1920*1080"), waitMs);
        AccountItem *row = child<CaliBrateComboBox>(w.get(), "calibrateCombo")->accountAt(0);
        QTest::mousePress(row, Qt::LeftButton);
        QTest::mouseRelease(row, Qt::LeftButton);
        child<QComboBox>(w.get(), "comboBox_2")->setCurrentText("mm");
        QCOMPARE(live->measureScene()->calibration(), 5.0);
        QCOMPARE(live->measureScene()->currentUnit(), int(UnitMillimetre));

        // Two boxes carry the name comboBox_2: the one found from the window lists units, the one
        // inside page_2 lists resolutions. The search therefore has to start at page_2.
        child<QComboBox>(child<QWidget>(w.get(), "page_2"), "comboBox_2")->setCurrentIndex(entry);
        QTRY_COMPARE_WITH_TIMEOUT(resolution(w.get()), text, waitMs);
        const QStringList size = text.split('*');
        // The status row and the page are told of the new size separately; the scale is judged
        // only when the page itself reports it.
        QTRY_COMPARE_WITH_TIMEOUT(live->frameSize(), QSize(size.at(0).toInt(), size.at(1).toInt()), waitMs);
        const QString refused = QString::fromUtf8("标定于 1920×1080，请在此分辨率下标定");
        if (scale > 0) {
            QCOMPARE(live->measureScene()->calibration(), scale);
            QCOMPARE(live->measureScene()->currentUnit(), int(UnitMillimetre));
            QVERIFY(!child<QComboBox>(w.get(), "comboBox_2")->toolTip().contains(refused));
        } else {
            // The unit falls back to pixels although millimetres were chosen, so a length is not
            // shown with a scale that does not fit the picture.
            QCOMPARE(live->measureScene()->currentUnit(), int(UnitPixel));
            QTRY_COMPARE_WITH_TIMEOUT(child<QComboBox>(w.get(), "comboBox_2")->toolTip(), refused, threadWaitMs);
        }
    }

    void chooseTheCameraMeasureAndSave()
    {
        auto w = makeWindow();
        // A thick line in a plain colour can still be recognised in the saved JPEG after
        // compression.
        paintLinesRed(*w, 5);
        QVERIFY(QDir(work.path()).mkdir("shots"));
        // With a folder set, the quick save below writes straight into it.
        w->DrawChange(QuickSavePath, work.filePath("shots"));

        ShowWidget *live = chooseSimulator(*w);
        QVERIFY(live);
        QCOMPARE(tabs(w.get())->count(), 1);
        QCOMPARE(tabs(w.get())->tabText(0), SimulatedCamera::deviceName());
        QTRY_COMPARE_WITH_TIMEOUT(resolution(w.get()), QString("1920*1080"), waitMs);
        // Messages to the user are recorded as "title|text".
        QVERIFY(w->told.contains("提醒|连接成功"));
        QCOMPARE(w->windowTitle(), QString("Keltra相机    190715    固件：2.01"));
        QVERIFY(simulatorRow(w.get())->isSelected());
        for (const char *name : {"line", "cross", "captureBtn", "capture2Btn", "save_2"})
            QVERIFY2(child(w.get(), name)->isEnabled(), name);

        // Frames keep arriving, already at the size the picture is shown at.
        const qint64 first = liveLabel(live)->shownPixmap().cacheKey();
        // A pixmap's cache key changes with its contents, so another key means that a new frame
        // was put on the label.
        QTRY_VERIFY_WITH_TIMEOUT(liveLabel(live)->shownPixmap().cacheKey() != first, waitMs);
        // The camera hands over frames already scaled to the label, while frameSize() below keeps
        // the sensor's full size.
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->latestFrame().size(), liveLabel(live)->size(), waitMs);
        QCOMPARE(liveLabel(live)->shownPixmap().size(), liveLabel(live)->size());
        QCOMPARE(live->frameSize(), QSize(1920, 1080));

        // A line across the middle of the live picture.
        const QSize shown = liveLabel(live)->size();
        // The line is placed by fractions of this size; on a tiny label it would be too short to
        // mean anything.
        QVERIFY(shown.width() > 100 && shown.height() > 50);
        child(w.get(), "line")->click();
        // From 20% to 80% of the width at half height. On the full frame that is x = 384 to 1536
        // at y = 540.
        clickOn(live, {QPointF(shown.width() * 0.2, shown.height() * 0.5),
                       QPointF(shown.width() * 0.8, shown.height() * 0.5)});
        child(w.get(), "hand")->click();
        QCOMPARE(list(live)->count(), 1);

        // Quick save: the next full-size frame with the line painted in.
        child(w.get(), "captureBtn")->click();
        // The exact name can be expected only because the window under test does not take its time
        // from a running clock.
        const QString expected = work.filePath("shots/20190715_140509_123.jpg");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(expected), waitMs);
        QImage saved;
        QTRY_VERIFY_WITH_TIMEOUT(saved.load(expected), waitMs);  // written in one go
        QCOMPARE(saved.size(), QSize(1920, 1080));
        // The probes fall at x = 576, 960 and 1344, all inside the line's 384 to 1536, so they
        // also prove that the line was scaled from the label to the full frame.
        for (double x : {0.3, 0.5, 0.7})
            QVERIFY2(isNearRed(saved, int(1920 * x), 540), qPrintable(QString::number(x)));
        QCOMPARE(list(live)->count(), 1);
        // The window is disabled while it saves, and a click on a disabled button does nothing;
        // the capture below has to wait for this.
        QTRY_VERIFY_WITH_TIMEOUT(w->isEnabled(), waitMs);

        // Capture: the next frame becomes a new page at the camera's full size.
        child(w.get(), "capture2Btn")->click();
        QTRY_COMPARE_WITH_TIMEOUT(tabs(w.get())->count(), 2, waitMs);
        auto *still = qobject_cast<ShowWidget *>(tabs(w.get())->currentWidget());
        QVERIFY(still && !still->isLive());
        QCOMPARE(still->picture().size(), QSize(1920, 1080));
        // The captured picture exists only in memory so far, so the page counts as unsaved.
        QVERIFY(still->isModified());
        // The status row follows the current page: a still page shows this text even though the
        // camera goes on streaming.
        QCOMPARE(status(w.get()), QString("显示图片"));

        // Back on the live page the camera is still streaming.
        tabs(w.get())->setCurrentWidget(live);
        QCOMPARE(status(w.get()), QString("连接成功"));
        // Neither saving, capturing nor changing pages may have interrupted the connection.
        QVERIFY(w->told.filter("断开连接").isEmpty());
    }

    void controlWheelZoomRescalesTheFrames()
    {
        auto w = makeWindow();
        ShowWidget *live = chooseSimulator(*w);
        QVERIFY(live);
        QTRY_COMPARE_WITH_TIMEOUT(resolution(w.get()), QString("1920*1080"), waitMs);
        // The fitted size is read only after the camera and the label agree on it; before that the
        // layout may still be settling.
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->latestFrame().size(), liveLabel(live)->size(), waitMs);
        const double fit = live->liveZoom();
        QVERIFY(fit > 0 && fit < 1);
        const QSize fitted = liveLabel(live)->size();

        QTest::keyPress(w.get(), Qt::Key_Control);
        turnWheel(live->graphicsView()->viewport(), 120);
        turnWheel(live->graphicsView()->viewport(), 120);
        QTest::keyRelease(w.get(), Qt::Key_Control);
        // Two wheel steps add 0.03 each: a fit of 0.40 becomes 0.46.
        QCOMPARE(live->liveZoom(), fit + 0.06);
        const QSize zoomed = liveLabel(live)->size();
        QVERIFY(zoomed.width() > fitted.width());
        // The new size travels in three stages: the page tells the camera at once, the camera
        // scales a later frame to it, and that frame then reaches the label. Hence one direct
        // check and two waits.
        QCOMPARE(w->liveCamera()->displaySize(), zoomed);
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->latestFrame().size(), zoomed, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(liveLabel(live)->shownPixmap().size(), zoomed, waitMs);
    }

    void unplugAndReplugKeepTheLivePage()
    {
        auto w = makeWindow();
        ShowWidget *live = chooseSimulator(*w);
        QVERIFY(live);
        // Picks a drawing tool so that the disconnection can be seen to put it back.
        child(w.get(), "line")->click();

        sim->unplug();
        QTRY_COMPARE_WITH_TIMEOUT(status(w.get()), QString("断开连接"), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(resolution(w.get()), QString("0x0"), waitMs);
        QVERIFY(w->told.contains("提醒|断开连接"));
        // Type 0 is the hand: without a camera the drawing tools are disabled, so none of them may
        // stay selected.
        QCOMPARE(w->currentDrawType(), 0);
        QVERIFY(child(w.get(), "hand")->isChecked());
        QVERIFY(!child(w.get(), "line")->isEnabled());
        QVERIFY(!child(w.get(), "save_2")->isEnabled());
        // The row may be missing for a moment while the list is refreshed, so it is tested before
        // use. It stays, marked offline, because the live page still belongs to this camera.
        QTRY_VERIFY_WITH_TIMEOUT(simulatorRow(w.get()) && !simulatorRow(w.get())->isOnline(), waitMs);
        QCOMPARE(w->pageTabs()->live(), live);

        // The first connection has already left this message, so contains() would succeed at once;
        // the count has to grow by one.
        const int opened = w->told.count("提醒|连接成功");
        sim->replug();
        QTRY_COMPARE_WITH_TIMEOUT(w->told.count("提醒|连接成功"), opened + 1, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(status(w.get()), QString("连接成功"), waitMs);
        // The same page object goes on, and with it whatever was drawn on it.
        QCOMPARE(w->pageTabs()->live(), live);
        QCOMPARE(tabs(w.get())->count(), 1);
        QVERIFY(simulatorRow(w.get())->isOnline() && simulatorRow(w.get())->isSelected());
        const qint64 key = liveLabel(live)->shownPixmap().cacheKey();
        QTRY_VERIFY_WITH_TIMEOUT(liveLabel(live)->shownPixmap().cacheKey() != key, waitMs);
    }

    void liveSavingWaitsForFramesAndAStoppedPictureLooksStopped()
    {
        auto w = makeWindow();
        // The live page can exist before a camera is chosen, which gives the state without frames
        // that is checked next.
        ShowWidget *early = w->pageTabs()->openLive(SimulatedCamera::deviceName());
        QVERIFY(child(w.get(), "save_2")->isVisible());
        for (const char *name : {"save_2", "captureBtn"})
            QVERIFY2(!child(w.get(), name)->isEnabled(), name);  // no camera yet

        ShowWidget *live = chooseSimulator(*w);
        // Choosing the camera takes over the page that is already open instead of adding a second
        // one.
        QCOMPARE(live, early);
        QVERIFY(w->liveFramesArrive());
        for (const char *name : {"save_2", "captureBtn"})
            QVERIFY2(child(w.get(), name)->isEnabled(), name);
        QVERIFY(!liveLabel(live)->isStale());

        sim->unplug();
        QTRY_COMPARE_WITH_TIMEOUT(status(w.get()), QString("断开连接"), waitMs);
        QVERIFY(liveLabel(live)->isStale());  // the frozen frame is not taken for live
        // The last picture stays on the page; it is marked as stale, not removed.
        QVERIFY(!liveLabel(live)->shownPixmap().isNull());
        for (const char *name : {"save_2", "captureBtn"})
            QVERIFY2(!child(w.get(), name)->isEnabled(), name);

        sim->replug();
        // The mark goes when the picture is live again, and the save button is waited for
        // separately.
        QTRY_VERIFY_WITH_TIMEOUT(!liveLabel(live)->isStale(), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(child(w.get(), "save_2")->isEnabled(), waitMs);
    }

    void choosingTheStreamingCameraAgainChangesNothing()
    {
        auto w = makeWindow();
        ShowWidget *live = chooseSimulator(*w);
        QVERIFY(live);
        // This local hides the status() helper, which is why the text is read through ::status
        // below.
        QSignalSpy status(w->liveCamera(), &MyCamera::cameraStatusChange);
        const QStringList told = w->told;
        // Sends the list's signal directly, as if the same camera had been picked a second time.
        emit devices(w.get())->cameraWork(0, SimulatedCamera::deviceName(), SimulatedCamera::devicePath());
        const long long delivered = sim->framesDelivered();
        // Five more frames give a wrongly started reconnection time to show. Without this wait the
        // checks below would pass simply because nothing had happened yet.
        QTRY_VERIFY_WITH_TIMEOUT(sim->framesDelivered() >= delivered + 5, waitMs);
        QCOMPARE(status.count(), 0);
        QCOMPARE(w->told, told);
        QCOMPARE(::status(w.get()), QString("连接成功"));
        QCOMPARE(w->pageTabs()->live(), live);
    }

    void cameraWithoutPictureIsReportedOnceInOneBox()
    {
        auto w = makeWindow();
        // This test counts the message boxes on screen, so the window has to show real ones.
        w->realStatusBoxes = true;
        // A short limit lets the camera give up and reopen several times within the test.
        w->liveCamera()->setNoFrameTimeout(30);
        // Set before the camera is chosen, so that not a single frame slips through.
        sim->setFramesHeld(true);
        QSignalSpy status(w->liveCamera(), &MyCamera::cameraStatusChange);
        // The row is clicked by hand here: chooseSimulator() waits for a picture, and none comes.
        child(w.get(), "deviceManager")->click();
        QTRY_VERIFY_WITH_TIMEOUT(simulatorRow(w.get()), waitMs);
        auto *radio = simulatorRow(w.get())->findChild<QRadioButton *>("radioButton");
        QTRY_VERIFY_WITH_TIMEOUT(radio->isVisible(), waitMs);
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, radio->rect().center());

        // Opened and closed again and again, told once, and never as connected.
        QTRY_VERIFY_WITH_TIMEOUT(status.count() >= 6, waitMs);
        // The whole list is compared, so a repeated message fails as well as a false report of a
        // connection.
        QCOMPARE(w->told, QStringList{"提醒|相机没有画面"});
        // Counts visible boxes only, since a closed one may remain a child of the window.
        const auto shownBoxes = [&] {
            QList<QMessageBox *> shown;
            for (QMessageBox *box : w->findChildren<QMessageBox *>())
                if (box->isVisible())
                    shown << box;
            return shown;
        };
        QCOMPARE(shownBoxes().size(), 1);
        QCOMPARE(shownBoxes().first()->text(), QString("相机没有画面"));
        QVERIFY(!child(w.get(), "save_2")->isEnabled());

        // Pictures at last: the same box tells the new state.
        sim->setFramesHeld(false);
        QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|连接成功"), waitMs);
        // Still one box: its text was replaced and no second one was opened on top.
        QCOMPARE(shownBoxes().size(), 1);
        QCOMPARE(shownBoxes().first()->text(), QString("连接成功"));
    }

    void closingTheLiveTabStopsTheCamera()
    {
        auto w = makeWindow();
        ShowWidget *live = chooseSimulator(*w);
        QVERIFY(live);
        // The camera belongs to the window and not to the page, so the pointer stays valid after
        // the tab has closed.
        MyCamera *camera = w->liveCamera();
        // Turns null when the page is destroyed, which lets the test see the deletion without
        // touching the page.
        QPointer<ShowWidget> guard(live);

        // Raises the signal that the tab's close button sends; 0 is the only tab.
        QVERIFY(QMetaObject::invokeMethod(tabs(w.get()), "tabCloseRequested", Q_ARG(int, 0)));
        QCOMPARE(tabs(w.get())->count(), 0);
        QCOMPARE(w->pageTabs()->live(), nullptr);
        // The tab is gone at once, but the thread ends and the page is deleted a little later, so
        // these two are waited for.
        QTRY_VERIFY_WITH_TIMEOUT(!camera->isRunning(), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(w->told.count("提醒|断开连接"), 1, waitMs);
        QVERIFY(!simulatorRow(w.get())->isSelected());
        // With no device watched, plugging the camera in again cannot start it.
        QVERIFY(camera->deviceDetector().watched().isEmpty());
        QVERIFY(!sim->isOpened());
        QCOMPARE(status(w.get()), QString("断开连接"));

        // Replugging the camera does not bring it back by itself.
        sim->unplug();
        // Unlike an unplugged camera with an open live page, this one leaves the list altogether.
        QTRY_VERIFY_WITH_TIMEOUT(!simulatorRow(w.get()), waitMs);
        sim->replug();
        QTRY_VERIFY_WITH_TIMEOUT(simulatorRow(w.get()), waitMs);
        QVERIFY(!camera->isRunning());
        QCOMPARE(tabs(w.get())->count(), 0);

        // Choosing it again opens a new live page.
        QVERIFY(chooseSimulator(*w));
        QCOMPARE(tabs(w.get())->count(), 1);
    }

    void closingTheWindowEndsEveryThread_data()
    {
        QTest::addColumn<bool>("streaming");
        QTest::newRow("streaming") << true;
        QTest::newRow("opening") << false;
    }
    // The two rows close the window in different states of the camera thread: while it delivers
    // frames, and while it is still trying to open a device that does not open.
    void closingTheWindowEndsEveryThread()
    {
        QFETCH(bool, streaming);
        auto w = makeWindow();
        if (!streaming) {
            // Put in place before the camera is chosen, so that the thread meets it at its first
            // attempt.
            installDeadDevice();
            w->liveCamera()->setOpenRetryInterval(1000);
        }
        // Valid only until the window is reset below; nothing after that may use it.
        MyCamera *camera = w->liveCamera();
        // Queued: the report outlives the window and its camera.
        QStringList reported;
        connect(
            camera, &MyCamera::resolutionChange, this, [&](const QString &text) { reported << text; },
            Qt::QueuedConnection);
        if (streaming) {
            QVERIFY(chooseSimulator(*w));
        } else {
            // chooseSimulator() cannot serve here, since it waits for frames that this device does
            // not deliver.
            child(w.get(), "deviceManager")->click();
            QTRY_VERIFY_WITH_TIMEOUT(simulatorRow(w.get()), waitMs);
            auto *radio = simulatorRow(w.get())->findChild<QRadioButton *>("radioButton");
            QTRY_VERIFY_WITH_TIMEOUT(radio->isVisible(), waitMs);
            QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, radio->rect().center());
            // The page opens on the choice itself, without waiting for the camera.
            QVERIFY(w->pageTabs()->live());
        }
        // Both threads must be running now, or the closing below would prove nothing.
        QVERIFY(camera->isRunning());
        QVERIFY(camera->deviceDetector().isRunning());

        QVERIFY(w->close());
        // Destroying a QThread that still runs aborts the program, so getting past
        // this line means both camera threads have ended.
        w.reset();
        QVERIFY(!sim->isOpened());
        // A streaming camera was closed the regular way on the way out; one that
        // never opened reports nothing (its reports are queued by now).
        if (streaming) {
            // Tests the last element of the list, not the end of a string: the closing report has
            // to come after all the others.
            QTRY_VERIFY_WITH_TIMEOUT(reported.endsWith("0x0"), waitMs);
        } else {
            // Delivers the queued reports now. Otherwise the list could lack "0x0" merely because
            // the report was still waiting, and the check would pass for the wrong reason.
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
            QVERIFY(!reported.contains("0x0"));
        }
    }
};
ZORVAT_TEST(TestLiveCamera)
#include "tst_livecamera.moc"
