#include "stacking/handfocusseries.h"

#include "stacking/fusionwidget.h"

#include "camera/framechange.h"
#include "camera/mycamera.h"
#include "imaging/imageconvert.h"
#include "stacking/picanalyse.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaMethod>
#include <QWidget>

#include <algorithm>

namespace {
// Changed: more than half again what the picture changes at rest, plus a
// little; the same levels as the settling of a motor series.
constexpr double restMargin = 1.5;
constexpr double restFloor = 0.012;
// However still the hand has been: a real sensor's noise stays below this on
// the reduced copy.
constexpr double noisiestRest = 1.0;
constexpr int autoStopCheckMs = 100;

// The motor series' own texts, in its translation context.
QString seriesText(const char *text)
{
    return QCoreApplication::translate("FocusSeries", text);
}

}  // namespace

HandFocusSeries::HandFocusSeries(MyCamera *theCamera, QWidget *window)
    : QObject(window), camera(theCamera), worker(new PicAnalyse(this))
{
    worker->alignFrames = true;  // a hand shakes the picture: always registered
    worker->followResult = true;
    // Queued: the worker's finished() comes from its own thread as it ends.
    connect(worker, &QThread::finished, this, &HandFocusSeries::stepDone, Qt::QueuedConnection);
    connect(theCamera, &MyCamera::putpix, this, &HandFocusSeries::frameArrived);
    connect(theCamera, &MyCamera::settingApplied, this, &HandFocusSeries::settingApplied);
    pageTimer.setSingleShot(true);
    connect(&pageTimer, &QTimer::timeout, this, &HandFocusSeries::showResult);
    autoStopTimer.setInterval(autoStopCheckMs);
    connect(&autoStopTimer, &QTimer::timeout, this, &HandFocusSeries::checkAutoStop);
}

HandFocusSeries::~HandFocusSeries()
{
    // No step may outlive the series it reports to.
    disconnect(worker, nullptr, this, nullptr);
    worker->wait();
}

HandFocusCounts HandFocusSeries::counts() const
{
    HandFocusCounts c = done;
    if (isRunning())
        c.ms = clock.elapsed();
    return c;
}

QString HandFocusSeries::statusText() const
{
    const HandFocusCounts c = counts();
    return tr("已合成 %1 帧，跳过 %2 帧，用时 %3 秒").arg(c.stacked).arg(c.skipped).arg(double(c.ms) / 1000, 0, 'f', 1);
}

void HandFocusSeries::start(int autoStopSeconds)
{
    if (isRunning() || !camera->isCameraOpen())
        return;
    worker->reset();
    done = HandFocusCounts();
    stopping = false;
    stopNote.clear();
    resultWaiting = false;
    lastShownMs = -1;
    frameSize = QSize();
    requestedSize = QSize(camera->frameWidth(), camera->frameHeight());
    lastUsed.release();
    autoStopMs = std::max(0, autoStopSeconds) * 1000;
    updateRestLevel();
    qDebug("hand-focus series: changed above %.4f grey levels", changedAbove);
    // Only frames read from now on.
    lastLooked = camera->frameSerial();
    clock.start();
    lastNewDetailMs = 0;
    phase = Phase::Looking;
    camera->hideSimulatorSpeck(true);
    if (autoStopMs > 0)
        autoStopTimer.start();
    emit started();
    emit progress(statusText());
}

// The calmest stretch of the last frames, the series' included: the noise of
// a hand at rest, or the slowest turn when it never rested. Unknown (the
// camera has only just opened): any change counts.
void HandFocusSeries::updateRestLevel()
{
    const double rest = FrameChangeMeter::restLevel(camera->recentChanges());
    changedAbove = rest < 0 ? restFloor : std::min(noisiestRest, restMargin * rest + restFloor);
}

