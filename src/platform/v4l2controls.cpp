#include "platform/v4l2controls.h"

#include <QDebug>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <opencv2/videoio.hpp>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>
#else
#define V4L2_CID_BRIGHTNESS 0
#define V4L2_CID_CONTRAST 0
#define V4L2_CID_SATURATION 0
#define V4L2_CID_HUE 0
#define V4L2_CID_RED_BALANCE 0
#define V4L2_CID_GAMMA 0
#define V4L2_CID_GAIN 0
#define V4L2_CID_SHARPNESS 0
#define V4L2_CID_BACKLIGHT_COMPENSATION 0
#define V4L2_CID_EXPOSURE_ABSOLUTE 0
#define V4L2_CID_PAN_ABSOLUTE 0
#define V4L2_CID_TILT_ABSOLUTE 0
#define V4L2_CID_FOCUS_ABSOLUTE 0
#define V4L2_CID_FOCUS_AUTO 0
#define V4L2_CID_ZOOM_ABSOLUTE 0
#define V4L2_CID_IRIS_ABSOLUTE 0
#endif

namespace {

double same(double v)
{
    return v;
}
// Exposure: program in log2 seconds (-7 is 1/128 s); V4L2 exposure_absolute in 100 µs.
double exposureToDevice(double log2Seconds)
{
    return std::exp2(log2Seconds) * 10000.0;
}
double exposureFromDevice(double hundredMicroseconds)
{
    return hundredMicroseconds > 0 ? std::round(std::log2(hundredMicroseconds / 10000.0)) : -14;
}
// Pan and tilt: program in degrees; V4L2 pan/tilt_absolute in arc seconds.
double degreesToArcSeconds(double degrees)
{
    return degrees * 3600.0;
}
double arcSecondsToDegrees(double arcSeconds)
{
    return arcSeconds / 3600.0;
}

// Program value (left) to V4L2 value (right); identity where both count alike.
const V4l2ControlMapping table[] = {
    {cv::CAP_PROP_BRIGHTNESS, V4L2_CID_BRIGHTNESS, "brightness", same, same},
    {cv::CAP_PROP_CONTRAST, V4L2_CID_CONTRAST, "contrast", same, same},
    {cv::CAP_PROP_SATURATION, V4L2_CID_SATURATION, "saturation", same, same},
    {cv::CAP_PROP_HUE, V4L2_CID_HUE, "hue", same, same},
    {cv::CAP_PROP_GAIN, V4L2_CID_GAIN, "gain", same, same},
    {cv::CAP_PROP_GAMMA, V4L2_CID_GAMMA, "gamma", same, same},
    {cv::CAP_PROP_SHARPNESS, V4L2_CID_SHARPNESS, "sharpness", same, same},
    {cv::CAP_PROP_BACKLIGHT, V4L2_CID_BACKLIGHT_COMPENSATION, "backlight compensation", same, same},
    {cv::CAP_PROP_WHITE_BALANCE_RED_V, V4L2_CID_RED_BALANCE, "red balance", same, same},
    {cv::CAP_PROP_ZOOM, V4L2_CID_ZOOM_ABSOLUTE, "zoom", same, same},
    {cv::CAP_PROP_FOCUS, V4L2_CID_FOCUS_ABSOLUTE, "focus", same, same},
    {cv::CAP_PROP_AUTOFOCUS, V4L2_CID_FOCUS_AUTO, "automatic focus", same, same},
    {cv::CAP_PROP_PAN, V4L2_CID_PAN_ABSOLUTE, "pan", degreesToArcSeconds, arcSecondsToDegrees},
    {cv::CAP_PROP_TILT, V4L2_CID_TILT_ABSOLUTE, "tilt", degreesToArcSeconds, arcSecondsToDegrees},
    // Both count the aperture in the device's own steps.
    {cv::CAP_PROP_IRIS, V4L2_CID_IRIS_ABSOLUTE, "iris", same, same},
    {cv::CAP_PROP_EXPOSURE, V4L2_CID_EXPOSURE_ABSOLUTE, "exposure", exposureToDevice,
     exposureFromDevice},
    // No standard V4L2 control (only the UVC driver's raw control query reaches it).
    {cv::CAP_PROP_ROLL, 0, "roll", same, same},
};

// Controls already reported missing, per device, for the life of the process.
std::mutex reportedLock;
QSet<QString> reported;

#ifdef Q_OS_LINUX
int retryIoctl(int fd, unsigned long request, void *arg)
{
    int result;
    do {
        result = ::ioctl(fd, request, arg);
    } while (result < 0 && errno == EINTR);
    return result;
}

class NodeIo : public V4l2ControlIo
{
public:
    explicit NodeIo(int fd)
        : fd(fd)
    {
    }
    ~NodeIo() override { ::close(fd); }

