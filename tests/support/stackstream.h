#pragma once
// A camera without a focus control on a microscope whose focus a hand turns
// through a real stack: each picture of the stack is held for a few frames
// and cross-faded into the next, as a lens passing through focus, with sensor
// noise, at a camera's pace.
#include "platform/capturedevice.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <vector>

class StackStream : public CaptureDevice
{
public:
    // `order` names the pictures of `stack` in the order the hand passes them
    // (an index may come again: back and forth). Before play() the stream shows
    // the first of them at rest; after the last one it stays there.
    StackStream(std::vector<cv::Mat> stack, std::vector<int> order, int holdFrames = 4, int fadeFrames = 4,
                int noise = 3, int intervalMs = 33);

    bool open(int index, const QString &path) override;
    bool isOpened() const override;
    bool waitForFrame(int timeoutMs) override;
    bool read(cv::Mat &frame) override;
    bool set(int property, double value) override;
    double get(int property) const override;
    void release() override;
    CameraControlSet controls() const override;
    bool readControl(CameraControl control, int &value) const override;

    // The hand starts turning.
    void play();
    // The hand went through the whole order, and this many frames have come since.
    bool passed(int framesAfter = 0) const;
    // A patient hand (off by default): it holds each picture but the last until
    // release() lets it go on, however long that takes; heldPicture() tells
    // which stretch of the order it holds (-1 while it turns), once two frames
    // of it were read (so the first one was handed on already).
    void setPatient(bool on) { patient = on; }
    int heldPicture() const;
    void release(int segment) { released = std::max(released.load(), segment); }
    // Frames read since construction.
    long long framesDelivered() const { return delivered; }
    // Reads fail from now on (the camera was pulled out).
    void unplug() { plugged = false; }

private:
    void compose(long long k, cv::Mat &out) const;

    std::vector<cv::Mat> stack;
    std::vector<int> order;
    int hold, fade, noise, intervalMs;
    long long length;  // frames of the whole pass

    mutable std::mutex lock;
    std::map<int, double> properties;
    bool opened = false;
    std::atomic<bool> plugged{true};
    std::atomic<long long> delivered{0};
    std::atomic<long long> playedFrom{-1};  // delivered count when play() came
    std::atomic<bool> patient{false};
    std::atomic<int> released{-1};
    std::atomic<long long> passedAt{-1};  // delivered count when the pass ended
    // Under `lock`: the frame of the pass the next read shows, and the stretch
    // of the order whose picture was read last with how many reads of it.
    long long position = 0;
    int holdSegment = -1;
    int holdReads = 0;
    std::chrono::steady_clock::time_point due;
};
