#pragma once
#include "stacking/fusionwidget.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <functional>
#include <opencv2/core.hpp>

class MyCamera;
class PicAnalyse;
class QWidget;

// What a hand-focus series has done so far.
struct HandFocusCounts {
    int stacked = 0;    // frames fused into the result (the first one included)
    int skipped = 0;    // frames looked at and not fused: unchanged, or not registered
    int unchanged = 0;  // of those, the ones whose picture had not changed
    qint64 ms = 0;      // since the start
};

// A focus series by hand: the user turns the focus through the specimen at any
// pace and in any direction while the worker stacks the live picture. There is
// no queue: whenever the worker is free it takes the newest frame, and only if
// the picture changed since the last frame fused (measured as the capture
// thread measures settling: the mean change of a reduced grey copy, against
// what the picture changes at rest); a frame that could not change the result
// is not fused. Every frame is registered to its neighbour and fused where it
// is sharper than every frame before, so a frame blurred by a shake loses.
//
// The result goes out for its page (resultShown()) a few times a second; progress()
// gives the counts and the time for the status row. It ends by stop() (the
// panel's button, Esc), by itself when no frame has brought new detail for the
// auto-stop time, or when the camera goes away, the resolution changes or the
// live page closes (notice() tells why); the partial result stays.
class HandFocusSeries : public QObject
{
    Q_OBJECT
public:
    // The result page is refreshed at most this often; the last result always.
    static constexpr int pageIntervalMs = 200;
    // A frame that wins less of the picture than this brings nothing new.
    static constexpr double newDetailShare = 0.002;

    // `window` takes the Esc key while a series runs.
    HandFocusSeries(MyCamera *camera, QWidget *window);
    ~HandFocusSeries() override;

    // The fusion panel, whose "裁剪到共同区域" says whether the result keeps
    // only the area every frame covered (not without a panel).
    void setPanel(const FusionWidget *panel) { choices = panel; }

    bool isRunning() const { return phase != Phase::Idle; }
    PicAnalyse *fusionWorker() const { return worker; }
    HandFocusCounts counts() const;
    // "已合成 N 帧，跳过 M 帧，用时 T 秒" for the counts so far.
    QString statusText() const;

    // Starts; autoStopSeconds > 0 ends the series once no frame brought new
    // detail for that long.
    void start(int autoStopSeconds);
    // Ends after the step in flight; its result is shown.
    void stop();
    void cameraClosed();
    void livePageClosed();

signals:
    void started();
    void ended();
    // A frame went to the worker; the picture is made only while something is connected.
    void frameTaken(quint64 serial, const QImage &frame);
    // The running result for the series' page, which the window opens on the
    // first one (again when the user closed it meanwhile); the last one is cropped
    // when asked.
    void resultShown(const QImage &picture);
    // The counts changed: a text for the status row.
    void progress(const QString &text);
    // Why the series stopped, for the status row.
    void notice(const QString &text);

private:
    enum class Phase { Idle, Looking, Fusing };

    void frameArrived();
    void stepDone();
    void showResult();
    void checkAutoStop();
    void updateRestLevel();
    void settingApplied(int type, int value);
    void stopWith(const QString &note);
    void finish();

    MyCamera *camera;
    PicAnalyse *worker;
    QPointer<const FusionWidget> choices;

    Phase phase = Phase::Idle;
    bool stopping = false;
    QString stopNote;  // why it stops, when not asked to
    HandFocusCounts done;
    QElapsedTimer clock;
    qint64 lastNewDetailMs = 0;
    qint64 lastShownMs = -1;
    bool resultWaiting = false;  // a newer result than the page shows
    int autoStopMs = 0;
    QSize frameSize;
    QSize requestedSize;
    quint64 lastLooked = 0;  // serial of the last frame looked at
    double changedAbove = 0;
    cv::Mat lastUsed;  // reduced grey copy of the last frame fused
    cv::Mat taken;     // the same of the frame in the worker
    cv::Mat looking;   // scratch

    QTimer pageTimer;
    QTimer autoStopTimer;
};
