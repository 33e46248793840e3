#include "platform/simulatedcamera.h"

#include "platform/cameracontrols.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

namespace {

constexpr int blurLevels = 5;      // sharp copy plus four blurred ones
constexpr int focusPerLevel = 35;  // focus units from sharp to the next blur level
constexpr int maxSide = 8192;
// Breathing: the picture scale at the ends of the focus travel is 1.1 and 1/1.1.
constexpr double breathingEndScale = 1.1;
// Blurred detail at the strongest blur lies this share of the frame width off,
// along (0.8, 0.6) behind the focal plane and the opposite way in front of it.
constexpr double defocusShift = 0.015;

// Values of a freshly powered camera.
const std::map<int, double> &defaults()
{
    static const std::map<int, double> values = {
        {cv::CAP_PROP_FRAME_WIDTH, 1920},
        {cv::CAP_PROP_FRAME_HEIGHT, 1080},
        {cv::CAP_PROP_FOURCC, CaptureDevice::fourcc('M', 'J', 'P', 'G')},
        {cv::CAP_PROP_BRIGHTNESS, 50},
        {cv::CAP_PROP_CONTRAST, 50},
        {cv::CAP_PROP_SATURATION, 50},
        {cv::CAP_PROP_HUE, 50},
        {cv::CAP_PROP_GAIN, 0},
        {cv::CAP_PROP_EXPOSURE, -7},
        {cv::CAP_PROP_SHARPNESS, 8},
        {cv::CAP_PROP_GAMMA, 2048},
        {cv::CAP_PROP_WHITE_BALANCE_BLUE_U, 4600},
        {cv::CAP_PROP_WHITE_BALANCE_RED_V, 4600},
        {cv::CAP_PROP_ZOOM, 1},
        {cv::CAP_PROP_FOCUS, 200},
        {cv::CAP_PROP_BACKLIGHT, 4 | 8},  // automatic white balance and exposure
        {cv::CAP_PROP_PAN, 9 * 256 + 8},  // centre cell of the focus grid
        {cv::CAP_PROP_ROLL, 2048},
        {cv::CAP_PROP_IRIS, 20480},
        {cv::CAP_PROP_AUTOFOCUS, 1},
    };
    return values;
}

// Colour matrix (3x4, blue-green-red) for the picture settings; identity when
// everything is neutral.
cv::Matx34d colourMatrix(const std::map<int, double> &p)
{
    auto v = [&p](int id) { return p.at(id); };
    auto property = [](CameraControl c) { return controlRow(c).property; };
    auto on = [&v, &property](CameraControl c) { return (int(v(property(c))) & controlRow(c).flag) != 0; };

    cv::Matx33d gains = cv::Matx33d::eye();
    if (!on(CameraControl::AutoWhiteBalance)) {  // manual white balance: blue, green, red gains
        gains(0, 0) = v(property(CameraControl::BlueGain)) / 20480.0;
        gains(1, 1) = v(property(CameraControl::GreenGain)) / 2048.0;
        gains(2, 2) = v(property(CameraControl::RedGain)) / 2048.0;
    }
    if (!on(CameraControl::AutoExposure)) {  // manual exposure
        const double e = std::pow(2.0, (v(cv::CAP_PROP_EXPOSURE) + 7) / 3.0) * (1 + v(cv::CAP_PROP_GAIN) / 25.0);
        gains = gains * e;
    }

    const double s = v(cv::CAP_PROP_SATURATION) / 50.0;
    const cv::Vec3d lum(0.114, 0.587, 0.299);
    cv::Matx33d sat;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            sat(r, c) = (1 - s) * lum[c] + (r == c ? s : 0);

    // Hue turns the colours about the grey axis.
    const double a = (v(cv::CAP_PROP_HUE) - 50) / 50.0 * CV_PI;
    const double cs = std::cos(a), k = (1 - cs) / 3, q = std::sin(a) / std::sqrt(3.0);
    const cv::Matx33d hue(cs + k, k - q, k + q, k + q, cs + k, k - q, k - q, k + q, cs + k);

    const double contrast = v(cv::CAP_PROP_CONTRAST) / 50.0;
    const double offset = 128 * (1 - contrast) + (v(cv::CAP_PROP_BRIGHTNESS) - 50) * 2;
    const cv::Matx33d m = (hue * sat * gains) * contrast;
    cv::Matx34d out;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out(r, c) = m(r, c);
        out(r, 3) = offset;
    }
    return out;
}

