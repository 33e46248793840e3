// Focus stacking by hand through the real window (offscreen), the simulated
// microscope whose hand sweeps the focus knob 0 -> 400 -> 0 in about 12 s with
// its shake (30 frames a second), and the real worker. Per run of one whole
// sweep: frames taken into the result per second, frames skipped, the mean
// worker step, the live frames the GUI thread handled per second and the
// longest the GUI thread was away from its event loop (a 2 ms timer's worst
// lateness). Arguments: width, height, and OpenCV's threads (0: all cores).
//
// --memory=SECONDS instead runs one series at 1920x1080 for that long and
// prints the resident memory of the process every ten seconds.
//
// --by-hand OUT DIR [near|far|both [NOISE]] stacks the pictures of DIR (name order,
// peer.* and expected.* left out) by hand as a camera without a focus control
// streams them at 30 frames a second (each held for four frames and
// cross-faded into the next in four, with sensor noise of up to NOISE grey
// levels, 3 unless given), near to far, far to
// near, or there and back, and writes the result to OUT: for the stack judge.
#include "stacking/handfocusseries.h"
#include "app/seriesflows.h"
#include "app/zorvatplatform.h"
#include "camera/devicewidget.h"
#include "camera/mycamera.h"
#include "platform/cameracapture.h"
#include "platform/simulatedcamera.h"
#include "stacking/picanalyse.h"
#include "stackstream.h"

#include "imaging/imageconvert.h"
#include <QDir>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/videoio.hpp>

#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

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
    void showStatusBox(const QString &) override { }
};

bool waitFor(const std::function<bool()> &done, int limitMs = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

long residentKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

struct HandRun {
    double seconds = 0;
    int stacked = 0, skipped = 0;
    double stepMs = 0;  // mean worker step
    double liveFps = 0;
    double worstGapMs = 0;
};

// One series on an open window for `ms`, the hand sweeping from 0.
HandRun runSeries(QuietWindow &w, SimulatedCamera &sim, int ms, const std::function<void(qint64)> &everySecond = {})
{
    HandRun run;
    HandFocusSeries *hand = w.flows()->handFocusSeries();
    double stepSum = 0;
    int live = 0;
    QMetaObject::Connection frames = QObject::connect(w.liveCamera(), &MyCamera::putpix, [&] { ++live; });
    QObject::connect(hand, &HandFocusSeries::progress, [&](const QString &) {
        const FrameReport r = hand->fusionWorker()->lastReport();
        if (r.outcome != FrameReport::Outcome::None && r.outcome != FrameReport::Outcome::Skipped)
            stepSum += r.ms;
    });
    // The GUI thread's lateness: how late a 2 ms timer comes, at worst.
    QElapsedTimer beat;
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    pulse.setInterval(2);
    double worst = 0;
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        worst = std::max(worst, double(beat.nsecsElapsed()) / 1e6 - 2);
        beat.restart();
    });

    sim.setHandFocus(SimulatedCamera::HandFocus::Sweep);
    QElapsedTimer clock;
    clock.start();
    hand->start(0);
    beat.start();
    pulse.start();
    qint64 nextSecond = 1000;
    waitFor(
        [&] {
            if (everySecond && clock.elapsed() >= nextSecond) {
                everySecond(clock.elapsed());
                nextSecond += 1000;
            }
            return clock.elapsed() >= ms;
        },
        ms + 10000);
    hand->stop();
    waitFor([&] { return !hand->isRunning(); });
    pulse.stop();
    run.seconds = clock.elapsed() / 1000.0;
    const HandFocusCounts c = hand->counts();
    run.stacked = c.stacked;
    run.skipped = c.skipped;
    run.stepMs = c.stacked > 0 ? stepSum / c.stacked : 0;
    run.liveFps = live / run.seconds;
    run.worstGapMs = worst;
    QObject::disconnect(frames);
    QObject::disconnect(hand, &HandFocusSeries::progress, nullptr, nullptr);
    // The result pages stay open: close them so that runs do not add up.
    return run;
}

std::unique_ptr<QuietWindow> openWindow(const std::shared_ptr<SimulatedCamera> &sim, int width, int height)
{
    cameraCapture.setSimulatedCamera(sim);
    auto w = std::make_unique<QuietWindow>();
    w->resize(1600, 1000);
    w->show();
    w->cameraChange(0, SimulatedCamera::deviceName(), SimulatedCamera::devicePath());
    if (!waitFor([&] { return w->liveCamera()->isCameraOpen(); }))
        return nullptr;
    // Sizes the resolution list lacks are set on the camera itself; the frames tell the size.
    sim->set(cv::CAP_PROP_FRAME_WIDTH, width);
    sim->set(cv::CAP_PROP_FRAME_HEIGHT, height);
    if (!waitFor([&] { return w->liveCamera()->currentImage().size() == QSize(width, height); }))
        return nullptr;
    // A moment at rest before the hand starts.
    QElapsedTimer rest;
    rest.start();
    waitFor([&] { return rest.elapsed() >= 1000; });
    return w;
}

