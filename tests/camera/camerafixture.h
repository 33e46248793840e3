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
        connect(&camera, &MyCamera::resolutionChange, this,
                [this](const QString &text) { events << "res:" + text; });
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
