#pragma once
#include "platform/cameracontrols.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>

// The control ioctls on one node (VIDIOC_QUERYCTRL with QUERYMENU, G_CTRL,
// S_CTRL); a fake in tests.
class V4l2ControlIo
{
public:
    virtual ~V4l2ControlIo() = default;
    // False when the node has no such control (EINVAL) or it is disabled.
    virtual bool query(uint32_t control, V4l2Range &range) = 0;
    virtual bool get(uint32_t control, int32_t &value) = 0;
    // False when the driver refuses (EINVAL, EBUSY, EACCES, ERANGE, ...).
    virtual bool set(uint32_t control, int32_t value) = 0;
};

// Opens `node` for its controls (a second open beside the streaming one, as any
// V4L2 control tool does); null when it cannot be opened.
std::unique_ptr<V4l2ControlIo> openV4l2ControlNode(const QString &node);

// The panel's controls on a generic V4L2 camera, translated by the control table.
//
// load() (at open) asks the node for every control of the table and reads its
// value into a cache; apply() (property thread) writes a pass's settings, mode
// switches before the values they make active, and refreshes the cache from the
// node after each write. Readers (controls(), read()) only copy from the cache,
// so they never wait for an ioctl, however long a write blocks.
//
// A value whose automatic mode is on is kept and written once the mode goes
// manual (the driver ignores or refuses it before). Flips the camera lacks and
// the focus-area size are kept here; finishFrame() flips the frames itself. A
// control the camera lacks is dropped and logged once per control and device.
class V4l2Controls
{
public:
    V4l2Controls(std::unique_ptr<V4l2ControlIo> io, const QString &device);

    void load();
    void apply(const SettingPairs &pairs);

    CameraControlSet controls() const;
    bool read(CameraControl control, int &value) const;
    // Flips `frame` where the program does the camera's flipping.
    void finishFrame(cv::Mat &frame) const;

    // Clamps a device value to `range` and its step (what a write sends).
    static int32_t clampToRange(double deviceValue, const V4l2Range &range);

private:
    struct Entry {
        bool present = false;
        V4l2Range range;
        int32_t value = 0;
    };
    void write(CameraControl control, int value);    // ioLock held
    bool modeIsAutomatic(CameraControl mode) const;  // cacheLock held
    void reportOnce(const CameraControlRow &row, const char *what);

    std::mutex ioLock;  // one ioctl sequence at a time; readers never take it
    std::unique_ptr<V4l2ControlIo> io;
    QString device;

    mutable std::mutex cacheLock;  // everything below, held only for copies
    std::array<Entry, cameraControlCount> entries{};
    std::array<int, cameraControlCount> own{};       // the program's own values
    std::array<bool, cameraControlCount> waiting{};  // a value waits for its mode
    std::array<int, cameraControlCount> waitingValue{};
    mutable cv::Mat flipScratch;  // capture thread only
};
