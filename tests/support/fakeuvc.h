#pragma once
// Generic UVC cameras without hardware, modelled on the control listings of two
// real ones (tests/data/uvc, as `v4l2-ctl --list-ctrls` prints them): the
// control ioctls of a node, and a camera around them.
#include "platform/capturedevice.h"
#include "platform/v4l2controls.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

// The listing files of the two cameras.
QString microscopeListing();  // generic microscope chip, "USB 2.0 Camera"
QString webcamListing();      // 1080p webcam with a focus motor, "HD USB Camera"

// A node's controls as a listing gives them. Like uvcvideo: a control it lacks
// answers EINVAL, a write to an inactive one (its automatic mode on) EBUSY, to
// a read-only one EACCES, a read of a write-only one EACCES; auto-update
// controls are flagged volatile. Every write is logged as "name=value"; a
// refused one as "name=value refused".
//
// What a camera does besides: a request that fails with an errno (once, or
// every time), and values the camera sets by itself while their automatic
// mode is on (drift()).
class FakeUvcNode : public V4l2ControlIo
{
public:
    // Null when the listing cannot be read.
    static std::shared_ptr<FakeUvcNode> fromListing(const QString &path);

    bool query(uint32_t control, V4l2Range &range) override;
    int get(uint32_t control, int32_t &value) override;
    int set(uint32_t control, int32_t value) override;

    // Writes of `name` fail with `error` (EIO, EPIPE, ETIMEDOUT, ...): the next
    // one only, or every one until cleared with error 0.
    void failWrites(const QString &name, int error, bool always = true);
    // The same for reads.
    void failReads(const QString &name, int error, bool always = true);
    // The control becomes read-only or write-only, as some cameras list them.
    void setAccess(const QString &name, bool readOnly, bool writeOnly);
    // The camera sets `name` by itself to `value` (as its automatic exposure,
    // white balance or focus does); false when it has no such control.
    bool drift(const QString &name, int value);
    // Reads that reached the driver.
    int readsDone() const { return reads; }

    QStringList writes() const;
    void clearWrites();
    // The current value by control name; -1000000 when there is none.
    int value(const QString &name) const;
    bool has(const QString &name) const;
    bool inactive(const QString &name) const;

    // While closed, every write waits inside the ioctl until the gate opens.
    void setGateClosed(bool closed);
    // A write is waiting at the closed gate.
    bool writeWaiting() const;
    // Every write takes this long in the driver (as a slow USB camera's may).
    void setWriteDelayMs(int ms) { delayMs = ms; }
    // Writes that have entered the driver.
    int writesStarted() const { return started; }

private:
    struct Control {
        QString name;
        V4l2Range range;
        int32_t value = 0;
        bool inactive = false;
        int writeError = 0, readError = 0;
        bool writeErrorAlways = false, readErrorAlways = false;
    };
    void updateInactive();               // lock held
    Control *find(const QString &name);  // lock held

    mutable std::mutex lock;
    std::map<uint32_t, Control> controls;
    QStringList log;
    std::condition_variable gateWake;
    bool gateClosed = false;
    std::atomic<bool> waiting{false};
    std::atomic<int> delayMs{0};
    std::atomic<int> started{0};
    std::atomic<int> reads{0};
};

// A camera on a fake node: small frames with a bright top-left corner (so that
// flips show), its controls through the program's V4L2 layer.
class FakeUvcCamera : public CaptureDevice
{
public:
    explicit FakeUvcCamera(std::shared_ptr<FakeUvcNode> node);

    bool open(int index, const QString &path) override;
    bool isOpened() const override { return opened; }
    bool read(cv::Mat &frame) override;
    bool set(int property, double value) override;
    double get(int property) const override;
    void release() override;

    PassResult applySettings(const SettingPairs &pairs) override;
    void refreshControls() override;
    CameraControlSet controls() const override;
    bool readControl(CameraControl control, int &value) const override;
    void finishFrame(cv::Mat &frame) const override;

    FakeUvcNode &node() { return *fake; }
    // The frame sizes the camera has; a request gets the largest that fits in
    // it (or the smallest). 640x480 and smaller by default.
    void setOfferedSizes(const QList<QSize> &sizes);
    // Opens fail (the node is gone).
    void setUnplugged(bool gone) { unplugged = gone; }
    int opens() const { return openCount; }

private:
    std::shared_ptr<V4l2Controls> current() const;

    std::shared_ptr<FakeUvcNode> fake;
    std::atomic<bool> opened{false};
    mutable std::mutex lock;
    std::shared_ptr<V4l2Controls> nodeControls;
    std::atomic<int> width{640}, height{480};
    QList<QSize> offered;  // lock
    std::atomic<bool> unplugged{false};
    std::atomic<int> openCount{0};
};
