#pragma once
#include "platform/capturedevice.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <opencv2/videoio.hpp>

class V4l2Controls;

// A real camera through cv::VideoCapture: V4L2 by device node on Linux,
// DirectShow by index on Windows (our own cameras' firmware protocol). On Linux
// the camera controls go through the V4L2 control ioctls on the same node
// (V4l2Controls), by meaning: thread-safe, converted and clamped, read from a
// cache, and never queued behind a frame read.
class OpenCvCapture : public CaptureDevice
{
public:
    OpenCvCapture();
    ~OpenCvCapture() override;

    bool open(int index, const QString &path) override;
    bool isOpened() const override;
    bool read(cv::Mat &frame) override;
    bool set(int property, double value) override;
    double get(int property) const override;
    void release() override;

    PassResult applySettings(const SettingPairs &pairs) override;
    void refreshControls() override;
    CameraControlSet controls() const override;
    bool readControl(CameraControl control, int &value) const override;
    void finishFrame(cv::Mat &frame) const override;

private:
    std::shared_ptr<V4l2Controls> currentControls() const;

    mutable std::mutex lock;  // cv::VideoCapture is not thread-safe
    cv::VideoCapture capture;
    std::atomic<bool> opened{false};

    mutable std::mutex controlsLock;  // the pointer, not the controls
    std::shared_ptr<V4l2Controls> nodeControls;
};