bool isDiagonal(const cv::Matx34d &m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != c && std::abs(m(r, c)) > 1e-9)
                return false;
    return true;
}

// Index into 0...n-1 mirrored at the ends as cv::BORDER_REFLECT does (fedcba|abcdef).
int reflect(int i, int n)
{
    if (n == 1)
        return 0;
    while (i < 0 || i >= n)
        i = i < 0 ? -i - 1 : 2 * n - i - 1;
    return i;
}

// Bilinear resampling of a CV_8UC3 picture by a picture -> source map made of a
// scale and a shift, with mirrored borders: what cv::warpAffine with
// WARP_INVERSE_MAP and BORDER_REFLECT does for such a map, but separable and
// serial (the capture thread must not wake OpenCV's pool). An identity map
// copies exactly.
void warpScaleShift(const cv::Mat &src, cv::Mat &dst, const cv::Matx23d &w)
{
    CV_Assert(src.type() == CV_8UC3 && !src.empty() && w(0, 1) == 0 && w(1, 0) == 0);
    CV_Assert(dst.data != src.data);
    dst.create(src.size(), CV_8UC3);
    const int cols = src.cols, rows = src.rows;
    // Source position along x, 8-bit weights: the same for every row.
    std::vector<int> left(cols), right(cols), weight(cols);
    auto split = [](double at, int n, int &a, int &b, int &t) {
        int i = int(std::floor(at));
        t = int(std::lround((at - i) * 256));
        if (t == 256) {
            ++i;
            t = 0;
        }
        a = reflect(i, n);
        b = reflect(i + 1, n);
    };
    for (int x = 0; x < cols; ++x) {
        split(w(0, 0) * x + w(0, 2), cols, left[x], right[x], weight[x]);
        left[x] *= 3;
        right[x] *= 3;
    }
    std::vector<uchar> line(size_t(3 * cols));  // the blend of the two source rows
    for (int y = 0; y < rows; ++y) {
        int top, bottom, t;
        split(w(1, 1) * y + w(1, 2), rows, top, bottom, t);
        const uchar *a = src.ptr(top), *b = src.ptr(bottom);
        const uchar *l = a;
        if (t != 0) {
            uchar *blend = line.data();
            for (int i = 0; i < 3 * cols; ++i)
                blend[i] = uchar((a[i] * (256 - t) + b[i] * t + 128) >> 8);
            l = blend;
        }
        // The three channels of a pixel in 16-bit lanes of one word: a lane
        // never exceeds 255 * 256 + 128, so one multiply weighs all three.
        auto pixel = [l](int i) {
            return std::uint64_t(l[i]) | std::uint64_t(l[i + 1]) << 16 | std::uint64_t(l[i + 2]) << 32;
        };
        uchar *out = dst.ptr(y);
        for (int x = 0; x < cols; ++x, out += 3) {
            const std::uint64_t u = std::uint64_t(weight[x]);
            const std::uint64_t v = (pixel(left[x]) * (256 - u) + pixel(right[x]) * u + 0x0000008000800080ull) >> 8;
            out[0] = uchar(v);
            out[1] = uchar(v >> 16);
            out[2] = uchar(v >> 32);
        }
    }
}

bool isIdentity(const cv::Matx34d &m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::abs(m(r, c) - (r == c ? 1.0 : 0.0)) > 1e-6)
                return false;
    return true;
}

}  // namespace

SimulatedCamera::SimulatedCamera() : properties(defaults()) { }

QString SimulatedCamera::deviceName()
{
    return QStringLiteral("Keltra_Simulator");
}

QString SimulatedCamera::devicePath()
{
    return QStringLiteral("simulated://Keltra_Simulator");
}

bool SimulatedCamera::open(int, const QString &)
{
    if (!plugged)
        return false;
    std::lock_guard<std::mutex> guard(lock);
    opened = true;
    return true;
}

bool SimulatedCamera::isOpened() const
{
    std::lock_guard<std::mutex> guard(lock);
    return opened;
}

void SimulatedCamera::release()
{
    std::lock_guard<std::mutex> guard(lock);
    opened = false;
}

