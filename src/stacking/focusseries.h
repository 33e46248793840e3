#pragma once
#include "common/types.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <opencv2/core.hpp>

class FusionWidget;
class MyCamera;
class PicAnalyse;

// Where a series spent its wall time, along the path that paces it.
struct SeriesTimes {
    qint64 startMs = 0;   // the fixed start delay before the first frame
    qint64 lensMs = 0;    // focus write not yet applied, or the wait interval running
    qint64 frameMs = 0;   // the wait over, no frame read after it yet
    qint64 settleMs = 0;  // frames coming, the picture still changing
    qint64 fusionMs = 0;  // a worker step running
    qint64 totalMs = 0;
    int frames = 0;
    int unsettled = 0;  // frames taken at the settle timeout
};

// A focus series: steps the camera's focus from the panel's start to its end,
// hands one frame per position to the fusion worker and gives the running
// result out for a page of its own (resultShown(), which the window opens).
//
// A focus write returns before the motor has arrived, so the frame for a
// position is taken only once the property thread has written that focus, the
// panel's wait interval has passed since, and the picture has settled: the
// first frame read after the wait whose change against the frame before it
// (MyCamera::frameChange) is within what the picture changes at rest. That
// level is measured from the frames before the series starts. A picture that
// never settles costs at most the settle timeout per frame. The lens moves to
// the next position while the worker fuses the previous frame.
//
// While a series runs it owns the focus mode (isHoldingFocus()): switching to
// automatic focus is refused. A change of resolution, or the camera closing,
// stops it, the partial result kept; notice() tells the user why.
class FocusSeries : public QObject
{
    Q_OBJECT
public:
    static constexpr int startDelayMs = 500;
    static constexpr int defaultSettleTimeoutMs = 3000;

    FocusSeries(MyCamera *camera, PicAnalyse *worker, FusionWidget *panel, QObject *parent = nullptr);

    bool isRunning() const { return phase != Phase::Idle; }
    // How the last complete series was registered ("对齐：…"); empty without registration.
    QString summary() const { return summaryText; }
    bool isHoldingFocus() const { return isRunning(); }
    // The running series; its start is the current position.
    FusionData data() const { return fusionData; }
    int count() const { return fusionCount; }
    SeriesTimes times() const { return spent; }

    // Longest wait for a settled picture per frame; the frame is taken anyway then.
    void setSettleTimeout(int ms);
    // Off, the first frame read after the wait interval is taken, settled or
    // not (a fixed wait; for comparison in the benchmark).
    void setSettleRule(bool on) { settleRule = on; }

    void start(const FusionData &d);
    // The start delay ran out: the first frame.
    void work();
    // The worker finished a step.
    void analyseOver();
    // No more frames (live page or window closed). A step in flight still shows
    // its result; the page stays as it is.
    void stop();
    // Stop or Esc, or the result page closed: the partial result stays, "合成已停止".
    void stopByUser();
    // The camera closed or another one was chosen: stops, and says so.
    void cameraClosed();
    // The live page was closed: stops, and says so.
    void livePageClosed();
    // The focus-series panel is about to move the lens (its sliders show the
    // ends of the range): the focus mode and position before that are what a
    // series started next gives back.
    void focusAboutToMove();
    // The panel's sliders have moved the lens.
    void focusMoved() { slidersMoving = false; }
    // Something asked for automatic focus while the series holds it.
    void autoFocusRefused();
    // The user closed the result page: the series stops, and shows no more.
    void resultPageClosed();

signals:
    // A frame went to the worker: the focus position it was taken for. The
    // picture is made only while something is connected.
    void frameTaken(int position, quint64 serial, const QImage &frame);
    // The result after a step, for the series' page: the window opens it on the
    // first one. The last one is cropped when the panel asks for it.
    void resultShown(const QImage &picture);
    void ended();  // every end of a series, complete or stopped
    // The focus mode and position the camera had before the series, written back.
    void focusGivenBack(bool automatic, int focus);
    void completed();  // every planned frame was fused or accounted for
    // A note for the status row.
    void notice(const QString &text);

private:
    enum class Phase { Idle, Starting, Waiting, Fusing };

    void moveTo(int position);
    void noMoreMoves();
    void settingApplied(int type, int value);
    void settingRefused(int type, int value);
    void waited();
    void armSettleTimeout();
    void tryTake();
    void take(const cv::Mat &frame, quint64 serial, bool calm);
    void stopWith(const QString &note);
    void finish(bool complete);
    bool pastEnd(int position) const;
    int plannedFrames() const;
    void account();

    MyCamera *camera;
    PicAnalyse *worker;
    QPointer<FusionWidget> panel;

    // The focus mode and position before the series, given back at its end.
    bool restoreAuto = false;
    int restoreFocus = 0;
    // The same, from before the panel's sliders moved the lens.
    bool beforeSliders = false;
    bool slidersMoving = false;
    bool beforeAuto = false;
    int beforeFocus = 0;
    bool cameraGone = false;
    QString summaryText;
    FusionData fusionData;
    FusionData planned;  // as started
    int fusionCount = 0;
    Phase phase = Phase::Idle;
    bool firstFrame = false;
    bool stopping = false;
    bool lastTaken = false;   // the frame at the end position went to the worker
    bool pageClosed = false;  // the user closed the result page
    int accounted = 0;        // steps the worker reported an outcome for

    // The position waited for: written, the wait passed, and frames after it.
    bool haveTarget = false;
    int target = 0;
    bool applied = false;
    bool waitOver = false;
    bool framesSince = false;  // a frame came after the wait
    bool timedOut = false;
    quint64 frameFloor = 0;

    bool settleRule = true;
    double settledBelow = 0;
    int settleTimeoutMs = defaultSettleTimeoutMs;
    QSize requestedSize;  // the camera's frame size as the series started
    QSize frameSize;      // of the first frame taken

    QTimer startTimer;
    QTimer waitTimer;
    QTimer settleTimer;
    QTimer lensWatchdog;

    SeriesTimes spent;
    QElapsedTimer wall;
    qint64 lastMark = 0;
};
