#pragma once
#include <QImage>
#include <QSize>
#include <atomic>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <vector>

// Scales `src` (8-bit, 1, 3 or 4 channels, blue-green-red) to the size of `dst`
// (CV_8UC4, allocated) with OpenCV's INTER_NEAREST_EXACT pixel choice and makes
// it opaque BGRA, serially on the calling thread. `columns` is scratch.
void scaleIntoBgraSerial(const cv::Mat &src, cv::Mat &dst, std::vector<int> &columns);

// Passes the newest live frame from the capture thread to the GUI thread through
// one slot that every frame overwrites, so a busy receiver never makes a queue,
// the latency or the memory grow. Frames are scaled to the display size and
// converted to Format_RGB32 on the capture side (a pixmap made from RGB32 shares
// its pixels), into buffers that come back for reuse once no image uses them.
class FrameHandoff
{
public:
    FrameHandoff();
    ~FrameHandoff();
    FrameHandoff(const FrameHandoff &) = delete;
    FrameHandoff &operator=(const FrameHandoff &) = delete;

    // Size the frames are scaled to (aspect ratio not kept); an empty size keeps
    // the frame's own size. Any thread.
    void setDisplaySize(const QSize &size);
    QSize displaySize() const;

    // Capture thread: converts `frame` (8-bit, 1, 3 or 4 channels, blue-green-red)
    // and makes it the latest frame. Returns true when the receiver is to be told,
    // i.e. no earlier notice is still waiting for acknowledge().
    bool publish(const cv::Mat &frame);
    // Receiver: the notice has been handled; the next publish() notifies again.
    void acknowledge();
    // The latest frame (null before the first one).
    QImage latest() const;
    void clear();

    // Frame buffers in existence (in use or kept for reuse).
    int bufferCount() const;

private:
    struct Pool;
    struct Lease;
    static void returnLease(void *lease);  // cleanup of each image's buffer
    std::shared_ptr<Pool> pool;

    mutable std::mutex slotLock;
    QImage slot;
    std::atomic<bool> noticePending{false};

    mutable std::mutex sizeLock;
    QSize display;

    std::vector<int> columns;  // capture-thread scratch, kept between frames
};
