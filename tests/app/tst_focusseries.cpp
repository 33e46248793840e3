// Focus series through the real window, the simulated camera (whose lens takes
// time to move) and the real fusion worker, driven from the panel.
#include "stacking/focusseries.h"
#include "app/zorvatplatform.h"
#include "camera/camerasetwidget2.h"
#include "camera/mycamera.h"
#include "guidedfusion.h"
#include "stacking/fusionwidget.h"
#include "imaging/imageconvert.h"
#include "stacking/picanalyse.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "imaging/pictureio.h"
#include "page/showwidget.h"
#include "platform/simulatedcamera.h"
#include "coutcapture.h"
#include "cameradevices.h"
#include "pagehelpers.h"
#include "testregistry.h"
#include "testwait.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>
#include <memory>
#include <opencv2/videoio.hpp>

namespace {
const QSize frameSize(640, 480);

FusionWidget *panel(QWidget *w)
{
    return child<FusionWidget>(w, "page_4");
}
QPushButton *startButton(QWidget *w)
{
    return child(panel(w), "pushButton");
}
// The panel itself is disabled while a still page is current.
// Idle: the button starts a series (while one runs it is "停止").
bool startReady(QWidget *w)
{
    return startButton(w)->isEnabledTo(panel(w)) && startButton(w)->text() == QString("开始");
}
QString countText(QWidget *w)
{
    return child<QLineEdit>(panel(w), "lineEdit")->text();
}
CameraSetWidget2 *cameraPanel(QWidget *w)
{
    return child<CameraSetWidget2>(w, "page_2");
}
template <typename T = QAbstractButton> T *control(QWidget *w, const char *name)
{
    return child<T>(cameraPanel(w), name);
}
bool ticked(QWidget *w, const char *name)
{
    return control<QCheckBox>(w, name)->isChecked();
}

// What one series did, as seen from outside.
struct Run {
    QList<int> positions;  // focus of each frame handed to the worker
    QList<int> lensAt;     // the simulated lens when it was taken
    QList<int> shown;      // the focus the frame itself shows
    QList<QImage> frames;
    QStringList progress;     // texts of the progress field, in order
    bool startBusy = true;    // Start stayed disabled while frames were taken
    bool speckHidden = true;  // the simulator's speck stayed out of every frame
};
}  // namespace

class TestFocusSeries : public QObject
{
    Q_OBJECT
    WorkDir work;
    std::shared_ptr<SimulatedCamera> sim;
    std::unique_ptr<CoutCapture> quiet;  // the fusion's stage timings