bool SimulatedCamera::set(int property, double v)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!opened || property == cv::CAP_PROP_TILT)  // the firmware number is read-only
        return false;
    // A lens focused by hand: the camera has nothing to write focus to.
    if (hand != HandFocus::Off
        && (property == cv::CAP_PROP_FOCUS || property == cv::CAP_PROP_AUTOFOCUS || property == cv::CAP_PROP_PAN))
        return false;
    if (property == cv::CAP_PROP_FRAME_WIDTH || property == cv::CAP_PROP_FRAME_HEIGHT)
        v = std::clamp(std::round(v), 16.0, double(maxSide));
    // Leaving automatic focus keeps the lens where the automatic focus put it.
    if (property == cv::CAP_PROP_AUTOFOCUS && v == 0 && value(cv::CAP_PROP_AUTOFOCUS) != 0)
        properties[cv::CAP_PROP_FOCUS] = std::round(lensNow.load());
    properties[property] = v;
    writeLog.emplace_back(property, v);
    return true;
}

double SimulatedCamera::get(int property) const
{
    std::lock_guard<std::mutex> guard(lock);
    if (!opened)
        return 0;  // what a closed cv::VideoCapture answers
    if (property == cv::CAP_PROP_TILT)
        return firmwareNumber;
    if (property == cv::CAP_PROP_FPS)
        return intervalMs > 0 ? 1000.0 / intervalMs : 0;
    if (property == cv::CAP_PROP_FOCUS && value(cv::CAP_PROP_AUTOFOCUS) != 0)
        return std::round(lensNow.load());
    return value(property);
}

double SimulatedCamera::value(int property) const
{
    auto it = properties.find(property);
    return it == properties.end() ? -1 : it->second;
}

void SimulatedCamera::unplug()
{
    std::lock_guard<std::mutex> guard(holdLock);
    plugged = false;
    holdWake.notify_all();
}

void SimulatedCamera::setFramesHeld(bool on)
{
    std::lock_guard<std::mutex> guard(holdLock);
    held = on;
    holdWake.notify_all();
}

bool SimulatedCamera::isReaderWaiting() const
{
    std::lock_guard<std::mutex> guard(holdLock);
    return readerWaiting;
}

void SimulatedCamera::replug()
{
    plugged = true;
}

bool SimulatedCamera::isPluggedIn() const
{
    return plugged;
}

void SimulatedCamera::setFrameIntervalMs(int ms)
{
    intervalMs = std::max(0, ms);
}

long long SimulatedCamera::framesDelivered() const
{
    return delivered;
}

void SimulatedCamera::setLensSpeed(double unitsPerSecond)
{
    lensSpeed = unitsPerSecond;
}

int SimulatedCamera::lastFrameFocus() const
{
    return lastFocus;
}

std::vector<std::pair<int, double>> SimulatedCamera::writes() const
{
    std::lock_guard<std::mutex> guard(lock);
    return writeLog;
}

void SimulatedCamera::clearWrites()
{
    std::lock_guard<std::mutex> guard(lock);
    writeLog.clear();
}