    bool query(uint32_t control, V4l2ControlRange &range) override
    {
        v4l2_queryctrl q;
        std::memset(&q, 0, sizeof q);
        q.id = control;
        if (retryIoctl(fd, VIDIOC_QUERYCTRL, &q) < 0 || (q.flags & V4L2_CTRL_FLAG_DISABLED))
            return false;
        range.minimum = q.minimum;
        range.maximum = q.maximum;
        range.step = std::max<int32_t>(1, q.step);
        range.boolean = q.type == V4L2_CTRL_TYPE_BOOLEAN;
        return true;
    }
    bool get(uint32_t control, int32_t &value) override
    {
        v4l2_control c{control, 0};
        if (retryIoctl(fd, VIDIOC_G_CTRL, &c) < 0)
            return false;
        value = c.value;
        return true;
    }
    bool set(uint32_t control, int32_t value) override
    {
        v4l2_control c{control, value};
        return retryIoctl(fd, VIDIOC_S_CTRL, &c) == 0;
    }

private:
    int fd;
};
#endif

}  // namespace

const V4l2ControlMapping *v4l2Mapping(int property)
{
    for (const auto &row : table)
        if (row.property == property)
            return &row;
    return nullptr;
}

std::unique_ptr<V4l2ControlIo> openV4l2ControlNode(const QString &node)
{
#ifdef Q_OS_LINUX
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<NodeIo>(fd);
#else
    Q_UNUSED(node);
    return nullptr;
#endif
}

V4l2Controls::V4l2Controls(std::unique_ptr<V4l2ControlIo> io, const QString &device)
    : io(std::move(io))
    , device(device)
{
}

int32_t V4l2Controls::clampToRange(double v, const V4l2ControlRange &range)
{
    if (!std::isfinite(v))
        v = range.minimum;
    const double lo = range.boolean ? 0 : range.minimum, hi = range.boolean ? 1 : range.maximum;
    v = std::clamp(v, lo, std::max(lo, hi));
    const double step = std::max<int32_t>(1, range.step);
    const double snapped = lo + std::round((v - lo) / step) * step;
    return int32_t(std::clamp(snapped > hi ? snapped - step : snapped, lo, std::max(lo, hi)));
}

const V4l2ControlRange *V4l2Controls::rangeOf(const V4l2ControlMapping &mapping)
{
    auto it = ranges.find(mapping.control);
    if (it == ranges.end()) {
        std::unique_ptr<V4l2ControlRange> range;
        V4l2ControlRange r;
        if (mapping.control != 0 && io && io->query(mapping.control, r))
            range = std::make_unique<V4l2ControlRange>(r);
        it = ranges.emplace(mapping.control, std::move(range)).first;
    }
    if (!it->second)
        reportMissing(mapping);
    return it->second.get();
}

void V4l2Controls::reportMissing(const V4l2ControlMapping &mapping)
{
    const QString key = device + QLatin1Char('\n') + QLatin1String(mapping.name);
    std::lock_guard<std::mutex> guard(reportedLock);
    if (reported.contains(key))
        return;
    reported.insert(key);
    qWarning().noquote() << "camera control" << mapping.name << "not available on" << device;
}

bool V4l2Controls::set(int property, double value)
{
    const V4l2ControlMapping *mapping = v4l2Mapping(property);
    if (!mapping)
        return false;
    std::lock_guard<std::mutex> guard(lock);
    const V4l2ControlRange *range = rangeOf(*mapping);
    if (!range)
        return false;
    return io->set(mapping->control, clampToRange(mapping->toDevice(value), *range));
}

bool V4l2Controls::get(int property, double &value)
{
    const V4l2ControlMapping *mapping = v4l2Mapping(property);
    if (!mapping)
        return false;
    std::lock_guard<std::mutex> guard(lock);
    if (!rangeOf(*mapping))
        return false;
    int32_t raw = 0;
    if (!io->get(mapping->control, raw))
        return false;
    value = mapping->fromDevice(raw);
    return true;
}
