// Focus stacking by hand through the real window and the real worker: a camera
// without a focus control whose focus a hand turns, played from a real stack
// or by the simulator's hand on its knob.
#include "stacking/handfocusseries.h"
#include "app/zorvatplatform.h"
#include "camera/mycamera.h"
#include "coutcapture.h"
#include "imaging/imageconvert.h"
#include "stacking/filestack.h"
#include "measure/graphicsview.h"
#include "page/showwidget.h"
#include "pagehelpers.h"
#include "stacking/fusionwidget.h"
#include "platform/cameracapture.h"
#include "platform/simulatedcamera.h"
#include "realstack.h"
#include "stacking/picanalyse.h"
#include "stackjudge.h"
#include "stackstream.h"
#include "cameradevices.h"
#include "testregistry.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <memory>

namespace {
constexpr int waitMs = 20000;

QString pcbDir()
{
    return QStringLiteral(ZORVAT_TEST_DATA "/pcb");
}

QPushButton *handButton(QWidget *w)
{
    return child(w, "handStartButton");
}

QStringList framesOf(const QString &dir, const QString &pattern)
{
    QStringList paths;
    for (const QString &name : QDir(dir).entryList({pattern}, QDir::Files, QDir::Name))
        paths << QDir(dir).filePath(name);
    return paths;
}

cv::Mat pictureOf(ShowWidget *page)
{
    return imageToMat(page->picture().toImage().convertToFormat(QImage::Format_RGB888)).clone();
}

// Mean difference of the central part of `a` from `b` at the best whole-pixel
// shift within `reach`: how far a result is from the sharp specimen, whatever
// the hand's shake put the first frame.
double bestShiftDifference(const cv::Mat &a, const cv::Mat &b, int reach)
{
    const cv::Rect inner(2 * reach, 2 * reach, a.cols - 4 * reach, a.rows - 4 * reach);
    double best = 1e9;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            best = std::min(best,
                            cv::norm(a(inner), b(inner + cv::Point(dx, dy)), cv::NORM_L1) / double(inner.area() * 3));
    return best;
}
}  // namespace

class TestHandFocusSeries : public QObject
{
    Q_OBJECT
    WorkDir work;
    std::unique_ptr<CoutCapture> quiet;

    // The window on the camera behind the capture object, its live page
    // showing frames, the fusion panel shown.
    std::unique_ptr<TestWindow> openWindow(const QString &name, const QString &path)
    {
        auto w = makeShownWindow();
        w->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(w.get())); }();
        w->cameraChange(0, name, path);
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(w->liveCamera()->isCameraOpen(), waitMs);
            QTRY_VERIFY_WITH_TIMEOUT(w->liveFramesArrive(), waitMs);
        }();
        child(w.get(), "compose")->click();
        return w;
    }

    static QList<ShowWidget *> stills(TestWindow &w)
    {
        QList<ShowWidget *> list;
        for (ShowWidget *page : w.pageTabs()->pages())
            if (!page->isLive())
                list << page;
        return list;
    }

    static void waitForEnd(TestWindow &w)
    {
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!w.handFocusSeries()->isRunning(), waitMs); }();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!w.handFocusSeries()->fusionWorker()->isRunning(), waitMs); }();
    }

    std::shared_ptr<SimulatedCamera> handSimulator(SimulatedCamera::HandFocus mode)
    {
        auto sim = installSimulator(33);
        sim->setHandFocus(mode);
        return sim;
    }