bool SimulatedCamera::read(cv::Mat &frame)
{
    std::lock_guard<std::mutex> render(renderLock);
    std::map<int, double> props;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (opened)
            props = properties;
    }
    if (props.empty() || !plugged) {
        frame.release();
        return false;
    }

    // A frame that waitForFrame() saw arrive is read without waiting again, as
    // a real device's buffer is once poll() said so.
    if (!frameReady.exchange(false))
        waitForHold(std::chrono::steady_clock::time_point::max());

    // Camera pace: a frame every interval, never a burst to catch up. A sensor
    // takes the frame at its time (now, when read late), however long this
    // thread then takes to get to it: two frames of a moving lens are always an
    // interval of travel apart.
    const int interval = intervalMs;
    auto exposure = std::chrono::steady_clock::now();
    if (interval > 0) {
        using namespace std::chrono;
        const auto now = exposure;
        const auto due = steady_clock::time_point(nanoseconds(nextFrameNs.load()));
        if (due > now)
            std::this_thread::sleep_until(due);
        exposure = std::max(due, now);
        const auto next = exposure + milliseconds(interval);
        nextFrameNs = duration_cast<nanoseconds>(next.time_since_epoch()).count();
    }
    if (!plugged) {  // pulled out while the frame was on its way
        frame.release();
        return false;
    }
    // The frame shows the settings as they are when it is taken.
    {
        std::lock_guard<std::mutex> guard(lock);
        if (opened)
            props = properties;
    }

    const cv::Size size(int(props.at(cv::CAP_PROP_FRAME_WIDTH)), int(props.at(cv::CAP_PROP_FRAME_HEIGHT)));
    if (!frozen)
        frozenFrame.release();
    else if (frozenFrame.size() == size) {
        frozenFrame.copyTo(frame);  // paused: the lens moves on unseen
        ++delivered;
        return true;
    }
    if (size != specimenSize)
        renderSpecimen(size.width, size.height);
    const bool byHand = hand != HandFocus::Off;
    const int focus = moveLens(byHand ? handTarget() : focusTarget(props), exposure);
    if (focus != composedFocus || breathing != composedBreathing)
        composeFocus(focus);
    finish(props);

    if (hand == HandFocus::Sweep)
        shake(finished, frame, std::chrono::duration<double>(std::chrono::steady_clock::now() - sweepStart).count());
    else
        finished.copyTo(frame);
    // A speck drifting through the field keeps the live picture visibly live.
    const long long n = delivered++;
    const double scale = std::sqrt(double(size.area()) / (1920.0 * 1080.0));
    const cv::Point speck(int(size.width * (0.5 + 0.3 * std::cos(n * 0.02))),
                          int(size.height * (0.5 + 0.3 * std::sin(n * 0.031))));
    if (!speckHidden)
        cv::circle(frame, speck, std::max(2, int(5 * scale)), cv::Scalar(30, 30, 30), cv::FILLED, cv::LINE_AA);
    addNoise(frame, n);
    if (frozen)
        frame.copyTo(frozenFrame);
    return true;
}

void SimulatedCamera::renderSpecimen(int width, int height)
{
    specimenSize = cv::Size(width, height);
    composedFocus = -1;
    finishedKey.clear();

    const cv::Size size(width, height);
    // A 16:9 sensor: every 16:9 size shows the same field, other ratios a crop of
    // it (4:3 loses the sides), as real cameras do; a feature then spans pixels
    // by the side kept whole.
    const double s = std::max(width / 1920.0, height / 1080.0);
    auto px = [s](double v) { return std::max(1, int(std::lround(v * s))); };
    cv::RNG rng(20190715);

    // Substrate: a mottled green with fine grain, so that blur is visible everywhere.
    cv::Mat mottle(std::max(2, height / 24), std::max(2, width / 24), CV_8UC3);
    rng.fill(mottle, cv::RNG::UNIFORM, 0, 50);
    cv::Mat base;
    cv::resize(mottle, base, size, 0, 0, cv::INTER_LINEAR);
    base += cv::Scalar(40, 85, 55);
    cv::Mat grain(std::max(1, height / 2), std::max(1, width / 2), CV_8UC3);
    rng.fill(grain, cv::RNG::UNIFORM, 0, 45);
    cv::Mat grainFull;
    cv::resize(grain, grainFull, size, 0, 0, cv::INTER_NEAREST);
    base += grainFull;

    // Raised parts of the specimen stand above the tilted substrate.
    cv::Mat raised = cv::Mat::zeros(size, CV_8U);
    const cv::Scalar copper(70, 150, 210), pad(90, 185, 235), hole(25, 35, 30);
    const int pitch = px(160);
    for (int y = pitch / 2; y < height; y += pitch)
        cv::line(base, {0, y}, {width, y + pitch / 3}, copper, px(7), cv::LINE_AA);
    for (int y = pitch / 2; y < height; y += pitch) {
        for (int x = pitch / 2; x < width; x += pitch) {
            cv::circle(base, {x, y}, px(24), pad, cv::FILLED, cv::LINE_AA);
            cv::circle(base, {x, y}, px(9), hole, cv::FILLED, cv::LINE_AA);
            cv::circle(raised, {x, y}, px(24), cv::Scalar(1), cv::FILLED);
        }
    }
    const cv::Point centre(width / 2, height / 2);
    for (int r : {110, 150, 190})
        cv::circle(base, centre, px(r), cv::Scalar(235, 235, 235), px(3), cv::LINE_AA);

    // A scale bar with ticks, and a label.
    const cv::Point bar(px(60), height - px(70));
    const int barLength = px(500);
    cv::line(base, bar, bar + cv::Point(barLength, 0), cv::Scalar(250, 250, 250), px(4));
    for (int i = 0; i <= 10; ++i) {
        const int x = bar.x + barLength * i / 10;
        const int tick = px(i % 5 == 0 ? 28 : 14);
        cv::line(base, {x, bar.y}, {x, bar.y - tick}, cv::Scalar(250, 250, 250), px(3));
    }
    cv::putText(base, "1 mm", bar + cv::Point(barLength + px(16), 0), cv::FONT_HERSHEY_SIMPLEX, 1.1 * s,
                cv::Scalar(250, 250, 250), px(2), cv::LINE_AA);
    cv::putText(base, "KELTRA SIMULATOR", {px(50), px(80)}, cv::FONT_HERSHEY_SIMPLEX, 1.6 * s,
                cv::Scalar(240, 240, 240), px(3), cv::LINE_AA);

    // Depth: the substrate tilts from left to right over most of the focus travel.
    cv::Mat ramp(1, width, CV_32F);
    for (int x = 0; x < width; ++x)
        ramp.at<float>(x) = 60.0f + 280.0f * float(x) / float(std::max(1, width - 1));
    cv::Mat depthF;
    cv::repeat(ramp, height, 1, depthF);
    cv::add(depthF, cv::Scalar(25), depthF, raised);
    depthF.convertTo(depth, CV_16U);

    // Blurred copies through a pyramid: cheap at every frame size. Each gets a
    // border as wide as the largest defocus offset.
    blurPad = int(std::ceil(defocusShift * width)) + 1;
    blurred.assign(blurLevels, cv::Mat());
    for (int k = 0; k < blurLevels; ++k) {
        cv::Mat level;  // not a header of base: resize would write into it
        if (k == 0) {
            level = base;
        } else {
            cv::Mat small;
            cv::resize(base, small, cv::Size(std::max(1, width >> k), std::max(1, height >> k)), 0, 0, cv::INTER_AREA);
            cv::GaussianBlur(small, small, cv::Size(3, 3), 0);
            cv::resize(small, level, size, 0, 0, cv::INTER_LINEAR);
        }
        cv::copyMakeBorder(level, blurred[k], blurPad, blurPad, blurPad, blurPad, cv::BORDER_REFLECT);
    }
}

