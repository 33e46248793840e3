#include "stacking/focusseries.h"

#include "stacking/alignmentsummary.h"

#include "camera/framechange.h"
#include "camera/mycamera.h"
#include "stacking/fusionwidget.h"
#include "stacking/picanalyse.h"
#include "imaging/imageconvert.h"

#include <QDebug>
#include <QMetaMethod>
#include <cstdlib>

namespace {
// A focus write the property thread never confirms (stuck in the driver) must
// not stall the series for good; longer than the driver's own timeout.
constexpr int lensTimeoutMs = 8000;
// Settled: a change within half again the picture's change at rest, plus a
// little more than the simulator's drifting speck; a lens step of one focus
// unit changes the picture by about three times that.
constexpr double restMargin = 1.5;
constexpr double restFloor = 0.012;
// No frames at rest seen before the start (the camera has only just opened).
constexpr double unknownRestLevel = 0.5;
}  // namespace

FocusSeries::FocusSeries(MyCamera *theCamera, PicAnalyse *theWorker, FusionWidget *thePanel, QObject *parent)
    : QObject(parent), camera(theCamera), worker(theWorker), panel(thePanel)
{
    startTimer.setSingleShot(true);
    startTimer.setTimerType(Qt::PreciseTimer);
    startTimer.setInterval(startDelayMs);
    connect(&startTimer, &QTimer::timeout, this, &FocusSeries::work);
    // Queued: the worker's finished() comes from its own thread as it ends.
    connect(theWorker, &QThread::finished, this, &FocusSeries::analyseOver, Qt::QueuedConnection);
    waitTimer.setSingleShot(true);
    waitTimer.setTimerType(Qt::PreciseTimer);
    connect(&waitTimer, &QTimer::timeout, this, &FocusSeries::waited);
    settleTimer.setSingleShot(true);
    connect(&settleTimer, &QTimer::timeout, this, [this] {
        timedOut = true;
        tryTake();
    });
    lensWatchdog.setSingleShot(true);
    lensWatchdog.setInterval(lensTimeoutMs);
    // A lens that did not move must not give a result as if it had.
    connect(&lensWatchdog, &QTimer::timeout, this, [this] {
        qDebug() << "focus series: no confirmation of focus" << target << "- stopping";
        stopWith(tr("相机没有执行对焦，合成已停止"));
    });
    connect(theCamera, &MyCamera::settingApplied, this, &FocusSeries::settingApplied);
    // A focus chosen otherwise than with the panel's sliders is what a series gives back.
    connect(theCamera, &MyCamera::settingRequested, this, [this](int type, int) {
        if (!isRunning() && !slidersMoving && (type == TypeFocus || type == TypeFocusMode))
            beforeSliders = false;
    });
    // Queued: the status row says which control was refused first, then this.
    connect(
        theCamera, &MyCamera::settingRefused, this, [this](int type, int value, int) { settingRefused(type, value); },
        Qt::QueuedConnection);
    connect(theCamera, &MyCamera::putpix, this, &FocusSeries::tryTake);
}

void FocusSeries::setSettleTimeout(int ms)
{
    settleTimeoutMs = std::max(0, ms);
}

void FocusSeries::account()
{
    const qint64 now = wall.elapsed();
    const qint64 d = now - lastMark;
    lastMark = now;
    switch (phase) {
    case Phase::Idle: break;
    case Phase::Starting: spent.startMs += d; break;
    case Phase::Waiting: (!waitOver ? spent.lensMs : !framesSince ? spent.frameMs : spent.settleMs) += d; break;
    case Phase::Fusing: spent.fusionMs += d; break;
    }
}

void FocusSeries::start(const FusionData &d)
{
    if (isRunning())
        return;
    if (panel)
        panel->setStartEnabled(false);
    fusionData = planned = d;
    fusionCount = 0;
    accounted = 0;
    firstFrame = true;
    stopping = false;
    lastTaken = false;
    pageClosed = false;
    worker->reset();
    worker->alignFrames = panel && panel->alignFrames();
    spent = SeriesTimes();
    wall.start();
    lastMark = 0;
    requestedSize = QSize(camera->frameWidth(), camera->frameHeight());
    frameSize = QSize();

    // The lens has not moved yet: what the picture does now is its rest.
    const double rest = FrameChangeMeter::restLevel(camera->recentChanges());
    settledBelow = rest < 0 ? unknownRestLevel : restMargin * rest + restFloor;
    qDebug("focus series: picture at rest changes by %.4f grey levels, settled below %.4f", rest, settledBelow);

    // Given back when the series ends: the live picture is then as it was.
    const CameraSettings before = camera->currentSettings();
    restoreAuto = before.autoFocus != 0;
    restoreFocus = before.focus;
    // The panel's sliders switched the lens to manual to show the range.
    if (beforeSliders && !restoreAuto) {
        restoreAuto = beforeAuto;
        restoreFocus = beforeFocus;
    }
    beforeSliders = false;
    cameraGone = false;

    phase = Phase::Starting;
    camera->hideSimulatorSpeck(true);
    camera->setCameraInfo(TypeFocusMode, 0);
    moveTo(fusionData.start);
    startTimer.start();
}