private slots:
    void initTestCase() { registerCommonTypes(); }
    void init()
    {
        quiet = std::make_unique<CoutCapture>();
        QVERIFY(work.enter());
    }
    void cleanup()
    {
        removeCameras();
        work.leave();
        quiet.reset();
    }

    // A real stack passed by hand at 30 frames a second, with sensor noise:
    // as good as stacking the same pictures from their files, against the peer.
    void realStackByHand_data()
    {
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("near to far") << QList<int>{0, 1, 2, 3, 4, 5, 6};
        QTest::newRow("far to near") << QList<int>{6, 5, 4, 3, 2, 1, 0};
        QTest::newRow("back and forth") << QList<int>{3, 4, 5, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3};
    }
    void realStackByHand()
    {
        QFETCH(QList<int>, order);
        const std::vector<cv::Mat> pictures = loadStack(pcbDir(), "pcb_*.jpg");
        QCOMPARE(int(pictures.size()), 7);
        auto stream = std::make_shared<StackStream>(pictures, std::vector<int>(order.begin(), order.end()));
        cameraCapture.setDevice(stream);
        auto w = openWindow("USB Microscope", "/dev/video0");
        // No focus control: the motor series is off, the hand series is there.
        QVERIFY(!child<FusionWidget>(w.get(), "page_4")->isEnabled());
        QVERIFY(handButton(w.get())->isEnabled());
        QSignalSpy taken(w->handFocusSeries(), &HandFocusSeries::frameTaken);
        // The hand goes on from a picture once the series has looked at a frame
        // of it (taken it, or found nothing new in it), however long a loaded
        // machine makes a fusion: what is judged is the stacking, not the pace.
        stream->setPatient(true);
        int watched = -1, lookedBefore = 0;
        QTimer turning;
        turning.setInterval(5);
        connect(&turning, &QTimer::timeout, this, [&] {
            const int held = stream->heldPicture();
            const int looked = taken.count() + w->handFocusSeries()->counts().unchanged;
            if (held != watched) {
                watched = held;
                lookedBefore = looked;
            } else if (held >= 0 && looked > lookedBefore) {
                stream->release(held);
            }
        });
        turning.start();
        QTest::mouseClick(handButton(w.get()), Qt::LeftButton);
        QVERIFY(w->handFocusSeries()->isRunning());
        stream->play();
        QTRY_VERIFY_WITH_TIMEOUT(stream->passed(15), 60000);
        turning.stop();
        QTest::mouseClick(handButton(w.get()), Qt::LeftButton);  // now the Stop button
        waitForEnd(*w);
        const HandFocusCounts c = w->handFocusSeries()->counts();
        qInfo("stacked %d, skipped %d (%d unchanged) in %lld ms", c.stacked, c.skipped, c.unchanged,
              static_cast<long long>(c.ms));
        QVERIFY(c.stacked >= order.size());
        QVERIFY(c.unchanged > 0);  // held pictures with only noise between them
        QCOMPARE(stills(*w).size(), 1);
        const cv::Mat byHand = pictureOf(stills(*w).first());
        QCOMPARE(byHand.cols, pictures[0].cols);

        FileStack files;
        QSignalSpy stacked(&files, &FileStack::finished);
        QVERIFY(files.start(framesOf(pcbDir(), "pcb_*.jpg"), true));
        QVERIFY(stacked.wait(120000) && stacked.first().first().toBool());
        const cv::Mat fromFiles = imageToMat(files.result().convertToFormat(QImage::Format_RGB888)).clone();

        const cv::Mat peer = imageToMat(QImage(pcbDir() + "/expected.jpg").convertToFormat(QImage::Format_RGB888));
        const StackJudgement j = judgeStacks(peer, {byHand, fromFiles});
        qInfo("%s", j.text().c_str());
        QVERIFY(j.edges >= 10);
        const PictureMeasures &hand = j.pictures[0], &file = j.pictures[1];
        QVERIFY(hand.registered && file.registered);
        // The thresholds of stacking from files, against the peer.
        QVERIFY2(hand.lapE >= 0.9 * j.peer.lapE, qPrintable(QString::number(hand.lapE / j.peer.lapE)));
        QVERIFY2(hand.hf >= 0.98 * j.peer.hf, qPrintable(QString::number(hand.hf / j.peer.hf)));
        QVERIFY2(hand.ov10 <= j.peer.ov10 + 0.05, qPrintable(QString::number(hand.ov10)));
        const DetailAgreement d = detailAgreement(byHand, peer), f = detailAgreement(fromFiles, peer);
        qInfo("detail agreement with the peer: by hand %.3f / %.3f, from files %.3f / %.3f", d.low, d.median, f.low,
              f.median);
        QVERIFY(d.registered);
        QVERIFY2(d.low >= 0.7, qPrintable(QString::number(d.low)));
    }

    // The simulator's hand sweeps the knob, with its shake; Esc ends the series
    // and the result is the specimen sharp everywhere.
    void simulatorSweepStoppedWithEsc()
    {
        auto sim = handSimulator(SimulatedCamera::HandFocus::Sweep);
        auto w = openWindow(SimulatedCamera::deviceName(), SimulatedCamera::devicePath());
        w->liveCamera()->setCameraInfo(TypeResolution, 4);  // 640x480
        const QSize size(640, 480);
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->currentImage().size(), size, waitMs);
        QVERIFY(!child<FusionWidget>(w.get(), "page_4")->isEnabled());
        QSignalSpy progress(w->handFocusSeries(), &HandFocusSeries::progress);
        QList<QImage> frames;
        connect(w->handFocusSeries(), &HandFocusSeries::frameTaken, this,
                [&frames](quint64, const QImage &frame) { frames << frame; });
        QCOMPARE(handButton(w.get())->text(), QString("开始"));
        QTest::mouseClick(handButton(w.get()), Qt::LeftButton);
        QCOMPARE(handButton(w.get())->text(), QString("停止"));
        // A whole turn of the knob through the travel, 0 to 400 and back.
        QTRY_VERIFY_WITH_TIMEOUT(sim->knobPosition() < 20, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sim->knobPosition() > 380, waitMs);
        // The result page is current now: the key still stops the series.
        QCOMPARE(w->pageTabs()->current(), w->handFocusPage());
        QTest::keyClick(w.get(), Qt::Key_Escape);
        waitForEnd(*w);
        disconnect(w->handFocusSeries(), nullptr, this, nullptr);
        QCOMPARE(handButton(w.get())->text(), QString("开始"));
        const HandFocusCounts c = w->handFocusSeries()->counts();
        qInfo("stacked %d, skipped %d in %lld ms", c.stacked, c.skipped, static_cast<long long>(c.ms));
        QVERIFY(c.stacked >= 20);
        QVERIFY(!progress.isEmpty());
        QVERIFY(progress.last().first().toString().startsWith(
            QString("已合成 %1 帧，跳过 %2 帧").arg(c.stacked).arg(c.skipped)));
        QCOMPARE(w->statusNotice(), progress.last().first().toString());

        QCOMPARE(stills(*w).size(), 1);
        const cv::Mat result = pictureOf(stills(*w).first());
        QCOMPARE(result.cols, size.width());
        const cv::Mat sharp = sim->sharpView(200, cv::Size(size.width(), size.height()));
        const double fused = bestShiftDifference(result, sharp, 4);
        double bestFrame = 1e9;
        for (const QImage &frame : frames)
            bestFrame = std::min(bestFrame, bestShiftDifference(imageToMat(frame), sharp, 4));
        qInfo("difference from the sharp specimen: result %.2f, best frame %.2f", fused, bestFrame);
        QVERIFY2(fused < 0.6 * bestFrame, qPrintable(QString("%1 against %2").arg(fused).arg(bestFrame)));
    }

    // The knob turned with the wheel, then left alone: with the automatic stop
    // the series ends by itself; frames of a picture that did not change are
    // not fused.
    void automaticStopWhenNothingNewComes()
    {
        auto sim = handSimulator(SimulatedCamera::HandFocus::Knob);
        auto w = openWindow(SimulatedCamera::deviceName(), SimulatedCamera::devicePath());
        w->liveCamera()->setCameraInfo(TypeResolution, 4);  // 640x480
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->currentImage().size(), QSize(640, 480), waitMs);
        child<QCheckBox>(w.get(), "handAutoStop")->setChecked(true);
        child<QSpinBox>(w.get(), "handAutoStopTime")->setValue(1);
        QSignalSpy notes(w->handFocusSeries(), &HandFocusSeries::notice);
        QTest::mouseClick(handButton(w.get()), Qt::LeftButton);
        QVERIFY(w->handFocusSeries()->isRunning());
        // The result page comes first; the hand is on the knob over the live page.
        QTRY_VERIFY_WITH_TIMEOUT(w->handFocusPage(), waitMs);
        tabs(w.get())->setCurrentWidget(w->pageTabs()->live());
        QWidget *view = w->pageTabs()->live()->graphicsView()->viewport();
        const double knob = sim->knobPosition();
        for (int i = 0; i < 10; ++i) {
            turnWheel(view, -120);
            QTest::qWait(40);
        }
        QCOMPARE(sim->knobPosition(), knob - 40);
        waitForEnd(*w);
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().first().toString(), QString("无新细节，合成已自动停止"));
        const HandFocusCounts c = w->handFocusSeries()->counts();
        QVERIFY(c.stacked >= 2);
        QVERIFY(c.unchanged > 0);
        QVERIFY(c.ms >= 1000);
        QCOMPARE(stills(*w).size(), 1);
    }

    // The camera goes, its resolution changes or the live page closes: the
    // series stops with the motor series' texts and keeps what it fused.
    void stopsWhenTheCameraGoes_data()
    {
        QTest::addColumn<int>("what");
        QTest::addColumn<QString>("note");
        QTest::newRow("unplugged") << 0 << "相机已断开，合成已停止";
        QTest::newRow("resolution") << 1 << "分辨率已改变，合成已停止";
        QTest::newRow("live page closed") << 2 << "相机画面已关闭，合成已停止";
    }
    void stopsWhenTheCameraGoes()
    {
        QFETCH(int, what);
        QFETCH(QString, note);
        auto sim = handSimulator(SimulatedCamera::HandFocus::Sweep);
        auto w = openWindow(SimulatedCamera::deviceName(), SimulatedCamera::devicePath());
        w->liveCamera()->setCameraInfo(TypeResolution, 4);  // 640x480
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->currentImage().size(), QSize(640, 480), waitMs);
        QSignalSpy notes(w->handFocusSeries(), &HandFocusSeries::notice);
        QTest::mouseClick(handButton(w.get()), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w->handFocusSeries()->counts().stacked >= 3, waitMs);
        if (what == 0) {
            sim->unplug();
        } else if (what == 1) {
            w->liveCamera()->setCameraInfo(TypeResolution, 3);  // 1280x720
        } else {
            QTabWidget *tabWidget = tabs(w.get());
            QVERIFY(QMetaObject::invokeMethod(tabWidget, "tabCloseRequested",
                                              Q_ARG(int, tabWidget->indexOf(w->pageTabs()->live()))));
        }
        waitForEnd(*w);
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().first().toString(), note);
        const QList<ShowWidget *> pages = stills(*w);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first()->picture().size(), QSize(640, 480));
        QCOMPARE(handButton(w.get())->text(), QString("开始"));
    }

    // The window destroyed while a step runs: the worker is waited for.
    void destroyingTheWindowMidStep()
    {
        auto sim = handSimulator(SimulatedCamera::HandFocus::Sweep);
        auto w = openWindow(SimulatedCamera::deviceName(), SimulatedCamera::devicePath());
        QTest::mouseClick(handButton(w.get()), Qt::LeftButton);
        QPointer<PicAnalyse> worker = w->handFocusSeries()->fusionWorker();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isRunning(), waitMs);
        w.reset();
        QVERIFY(!worker);
    }
};

ZORVAT_TEST(TestHandFocusSeries)
#include "tst_handfocus.moc"