cv::Mat SimulatedCamera::blurLevel(int k) const
{
    return blurred[k](cv::Rect(blurPad, blurPad, specimenSize.width, specimenSize.height));
}

bool SimulatedCamera::waitForHold(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> hold(holdLock);
    readerWaiting = held;
    const auto released = [this] { return !held || !plugged; };
    bool ok;
    if (deadline == std::chrono::steady_clock::time_point::max()) {
        holdWake.wait(hold, released);
        ok = true;
    } else {
        ok = holdWake.wait_until(hold, deadline, released);
    }
    readerWaiting = false;
    return ok;
}

bool SimulatedCamera::waitForFrame(int timeoutMs)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(std::max(0, timeoutMs));
    if (!waitForHold(deadline))
        return false;
    if (!plugged || intervalMs <= 0) {
        frameReady = plugged.load();
        return true;  // an unplugged camera's read fails at once
    }
    const auto due = steady_clock::time_point(nanoseconds(nextFrameNs.load()));
    if (due > deadline) {
        std::this_thread::sleep_until(deadline);
        return false;
    }
    std::this_thread::sleep_until(due);
    frameReady = true;
    return true;
}

int SimulatedCamera::moveLens(int target, std::chrono::steady_clock::time_point now)
{
    const double speed = lensSpeed;
    if (target != lensTarget) {
        lensTarget = target;
        travelFrom = lens;
        swingFrame = 2;  // a new move ends the swing of the last one
    }
    const bool wasMoving = lens != target;
    if (speed <= 0 || lensTime == std::chrono::steady_clock::time_point()) {
        lens = target;
    } else {
        const double step = speed * std::max(0.0, std::chrono::duration<double>(now - lensTime).count());
        lens = target > lens ? std::min(double(target), lens + step) : std::max(double(target), lens - step);
        if (wasMoving && lens == target)
            swingFrame = 0;  // arrived with this frame
    }
    lensTime = std::max(lensTime, now);
    lensNow = lens;
    // A motor overshoots: the frame it arrives with shows the lens past the
    // target (a quarter of the travel, at most 3 units), the next one short of
    // it by half that; from the third frame on it rests.
    double shown = lens;
    if (hand != HandFocus::Off)
        swingFrame = 2;  // a hand does not overshoot
    if (swingFrame < 2) {
        const double travel = target - travelFrom;
        const double swing = std::copysign(std::min(3.0, 0.25 * std::abs(travel)), travel);
        shown += swingFrame == 0 ? swing : -0.5 * swing;
        ++swingFrame;
    }
    const int focus = std::clamp(int(std::lround(shown)), 0, 400);
    lastFocus = focus;
    return focus;
}

