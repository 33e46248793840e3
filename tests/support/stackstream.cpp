/*
 * Plays a focus pass as a paced stream of frames. read() does the work: it waits for the frame's
 * time, takes the position in the pass, moves it on, and has compose() turn it into a still or
 * blended picture before adding noise. Until play() the position stays at the first picture. A
 * caller follows the pass through passed() and heldPicture(), while the mutex and the atomics
 * guard the state shared with the reading thread.
 */
#include "stackstream.h"

#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cstdint>
#include <thread>

StackStream::StackStream(std::vector<cv::Mat> theStack, std::vector<int> theOrder, int holdFrames, int fadeFrames,
                         int theNoise, int interval)
    : stack(std::move(theStack)),
      order(std::move(theOrder)),
      hold(std::max(1, holdFrames)),
      fade(std::max(0, fadeFrames)),
      noise(std::max(0, theNoise)),
      intervalMs(std::max(0, interval))
{
    CV_Assert(!stack.empty() && !order.empty());
    for (int i : order)
        CV_Assert(i >= 0 && i < int(stack.size()) && stack[size_t(i)].size() == stack[0].size()
                  && stack[size_t(i)].type() == CV_8UC3);
    // The last picture has a hold but no fade: 3 entries with hold 4 and fade 4 make 2 * 8 + 4 =
    // 20 frames, positions 0 to 19.
    length = (long long)(order.size() - 1) * (hold + fade) + hold;
}

bool StackStream::open(int, const QString &)
{
    if (!plugged)
        return false;
    std::lock_guard<std::mutex> guard(lock);
    opened = true;
    due = std::chrono::steady_clock::now();
    return true;
}

bool StackStream::isOpened() const
{
    std::lock_guard<std::mutex> guard(lock);
    return opened;
}

void StackStream::release()
{
    std::lock_guard<std::mutex> guard(lock);
    opened = false;
}

bool StackStream::waitForFrame(int timeoutMs)
{
    std::chrono::steady_clock::time_point next;
    {
        std::lock_guard<std::mutex> guard(lock);
        next = due;
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Sleeps without the lock and consumes nothing, so read() still finds the same frame due.
    std::this_thread::sleep_until(std::min(next, limit));
    return plugged && std::chrono::steady_clock::now() >= next;
}

bool StackStream::read(cv::Mat &frame)
{
    std::chrono::steady_clock::time_point next;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!opened || !plugged) {
            frame.release();
            return false;
        }
        // This read takes the slot at due and books the next one: with due at 100 ms, a read at
        // 250 ms and an interval of 33 ms, that is 283 ms.
        next = due;
        // A camera's pace: a frame every interval, never a burst to catch up.
        due = std::max(due, std::chrono::steady_clock::now()) + std::chrono::milliseconds(intervalMs);
    }
    std::this_thread::sleep_until(next);
    const long long n = delivered++;
    long long k = 0;
    if (playedFrom >= 0) {
        std::lock_guard<std::mutex> guard(lock);
        k = position;
        const long long period = hold + fade;
        const int segment = int(k / period);
        if (k % period < hold) {
            if (segment != holdSegment) {
                holdSegment = segment;
                holdReads = 0;
            }
            ++holdReads;
        }
        const bool lastOfHold = k % period == hold - 1 && size_t(segment) + 1 < order.size();
        // While it waits the position stays put and the same picture is read again: with hold 4
        // and fade 4, segment 1 waits at position 11 until released reaches 1.
        const bool waits = patient && lastOfHold && released < segment;
        if (!waits && k < length - 1)
            position = k + 1;
        if (k >= length - 1 && passedAt < 0)
            passedAt = n;
    }
    compose(k, frame);
    // Sensor noise, different in every frame.
    std::uint32_t state = std::uint32_t(n * 2654435761u) | 1u;
    // Noise 3 gives a span of 7, so state % span - noise runs from -3 to 3. The seed is made odd
    // because xorshift never leaves zero.
    const std::uint32_t span = std::uint32_t(2 * noise + 1);
    if (noise > 0) {
        for (int y = 0; y < frame.rows; ++y) {
            uchar *p = frame.ptr(y);
            for (int x = 0; x < frame.cols * 3; ++x) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                p[x] = cv::saturate_cast<uchar>(int(p[x]) + int(state % span) - noise);
            }
        }
    }
    return true;
}

void StackStream::compose(long long k, cv::Mat &out) const
{
    const long long period = hold + fade;
    const size_t segment = size_t(k / period);
    const int r = int(k % period);
    const cv::Mat &a = stack[size_t(order[segment])];
    if (r < hold || segment + 1 >= order.size()) {
        // A deep copy, since read() adds noise in place and the stack must stay unchanged.
        a.copyTo(out);
        return;
    }
    // Passing from one focal plane to the next.
    const cv::Mat &b = stack[size_t(order[segment + 1])];
    // With hold 4 and fade 4, position 5 gives t = 2 / 5 = 0.4; t runs from 0.2 to 0.8, so neither
    // end repeats a held picture.
    const double t = double(r - hold + 1) / (fade + 1);
    cv::addWeighted(a, 1 - t, b, t, 0, out);
}

void StackStream::play()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        position = 0;
        holdSegment = -1;
        holdReads = 0;
    }
    // Set after the reset, because read() starts moving the position once this is no longer
    // negative.
    playedFrom = delivered.load();
}

bool StackStream::passed(int framesAfter) const
{
    const long long at = passedAt;
    // passedAt counts from zero: if frame 19 ended the pass, delivered is 20 after it, and
    // passed(5) turns true at 25.
    return at >= 0 && delivered >= at + 1 + framesAfter;
}

int StackStream::heldPicture() const
{
    std::lock_guard<std::mutex> guard(lock);
    const long long period = hold + fade;
    // position is what the next read shows, so this is already false once the coming frame is a
    // fade. The result indexes the order, not the stack.
    const bool holding = position % period < hold && int(position / period) == holdSegment;
    return playedFrom >= 0 && holding && holdReads >= 2 ? holdSegment : -1;
}

bool StackStream::set(int property, double value)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!opened || property == cv::CAP_PROP_FOCUS || property == cv::CAP_PROP_AUTOFOCUS)
        return false;
    properties[property] = value;
    return true;
}

double StackStream::get(int property) const
{
    std::lock_guard<std::mutex> guard(lock);
    if (!opened)
        return 0;
    // The camera delivers its own size, whatever was asked.
    if (property == cv::CAP_PROP_FRAME_WIDTH)
        return stack[0].cols;
    if (property == cv::CAP_PROP_FRAME_HEIGHT)
        return stack[0].rows;
    if (property == cv::CAP_PROP_FPS)
        return intervalMs > 0 ? 1000.0 / intervalMs : 0;
    auto it = properties.find(property);
    return it == properties.end() ? 0 : it->second;
}

CameraControlSet StackStream::controls() const
{
    CameraControlSet set = CaptureDevice::controls();
    // readControl() refuses the same three controls, so the two lists must stay in step.
    for (CameraControl c : {CameraControl::Focus, CameraControl::AutoFocus, CameraControl::FocusArea})
        set[int(c)] = ControlInfo{};
    return set;
}

bool StackStream::readControl(CameraControl control, int &value) const
{
    if (control == CameraControl::Focus || control == CameraControl::AutoFocus || control == CameraControl::FocusArea)
        return false;
    return CaptureDevice::readControl(control, value);
}
