#pragma once
#include "platform/capturedevice.h"
#include "platform/opencvcapture.h"
#include "platform/simulatedcamera.h"

#include <QMutex>
#include <QStringList>
#include <memory>
#include <mutex>

// The process-wide camera. Opening a path picks what stands behind it: the
// simulated camera when it is switched on and its path is opened, a device a
// test installed, or else the real capture backend.
class CameraCapture : public CaptureDevice
{
public:
    bool open(int index, const QString &path) override;
    bool isOpened() const override;
    bool waitForFrame(int timeoutMs) override;
    bool read(cv::Mat &frame) override;
    bool set(int property, double value) override;
    double get(int property) const override;
    void release() override;
    void applySettings(const SettingPairs &pairs) override;
    CameraControlSet controls() const override;
    bool readControl(CameraControl control, int &value) const override;
    void finishFrame(cv::Mat &frame) const override;

    // Lists and opens `camera` under SimulatedCamera::devicePath(); null removes it.
    void setSimulatedCamera(std::shared_ptr<SimulatedCamera> camera);
    std::shared_ptr<SimulatedCamera> simulatedCamera() const;
    // Every following open goes to `device` whatever the path (null: back to normal).
    void setDevice(std::shared_ptr<CaptureDevice> device);

private:
    std::shared_ptr<CaptureDevice> current() const;

    mutable std::mutex lock;  // the pointers below, not the devices
    std::shared_ptr<SimulatedCamera> simulated;
    std::shared_ptr<CaptureDevice> installed;
    std::shared_ptr<CaptureDevice> real = std::make_shared<OpenCvCapture>();
    std::shared_ptr<CaptureDevice> active;
};

// Open, read, release and the stream properties (frame size, FOURCC) of
// cameraCapture happen under captureMutex: capture backends are not thread-safe.
// Controls, isOpened() and waitForFrame() need no lock (see CaptureDevice).
extern CameraCapture cameraCapture;
extern QMutex captureMutex;

// Makes the simulated camera part of the device list (created once).
void enableSimulatedCamera();
// Applies the program's camera options ("--simulated-camera", with
// "--breathing-lens" a simulator whose picture breathes); returns whether
// the simulated camera was switched on.
bool configureCameraFromArguments(const QStringList &arguments);
