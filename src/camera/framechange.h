#pragma once
#include <opencv2/core.hpp>
#include <vector>

// Tells how much the picture changed from one frame to the next: each frame is
// reduced to a small grey copy (at most `width` cells across, each the mean of
// a few samples), and the change is the mean absolute difference of two
// consecutive copies, in grey levels. Serial and cheap on purpose: it runs in
// the capture thread for every frame.
class FrameChangeMeter
{
public:
    static constexpr int width = 160;

    // The change of `frame` (8-bit, 1, 3 or 4 channels) against the frame added
    // before it; negative when there is nothing to compare with (the first
    // frame, or one of another size).
    double add(const cv::Mat &frame);
    // The next frame starts afresh.
    void clear();

    // The reduced grey copy of `frame`, CV_32F.
    static void reduce(const cv::Mat &frame, cv::Mat &out);

    // The change of a picture at rest, from the changes of consecutive frames
    // (oldest first, negative for unknown): over every stretch of `run` known
    // changes in a row the largest, and of those the smallest, so that a lens
    // moving for part of the time does not count. Negative when no stretch is
    // that long.
    static double restLevel(const std::vector<double> &changes, int run = 3);

private:
    cv::Size frameSize;
    cv::Mat previous, current;
};