void SimulatedCamera::setHandFocus(HandFocus mode)
{
    std::lock_guard<std::mutex> render(renderLock);
    hand = mode;
    sweepStart = std::chrono::steady_clock::now();
    knob = lens;
}

void SimulatedCamera::turnKnob(double units)
{
    double now = knob.load();
    while (!knob.compare_exchange_weak(now, std::clamp(now + units, 0.0, 400.0))) { }
}

double SimulatedCamera::knobPosition() const
{
    return knob;
}

cv::Point SimulatedCamera::lastShake() const
{
    return {shakeX.load(), shakeY.load()};
}

int SimulatedCamera::handTarget()
{
    if (hand == HandFocus::Sweep) {
        // Up and down in 12 s; the pace swings between 0.4 and 1.6 times the
        // mean, as a hand turns a knob.
        constexpr double period = 12.0;
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - sweepStart).count();
        const double phase = std::fmod(t, period) / period;  // 0...1
        const double u = phase < 0.5 ? 2 * phase : 2 - 2 * phase;
        constexpr double pi = 3.14159265358979323846, k = 3, unevenness = 0.6;
        const double f = u - unevenness * std::sin(2 * pi * k * u) / (2 * pi * k);
        knob = std::clamp(400 * f, 0.0, 400.0);
    }
    return int(std::lround(knob.load()));
}

void SimulatedCamera::shake(const cv::Mat &from, cv::Mat &to, double seconds)
{
    // A hand on the knob shakes the picture by a pixel or two (more at larger sizes).
    const double s = std::max(1.0, std::sqrt(double(from.total()) / (1920.0 * 1080.0)));
    const int dx = int(std::lround(s * (1.4 * std::sin(seconds * 7.3) + 0.8 * std::sin(seconds * 17.9))));
    const int dy = int(std::lround(s * (1.1 * std::sin(seconds * 5.1 + 1) + 0.7 * std::sin(seconds * 13.3))));
    shakeX = dx;
    shakeY = dy;
    to.create(from.size(), from.type());
    const int cn = from.channels(), w = from.cols;
    for (int y = 0; y < from.rows; ++y) {
        const uchar *src = from.ptr(std::clamp(y - dy, 0, from.rows - 1));
        uchar *dst = to.ptr(y);
        // Edges repeated where the picture moved away.
        const int first = std::clamp(dx, 0, w), last = std::clamp(w + dx, 0, w);
        for (int x = 0; x < first; ++x)
            std::memcpy(dst + cn * x, src, size_t(cn));
        std::memcpy(dst + cn * first, src + cn * (first - dx), size_t(cn) * size_t(last - first));
        for (int x = last; x < w; ++x)
            std::memcpy(dst + cn * x, src + cn * (w - 1), size_t(cn));
    }
}

CameraControlSet SimulatedCamera::controls() const
{
    CameraControlSet set = CaptureDevice::controls();
    if (hand != HandFocus::Off) {
        set[int(CameraControl::Focus)] = ControlInfo{};
        set[int(CameraControl::AutoFocus)] = ControlInfo{};
        set[int(CameraControl::FocusArea)] = ControlInfo{};
    }
    return set;
}

bool SimulatedCamera::readControl(CameraControl control, int &v) const
{
    if (hand != HandFocus::Off
        && (control == CameraControl::Focus || control == CameraControl::AutoFocus
            || control == CameraControl::FocusArea))
        return false;
    return CaptureDevice::readControl(control, v);
}

void SimulatedCamera::setPictureFrozen(bool on)
{
    frozen = on;
}

void SimulatedCamera::setPictureNoise(int amplitude)
{
    noise = std::clamp(amplitude, 0, 127);
}

