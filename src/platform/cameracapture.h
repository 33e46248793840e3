#pragma once
#include "platform/capturedevice.h"
#include "platform/capturebackend.h"
#include "platform/simulatedcamera.h"

#include <QMutex>
#include <QStringList>
#include <memory>
#include <mutex>

// The process-wide camera. Opening a path picks what stands behind it: the
// simulated camera when it is switched on and its path is opened, a device a
// test installed, or else the real capture backend, loaded on that first open
// (see capturebackend.h).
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
    PassResult applySettings(const SettingPairs &pairs) override;
    void refreshControls() override;
    CameraControlSet controls() const override;
    bool readControl(CameraControl control, int &value) const override;
    void finishFrame(cv::Mat &frame) const override;

    // Lists and opens `camera` under SimulatedCamera::devicePath(); null removes it.
    void setSimulatedCamera(std::shared_ptr<SimulatedCamera> camera);
    std::shared_ptr<SimulatedCamera> simulatedCamera() const;
    // Every following open goes to `device` whatever the path (null: back to normal).
    void setDevice(std::shared_ptr<CaptureDevice> device);

    // Loads the real backend if an open of `path` needs it and it is not loaded
    // yet, so that the caller can do the slow part before it takes captureMutex.
    // Returns false when the backend is needed but cannot be loaded.
    bool prepare(const QString &path);
    // Why the last open failed before it reached a device: the backend could not
    // be loaded (a text for the user). Empty when the open reached a device.
    QString openError() const;
    // Folders the backend module is looked for in (empty: the usual ones).
    void setBackendFolders(const QStringList &folders);

private:
    std::shared_ptr<CaptureDevice> current() const;
    bool needsBackend(const QString &path) const;
    std::shared_ptr<CaptureDevice> backend(QString *error);

    mutable std::mutex lock;  // the pointers below, not the devices
    std::shared_ptr<SimulatedCamera> simulated;
    std::shared_ptr<CaptureDevice> installed;
    std::shared_ptr<CaptureDevice> real;  // loaded on first use
    std::shared_ptr<CaptureDevice> active;
    QString lastOpenError;
    QStringList backendFolders;

    std::mutex loadLock;  // one load at a time; never held with `lock`
};

// Open, read, release and the stream properties (frame size, FOURCC) of
// cameraCapture happen under captureMutex: capture backends are not thread-safe.
// Controls, isOpened() and waitForFrame() need no lock (see CaptureDevice).
extern CameraCapture cameraCapture;
extern QMutex captureMutex;

// Makes the simulated camera part of the device list (created once).
void enableSimulatedCamera();
// Applies the program's camera options ("--simulated-camera", with
// "--breathing-lens" a simulator whose picture breathes; "--hand-focus" a
// simulator without a focus control whose knob the wheel turns,
// "--hand-focus=sweep" one a hand sweeps by itself); returns whether
// the simulated camera was switched on.
bool configureCameraFromArguments(const QStringList &arguments);
