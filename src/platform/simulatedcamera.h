#pragma once
#include "platform/capturedevice.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

// A microscope camera without hardware: a synthetic specimen with a depth map,
// blurred by its distance from the focus position, at the requested frame size
// and a camera-like pace. It keeps every property written to it, answers the
// firmware property, and can be unplugged and replugged (a test, or the
// simulated-camera switch of the program, drives it).
//
// The lens moves like a motor: a focus written (or found by automatic focus)
// is reached at setLensSpeed() units per second, swings past the target and
// back in the two frames after it arrives, and rests from the third; and
// lastFrameFocus() tells the lens position the last frame from read() was
// rendered at. Automatic focus
// drives the lens to the sharpest position under the focus-area cell (pan);
// switching it off leaves the lens where it is. With automatic focus on, the
// focus property reads the lens position.
//
// Unlike a real capture backend it is safe to call from several threads.
class SimulatedCamera : public CaptureDevice
{
public:
    SimulatedCamera();

    static QString deviceName();                  // friendly name in the device list
    static QString devicePath();                  // device path in the device list
    static constexpr double firmwareNumber = 12;  // raw value of the tilt property
    static constexpr int defaultFrameIntervalMs = 33;
    static constexpr double defaultLensSpeed = 500;  // focus units per second

    bool open(int index, const QString &path) override;
    bool isOpened() const override;
    bool waitForFrame(int timeoutMs) override;
    bool read(cv::Mat &frame) override;
    bool set(int property, double value) override;
    double get(int property) const override;
    void release() override;

    // A read on an unplugged camera fails, opening it fails, and the device
    // enumeration stops listing it.
    void unplug();
    void replug();
    bool isPluggedIn() const;

    // While held, reads wait (a camera that stalls); unplugging ends the wait.
    void setFramesHeld(bool held);
    // Whether a read is waiting on held frames.
    bool isReaderWaiting() const;

    // Time between frames; 0 delivers a frame on every read at once.
    void setFrameIntervalMs(int ms);
    // Frames delivered since construction.
    long long framesDelivered() const;
    // Lens travel in focus units per second; 0 (or less) moves it at once.
    void setLensSpeed(double unitsPerSecond);
    // Lens position (0...400) the last frame returned by read() shows.
    int lastFrameFocus() const;
    // A paused picture: frames keep coming, each the same as the first one
    // read after pausing (lastFrameFocus() stays with it).
    void setPictureFrozen(bool frozen);
    // Every frame gets fresh noise of up to +-amplitude grey levels per pixel,
    // so that no two frames are alike; 0 (the default) for none.
    void setPictureNoise(int amplitude);
    // The focus in [from, to] whose picture `frame` (from read(), with the
    // properties as they are now) is closest to; -1 for a frame of another
    // size. Ground truth for tests: what a frame really shows.
    int focusShownBy(const cv::Mat &frame, int from, int to);
    // A breathing lens (off by default), as real focus series show it: the
    // picture grows with the focus (1.21 times from 0 to 400) and the stage drifts
    // sideways with it; and blurred detail lies off where it would be sharp, the
    // more the farther it is from the focal plane, one way in front of it and the
    // other way behind it (up to 1.5 % of the width), as through an off-axis
    // aperture. Off, the lens holds the picture still.
    void setBreathing(bool on);
    // While a focus series runs (and in tests of long series) the speck stays
    // out of the picture, so that fused results show the specimen only; the
    // noise goes on.
    void setSpeckHidden(bool hidden) { speckHidden = hidden; }
    bool isSpeckHidden() const { return speckHidden; }
    bool isBreathing() const { return breathing; }
    // Picture to specimen coordinates at `focus` while breathing (a scale about
    // the centre and a shift): where the specimen lies in a frame.
    static cv::Matx23d breathingWarp(int focus, cv::Size size);
    // The specimen sharp everywhere as the camera shows it at `focus` (breathing
    // included when on), without the speck: ground truth for tests.
    cv::Mat sharpView(int focus, cv::Size size);
    // A lens focused by hand (off by default): the camera has no focus control
    // (focus writes are refused, the control list lacks focus and automatic
    // focus) and its lens follows a knob. Knob: turnKnob() turns it (the lens
    // travels there at its speed). Sweep: a hand turns it by itself, 0 -> 400
    // -> 0 over about 12 s at an uneven pace, with a little lateral shake.
    enum class HandFocus { Off, Knob, Sweep };
    void setHandFocus(HandFocus mode);
    HandFocus handFocus() const { return hand; }
    // Turns the knob by `units` (clamped to the lens's travel 0...400).
    void turnKnob(double units);
    // Where the knob stands now.
    double knobPosition() const;
    // The lateral shake of the last frame from read(), pixels.
    cv::Point lastShake() const;
    CameraControlSet controls() const override;
    bool readControl(CameraControl control, int &value) const override;