void SimulatedCamera::addNoise(cv::Mat &frame, long long n) const
{
    const int a = noise;
    if (a <= 0)
        return;
    // Serial like the rest of read(); a cheap generator is plenty for noise.
    std::uint32_t state = std::uint32_t(n * 2654435761u) | 1u;
    const std::uint32_t span = std::uint32_t(2 * a + 1);
    for (int y = 0; y < frame.rows; ++y) {
        uchar *p = frame.ptr(y);
        for (int x = 0; x < frame.cols * frame.channels(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            p[x] = cv::saturate_cast<uchar>(int(p[x]) + int(state % span) - a);
        }
    }
}

int SimulatedCamera::focusShownBy(const cv::Mat &frame, int from, int to)
{
    std::lock_guard<std::mutex> render(renderLock);
    std::map<int, double> props;
    {
        std::lock_guard<std::mutex> guard(lock);
        props = properties;
    }
    const cv::Size size(int(props.at(cv::CAP_PROP_FRAME_WIDTH)), int(props.at(cv::CAP_PROP_FRAME_HEIGHT)));
    if (frame.size() != size || frame.type() != CV_8UC3)
        return -1;
    if (size != specimenSize)
        renderSpecimen(size.width, size.height);
    int best = -1;
    double bestDistance = 0;
    for (int focus = std::max(0, from); focus <= std::min(400, to); ++focus) {
        composeFocus(focus);
        finish(props);
        const double d = cv::norm(frame, finished, cv::NORM_L1);
        if (best < 0 || d < bestDistance) {
            best = focus;
            bestDistance = d;
        }
    }
    return best;
}

int SimulatedCamera::focusTarget(const std::map<int, double> &props) const
{
    if (props.at(cv::CAP_PROP_AUTOFOCUS) == 0)
        return std::clamp(int(props.at(cv::CAP_PROP_FOCUS)), 0, 400);
    // Automatic focus settles on the specimen under the chosen focus-area cell.
    const int cell = int(props.at(cv::CAP_PROP_PAN));
    const int column = std::clamp(cell / 256, 1, 17), row = std::clamp(cell % 256, 1, 15);
    const int x = std::clamp(int((column - 0.5) / 17 * depth.cols), 0, depth.cols - 1);
    const int y = std::clamp(int((row - 0.5) / 15 * depth.rows), 0, depth.rows - 1);
    return depth.at<ushort>(y, x);
}

void SimulatedCamera::composeFocus(int focus)
{
    composedFocus = focus;
    composedBreathing = breathing;
    finishedKey.clear();
    cv::Mat &out = composedBreathing ? unwarped : composed;
    out.create(specimenSize, CV_8UC3);
    const int maxLevel = blurLevels - 1;
    // Blur level (8.8 fixed point) by distance from focus, looked up per pixel.
    int levels[65536 / 64];
    const int lutSize = int(sizeof levels / sizeof levels[0]);
    for (int d = 0; d < lutSize; ++d)
        levels[d] = std::min(d * 256 / focusPerLevel, maxLevel * 256 - 1);
    // Where each blur level is read from, in front of the focal plane (side 0)
    // and behind it (side 1): a breathing lens moves blurred detail off, the
    // more the blurrier, a still lens does not.
    int dx[2][blurLevels] = {}, dy[2][blurLevels] = {};
    if (composedBreathing) {
        const double far = defocusShift * specimenSize.width;
        for (int k = 1; k < blurLevels; ++k) {
            dx[1][k] = std::min(blurPad, int(std::lround(0.8 * far * k / maxLevel)));
            dy[1][k] = std::min(blurPad, int(std::lround(0.6 * far * k / maxLevel)));
            dx[0][k] = -dx[1][k];
            dy[0][k] = -dy[1][k];
        }
    }
    // Serial on purpose: it runs in the capture thread, which must not wake
    // OpenCV's worker pool (and a race checker cannot follow the pool's hand-over).
    const uchar *rows[2][blurLevels];
    for (int y = 0; y < out.rows; ++y) {
        const ushort *depthRow = depth.ptr<ushort>(y);
        // Reading a level at (x - dx, y - dy) moves its picture by (dx, dy).
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < blurLevels; ++k)
                rows[side][k] = blurred[k].ptr(blurPad + y - dy[side][k]) + 3 * (blurPad - dx[side][k]);
        uchar *o = out.ptr(y);
        for (int x = 0; x < out.cols; ++x, o += 3) {
            const int d = int(depthRow[x]) - focus;
            const uchar *const *side = rows[d > 0];
            const int level = levels[std::min(std::abs(d), lutSize - 1)];
            const int i = level >> 8, t = level & 255;
            const uchar *a = side[i] + 3 * x;
            const uchar *b = side[i + 1] + 3 * x;
            o[0] = uchar(a[0] + (((b[0] - a[0]) * t + 128) >> 8));
            o[1] = uchar(a[1] + (((b[1] - a[1]) * t + 128) >> 8));
            o[2] = uchar(a[2] + (((b[2] - a[2]) * t + 128) >> 8));
        }
    }
    if (composedBreathing)
        warpScaleShift(unwarped, composed, breathingWarp(focus, specimenSize));
}

