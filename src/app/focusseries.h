#pragma once
#include "common/types.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class FusionWidget;
class MyCamera;
class PicAnalyse;
class ShowWidget;

// Where a series spent its wall time, along the path that paces it.
struct SeriesTimes {
    qint64 startMs = 0;   // the fixed start delay before the first frame
    qint64 lensMs = 0;    // focus write not yet applied, or the wait interval running
    qint64 frameMs = 0;   // lens settled, no frame taken after that moment yet
    qint64 fusionMs = 0;  // a worker step running
    qint64 totalMs = 0;
    int frames = 0;
};

// A focus series: steps the camera's focus from the panel's start to its end,
// hands one frame per position to the fusion worker and shows the running
// result on a page of its own.
//
// A frame for a position is taken only once the property thread has written
// that focus to the camera, the panel's wait interval has passed since, and the
// camera has delivered a frame after that moment: a frame from before the move
// would fuse the old focus again. The lens moves to the next position while the
// worker fuses the previous frame.
class FocusSeries : public QObject
{
    Q_OBJECT
public:
    FocusSeries(MyCamera *camera, PicAnalyse *worker, FusionWidget *panel, QObject *parent = nullptr);

    // Makes the result page (a new tab of the window); called on the first
    // finished step and again when the user closed the page during the series.
    void setPageFactory(std::function<ShowWidget *()> make);

    bool isRunning() const { return phase != Phase::Idle; }
    ShowWidget *page() const;
    // The running series; its start is the current position.
    FusionData data() const { return fusionData; }
    int count() const { return fusionCount; }
    SeriesTimes times() const { return spent; }
    // The start delay; its timeout is to call work().
    QTimer *startDelay() { return &startTimer; }

    void start(const FusionData &d);
    // The start delay ran out: the first frame.
    void work();
    // The worker finished a step.
    void analyseOver();
    // No more frames (camera gone, live page or window closed). A step in flight
    // still shows its result; the page stays as it is.
    void stop();
    // The user closed this page; a later step makes a new one.
    void forgetPage(ShowWidget *page);

signals:
    // A frame went to the worker: the focus position it was taken for.
    void frameTaken(int position, quint64 serial, const QImage &frame);
    void ended();      // every end of a series, complete or stopped
    void completed();  // the series reached its end

private:
    enum class Phase { Idle, Starting, Waiting, Fusing };

    void moveTo(int position);
    void noMoreMoves();
    void settingApplied(int type, int value);
    void settled();
    void tryTake();
    void finish(bool complete);
    bool pastEnd(int position) const;
    void account();

    MyCamera *camera;
    PicAnalyse *worker;
    QPointer<FusionWidget> panel;
    std::function<ShowWidget *()> makePage;
    QPointer<ShowWidget> resultPage;

    FusionData fusionData;
    int fusionCount = 0;
    Phase phase = Phase::Idle;
    bool firstFrame = false;
    bool stopping = false;

    // The position waited for: written, settled, and the frame floor after it.
    bool haveTarget = false;
    int target = 0;
    bool applied = false;
    bool isSettled = false;
    quint64 frameFloor = 0;

    QTimer startTimer;
    QTimer settleTimer;
    QTimer lensWatchdog;

    SeriesTimes spent;
    QElapsedTimer wall;
    qint64 lastMark = 0;
};
