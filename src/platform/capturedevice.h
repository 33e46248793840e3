#pragma once
#include <QString>
#include <opencv2/core.hpp>

// A video capture device as the capture and property threads see it. Callers
// serialise every call (captureMutex); implementations need no lock of their own
// for these calls.
class CaptureDevice
{
public:
    virtual ~CaptureDevice() = default;

    // Opens the device with the given enumeration index; `path` is its device
    // node (or the stable link to it) and is preferred where the platform opens
    // devices by name.
    virtual bool open(int index, const QString &path) = 0;
    virtual bool isOpened() const = 0;
    // Reads the next frame into `frame` (reusing its buffer when the size fits);
    // on failure `frame` is left empty and false is returned.
    virtual bool read(cv::Mat &frame) = 0;
    // Capture properties by OpenCV id (cv::CAP_PROP_*).
    virtual bool set(int property, double value) = 0;
    virtual double get(int property) const = 0;
    virtual void release() = 0;
};