void SimulatedCamera::setBreathing(bool on)
{
    breathing = on;
}

cv::Matx23d SimulatedCamera::breathingWarp(int focus, cv::Size size)
{
    // The scale grows by the same factor per focus unit, 1/1.1 at 0 to 1.1 at 400
    // about the centre; the stage drifts about 5 pixels right and 3.5 up per 100
    // focus units at 1080p.
    const double d = focus - 200;
    const double s = std::pow(breathingEndScale, d / 200);
    const double k = std::sqrt(double(size.area()) / (1920.0 * 1080.0));
    const double cx = 0.5 * (size.width - 1), cy = 0.5 * (size.height - 1);
    // Picture pixel -> specimen pixel.
    return cv::Matx23d(1 / s, 0, cx - (cx + 0.05 * d * k) / s, 0, 1 / s, cy - (cy - 0.035 * d * k) / s);
}

cv::Mat SimulatedCamera::sharpView(int focus, cv::Size size)
{
    std::lock_guard<std::mutex> render(renderLock);
    if (size != specimenSize)
        renderSpecimen(size.width, size.height);
    cv::Mat view;
    if (breathing)
        warpScaleShift(blurLevel(0), view, breathingWarp(focus, size));
    else
        view = blurLevel(0).clone();
    return view;
}

void SimulatedCamera::finish(const std::map<int, double> &props)
{
    const cv::Matx34d colour = colourMatrix(props);
    std::vector<double> key(colour.val, colour.val + 12);
    key.push_back(props.at(cv::CAP_PROP_ZOOM));
    key.push_back(props.at(cv::CAP_PROP_BACKLIGHT));
    if (key == finishedKey && !finished.empty())
        return;
    finishedKey = key;

    cv::Mat picture = composed;
    const double zoom = 1 + (std::clamp(props.at(cv::CAP_PROP_ZOOM), 1.0, 130.0) - 1) * 3 / 129;
    if (zoom > 1.001) {
        const cv::Size crop(std::max(1, int(picture.cols / zoom)), std::max(1, int(picture.rows / zoom)));
        const cv::Rect roi((picture.cols - crop.width) / 2, (picture.rows - crop.height) / 2, crop.width, crop.height);
        cv::resize(picture(roi), zoomScratch, picture.size(), 0, 0, cv::INTER_LINEAR);
        picture = zoomScratch;
    }
    if (!isIdentity(colour)) {
        // Kept between frames: large buffers come as fresh pages every time.
        cv::Mat &coloured = colourScratch;
        if (isDiagonal(colour)) {
            // Brightness, contrast, gains: one table per channel, far cheaper.
            uchar table[3][256];
            for (int v = 0; v < 256; ++v)
                for (int c = 0; c < 3; ++c)
                    table[c][v] = cv::saturate_cast<uchar>(colour(c, c) * v + colour(c, 3));
            coloured.create(picture.size(), CV_8UC3);
            for (int y = 0; y < picture.rows; ++y) {
                const uchar *in = picture.ptr(y);
                uchar *out = coloured.ptr(y);
                for (int x = 0; x < 3 * picture.cols; x += 3) {
                    out[x] = table[0][in[x]];
                    out[x + 1] = table[1][in[x + 1]];
                    out[x + 2] = table[2][in[x + 2]];
                }
            }
        } else {
            cv::transform(picture, coloured, cv::Mat(colour));
        }
        picture = coloured;
    }
    const int flags = int(props.at(controlRow(CameraControl::VerticalFlip).property));
    const bool vertical = flags & controlRow(CameraControl::VerticalFlip).flag;
    const bool horizontal = flags & controlRow(CameraControl::HorizontalFlip).flag;
    if (vertical || horizontal)
        cv::flip(picture, finished, vertical && horizontal ? -1 : (vertical ? 0 : 1));
    else
        picture.copyTo(finished);
}