    std::unique_ptr<TestWindow> openWindow()
    {
        auto w = std::make_unique<TestWindow>();
        w->liveCamera()->deviceDetector().setPollInterval(20);
        w->liveCamera()->setOpenRetryInterval(20);
        w->resize(1600, 1000);
        w->show();
        w->cameraChange(0, SimulatedCamera::deviceName(), SimulatedCamera::devicePath());
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(w->liveCamera()->isCameraOpen(), threadWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(startReady(w.get()) && panel(w.get())->isEnabled(), threadWaitMs);
            // Small frames keep the series quick, also in sanitizer builds.
            w->liveCamera()->setCameraInfo(TypeResolution, 4);  // 640x480
            QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->currentImage().size(), frameSize, threadWaitMs);
        }();
        return w;
    }

    // The lens at `focus` and at rest for a few frames, auto-focus off, the
    // write log empty.
    void parkLens(TestWindow &w, int focus)
    {
        w.liveCamera()->setCameraInfo(TypeFocusMode, 0);
        w.liveCamera()->setCameraInfo(TypeFocus, focus);
        [&] {
            QTRY_COMPARE_WITH_TIMEOUT(sim->lastFrameFocus(), focus, threadWaitMs);
            const quint64 arrived = w.liveCamera()->frameSerial();
            QTRY_VERIFY_WITH_TIMEOUT(w.liveCamera()->frameSerial() >= arrived + 5, threadWaitMs);
            QCOMPARE(sim->lastFrameFocus(), focus);
        }();
        sim->clearWrites();
    }

    // Sets the panel as a user does (the slider named last moved last) and starts.
    // The lens waits at `park` (the slider moved last when negative); `before`
    // runs just before Start is clicked.
    void startFromPanel(TestWindow &w, int start, int end, int step, int waitMs, bool endLast, Run &run, int park = -1,
                        const std::function<void()> &before = {})
    {
        child(&w, "compose")->click();
        FusionWidget *p = panel(&w);
        auto *first = child<QSlider>(p, "horizontalSlider");
        auto *last = child<QSlider>(p, "horizontalSlider_2");
        // Both away from the range first, so that the slider named last is the one moved last.
        int away = 200;
        while (away == start || away == end)
            ++away;
        p->setSliders(away);
        child<QSpinBox>(p, "spinBox_3")->setValue(step);
        child<QSpinBox>(p, "spinBox_4")->setValue(waitMs);
        if (endLast) {
            first->setValue(start);
            last->setValue(end);
        } else {
            last->setValue(end);
            first->setValue(start);
        }
        parkLens(w, park >= 0 ? park : endLast ? end : start);
        if (before)
            before();
        auto *progress = child<QLineEdit>(p, "lineEdit_4");
        connect(progress, &QLineEdit::textChanged, this, [&run](const QString &t) { run.progress << t; });
        connect(w.focusSeries(), &FocusSeries::frameTaken, this,
                [this, &run, &w](int position, quint64, const QImage &frame) {
                    run.positions << position;
                    run.lensAt << sim->lastFrameFocus();
                    run.shown << sim->focusShownBy(imageToMat(frame), position - 30, position + 30);
                    run.frames << frame;
                    run.startBusy = run.startBusy && !startReady(&w);
                    run.speckHidden = run.speckHidden && sim->isSpeckHidden();
                });
        QTest::mouseClick(startButton(&w), Qt::LeftButton);
    }

    void waitForEnd(TestWindow &w)
    {
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!w.focusSeries()->isRunning(), threadWaitMs); }();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!w.fusionWorker()->isRunning(), threadWaitMs); }();
        disconnect(w.focusSeries(), &FocusSeries::frameTaken, this, nullptr);
        disconnect(child<QLineEdit>(panel(&w), "lineEdit_4"), nullptr, this, nullptr);
    }

    // The focus writes the camera has had, once the property thread has written
    // what is pending (the lens given back at the end of a series comes last;
    // a loaded machine may not have run the thread yet).
    QList<int> focusWrites(TestWindow &w) const
    {
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!w.liveCamera()->settingsPending(), threadWaitMs); }();
        return focusWrites();
    }
    QList<int> focusWrites() const
    {
        QList<int> list;
        for (const auto &write : sim->writes())
            if (write.first == cv::CAP_PROP_FOCUS)
                list << int(write.second);
        return list;
    }

    static QList<int> range(int from, int to, int step)
    {
        QList<int> list;
        for (int v = from; step > 0 ? v <= to : v >= to; v += step)
            list << v;
        return list;
    }

    // Still pages other than the live one.
    static QList<ShowWidget *> stills(TestWindow &w)
    {
        QList<ShowWidget *> list;
        for (ShowWidget *page : w.pageTabs()->pages())
            if (!page->isLive())
                list << page;
        return list;
    }

