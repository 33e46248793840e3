// GUI-thread cost of read-backs and of a wheel notch on a generic UVC camera
// (the fake 1080p webcam of tests/data/uvc) while every control write takes 1 s
// in the driver, as on a slow camera: the property thread sits in the ioctl,
// the GUI thread must not notice. Each case makes its calls one by one while a
// write is under way and reports the median and the worst.
//   readback:    MyCamera::currentSettings() (the panel's record) and getFocus()
//   wheelnotch:  CameraPanelFlow::stepFocus(), what one wheel notch over the live page does
#include "app/camerapanelflow.h"
#include "camera/camerasetwidget2.h"
#include "camera/mycamera.h"
#include "platform/cameracapture.h"
#include "fakeuvc.h"

#include <QApplication>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Rig {
    std::shared_ptr<FakeUvcNode> node;
    std::unique_ptr<MyCamera> camera;
    std::unique_ptr<CameraSetWidget2> panel;
    std::unique_ptr<CameraPanelFlow> flow;
};
std::unique_ptr<Rig> rig;

Rig &webcam()
{
    if (!rig) {
        rig = std::make_unique<Rig>();
        rig->node = FakeUvcNode::fromListing(webcamListing());
        if (!rig->node)
            qFatal("no listing at %s", qPrintable(webcamListing()));
        cameraCapture.setDevice(std::make_shared<FakeUvcCamera>(rig->node));
        rig->camera = std::make_unique<MyCamera>();
        rig->panel = std::make_unique<CameraSetWidget2>();
        rig->flow = std::make_unique<CameraPanelFlow>(rig->panel.get(), rig->camera.get());
        rig->camera->cameraChange(0, "/dev/v4l/by-id/usb-fake-webcam-video-index0");
        while (!rig->camera->isCameraOpen())
            QThread::msleep(5);
        rig->flow->cameraOpened();
        rig->panel->setFocusManual();
        while (rig->camera->settingsPending())
            QThread::msleep(5);
        rig->node->setWriteDelayMs(1000);
    }
    return *rig;
}

// Times `call` 2000 times while a 1 s control write is in the driver.
void whileWriteBlocks(benchmark::State &state, const std::function<void()> &call)
{
    Rig &r = webcam();
    std::vector<double> us;
    for (auto _ : state) {
        const int before = r.node->writesStarted();
        r.camera->setCameraInfo(TypeBrightness, 100 + before % 100);  // a 1 s write
        while (r.node->writesStarted() == before)
            QThread::usleep(200);
        for (int i = 0; i < 2000; ++i) {
            const auto t0 = Clock::now();
            call();
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            QThread::usleep(200);  // a notch or a redraw every fraction of a millisecond
        }
        while (r.camera->settingsPending())
            QThread::msleep(5);
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["worst_us"] = us.back();
}

void BM_ReadBackWhileWriteBlocks(benchmark::State &state)
{
    whileWriteBlocks(state, [] { benchmark::DoNotOptimize(rig->camera->currentSettings()); });
}
BENCHMARK(BM_ReadBackWhileWriteBlocks)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GetFocusWhileWriteBlocks(benchmark::State &state)
{
    whileWriteBlocks(state, [] { benchmark::DoNotOptimize(rig->camera->getFocus()); });
}
BENCHMARK(BM_GetFocusWhileWriteBlocks)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WheelNotchWhileWriteBlocks(benchmark::State &state)
{
    int n = 0;
    whileWriteBlocks(state, [&n] { rig->flow->stepFocus(++n % 2 == 0); });
}
BENCHMARK(BM_WheelNotchWhileWriteBlocks)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (rig) {
        rig->node->setWriteDelayMs(0);
        rig->flow.reset();
        rig->panel.reset();
        rig->camera.reset();
        rig.reset();
    }
    cameraCapture.setDevice(nullptr);
    return 0;
}
