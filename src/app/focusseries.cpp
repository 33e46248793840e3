/*
 * Drives a focus series as a state machine fed by camera signals, timers and the worker's reports.
 * start() enters Starting, work() enters Waiting, tryTake() hands over one frame and enters
 * Fusing, and analyseOver() goes back to Waiting or ends the series. The lens target is tracked
 * apart from the phase, so the lens can travel and settle while a step is still fusing. The owner
 * has to call work() and analyseOver() at the right moments.
 */
#include "app/focusseries.h"

#include "camera/mycamera.h"
#include "fusion/fusionwidget.h"
#include "fusion/picanalyse.h"
#include "page/showwidget.h"

#include <QDebug>
#include <QPixmap>

namespace {
constexpr int focusPosition = 16;  // camera setting types
constexpr int focusMode = 32;
constexpr int startDelayMs = 500;
// A focus write the property thread never confirms (the camera dropped it)
// must not stall the series for good.
constexpr int lensTimeoutMs = 5000;
}  // namespace

FocusSeries::FocusSeries(MyCamera *camera, PicAnalyse *worker, FusionWidget *panel, QObject *parent)
    : QObject(parent), camera(camera), worker(worker), panel(panel)
{
    startTimer.setSingleShot(true);
    startTimer.setTimerType(Qt::PreciseTimer);
    startTimer.setInterval(startDelayMs);
    settleTimer.setSingleShot(true);
    settleTimer.setTimerType(Qt::PreciseTimer);
    connect(&settleTimer, &QTimer::timeout, this, &FocusSeries::settled);
    lensWatchdog.setSingleShot(true);
    lensWatchdog.setInterval(lensTimeoutMs);
    connect(&lensWatchdog, &QTimer::timeout, this, [this] {
        qDebug() << "focus series: no confirmation of focus" << target << "- going on";
        // Stands in for the missing confirmation, so the series takes the normal path: applied is
        // set and the wait interval starts.
        settingApplied(focusPosition, target);
    });
    connect(camera, &MyCamera::settingApplied, this, &FocusSeries::settingApplied);
    // Each delivered picture retries the take, which covers a lens that settled before a new
    // enough frame existed.
    connect(camera, &MyCamera::putpix, this, &FocusSeries::tryTake);
}

ShowWidget *FocusSeries::page() const
{
    return resultPage.data();
}

void FocusSeries::setPageFactory(std::function<ShowWidget *()> make)
{
    makePage = std::move(make);
}

// Charges the time since the last mark to the current phase, so it must run before phase or
// isSettled changes. Marks at 500 and 620 ms while Fusing add 120 to fusionMs.
void FocusSeries::account()
{
    const qint64 now = wall.elapsed();
    const qint64 d = now - lastMark;
    lastMark = now;
    switch (phase) {
    case Phase::Idle:
        break;
    case Phase::Starting:
        spent.startMs += d;
        break;
    case Phase::Waiting:
        (isSettled ? spent.frameMs : spent.lensMs) += d;
        break;
    case Phase::Fusing:
        spent.fusionMs += d;
        break;
    }
}

void FocusSeries::start(const FusionData &d)
{
    if (isRunning())
        return;
    if (panel)
        panel->setStartEnabled(false);
    fusionData = d;
    fusionCount = 0;
    firstFrame = true;
    stopping = false;
    worker->reset();
    worker->alignFrames = panel && panel->alignFrames();
    spent = SeriesTimes();
    wall.start();
    lastMark = 0;
    // Set before the focus write, because settingApplied() ignores confirmations while the phase
    // is Idle.
    phase = Phase::Starting;
    camera->setCameraInfo(focusMode, 0);
    // The lens already travels during the start delay. If it settles early, tryTake() refuses the
    // frame until work() has entered Waiting.
    moveTo(fusionData.start);
    startTimer.start();
}

void FocusSeries::work()
{
    if (phase != Phase::Starting)
        return;
    account();
    phase = Phase::Waiting;
    tryTake();
}

