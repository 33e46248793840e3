#pragma once
#include "platform/capturedevice.h"

#include <atomic>
#include <mutex>
#include <opencv2/videoio.hpp>

// A real camera through cv::VideoCapture: V4L2 by device node on Linux,
// DirectShow by index on Windows.
class OpenCvCapture : public CaptureDevice
{
public:
    bool open(int index, const QString &path) override;
    bool isOpened() const override;
    bool read(cv::Mat &frame) override;
    bool set(int property, double value) override;
    double get(int property) const override;
    void release() override;

private:
    mutable std::mutex lock;  // cv::VideoCapture is not thread-safe
    cv::VideoCapture capture;
    std::atomic<bool> opened{false};
};