void FocusSeries::work()
{
    if (phase != Phase::Starting)
        return;
    account();
    phase = Phase::Waiting;
    armSettleTimeout();
    tryTake();
}

void FocusSeries::focusAboutToMove()
{
    slidersMoving = true;
    if (isRunning() || beforeSliders || !camera->isCameraOpen())
        return;
    const CameraSettings now = camera->currentSettings();
    if (!now.valid)
        return;
    beforeSliders = true;
    beforeAuto = now.autoFocus != 0;
    beforeFocus = now.focus;
}

void FocusSeries::settingRefused(int type, int value)
{
    if (!isRunning())
        return;
    if (type == TypeFocus || (type == TypeFocusMode && value == 0))
        stopWith(tr("相机拒绝了对焦，合成已停止"));
}

void FocusSeries::moveTo(int position)
{
    haveTarget = true;
    target = position;
    applied = false;
    waitOver = false;
    framesSince = false;
    timedOut = false;
    waitTimer.stop();
    settleTimer.stop();
    camera->setCameraInfo(TypeFocus, position);
    lensWatchdog.start();
}

void FocusSeries::noMoreMoves()
{
    haveTarget = false;
    waitTimer.stop();
    settleTimer.stop();
    lensWatchdog.stop();
}

void FocusSeries::settingApplied(int type, int value)
{
    if (!isRunning())
        return;
    if (type == TypeResolution) {
        if (QSize(camera->frameWidth(), camera->frameHeight()) != requestedSize)
            stopWith(tr("分辨率已改变，合成已停止"));
        return;
    }
    if (type == TypeFocusMode && value != 0) {
        // Automatic focus came on past the panel: the series still owns the lens.
        qDebug() << "focus series: automatic focus switched on - back to manual";
        camera->setCameraInfo(TypeFocusMode, 0);
        if (haveTarget)
            moveTo(target);
        return;
    }
    if (type != TypeFocus || !haveTarget)
        return;
    account();
    if (value != target) {
        // Someone else moved the lens (a slider during the series): the frame
        // must still come from our position.
        moveTo(target);
        return;
    }
    if (applied)
        return;
    applied = true;
    lensWatchdog.stop();
    waitTimer.start(std::max(0, fusionData.waitMs));
}

void FocusSeries::waited()
{
    if (!isRunning() || !haveTarget || !applied)
        return;
    account();
    waitOver = true;
    // Only a frame read after this moment can show the lens where it went.
    frameFloor = camera->frameSerial();
    armSettleTimeout();
    tryTake();
}

void FocusSeries::armSettleTimeout()
{
    // Counted from when a frame is wanted: the wait over and no step running.
    if (phase == Phase::Waiting && haveTarget && waitOver && !timedOut && !settleTimer.isActive())
        settleTimer.start(settleTimeoutMs);
}

void FocusSeries::tryTake()
{
    if (phase != Phase::Waiting || !haveTarget || !waitOver)
        return;
    const auto calm = [this](double change) { return !settleRule || (change >= 0 && change <= settledBelow); };
    quint64 serial = 0;
    double change = camera->frameChange(&serial);
    if (serial <= frameFloor)
        return;  // the next delivered frame tries again
    account();
    framesSince = true;
    if (!calm(change) && !timedOut)
        return;  // still moving
    const cv::Mat frame = camera->currentFrame(&serial, &change);
    if (frame.empty())
        return;
    const bool settled = calm(change);
    if (!settled && !timedOut)
        return;  // a newer frame came meanwhile, and it still moves
    take(frame, serial, settled);
}

