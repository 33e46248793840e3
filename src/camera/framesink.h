#pragma once
#include <QtGlobal>
#include <opencv2/core.hpp>

// Takes the full-size frames the capture thread reads, in that thread, right
// after each read: it must return at once (copy the frame or drop it), or the
// live picture waits for it.
class FrameSink
{
public:
    virtual ~FrameSink() = default;
    // `frame` is BGR at the camera's size; `steadyMs` is when it was read
    // (steady clock, milliseconds).
    virtual void takeFrame(const cv::Mat &frame, qint64 steadyMs) = 0;
};
