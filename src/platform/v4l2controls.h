#pragma once
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

// Camera controls of a V4L2 device node, addressed by OpenCV capture property id.
//
// The program writes the values a Windows camera driver expects; V4L2 counts some
// of them in other units. The table in v4l2controls.cpp is the one place that maps
// a capture property onto the V4L2 control of the same name and converts between
// the two units. Writes are clamped to the range the device reports (and to its
// step); a control the device (or V4L2) lacks is dropped and logged once per
// control and device.
struct V4l2ControlMapping {
    int property;      // cv::CAP_PROP_*
    uint32_t control;  // V4L2_CID_*, 0 where V4L2 has no standard control
    const char *name;
    double (*toDevice)(double programValue);
    double (*fromDevice)(double deviceValue);
};

// Every mapped property; null for properties that are not camera controls.
const V4l2ControlMapping *v4l2Mapping(int property);

struct V4l2ControlRange {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 1;
    bool boolean = false;
};

// The control ioctls on one node (VIDIOC_QUERYCTRL, G_CTRL, S_CTRL); a fake in tests.
class V4l2ControlIo
{
public:
    virtual ~V4l2ControlIo() = default;
    virtual bool query(uint32_t control, V4l2ControlRange &range) = 0;
    virtual bool get(uint32_t control, int32_t &value) = 0;
    virtual bool set(uint32_t control, int32_t value) = 0;
};

// Opens `node` for its controls (a second open beside the streaming one, as any
// V4L2 control tool does); null when it cannot be opened.
std::unique_ptr<V4l2ControlIo> openV4l2ControlNode(const QString &node);

// Thread-safe; never waits for a frame.
class V4l2Controls
{
public:
    V4l2Controls(std::unique_ptr<V4l2ControlIo> io, const QString &device);

    static bool handles(int property) { return v4l2Mapping(property) != nullptr; }
    // Converts, clamps and writes; false when dropped or refused.
    bool set(int property, double value);
    // Reads and converts back; false when the control is missing or unreadable.
    bool get(int property, double &value);

    // Clamps a device value to `range` and its step (what set() writes).
    static int32_t clampToRange(double deviceValue, const V4l2ControlRange &range);

private:
    const V4l2ControlRange *rangeOf(const V4l2ControlMapping &mapping);  // lock held
    void reportMissing(const V4l2ControlMapping &mapping);               // lock held

    std::mutex lock;
    std::unique_ptr<V4l2ControlIo> io;
    QString device;
    std::map<uint32_t, std::unique_ptr<V4l2ControlRange>> ranges;  // null: missing
};
