// A focus series of 20 frames at 1920x1080 through the real window, the
// simulated camera (30 frames a second, the lens travelling at its default
// speed and swinging for two frames when it arrives) and the real fusion
// worker, started with the record the panel sends. Its wall time is split
// along the path that paces it:
//   start   the fixed delay before the first frame
//   lens    the focus write not yet applied, or the wait interval running
//   frame   the wait over, no frame read after it yet
//   settle  frames coming, the picture still changing
//   fusion  a worker step running (the lens moves meanwhile)
// Times in milliseconds per series; "wrong" counts frames taken while the lens
// was not at their position. Arguments: the wait interval, and whether the
// settle rule is on (off: the first frame after the wait is taken, a fixed wait).
#include "stacking/focusseries.h"
#include "app/seriesflows.h"
#include "app/zorvatplatform.h"
#include "camera/devicewidget.h"
#include "camera/mycamera.h"
#include "stacking/fusionwidget.h"
#include "platform/cameracapture.h"
#include "platform/simulatedcamera.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QSlider>
#include <QSpinBox>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

// Message boxes answered at once.
class QuietWindow : public ZorvatPlatform
{
public:
    // The window's parts, found by their object names.
    MyCamera *liveCamera() const { return findChild<MyCamera *>("camera"); }
    SeriesFlows *flows() const { return findChild<SeriesFlows *>("seriesFlows"); }
    // As the device list's choice does.
    void cameraChange(int index, const QString &name, const QString &path)
    {
        emit findChild<DeviceWidget *>("page_1")->cameraWork(index, name, path);
    }

protected:
    QMessageBox::StandardButton question(const QString &, const QString &, QMessageBox::StandardButton) override
    {
        return QMessageBox::Yes;
    }
    void information(const QString &, const QString &) override { }
};

template <typename T> T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(name);
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void BM_Series(benchmark::State &state)
{
    const int start = 100, step = 10, frames = 20, waitMs = int(state.range(0));
    const bool settleRule = state.range(1) != 0;
    auto sim = std::make_shared<SimulatedCamera>();
    cameraCapture.setSimulatedCamera(sim);
    QuietWindow w;
    w.cameraChange(0, SimulatedCamera::deviceName(), SimulatedCamera::devicePath());
    if (!waitFor([&] { return w.liveCamera()->isCameraOpen(); })) {
        state.SkipWithError("camera did not open");
        return;
    }
    auto *panel = child<FusionWidget>(&w, "page_4");
    child<QSpinBox>(panel, "spinBox_3")->setValue(step);
    child<QSpinBox>(panel, "spinBox_4")->setValue(waitMs);
    child<QSlider>(panel, "horizontalSlider_2")->setValue(start + step * (frames - 1));
    child<QSlider>(panel, "horizontalSlider")->setValue(start);

    FocusSeries *series = w.flows()->focusSeries();
    series->setSettleRule(settleRule);
    int wrong = 0;
    QObject::connect(series, &FocusSeries::frameTaken,
                     [&](int position, quint64, const QImage &) { wrong += sim->lastFrameFocus() != position; });
    SeriesTimes sum;
    std::ostringstream timings;  // the fusion's stage timings, kept out of the report
    std::streambuf *old = std::cout.rdbuf(timings.rdbuf());
    for (auto _ : state) {
        // The lens waits at the start, as the panel's slider left it.
        w.liveCamera()->setCameraInfo(TypeFocusMode, 0);
        w.liveCamera()->setCameraInfo(TypeFocus, start);
        waitFor([&] { return sim->lastFrameFocus() == start; });
        // A second at rest: the series measures the picture's rest from it.
        QElapsedTimer rest;
        rest.start();
        waitFor([&] { return rest.elapsed() >= 1000; });
        emit child<FusionWidget>(&w, "page_4")
            ->startFusion(FusionData{start, start + step * (frames - 1), step, waitMs});
        if (!waitFor([&] { return !series->isRunning(); })) {
            state.SkipWithError("series did not end");
            break;
        }
        const SeriesTimes t = series->times();
        if (t.frames != frames)
            state.SkipWithError("frames missing");
        state.SetIterationTime(t.totalMs / 1000.0);
        sum.startMs += t.startMs;
        sum.lensMs += t.lensMs;
        sum.frameMs += t.frameMs;
        sum.settleMs += t.settleMs;
        sum.unsettled += t.unsettled;
        sum.fusionMs += t.fusionMs;
        sum.totalMs += t.totalMs;
    }
    std::cout.rdbuf(old);
    const double n = double(state.iterations());
    state.counters["total_ms"] = sum.totalMs / n;
    state.counters["start_ms"] = sum.startMs / n;
    state.counters["lens_ms"] = sum.lensMs / n;
    state.counters["frame_ms"] = sum.frameMs / n;
    state.counters["settle_ms"] = sum.settleMs / n;
    state.counters["wrong"] = wrong / n;
    state.counters["unsettled"] = sum.unsettled / n;
    state.counters["fusion_ms"] = sum.fusionMs / n;
    cameraCapture.setSimulatedCamera(nullptr);
}
// The panel's default wait (100 ms) and its minimum with the settle rule; then
// fixed waits: 150 ms is long enough for a 10-unit step of this lens (20 ms of
// travel, then the frame it arrives with and two more), 100 ms is not.
BENCHMARK(BM_Series)
    ->Args({100, 1})
    ->Args({50, 1})
    ->Args({150, 0})
    ->Args({100, 0})
    ->ArgNames({"wait", "settle"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    registerCommonTypes();
    QApplication app(argc, argv);
    // The window's INI files go to a folder of their own, not the user's.
    QTemporaryDir configDir;
    app.setProperty("zorvatConfigFolder", configDir.path());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