    // Every value written, in order (property id, value).
    std::vector<std::pair<int, double>> writes() const;
    void clearWrites();

private:
    double value(int property) const;  // caller holds `lock`
    void renderSpecimen(int width, int height);
    void composeFocus(int focus);
    cv::Mat blurLevel(int k) const;  // without its border
    int focusTarget(const std::map<int, double> &props) const;
    // The lens as the frame taken at `now` shows it.
    int moveLens(int target, std::chrono::steady_clock::time_point now);
    int handTarget();
    void shake(const cv::Mat &from, cv::Mat &to, double seconds);
    void addNoise(cv::Mat &frame, long long n) const;
    bool waitForHold(std::chrono::steady_clock::time_point deadline);
    void finish(const std::map<int, double> &props);

    mutable std::mutex lock;  // properties, write log, open state
    std::map<int, double> properties;
    std::vector<std::pair<int, double>> writeLog;
    bool opened = false;
    std::atomic<bool> plugged{true};
    std::atomic<int> intervalMs{defaultFrameIntervalMs};
    std::atomic<long long> delivered{0};
    std::atomic<double> lensSpeed{defaultLensSpeed};
    std::atomic<double> lensNow{200};  // lens position at the last frame
    std::atomic<int> lastFocus{200};
    // When the next frame is due (steady clock, nanoseconds).
    std::atomic<long long> nextFrameNs{0};
    std::atomic<bool> frameReady{false};  // waitForFrame() saw the next frame arrive

    mutable std::mutex holdLock;
    std::condition_variable holdWake;
    bool held = false;
    bool readerWaiting = false;

    // Render state, touched by read() only (one reader at a time).
    std::mutex renderLock;
    std::chrono::steady_clock::time_point lensTime;
    double lens = 200;
    int lensTarget = 200;
    double travelFrom = 200;  // where the lens set off for lensTarget
    int swingFrame = 2;       // frames shown since the lens arrived, while it swings
    std::atomic<bool> frozen{false};
    cv::Mat frozenFrame;
    std::atomic<int> noise{0};
    cv::Size specimenSize;
    cv::Mat depth;  // CV_16U, focus units 0...400
    // Sharp first, CV_8UC3, each with a border of blurPad pixels on every side
    // so that a level can be read at an offset without a bounds check.
    std::vector<cv::Mat> blurred;
    int blurPad = 0;
    int composedFocus = -1;
    bool composedBreathing = false;
    std::atomic<bool> breathing{false};
    std::atomic<bool> speckHidden{false};
    cv::Mat composed;
    cv::Mat unwarped;  // the composed picture before breathing moves it
    std::vector<double> finishedKey;
    cv::Mat zoomScratch, colourScratch;
    cv::Mat finished;

    std::atomic<HandFocus> hand{HandFocus::Off};
    std::atomic<double> knob{200};
    std::chrono::steady_clock::time_point sweepStart;  // render state
    std::atomic<int> shakeX{0}, shakeY{0};
};