void FocusSeries::take(const cv::Mat &frame, quint64 serial, bool settled)
{
    const QSize size(frame.cols, frame.rows);
    if (frameSize.isEmpty())
        frameSize = size;
    if (size != frameSize) {
        // Not fusable with the rest: no frame of this series may be lost silently.
        stopWith(tr("分辨率已改变，合成已停止"));
        return;
    }
    if (!settled) {
        ++spent.unsettled;
        qDebug("focus series: the picture at focus %d did not settle within %d ms - frame taken anyway", target,
               settleTimeoutMs);
    }
    const int position = target;
    haveTarget = false;
    settleTimer.stop();
    phase = Phase::Fusing;
    ++spent.frames;
    // A picture of the frame only for whoever watches (tests, benchmarks).
    if (isSignalConnected(QMetaMethod::fromSignal(&FocusSeries::frameTaken)))
        emit frameTaken(position, serial, matToImage(frame));
    worker->setInput(frame);

    if (firstFrame) {
        firstFrame = false;
        if (panel)
            panel->setProgress(fusionCount);
        ++fusionCount;
    }
    // The end position is always taken: a step that would pass it stops on it.
    lastTaken = fusionData.start == fusionData.end || fusionData.step == 0;
    if (lastTaken) {
        noMoreMoves();
        return;
    }
    fusionData.start += fusionData.step;
    if (pastEnd(fusionData.start))
        fusionData.start = fusionData.end;
    moveTo(fusionData.start);
}

bool FocusSeries::pastEnd(int position) const
{
    const int step = fusionData.step;
    return step == 0 || (step > 0 && position > fusionData.end) || (step < 0 && position < fusionData.end);
}

int FocusSeries::plannedFrames() const
{
    const int span = planned.end - planned.start;
    if (planned.step == 0 || (span != 0 && (span > 0) != (planned.step > 0)))
        return 1;
    // The last step may be short: it ends on the end position.
    const int step = std::abs(planned.step);
    return 1 + (std::abs(span) + step - 1) / step;
}

void FocusSeries::analyseOver()
{
    if (phase != Phase::Fusing)
        return;
    account();
    if (worker->lastReport().outcome != FrameReport::Outcome::None)
        ++accounted;
    if (!pageClosed)
        emit resultShown(worker->result());
    if (panel)
        panel->setProgress(fusionCount);
    ++fusionCount;

    if (stopping || lastTaken) {
        const SeriesCounts c = worker->counts();
        qDebug("focus series: %d of %d frames taken (%d unsettled), %d reported; registered %d, "
               "predicted %d, skipped %d",
               spent.frames, plannedFrames(), spent.unsettled, accounted, c.registered, c.predicted, c.skipped);
        const bool complete = !stopping && spent.frames == plannedFrames() && accounted == spent.frames;
        if (!pageClosed && worker->alignFrames && panel && panel->cropToCommonArea()) {
            const QImage all = worker->result();
            const QRect common = worker->commonArea();
            if (!common.isEmpty() && common != all.rect())
                emit resultShown(all.copy(common));
        }
        // A stop says why in the status row; a complete registered series says how it went.
        summaryText = complete && worker->alignFrames ? alignmentSummary(c) : QString();
        if (!summaryText.isEmpty())
            emit notice(summaryText);
        finish(complete);
        return;
    }
    phase = Phase::Waiting;
    armSettleTimeout();
    tryTake();
}

void FocusSeries::stop()
{
    if (!isRunning())
        return;
    if (phase == Phase::Fusing) {
        // The step in flight ends the series when it reports.
        stopping = true;
        noMoreMoves();
        return;
    }
    finish(false);
}

void FocusSeries::stopWith(const QString &note)
{
    if (!isRunning() || stopping)
        return;
    emit notice(note);
    stop();
}

void FocusSeries::cameraClosed()
{
    cameraGone = true;
    beforeSliders = false;
    stopWith(tr("相机已断开，合成已停止"));
}

void FocusSeries::livePageClosed()
{
    stopWith(tr("相机画面已关闭，合成已停止"));
}

void FocusSeries::autoFocusRefused()
{
    emit notice(tr("景深合成进行中"));
}

void FocusSeries::finish(bool complete)
{
    account();
    spent.totalMs = wall.elapsed();
    phase = Phase::Idle;
    stopping = false;
    startTimer.stop();
    camera->hideSimulatorSpeck(false);
    noMoreMoves();
    const bool giveBack = !cameraGone;
    if (giveBack) {
        if (restoreAuto)
            camera->setCameraInfo(TypeFocusMode, 1);
        else
            camera->setCameraInfo(TypeFocus, restoreFocus);
    }
    worker->reset();
    fusionCount = 0;
    if (panel)
        panel->setStartEnabled(true);
    emit ended();
    if (giveBack)
        emit focusGivenBack(restoreAuto, restoreFocus);
    if (complete)
        emit completed();
}

void FocusSeries::resultPageClosed()
{
    if (!isRunning())
        return;
    pageClosed = true;
    // Closing the result is the user's stop: no new page for the frames still to come.
    stopByUser();
}

void FocusSeries::stopByUser()
{
    stopWith(tr("合成已停止"));
}