void FocusSeries::moveTo(int position)
{
    haveTarget = true;
    target = position;
    // Both flags and the settle timer are reset before the write, so nothing left from the
    // previous position can count for this one.
    applied = false;
    isSettled = false;
    settleTimer.stop();
    camera->setCameraInfo(focusPosition, position);
    lensWatchdog.start();
}

void FocusSeries::noMoreMoves()
{
    haveTarget = false;
    settleTimer.stop();
    lensWatchdog.stop();
}

void FocusSeries::settingApplied(int type, int value)
{
    if (type != focusPosition || !isRunning() || !haveTarget)
        return;
    account();
    if (value != target) {
        // Someone else moved the lens (a slider during the series): the frame
        // must still come from our position.
        moveTo(target);
        return;
    }
    // A repeated confirmation must not restart the wait interval.
    if (applied)
        return;
    applied = true;
    lensWatchdog.stop();
    settleTimer.start(std::max(0, fusionData.waitMs));
}

void FocusSeries::settled()
{
    if (!isRunning() || !haveTarget || !applied)
        return;
    account();
    isSettled = true;
    // Only a frame read after this moment shows the lens at rest.
    frameFloor = camera->frameSerial();
    tryTake();
}

void FocusSeries::tryTake()
{
    if (phase != Phase::Waiting || !haveTarget || !isSettled)
        return;
    quint64 serial = 0;
    const QImage frame = camera->currentImage(&serial);
    // The serial must exceed the floor: with a floor of 41, frame 41 is refused and frame 42 is
    // taken.
    if (frame.isNull() || serial <= frameFloor)
        return;  // the next delivered frame tries again
    account();
    const int position = target;
    // Target and phase change before the frame is handed out, so a further call during the
    // handover cannot take a second frame for this position.
    haveTarget = false;
    phase = Phase::Fusing;
    ++spent.frames;
    emit frameTaken(position, serial, frame);
    worker->setInput(frame);

    if (firstFrame) {
        firstFrame = false;
        // Progress 0 is shown at once; the finished steps then report 1, 2 and so on.
        if (panel)
            panel->setProgress(fusionCount);
        ++fusionCount;
        fusionData.start += fusionData.step;
        moveTo(fusionData.start);
    } else {
        // fusionData.start advances as the current position. With start 100, end 120 and step 10,
        // frames are taken at 100, 110 and 120; 130 is past the end, so the lens stays and
        // analyseOver() finishes the series.
        fusionData.start += fusionData.step;
        if (!pastEnd(fusionData.start))
            moveTo(fusionData.start);
        else
            noMoreMoves();
    }
}

bool FocusSeries::pastEnd(int position) const
{
    const int step = fusionData.step;
    // The end itself still belongs to the series, in both directions. A zero step counts as past
    // the end, so such a series stops after one frame instead of repeating its position forever.
    return step == 0 || (step > 0 && position > fusionData.end) || (step < 0 && position < fusionData.end);
}

void FocusSeries::analyseOver()
{
    if (phase != Phase::Fusing)
        return;
    account();
    if (!resultPage && makePage)
        resultPage = makePage();
    if (resultPage)
        resultPage->setPixmap(QPixmap::fromImage(worker->result()));
    if (panel)
        panel->setProgress(fusionCount);
    ++fusionCount;

    if (stopping || pastEnd(fusionData.start)) {
        finish(!stopping);
        return;
    }
    phase = Phase::Waiting;
    // The lens may have settled during the fusion with a usable frame already there, so this does
    // not wait for the next delivery.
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

void FocusSeries::finish(bool complete)
{
    // The last span is booked while the phase still names it. The times stay readable until the
    // next start().
    account();
    spent.totalMs = wall.elapsed();
    phase = Phase::Idle;
    stopping = false;
    startTimer.stop();
    noMoreMoves();
    worker->reset();
    resultPage.clear();  // an ordinary page from now on
    fusionCount = 0;
    if (panel)
        panel->setStartEnabled(true);
    // Emitted after the reset, so slots find isRunning() false.
    emit ended();
    if (complete)
        emit completed();
}

void FocusSeries::forgetPage(ShowWidget *page)
{
    if (page && page == resultPage)
        resultPage.clear();
}
