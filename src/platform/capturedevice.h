#pragma once
#include "platform/cameracontrols.h"

#include <QString>
#include <opencv2/core.hpp>

// A video capture device as the capture and property threads see it.
//
// Stream calls (open, read, release, and set/get of the frame width, height and
// FOURCC) are serialised by the caller (captureMutex). Everything else, the
// camera controls, plus isOpened() and waitForFrame(), may be called from any
// thread without captureMutex and concurrently with a read: implementations make
// them safe and quick, so that no caller ever waits for a frame to get at them.
class CaptureDevice
{
public:
    virtual ~CaptureDevice() = default;

    // Opens the device with the given enumeration index; `path` is its device
    // node (or the stable link to it) and is preferred where the platform opens
    // devices by name.
    virtual bool open(int index, const QString &path) = 0;
    virtual bool isOpened() const = 0;
    // Blocks until read() can deliver without waiting for the camera, for at most
    // `timeoutMs`; returns whether a frame is ready. The capture thread calls it
    // without captureMutex. Devices that cannot tell return true at once.
    virtual bool waitForFrame(int timeoutMs)
    {
        (void)timeoutMs;
        return true;
    }
    // Reads the next frame into `frame` (reusing its buffer when the size fits);
    // on failure `frame` is left empty and false is returned.
    virtual bool read(cv::Mat &frame) = 0;
    // Capture properties by OpenCV id (cv::CAP_PROP_*).
    virtual bool set(int property, double value) = 0;
    virtual double get(int property) const = 0;
    virtual void release() = 0;

    // The camera controls by meaning (see cameracontrols.h). The defaults speak
    // our own cameras' firmware through set() and get(); a generic camera
    // translates them to its own controls.
    //
    // Writes one pass of setting pairs, in the pass's order (property thread);
    // says which pairs the camera did not take.
    virtual PassResult applySettings(const SettingPairs &pairs);
    // Reads again the control values the camera changes by itself (property
    // thread; may wait for the camera). Devices whose read-backs ask the camera
    // every time have nothing to do.
    virtual void refreshControls() { }
    // The controls the camera has, with range and default in protocol units.
    virtual CameraControlSet controls() const;
    // A control's current value in protocol units; false when the camera lacks
    // it. Never waits for the camera.
    virtual bool readControl(CameraControl control, int &value) const;
    // The frame as the camera's controls want it (flips the camera cannot do).
    virtual void finishFrame(cv::Mat &frame) const { (void)frame; }

    // A FOURCC code as cv::VideoWriter::fourcc makes it, without linking the
    // capture library for it.
    static constexpr int fourcc(char a, char b, char c, char d)
    {
        return (a & 255) | ((b & 255) << 8) | ((c & 255) << 16) | ((d & 255) << 24);
    }

    // Whether `property` is a stream property (needs captureMutex), not a control.
    static bool isStreamProperty(int property)
    {
        return property == 3 || property == 4 || property == 6;  // width, height, FOURCC
    }
};