void BM_HandFocus(benchmark::State &state)
{
    const int width = int(state.range(0)), height = int(state.range(1)), threads = int(state.range(2));
    const int before = cv::getNumThreads();
    if (threads > 0)
        cv::setNumThreads(threads);
    auto sim = std::make_shared<SimulatedCamera>();
    auto w = openWindow(sim, width, height);
    if (!w) {
        state.SkipWithError("camera did not open");
        return;
    }
    std::ostringstream timings;  // the worker's stage timings, kept out of the report
    std::streambuf *old = std::cout.rdbuf(timings.rdbuf());
    HandRun sum;
    for (auto _ : state) {
        const HandRun r = runSeries(*w, *sim, 12000);
        state.SetIterationTime(r.seconds);
        sum.seconds += r.seconds;
        sum.stacked += r.stacked;
        sum.skipped += r.skipped;
        sum.stepMs += r.stepMs;
        sum.liveFps += r.liveFps;
        sum.worstGapMs = std::max(sum.worstGapMs, r.worstGapMs);
    }
    std::cout.rdbuf(old);
    const double n = double(state.iterations());
    state.counters["stacked_per_s"] = sum.stacked / sum.seconds;
    state.counters["skipped_per_s"] = sum.skipped / sum.seconds;
    state.counters["step_ms"] = sum.stepMs / n;
    state.counters["live_fps"] = sum.liveFps / n;
    state.counters["worst_gui_gap_ms"] = sum.worstGapMs;
    w.reset();
    cameraCapture.setSimulatedCamera(nullptr);
    cv::setNumThreads(before);
}
BENCHMARK(BM_HandFocus)
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 0})
    ->Args({2048, 1536, 1})
    ->Args({2048, 1536, 0})
    ->ArgNames({"w", "h", "threads"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int memoryRun(int seconds)
{
    auto sim = std::make_shared<SimulatedCamera>();
    auto w = openWindow(sim, 1920, 1080);
    if (!w)
        return 1;
    std::ostringstream timings;
    std::streambuf *old = std::cout.rdbuf(timings.rdbuf());
    std::printf("resident memory, hand-focus series at 1920x1080:\n  before  %ld KiB\n", residentKiB());
    const HandRun r = runSeries(*w, *sim, seconds * 1000, [](qint64 ms) {
        if (ms / 1000 % 10 == 0)
            std::printf("  %3lld s  %ld KiB\n", static_cast<long long>(ms / 1000), residentKiB());
    });
    std::cout.rdbuf(old);
    std::printf("  after   %ld KiB; %d frames stacked (%.1f a second), %d skipped, worst GUI gap %.1f ms\n",
                residentKiB(), r.stacked, r.stacked / r.seconds, r.skipped, r.worstGapMs);
    w.reset();
    cameraCapture.setSimulatedCamera(nullptr);
    return 0;
}

int stackByHand(const QString &out, const QString &dir, const QString &way, int noise)
{
    std::vector<cv::Mat> pictures;
    const QStringList names = QDir(dir).entryList({"*.jpg", "*.png", "*.JPG"}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (name.startsWith("peer.") || name.startsWith("expected."))
            continue;
        const QImage image(QDir(dir).filePath(name));
        if (image.isNull())
            return 1;
        pictures.push_back(imageToMat(image.convertToFormat(QImage::Format_RGB888)).clone());
    }
    if (pictures.size() < 2)
        return 1;
    std::vector<int> order;
    const int n = int(pictures.size());
    for (int i = 0; i < n; ++i)
        order.push_back(way == "far" ? n - 1 - i : i);
    if (way == "both")
        for (int i = n - 2; i >= 0; --i)
            order.push_back(i);
    auto stream = std::make_shared<StackStream>(pictures, order, 4, 4, noise);
    cameraCapture.setDevice(stream);
    QuietWindow w;
    w.resize(1600, 1000);
    w.show();
    w.cameraChange(0, "USB Microscope", "/dev/video0");
    if (!waitFor([&] { return w.liveCamera()->isCameraOpen() && !w.liveCamera()->currentImage().isNull(); }))
        return 1;
    QElapsedTimer rest;
    rest.start();
    waitFor([&] { return rest.elapsed() >= 1000; });
    std::ostringstream timings;
    std::streambuf *old = std::cout.rdbuf(timings.rdbuf());
    HandFocusSeries *hand = w.flows()->handFocusSeries();
    QImage result;
    QObject::connect(hand, &HandFocusSeries::progress, [&](const QString &) {
        if (hand->isRunning() && !hand->fusionWorker()->isRunning())
            result = hand->fusionWorker()->result();
    });
    hand->start(0);
    stream->play();
    waitFor([&] { return stream->passed(15); });
    hand->stop();
    waitFor([&] { return !hand->isRunning(); });
    std::cout.rdbuf(old);
    const HandFocusCounts c = hand->counts();
    std::printf("%s: %d frames stacked, %d skipped (%d unchanged) in %.1f s\n", qPrintable(way), c.stacked, c.skipped,
                c.unchanged, c.ms / 1000.0);
    cameraCapture.setDevice(nullptr);
    return !result.isNull() && result.save(out) ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    registerCommonTypes();
    QApplication app(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "--by-hand") == 0)
        return stackByHand(argv[2], argv[3], argc >= 5 ? argv[4] : "near", argc >= 6 ? std::atoi(argv[5]) : 3);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--memory=", 9) == 0)
            return memoryRun(std::atoi(argv[i] + 9));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
