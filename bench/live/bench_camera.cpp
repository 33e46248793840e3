// GUI-thread cost of the camera's settings calls while the simulated camera
// streams at its own pace (a frame every 33 ms), and how soon a change shows:
//   read-backs:   currentSettings() and getFocus() at 4000x3000
//   setInfo:      one setCameraInfo() call (records the change, returns)
//   latency:      from setCameraInfo(brightness) to the first live frame that shows it
// Each case makes its calls one by one and reports the median and the worst.
#include "camera/mycamera.h"
#include "platform/cameracapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<MyCamera> streamingCamera;

// One streaming streamingCamera for the whole run, at the resolution index asked for last.
MyCamera &streaming(int resolutionIndex, QSize size)
{
    static int current = -1;
    if (!streamingCamera) {
        enableSimulatedCamera();
        streamingCamera = std::make_unique<MyCamera>();
        streamingCamera->setDisplaySize(QSize(1500, 850));
        streamingCamera->cameraChange(0, SimulatedCamera::devicePath());
        while (!streamingCamera->isCameraOpen())
            QThread::msleep(5);
    }
    if (current != resolutionIndex) {
        streamingCamera->setCameraInfo(TypeResolution, resolutionIndex);
        while (streamingCamera->currentImage().size() != size)
            QThread::msleep(10);
        current = resolutionIndex;
    }
    return *streamingCamera;
}

void report(benchmark::State &state, std::vector<double> &us)
{
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["worst_us"] = us.back();
}

template <typename Call> void timeCalls(benchmark::State &state, Call call, int count = 1000)
{
    MyCamera &camera = streaming(1, QSize(4000, 3000));
    std::vector<double> us;
    for (auto _ : state) {
        us.clear();
        for (int i = 0; i < count; ++i) {
            const auto t0 = Clock::now();
            call(camera, i);
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
    }
    report(state, us);
}

void BM_CurrentSettings(benchmark::State &state)
{
    timeCalls(state, [](MyCamera &c, int) { benchmark::DoNotOptimize(c.currentSettings()); });
}
BENCHMARK(BM_CurrentSettings)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GetFocus(benchmark::State &state)
{
    timeCalls(state, [](MyCamera &c, int) { benchmark::DoNotOptimize(c.getFocus()); });
}
BENCHMARK(BM_GetFocus)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SetInfo(benchmark::State &state)
{
    timeCalls(state, [](MyCamera &c, int i) { c.setCameraInfo(TypeContrast, 40 + i % 20); });
}
BENCHMARK(BM_SetInfo)->Iterations(1)->Unit(benchmark::kMillisecond);

// Mean of the green channel over a few rows of the live frame.
double liveLevel(const MyCamera &camera)
{
    const QImage frame = camera.latestFrame();
    if (frame.isNull())
        return -1;
    double sum = 0;
    int n = 0;
    for (int y = 0; y < frame.height(); y += frame.height() / 8 + 1) {
        const uchar *line = frame.constScanLine(y);
        for (int x = 0; x < frame.width(); x += 7, ++n)
            sum += line[4 * x + 1];
    }
    return n ? sum / n : -1;
}

void latency(benchmark::State &state, int resolutionIndex, QSize size)
{
    MyCamera &camera = streaming(resolutionIndex, size);
    std::vector<double> ms;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            const int value = i % 2 ? 20 : 90;
            const double before = liveLevel(camera);
            const auto t0 = Clock::now();
            camera.setCameraInfo(TypeBrightness, value);
            while (std::abs(liveLevel(camera) - before) < 20 && Clock::now() - t0 < std::chrono::seconds(5))
                QThread::usleep(200);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
}

void BM_LatencyBrightness1080(benchmark::State &state)
{
    latency(state, 0, QSize(1920, 1080));
}
BENCHMARK(BM_LatencyBrightness1080)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LatencyBrightness4000(benchmark::State &state)
{
    latency(state, 1, QSize(4000, 3000));
}
BENCHMARK(BM_LatencyBrightness4000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    streamingCamera.reset();
    return 0;
}
