// The live path per frame at each camera resolution, against the MJPG decode of
// the same frame (the work a camera frame costs anyway):
//   capture thread: decode, then scale to the label and convert to RGB32 (FrameHandoff)
//   GUI thread:     take the newest frame, make the pixmap, scale it to the label
//                   (a no-op when it already fits) and paint it
// "gui_over_decode" is the GUI thread's share divided by the decode time measured
// in the same run. The naive path (full-size matToImage, pixmap and fast scaling
// on the GUI thread) is there for comparison. BM_SimulatedFrameFocusMoving is
// what the simulated camera itself costs per frame while its lens moves.
//
// OpenCV runs with two threads, like the two-core machines the program targets;
// pin the process (taskset -c 0,1) to model them fully.
#include "camera/framehandoff.h"
#include "imaging/imageconvert.h"
#include "platform/simulatedcamera.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

namespace {

using Clock = std::chrono::steady_clock;

struct Resolution {
    int width, height;
};
const Resolution resolutions[] = {{640, 480}, {1920, 1080}, {3840, 2160}, {4000, 3000}};

// The live area of a maximised window on a 1920x1080 screen, next to the side panel.
const QSize liveArea(1500, 850);

// Label size the page gives a frame: fitted into the live area, never enlarged.
QSize labelSize(int w, int h)
{
    double sw = w, sh = h;
    if (liveArea.width() < sw) {
        sh = sh * liveArea.width() / sw;
        sw = liveArea.width();
    }
    if (liveArea.height() < sh) {
        sw = sw * liveArea.height() / sh;
        sh = liveArea.height();
    }
    return QSize(int(sw), int(sh));
}

struct Sample {
    cv::Mat frame;            // decoded frame, blue-green-red
    std::vector<uchar> jpeg;  // the same frame as the camera sends it
};

const Sample &sample(int w, int h)
{
    static std::map<std::pair<int, int>, Sample> cache;
    auto it = cache.find({w, h});
    if (it != cache.end())
        return it->second;
    SimulatedCamera camera;
    camera.setFrameIntervalMs(0);
    camera.open(0, SimulatedCamera::devicePath());
    camera.set(cv::CAP_PROP_FRAME_WIDTH, w);
    camera.set(cv::CAP_PROP_FRAME_HEIGHT, h);
    Sample s;
    camera.read(s.frame);
    cv::imencode(".jpg", s.frame, s.jpeg, {cv::IMWRITE_JPEG_QUALITY, 90});
    return cache.emplace(std::make_pair(w, h), std::move(s)).first->second;
}

// Mean decode time of the sample in milliseconds, measured now.
double decodeMs(const Sample &s)
{
    cv::Mat out;
    cv::imdecode(s.jpeg, cv::IMREAD_COLOR, &out);  // warm
    const int runs = 5;
    const auto t0 = Clock::now();
    for (int i = 0; i < runs; ++i)
        cv::imdecode(s.jpeg, cv::IMREAD_COLOR, &out);
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / runs;
}

// What the page's label does with a frame: scale to its size, fast, and paint it.
void showOnLabel(const QPixmap &frame, QImage &backing)
{
    const QPixmap shown = frame.scaled(backing.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QPainter painter(&backing);
    painter.drawPixmap(0, 0, shown);
}

// Times the GUI thread's part of each iteration: `pixmap` makes the frame's pixmap
// (after `untimed`, the capture thread's part), which the label then shows. The
// counters compare it with the decode of the same frame.
template <typename Untimed, typename MakePixmap>
void timeGuiPath(benchmark::State &state, const Sample &s, QImage &backing, Untimed untimed, MakePixmap pixmap)
{
    double guiMs = 0;
    for (auto _ : state) {
        untimed();
        const auto t0 = Clock::now();
        showOnLabel(pixmap(), backing);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(seconds);
        guiMs += seconds * 1000;
    }
    const double decode = decodeMs(s);
    state.counters["decode_ms"] = decode;
    state.counters["gui_over_decode"] = guiMs / double(state.iterations()) / decode;
}

void BM_MjpgDecode(benchmark::State &state)
{
    const Sample &s = sample(int(state.range(0)), int(state.range(1)));
    cv::Mat out;
    for (auto _ : state) {
        cv::imdecode(s.jpeg, cv::IMREAD_COLOR, &out);
        benchmark::DoNotOptimize(out.data);
    }
}

void BM_CaptureThreadShare(benchmark::State &state)
{
    const Sample &s = sample(int(state.range(0)), int(state.range(1)));
    FrameHandoff handoff;
    handoff.setDisplaySize(labelSize(s.frame.cols, s.frame.rows));
    for (auto _ : state) {
        handoff.publish(s.frame);
        handoff.acknowledge();
    }
}

void BM_GuiThreadShare(benchmark::State &state)
{
    const Sample &s = sample(int(state.range(0)), int(state.range(1)));
    const QSize label = labelSize(s.frame.cols, s.frame.rows);
    FrameHandoff handoff;
    handoff.setDisplaySize(label);
    QImage backing(label, QImage::Format_RGB32);
    timeGuiPath(
        state, s, backing,
        [&] {
            handoff.publish(s.frame);
            handoff.acknowledge();
        },
        [&] { return QPixmap::fromImage(handoff.latest()); });
}

void BM_NaiveGuiPath(benchmark::State &state)
{
    const Sample &s = sample(int(state.range(0)), int(state.range(1)));
    QImage backing(labelSize(s.frame.cols, s.frame.rows), QImage::Format_RGB32);
    timeGuiPath(
        state, s, backing, [] {}, [&] { return QPixmap::fromImage(matToImage(s.frame)); });
}

void resolutionArgs(benchmark::internal::Benchmark *b)
{
    for (const Resolution &r : resolutions)
        b->Args({r.width, r.height});
    b->Unit(benchmark::kMillisecond);
}

// The simulated camera's own cost per frame (no pacing) while the lens moves, so
// that every frame is composed anew: with a still lens and with a breathing one.
void BM_SimulatedFrameFocusMoving(benchmark::State &state)
{
    SimulatedCamera camera;
    camera.setFrameIntervalMs(0);
    camera.setLensSpeed(0);
    camera.setBreathing(state.range(2) != 0);
    camera.open(0, SimulatedCamera::devicePath());
    camera.set(cv::CAP_PROP_FRAME_WIDTH, double(state.range(0)));
    camera.set(cv::CAP_PROP_FRAME_HEIGHT, double(state.range(1)));
    camera.set(cv::CAP_PROP_AUTOFOCUS, 0);
    cv::Mat frame;
    camera.read(frame);  // renders the specimen
    int focus = 100;
    for (auto _ : state) {
        focus = focus == 100 ? 300 : 100;
        camera.set(cv::CAP_PROP_FOCUS, focus);
        camera.read(frame);
        benchmark::DoNotOptimize(frame.data);
    }
}
BENCHMARK(BM_SimulatedFrameFocusMoving)
    ->ArgsProduct({{1920}, {1080}, {0, 1}})
    ->ArgsProduct({{4000}, {3000}, {0, 1}})
    ->ArgNames({"w", "h", "breathing"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MjpgDecode)->Apply(resolutionArgs);
BENCHMARK(BM_CaptureThreadShare)->Apply(resolutionArgs);
BENCHMARK(BM_GuiThreadShare)->Apply(resolutionArgs)->UseManualTime();
BENCHMARK(BM_NaiveGuiPath)->Apply(resolutionArgs)->UseManualTime();

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cv::setNumThreads(2);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
