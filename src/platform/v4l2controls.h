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
    // 0, or the driver's errno (EIO, ETIMEDOUT of a stalled camera, EACCES of a
    // write-only control, ...).
    virtual int get(uint32_t control, int32_t &value) = 0;
    // 0 when the driver took the value, else its errno (EINVAL, EBUSY, EACCES,
    // ERANGE, EIO, EPIPE, ETIMEDOUT, ...).
    virtual int set(uint32_t control, int32_t value) = 0;
};

// Opens `node` for its controls (a second open beside the streaming one, as any
// V4L2 control tool does); null when it cannot be opened.
std::unique_ptr<V4l2ControlIo> openV4l2ControlNode(const QString &node);

// The panel's controls on a generic V4L2 camera, translated by the control table.
//
// load() (at open) asks the node for every control of the table and reads its
// value into a cache; apply() (property thread) writes a pass's settings, mode
// switches before the values they make active, and reads each written control
// back from the node: a write is done only when the driver took it, and the
// cache then holds the camera's value either way. Readers (controls(), read())
// only copy from the cache, so they never wait for an ioctl, however long a
// write blocks.
//
// Values the camera changes by itself (volatile controls, and every value whose
// automatic mode is on) are read again by refresh() (property thread) and always
// right before their mode is switched to manual, so manual starts where
// automatic was.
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
    PassResult apply(const SettingPairs &pairs);
    // Reads again what the camera may have changed by itself.
    void refresh();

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
    enum class Outcome { Done, Waiting, Missing, Refused };
    Outcome write(CameraControl control, int value, PassResult &result, int type);  // ioLock held
    void refreshDependents(CameraControl mode);                                     // ioLock held
    void refreshControl(CameraControl control);                                     // ioLock held
    bool modeIsAutomatic(CameraControl mode) const;                                 // cacheLock held
    void reportOnce(const CameraControlRow &row, const char *what, int error = 0);

    std::mutex ioLock;  // one ioctl sequence at a time; readers never take it
    std::unique_ptr<V4l2ControlIo> io;
    QString device;

    mutable std::mutex cacheLock;  // everything below, held only for copies
    std::array<Entry, cameraControlCount> entries{};
    std::array<int, cameraControlCount> own{};       // the program's own values
    std::array<bool, cameraControlCount> waiting{};  // a value waits for its mode
    std::array<int, cameraControlCount> waitingValue{};
    std::array<int, cameraControlCount> waitingType{};
    mutable cv::Mat flipScratch;  // capture thread only
};
