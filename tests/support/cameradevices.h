#pragma once
// Cameras behind the process-wide capture object for the camera and window
// tests: the simulated microscope camera, and a device that never opens.
#include "platform/capturedevice.h"

#include <atomic>
#include <memory>

class SimulatedCamera;

// A fresh simulated camera behind the process-wide capture object, fast paced.
std::shared_ptr<SimulatedCamera> installSimulator(int intervalMs = 2);
// Leaves the process-wide capture object with neither a device nor a simulator.
void removeCameras();

class DeadDevice;
// Every following open of the process-wide capture object goes to a new DeadDevice.
std::shared_ptr<DeadDevice> installDeadDevice();

// A device that never opens; counts the attempts.
class DeadDevice : public CaptureDevice
{
public:
    bool open(int, const QString &) override;
    bool isOpened() const override { return false; }
    bool read(cv::Mat &frame) override;
    bool set(int, double) override { return false; }
    double get(int) const override { return 0; }
    void release() override { }

    std::atomic<int> opens{0};
};