void HandFocusSeries::frameArrived()
{
    if (phase != Phase::Looking || stopping)
        return;
    if (camera->frameSerial() <= lastLooked)
        return;
    quint64 serial = 0;
    const cv::Mat frame = camera->currentFrame(&serial);
    if (frame.empty() || serial <= lastLooked)
        return;
    lastLooked = serial;
    const QSize size(frame.cols, frame.rows);
    if (frameSize.isEmpty())
        frameSize = size;
    if (size != frameSize) {
        // Not fusable with the rest: no frame may be lost silently.
        stopWith(seriesText("分辨率已改变，合成已停止"));
        return;
    }
    FrameChangeMeter::reduce(frame, looking);
    updateRestLevel();
    if (!lastUsed.empty()) {
        const double change = cv::norm(looking, lastUsed, cv::NORM_L1) / double(looking.total());
        if (change <= changedAbove) {
            // Nothing this frame shows is new: the result would not change.
            ++done.unchanged;
            ++done.skipped;
            return;
        }
    }
    cv::swap(taken, looking);
    phase = Phase::Fusing;
    // A picture of the frame only for whoever watches (tests, benchmarks).
    if (isSignalConnected(QMetaMethod::fromSignal(&HandFocusSeries::frameTaken)))
        emit frameTaken(serial, matToImage(frame));
    worker->setInput(frame);
}

void HandFocusSeries::stepDone()
{
    if (phase != Phase::Fusing)
        return;
    const FrameReport report = worker->lastReport();
    if (report.outcome == FrameReport::Outcome::Skipped || report.outcome == FrameReport::Outcome::None) {
        ++done.skipped;
    } else {
        ++done.stacked;
        cv::swap(lastUsed, taken);
        if (double(report.won) >= newDetailShare * frameSize.width() * frameSize.height())
            lastNewDetailMs = clock.elapsed();
        resultWaiting = true;
    }
    emit progress(statusText());
    if (stopping) {
        finish();
        return;
    }
    phase = Phase::Looking;
    // A few times a second is enough to watch it grow; every step would cost
    // the GUI thread a full-size picture each time.
    const qint64 now = clock.elapsed();
    if (lastShownMs < 0 || now - lastShownMs >= pageIntervalMs)
        showResult();
    else if (!pageTimer.isActive())
        pageTimer.start(int(pageIntervalMs - (now - lastShownMs)));
    frameArrived();  // the newest frame, if one came meanwhile
}

void HandFocusSeries::showResult()
{
    if (!resultWaiting)
        return;
    resultWaiting = false;
    lastShownMs = clock.elapsed();
    // Read only between steps: the worker owns the result while it runs.
    if (phase == Phase::Fusing) {
        resultWaiting = true;
        return;
    }
    const QImage result = worker->result();
    if (result.isNull())
        return;
    emit resultShown(result);
}

void HandFocusSeries::checkAutoStop()
{
    if (isRunning() && autoStopMs > 0 && clock.elapsed() - lastNewDetailMs >= autoStopMs)
        stopWith(tr("无新细节，合成已自动停止"));
}

void HandFocusSeries::settingApplied(int type, int)
{
    if (isRunning() && type == TypeResolution && QSize(camera->frameWidth(), camera->frameHeight()) != requestedSize)
        stopWith(seriesText("分辨率已改变，合成已停止"));
}

void HandFocusSeries::stop()
{
    if (!isRunning())
        return;
    if (phase == Phase::Fusing) {
        stopping = true;  // the step in flight ends the series when it reports
        return;
    }
    finish();
}

void HandFocusSeries::stopWith(const QString &note)
{
    if (!isRunning() || stopping)
        return;
    stopNote = note;  // told after the last counts, so that it stays in the status row
    stop();
}

void HandFocusSeries::cameraClosed()
{
    stopWith(seriesText("相机已断开，合成已停止"));
}

void HandFocusSeries::livePageClosed()
{
    stopWith(seriesText("相机画面已关闭，合成已停止"));
}

void HandFocusSeries::finish()
{
    done.ms = clock.elapsed();
    phase = Phase::Idle;
    stopping = false;
    pageTimer.stop();
    autoStopTimer.stop();
    camera->hideSimulatorSpeck(false);
    resultWaiting = true;
    showResult();
    if (choices && choices->cropToCommonArea()) {
        const QImage all = worker->result();
        const QRect common = worker->commonArea();
        if (!all.isNull() && !common.isEmpty() && common != all.rect())
            emit resultShown(all.copy(common));
    }
    qDebug("hand-focus series: %d frames stacked, %d skipped (%d unchanged) in %lld ms", done.stacked, done.skipped,
           done.unchanged, static_cast<long long>(done.ms));
    worker->reset();
    lastUsed.release();
    taken.release();
    looking.release();
    emit progress(statusText());
    const QString note = stopNote;
    stopNote.clear();
    if (!note.isEmpty())
        emit notice(note);
    emit ended();
}