private slots:
    void initTestCase() { registerCommonTypes(); }
    void init()
    {
        quiet = std::make_unique<CoutCapture>();
        QVERIFY(work.enter());
        sim = installSimulator(10);
    }
    void cleanup()
    {
        removeCameras();
        sim.reset();
        work.leave();
        quiet.reset();
    }

    void upwardsSeries()
    {
        auto w = openWindow();
        Run run;
        startFromPanel(*w, 10, 20, 2, 50, false, run);
        QCOMPARE(countText(w.get()), QString("6"));
        QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|融合完成"), threadWaitMs);
        waitForEnd(*w);
        QCOMPARE(run.positions, range(10, 20, 2));
        QCOMPARE(run.progress, QStringList({"0", "1", "2", "3", "4", "5", "6", "0"}));
        // "自动对齐" is ticked: the status row tells what became of the five frames after the first.
        const QRegularExpressionMatch told =
            QRegularExpression("^对齐：(\\d+) 帧，预测 (\\d+) 帧，跳过 (\\d+) 帧$").match(w->statusNotice());
        QVERIFY2(told.hasMatch(), qPrintable(w->statusNotice()));
        QCOMPARE(told.captured(1).toInt() + told.captured(2).toInt() + told.captured(3).toInt(), 5);
        // Past the last frame the lens is not moved to 22; it goes back where it was.
        QCOMPARE(focusWrites(*w), range(10, 20, 2) << 10);
        QVERIFY(run.startBusy);
        QVERIFY(startReady(w.get()));
        QCOMPARE(w->liveCamera()->currentSettings().autoFocus, 0);
        // No drifting speck frozen into the result; the live picture has it again.
        QVERIFY(run.speckHidden);
        QVERIFY(!sim->isSpeckHidden());

        // The result is an ordinary still page.
        const QList<ShowWidget *> pages = stills(*w);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(w->pageTabs()->current(), pages.first());
        QCOMPARE(pages.first()->picture().size(), frameSize);
        QVERIFY(pages.first()->isModified());
        QCOMPARE(child<QLabel>(w.get(), "statusLabel1")->text(), QString("显示图片"));
        QVERIFY(child(w.get(), "line")->isEnabled());
        QCOMPARE(w->focusSeriesPage(), nullptr);
    }

    // The focus mode and position the camera had before the series come back
    // at its end, so the live picture is as sharp as before.
    void focusComesBackAfterTheSeries_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("manual focus") << false;
        QTest::newRow("automatic focus") << true;
    }
    void focusComesBackAfterTheSeries()
    {
        QFETCH(bool, automatic);
        auto w = openWindow();
        Run run;
        startFromPanel(*w, 100, 140, 20, 50, false, run, 250, [&] {
            if (automatic) {
                w->liveCamera()->setCameraInfo(TypeFocusMode, 1);
                QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->currentSettings().autoFocus, 1, threadWaitMs);
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|融合完成"), threadWaitMs);
        waitForEnd(*w);
        QCOMPARE(run.positions, range(100, 140, 20));
        if (automatic) {
            QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->currentSettings().autoFocus, 1, threadWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(ticked(w.get(), "checkBox"), threadWaitMs);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->getFocus(), 250, threadWaitMs);
            QCOMPARE(w->liveCamera()->currentSettings().autoFocus, 0);
            QTRY_COMPARE_WITH_TIMEOUT(control<QSlider>(w.get(), "horizontalSlider")->value(), 250, threadWaitMs);
        }
    }

    // The panel's sliders switch the lens to manual to show the range; what a
    // series gives back is what the camera had before, and it stays when the
    // user returns to the live page.
    void focusBeforeTheSlidersComesBack()
    {
        auto w = openWindow();
        ShowWidget *live = w->pageTabs()->live();
        w->liveCamera()->setCameraInfo(TypeFocusMode, 1);
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->currentSettings().autoFocus, 1, threadWaitMs);
        child(w.get(), "compose")->click();
        FusionWidget *p = panel(w.get());
        child<QSpinBox>(p, "spinBox_3")->setValue(20);
        child<QSlider>(p, "horizontalSlider_2")->setValue(140);
        child<QSlider>(p, "horizontalSlider")->setValue(100);
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->currentSettings().autoFocus, 0, threadWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(sim->lastFrameFocus(), 100, threadWaitMs);
        QTest::mouseClick(startButton(w.get()), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|融合完成"), threadWaitMs);
        waitForEnd(*w);
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->currentSettings().autoFocus, 1, threadWaitMs);
        QVERIFY(w->pageTabs()->current() != live);  // the result came to the front
        QTRY_VERIFY_WITH_TIMEOUT(!w->liveCamera()->settingsPending(), threadWaitMs);
        sim->clearWrites();
        tabs(w.get())->setCurrentWidget(live);
        QTRY_VERIFY_WITH_TIMEOUT(!w->liveCamera()->settingsPending(), threadWaitMs);
        QCOMPARE(focusWrites(), QList<int>());
        for (const auto &write : sim->writes())
            QVERIFY(write.first != cv::CAP_PROP_AUTOFOCUS);
        QCOMPARE(w->liveCamera()->currentSettings().autoFocus, 1);
        QVERIFY(ticked(w.get(), "checkBox"));
        // Choosing a measuring tool still takes the lens to manual, as before.
        child(w.get(), "line")->click();
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->currentSettings().autoFocus, 0, threadWaitMs);
    }

    // A step that does not reach the end stops on it: the count announced is
    // the count taken, the end position among them.
    void endNotReachedByTheStep_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("upwards") << 0 << 9 << 2 << QList<int>({0, 2, 4, 6, 8, 9});
        QTest::newRow("downwards") << 9 << 0 << 4 << QList<int>({9, 5, 1, 0});
        QTest::newRow("one short step") << 10 << 11 << 5 << QList<int>({10, 11});
    }
    void endNotReachedByTheStep()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, step);
        QFETCH(QList<int>, positions);
        auto w = openWindow();
        Run run;
        startFromPanel(*w, start, end, step, 50, false, run);
        QCOMPARE(countText(w.get()), QString::number(positions.size()));
        QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|融合完成"), threadWaitMs);
        waitForEnd(*w);
        QCOMPARE(run.positions, positions);
        QCOMPARE(focusWrites(*w), QList<int>(positions) << start);
        QCOMPARE(run.progress.size(), positions.size() + 2);
        QCOMPARE(run.progress.last(), QString("0"));
        QCOMPARE(run.progress.at(run.progress.size() - 2), QString::number(positions.size()));
    }

    // The range of the last series is what the panel shows when it opens, also
    // after a restart; opening it moves neither slider.
    void rangeIsKeptAcrossARestart()
    {
        {
            auto w = openWindow();
            Run run;
            startFromPanel(*w, 30, 36, 3, 50, false, run);
            QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|融合完成"), threadWaitMs);
            waitForEnd(*w);
            w->liveCamera()->setCameraInfo(TypeFocus, 200);
            child(w.get(), "deviceManager")->click();
            child(w.get(), "compose")->click();
            QCOMPARE(child<QSlider>(panel(w.get()), "horizontalSlider")->value(), 30);
            QCOMPARE(child<QSlider>(panel(w.get()), "horizontalSlider_2")->value(), 36);
        }
        removeCameras();
        sim = installSimulator(10);
        auto again = openWindow();
        child(again.get(), "compose")->click();
        FusionWidget *p = panel(again.get());
        QCOMPARE(child<QSlider>(p, "horizontalSlider")->value(), 30);
        QCOMPARE(child<QSlider>(p, "horizontalSlider_2")->value(), 36);
        QCOMPARE(child<QSpinBox>(p, "spinBox_3")->value(), 3);
        QCOMPARE(countText(again.get()), QString("3"));
    }

    // Start on a range of one position is refused with a note: no series, no page.
    void startIsEndIsRefused()
    {
        auto w = openWindow();
        Run run;
        startFromPanel(*w, 50, 50, 2, 50, false, run);
        QVERIFY(!w->focusSeries()->isRunning());
        QCOMPARE(w->statusNotice(), QString("起点与终点相同"));
        QTest::qWait(700);  // longer than the start delay: still nothing
        QVERIFY(run.positions.isEmpty());
        QVERIFY(stills(*w).isEmpty());
        QVERIFY(!w->told.contains("提醒|融合完成"));
        QVERIFY(startReady(w.get()));
    }

    // A running series stops on "停止", on Esc, or when its result page is closed;
    // a partial result stays (unless its page was closed), "合成已停止" says so.
    void stopDuringASeries_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stop button") << "button";
        QTest::newRow("escape") << "escape";
        QTest::newRow("result page closed") << "close";
    }
    void stopDuringASeries()
    {
        QFETCH(QString, how);
        auto w = openWindow();
        Run run;
        startFromPanel(*w, 0, 400, 2, 50, false, run);
        QCOMPARE(startButton(w.get())->text(), QString("停止"));
        QVERIFY(startButton(w.get())->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(w->focusSeriesPage() && run.positions.size() >= 2, threadWaitMs);
        QPointer<ShowWidget> result = w->focusSeriesPage();
        QTabWidget *tabWidget = tabs(w.get());
        if (how == "button") {
            QTest::mouseClick(startButton(w.get()), Qt::LeftButton);
        } else if (how == "escape") {
            QTest::keyClick(w->pageTabs()->live()->graphicsView()->viewport(), Qt::Key_Escape);
        } else {
            QVERIFY(QMetaObject::invokeMethod(tabWidget, "tabCloseRequested", Q_ARG(int, tabWidget->indexOf(result))));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!w->focusSeries()->isRunning(), threadWaitMs);
        waitForEnd(*w);
        QVERIFY(run.positions.size() < 201);
        QCOMPARE(w->statusNotice(), QString("合成已停止"));
        QVERIFY(!w->told.contains("提醒|融合完成"));
        QVERIFY(startReady(w.get()));
        if (how == "close") {
            QTRY_VERIFY_WITH_TIMEOUT(!result, threadWaitMs);
            QVERIFY(stills(*w).isEmpty());
        } else {
            QVERIFY(result);
            QCOMPARE(stills(*w).size(), 1);
            QVERIFY(!result->picture().isNull());
        }
        // The lens is given back as after a complete series.
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->getFocus(), 0, threadWaitMs);
    }

    void seriesRunsFromTheSliderMovedLast_data()
    {
        QTest::addColumn<bool>("endLast");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("start slider last") << false << QList<int>({40, 35, 30});
        QTest::newRow("end slider last") << true << QList<int>({30, 35, 40});
    }
    void seriesRunsFromTheSliderMovedLast()
    {
        QFETCH(bool, endLast);
        QFETCH(QList<int>, positions);
        auto w = openWindow();
        Run run;
        startFromPanel(*w, 40, 30, 5, 50, endLast, run);
        QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|融合完成"), threadWaitMs);
        waitForEnd(*w);
        QCOMPARE(run.positions, positions);
    }

    // Each frame shows its own focus: taken once the lens was written, had its
    // wait interval to settle, and a frame came after that.
    void eachFrameAtItsOwnFocus()
    {
        sim->setLensSpeed(100);  // 10 focus units take 100 ms, the wait 150
        auto w = openWindow();
        Run run;
        startFromPanel(*w, 100, 160, 10, 150, false, run);
        QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|融合完成"), threadWaitMs);
        waitForEnd(*w);
        QCOMPARE(run.positions, range(100, 160, 10));
        QCOMPARE(run.lensAt, run.positions);
        QCOMPARE(run.shown, run.positions);
        QCOMPARE(w->focusSeries()->times().frames, 7);
    }

    // The lens travels at 500 units a second and swings when it arrives; a
    // focus write returns before it has. Every frame still shows its own focus.
    void framesWaitForTheLens_data()
    {
        QTest::addColumn<int>("park");
        QTest::addColumn<int>("notches");  // wheel notches up, just before Start
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("waitMs");
        QTest::newRow("lens far from the start") << 400 << 0 << 0 << 20 << 10 << 100;
        QTest::newRow("large steps, short waits") << 99 << 0 << 99 << 396 << 99 << 50;
        QTest::newRow("wheel notches before Start") << 200 << 300 << 0 << 400 << 80 << 100;
    }
    void framesWaitForTheLens()
    {
        QFETCH(int, park);
        QFETCH(int, notches);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, step);
        QFETCH(int, waitMs);
        auto w = openWindow();
        Run run;
        startFromPanel(*w, start, end, step, waitMs, false, run, park, [&] {
            QWidget *view = w->pageTabs()->live()->graphicsView()->viewport();
            for (int i = 0; i < notches; ++i)
                QVERIFY(turnWheel(view, 120));
        });
        QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|融合完成"), threadWaitMs);
        waitForEnd(*w);
        QCOMPARE(run.positions, range(start, end, step));
        QCOMPARE(run.shown, run.positions);
        QCOMPARE(run.lensAt, run.positions);
        QCOMPARE(w->focusSeries()->times().unsettled, 0);
        // The panel shows the manual focus the camera is left in.
        QVERIFY(ticked(w.get(), "checkBox_3"));
        QVERIFY(!ticked(w.get(), "checkBox"));
        QCOMPARE(w->liveCamera()->currentSettings().autoFocus, 0);
        QTRY_COMPARE_WITH_TIMEOUT(control<QSlider>(w.get(), "horizontalSlider")->value(), w->liveCamera()->getFocus(),
                                  threadWaitMs);
    }

    // A picture that never settles, or one that stopped changing, still
    // finishes: at most the settle timeout per frame.
    void pictureThatDoesNotSettle_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<int>("noiseBefore");  // grey levels, while the lens rests
        QTest::addColumn<int>("noiseAfter");   // switched on once Start is clicked
        QTest::addColumn<int>("unsettled");    // frames taken at the timeout; -1: any
        QTest::newRow("paused picture") << true << 0 << 0 << 0;
        QTest::newRow("noise from the start") << false << 0 << 12 << 3;
        QTest::newRow("noisy camera") << false << 12 << 12 << -1;
    }
    void pictureThatDoesNotSettle()
    {
        QFETCH(bool, paused);
        QFETCH(int, noiseBefore);
        QFETCH(int, noiseAfter);
        QFETCH(int, unsettled);
        auto w = openWindow();
        w->focusSeries()->setSettleTimeout(1000);
        sim->setPictureNoise(noiseBefore);
        Run run;
        startFromPanel(*w, 100, 120, 10, 50, false, run, 300);
        sim->setPictureFrozen(paused);
        sim->setPictureNoise(noiseAfter);
        QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|融合完成"), threadWaitMs);
        waitForEnd(*w);
        QCOMPARE(run.positions, range(100, 120, 10));
        if (unsettled >= 0)
            QCOMPARE(w->focusSeries()->times().unsettled, unsettled);
        QCOMPARE(stills(*w).size(), 1);
    }

    // While a series runs it owns the focus mode: every way to automatic focus
    // is refused with a note, the camera stays in manual focus and the frames
    // at their positions.
    void automaticFocusIsRefusedDuringASeries_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("panel") << "checkBox";
        QTest::newRow("focus reset") << "pushButton_8";
        QTest::newRow("middle button") << "middle";
        QTest::newRow("click to focus") << "click";
    }
    void automaticFocusIsRefusedDuringASeries()
    {
        QFETCH(QString, how);
        auto w = openWindow();
        ShowWidget *live = w->pageTabs()->live();
        if (how == "click")
            control(w.get(), "checkBox_14")->click();
        QSignalSpy notes(w->focusSeries(), &FocusSeries::notice);
        Run run;
        startFromPanel(*w, 100, 160, 20, 50, false, run);
        QTRY_VERIFY_WITH_TIMEOUT(w->focusSeries()->count() >= 2, threadWaitMs);
        // The result page came to the front: back to the live picture.
        tabs(w.get())->setCurrentWidget(live);
        if (how == "middle") {
            QWidget *view = live->graphicsView()->viewport();
            QTest::mouseClick(view, Qt::MiddleButton, Qt::NoModifier, view->rect().center());
        } else if (how == "click") {
            const QRectF scene = live->measureScene()->sceneRect();
            clickOn(live, {QPointF(scene.width() * 0.95, scene.height() * 0.05)});
        } else {
            child(w.get(), "configManager")->click();
            control(w.get(), qPrintable(how))->click();
        }
        QVERIFY(w->focusSeries()->isRunning());
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().first().toString(), QString("景深合成进行中"));
        QCOMPARE(w->statusNotice(), QString("景深合成进行中"));
        QTRY_VERIFY_WITH_TIMEOUT(ticked(w.get(), "checkBox_3"), threadWaitMs);
        QVERIFY(!ticked(w.get(), "checkBox"));
        QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|融合完成"), threadWaitMs);
        waitForEnd(*w);
        QCOMPARE(run.shown, range(100, 160, 20));
        for (const auto &write : sim->writes()) {
            QVERIFY(write != std::make_pair(int(cv::CAP_PROP_AUTOFOCUS), 1.0));
            QVERIFY(write.first != cv::CAP_PROP_PAN);
        }
        QVERIFY(ticked(w.get(), "checkBox_3"));
        QTRY_COMPARE_WITH_TIMEOUT(control<QSlider>(w.get(), "horizontalSlider")->value(), w->liveCamera()->getFocus(),
                                  threadWaitMs);

        // Afterwards automatic focus is the user's again.
        control(w.get(), "checkBox")->click();
        QVERIFY(ticked(w.get(), "checkBox"));
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->currentSettings().autoFocus, 1, threadWaitMs);
        // The refusal, then the series' own summary; nothing since.
        QCOMPARE(notes.size(), 2);
        QVERIFY(notes.last().first().toString().startsWith("对齐："));
    }

    // A resolution change stops the series with a note; what was fused stays.
    void resolutionChangeStopsTheSeries_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("note");
        QTest::newRow("Chinese") << false << "分辨率已改变，合成已停止";
        QTest::newRow("English") << true << "Resolution changed, focus series stopped";
    }
    void resolutionChangeStopsTheSeries()
    {
        QFETCH(bool, english);
        QFETCH(QString, note);
        auto w = openWindow();
        if (english)
            w->findChild<QAction *>("actionenglish")->trigger();
        QSignalSpy notes(w->focusSeries(), &FocusSeries::notice);
        Run run;
        startFromPanel(*w, 100, 200, 10, 50, false, run);
        QTRY_VERIFY_WITH_TIMEOUT(w->focusSeries()->count() >= 2, threadWaitMs);
        tabs(w.get())->setCurrentWidget(w->pageTabs()->live());
        child(w.get(), "configManager")->click();
        control<QComboBox>(w.get(), "comboBox_2")->setCurrentIndex(3);  // 1280*720
        waitForEnd(*w);
        if (english)
            w->findChild<QAction *>("actionchinese")->trigger();
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().first().toString(), note);
        QVERIFY(!w->told.contains("提醒|融合完成"));
        QVERIFY(run.positions.size() < 11);
        for (const QImage &frame : run.frames)
            QCOMPARE(frame.size(), frameSize);
        const QList<ShowWidget *> pages = stills(*w);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first()->picture().size(), frameSize);
        QVERIFY(startReady(w.get()));

        // At the new size a new series runs to the end.
        const QSize large(1280, 720);
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->currentImage().size(), large, threadWaitMs);
        tabs(w.get())->setCurrentWidget(w->pageTabs()->live());
        Run again;
        startFromPanel(*w, 60, 64, 2, 50, false, again);
        QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|融合完成"), threadWaitMs);
        waitForEnd(*w);
        QCOMPARE(again.shown, range(60, 64, 2));
        QCOMPARE(again.frames.first().size(), large);
    }

    // Measuring and saving on another page go on while a series runs.
    void otherPagesWorkDuringASeries()
    {
        auto w = openWindow();
        paintLinesRed(*w);
        const QString path = work.filePath("a.png");
        QVERIFY(grey({400, 300}).save(path));
        Run run;
        startFromPanel(*w, 100, 140, 4, 50, false, run);
        QTRY_VERIFY_WITH_TIMEOUT(w->focusSeries()->count() >= 2, threadWaitMs);
        w->openAnswers << path;
        child(w.get(), "open")->click();
        ShowWidget *page = w->pageTabs()->current();
        QVERIFY(page && page->currentFilePath() == path);
        QTRY_VERIFY_WITH_TIMEOUT(page->isArmed(), threadWaitMs);
        drawLine(page, QPointF(50, 200), QPointF(250, 200));
        QVERIFY(page->isModified());
        tabs(w.get())->setCurrentWidget(page);
        child(w.get(), "save")->click();
        QVERIFY(!page->isModified());
        QVERIFY(!readMeasurementTrailer(path).isEmpty());  // the line is stored with the picture
        QVERIFY(w->focusSeries()->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|融合完成"), threadWaitMs);
        waitForEnd(*w);
        QCOMPARE(run.positions, range(100, 140, 4));
    }

    void closingTheLivePageMidSeries()
    {
        auto w = openWindow();
        Run run;
        startFromPanel(*w, 100, 200, 2, 50, false, run);
        QTRY_VERIFY_WITH_TIMEOUT(w->focusSeries()->count() >= 3, threadWaitMs);
        QSignalSpy notes(w->focusSeries(), &FocusSeries::notice);
        QTabWidget *tabWidget = tabs(w.get());
        QVERIFY(QMetaObject::invokeMethod(tabWidget, "tabCloseRequested",
                                          Q_ARG(int, tabWidget->indexOf(w->pageTabs()->live()))));
        waitForEnd(*w);
        QVERIFY(run.positions.size() < 51);
        QVERIFY(!w->told.contains("提醒|融合完成"));
        // Said once, and why.
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().first().toString(), QString("相机画面已关闭，合成已停止"));
        // The partial result stays; the panel is ready for the next camera.
        const QList<ShowWidget *> pages = stills(*w);
        QCOMPARE(pages.size(), 1);
        QVERIFY(!pages.first()->picture().isNull());
        QVERIFY(startReady(w.get()));
        QCOMPARE(child<QLineEdit>(panel(w.get()), "lineEdit_4")->text(), QString("0"));
    }

    void cameraUnpluggedMidSeries()
    {
        auto w = openWindow();
        Run run;
        startFromPanel(*w, 100, 200, 2, 50, false, run);
        QTRY_VERIFY_WITH_TIMEOUT(w->focusSeries()->count() >= 3, threadWaitMs);
        QSignalSpy notes(w->focusSeries(), &FocusSeries::notice);
        sim->unplug();
        QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|断开连接"), threadWaitMs);
        waitForEnd(*w);
        QVERIFY(!w->told.contains("提醒|融合完成"));
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().first().toString(), QString("相机已断开，合成已停止"));
        const QList<ShowWidget *> pages = stills(*w);
        QCOMPARE(pages.size(), 1);
        QVERIFY(!pages.first()->picture().isNull());
        QVERIFY(startReady(w.get()));

        // Back again, a new series runs.
        sim->replug();
        QTRY_VERIFY_WITH_TIMEOUT(w->liveCamera()->isCameraOpen(), threadWaitMs);
        tabs(w.get())->setCurrentWidget(w->pageTabs()->live());
        QTRY_VERIFY_WITH_TIMEOUT(panel(w.get())->isEnabled(), threadWaitMs);
        Run again;
        startFromPanel(*w, 60, 64, 2, 50, false, again);
        QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|融合完成"), threadWaitMs);
        waitForEnd(*w);
        QCOMPARE(again.positions, range(60, 64, 2));
    }

    void closingTheWindowMidSeries()
    {
        auto w = openWindow();
        Run run;
        startFromPanel(*w, 100, 200, 2, 50, false, run);
        QTRY_VERIFY_WITH_TIMEOUT(w->focusSeries()->count() >= 2, threadWaitMs);
        QVERIFY(w->close());
        const int taken = run.positions.size();
        waitForEnd(*w);
        QCOMPARE(run.positions.size(), taken);  // no frame after the close
        QVERIFY(!w->told.contains("提醒|融合完成"));
        QCOMPARE(stills(*w).size(), 1);
        QVERIFY(!stills(*w).first()->picture().isNull());
    }

    // The window destroyed while a step runs: the worker is waited for.
    void destroyingTheWindowMidStep()
    {
        auto w = openWindow();
        Run run;
        startFromPanel(*w, 100, 200, 2, 50, false, run);
        // The first step takes a pause of its own: the worker is busy now.
        QTRY_VERIFY_WITH_TIMEOUT(!run.positions.isEmpty(), threadWaitMs);
        QPointer<PicAnalyse> worker = w->fusionWorker();
        w.reset();
        QVERIFY(!worker);
    }

    // The panel's "自动对齐" reaches the worker when a series starts.
    void alignBoxReachesTheWorker()
    {
        for (bool on : {true, false}) {
            auto w = openWindow();
            w->fusionWorker()->alignFrames = !on;
            child(w.get(), "compose")->click();
            auto *box = child<QCheckBox>(panel(w.get()), "alignBox");
            if (box->isChecked() != on)
                box->click();
            Run run;
            startFromPanel(*w, 10, 12, 2, 50, false, run);
            QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|融合完成"), threadWaitMs);
            waitForEnd(*w);
            QCOMPARE(w->fusionWorker()->alignFrames, on);
        }
    }

    // Over the specimen's whole depth the result is sharper than any frame.
    void wholeDepthIsSharperThanEveryFrame()
    {
        auto w = openWindow();
        Run run;
        startFromPanel(*w, 40, 380, 20, 50, false, run);
        QTRY_VERIFY_WITH_TIMEOUT(w->told.contains("提醒|融合完成"), threadWaitMs);
        waitForEnd(*w);
        QCOMPARE(run.positions, range(40, 380, 20));
        const QList<ShowWidget *> pages = stills(*w);
        QCOMPARE(pages.size(), 1);
        const double fused = imageSharpness(imageToMat(pages.first()->picture().toImage()));
        double best = 0;
        for (const QImage &frame : run.frames)
            best = std::max(best, imageSharpness(imageToMat(frame)));
        qInfo() << "sharpness: fused" << fused << "best frame" << best;
        QVERIFY2(fused > best, qPrintable(QString("fused %1, best frame %2").arg(fused).arg(best)));
    }
};

ZORVAT_TEST(TestFocusSeries)
#include "tst_focusseries.moc"
