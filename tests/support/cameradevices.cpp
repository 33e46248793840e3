/*
 * Chooses what cameraCapture opens in a test: a simulator, a device that fails, or nothing. Each
 * installer returns the same object it hands over, so the test can go on steering or counting.
 * installDeadDevice() leaves an installed simulator in place.
 */
#include "cameradevices.h"

#include "platform/cameracapture.h"

std::shared_ptr<SimulatedCamera> installSimulator(int intervalMs)
{
    auto sim = std::make_shared<SimulatedCamera>();
    sim->setFrameIntervalMs(intervalMs);
    cameraCapture.setDevice(nullptr);
    cameraCapture.setSimulatedCamera(sim);
    return sim;
}

void removeCameras()
{
    cameraCapture.setDevice(nullptr);
    cameraCapture.setSimulatedCamera(nullptr);
}

std::shared_ptr<DeadDevice> installDeadDevice()
{
    auto dead = std::make_shared<DeadDevice>();
    cameraCapture.setDevice(dead);
    return dead;
}

bool DeadDevice::open(int, const QString &)
{
    ++opens;
    return false;
}

bool DeadDevice::read(cv::Mat &frame)
{
    frame.release();
    return false;
}
