#pragma once
// Helpers shared by the camera tests: a log of the capture thread's signals as
// the GUI thread sees them, and a camera that ignores the requested size.
#include "camera/mycamera.h"
#include "cameradevices.h"
#include "platform/cameracapture.h"
#include "platform/videodevices.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>

// Records MyCamera's signals in arrival order in the GUI thread ("firmware:12",
// "open:1", "res:1920*1080", "frame", "capture", "open:0", "res:0x0"). Frames are
// taken from the hand-off as a display would.
class EventLog : public QObject
{
public:
    explicit EventLog(MyCamera &camera)
    {
        connect(&camera, &MyCamera::sendCameraFirmwareVersion, this,
                [this](double v) { events << QString("firmware:%1").arg(v); });
        connect(&camera, &MyCamera::cameraStatusChange, this,
                [this](bool open) { events << QString("open:%1").arg(int(open)); });
        connect(&camera, &MyCamera::resolutionChange, this, [this](const QString &text) { events << "res:" + text; });
        connect(&camera, &MyCamera::cappix, this, [this](const QImage &frame) {
            events << "capture";
            captured << frame;
        });
        connect(&camera, &MyCamera::putpix, this, [this, &camera] {
            lastFrame = camera.latestFrame();
            events << "frame";
            ++frames;
        });
    }

    // The log with each run of "frame" entries folded into one.
    QStringList folded() const
    {
        QStringList out;
        for (const QString &e : events)
            if (e != "frame" || out.isEmpty() || out.last() != "frame")
                out << e;
        return out;
    }
    int count(const QString &event) const { return events.count(event); }

    QStringList events;
    QList<QImage> captured;
    QImage lastFrame;
    int frames = 0;
};

// The common start of a camera test: the simulated camera installed, a capture
// object that polls and retries every 10 ms and scales to a small display, and
// its signal log.
inline void startSimulatedCamera(std::shared_ptr<SimulatedCamera> &sim, std::unique_ptr<MyCamera> &camera,
                                 std::unique_ptr<EventLog> &log)
{
    sim = installSimulator();
    camera = std::make_unique<MyCamera>();
    camera->deviceDetector().setPollInterval(10);
    camera->setOpenRetryInterval(10);
    camera->setDisplaySize(QSize(320, 180));
    log = std::make_unique<EventLog>(*camera);
}

// Its end: frames released so that the capture thread can stop, then everything removed.
inline void endSimulatedCamera(std::shared_ptr<SimulatedCamera> &sim, std::unique_ptr<MyCamera> &camera,
                               std::unique_ptr<EventLog> &log)
{
    sim->setFramesHeld(false);
    camera.reset();
    log.reset();
    removeCameras();
}

// A camera that ignores the requested size and always delivers 640x480.
class FixedSizeDevice : public CaptureDevice
{
public:
    bool open(int, const QString &) override { return opened = true; }
    bool isOpened() const override { return opened; }
    bool read(cv::Mat &frame) override
    {
        if (!opened) {
            frame.release();
            return false;
        }
        QThread::msleep(2);
        frame.create(480, 640, CV_8UC3);
        frame.setTo(cv::Scalar(10, 20, 30));
        return true;
    }
    bool set(int, double) override { return opened; }
    double get(int) const override { return 0; }
    void release() override { opened = false; }

    std::atomic<bool> opened{false};
};
