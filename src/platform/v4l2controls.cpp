#include "platform/v4l2controls.h"

#include <QDebug>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cmath>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// Controls already reported, per device, for the life of the process.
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
    explicit NodeIo(int theFd) : fd(theFd) { }
    ~NodeIo() override { ::close(fd); }

    bool query(uint32_t control, V4l2Range &range) override
    {
        v4l2_queryctrl q;
        std::memset(&q, 0, sizeof q);
        q.id = control;
        if (retryIoctl(fd, VIDIOC_QUERYCTRL, &q) < 0 || (q.flags & V4L2_CTRL_FLAG_DISABLED))
            return false;
        range.minimum = q.minimum;
        range.maximum = q.maximum;
        range.step = std::max<int32_t>(1, q.step);
        range.defaultValue = q.default_value;
        range.boolean = q.type == V4L2_CTRL_TYPE_BOOLEAN;
        range.menu = q.type == V4L2_CTRL_TYPE_MENU || q.type == V4L2_CTRL_TYPE_INTEGER_MENU;
        range.menuItems = 0;
        if (range.menu) {
            for (int32_t i = std::max(0, q.minimum); i <= q.maximum && i < 64; ++i) {
                v4l2_querymenu m;
                std::memset(&m, 0, sizeof m);
                m.id = control;
                m.index = uint32_t(i);
                if (retryIoctl(fd, VIDIOC_QUERYMENU, &m) == 0)
                    range.menuItems |= uint64_t(1) << i;
            }
        }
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

// On-off rows and the exposure menu count 0 (manual, off) and 1 in the protocol.
bool isSwitch(const CameraControlRow &row)
{
    return row.flag != 0 || row.type == TypeFocusMode;
}

}  // namespace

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

V4l2Controls::V4l2Controls(std::unique_ptr<V4l2ControlIo> theIo, const QString &theDevice)
    : io(std::move(theIo)), device(theDevice)
{
}

int32_t V4l2Controls::clampToRange(double v, const V4l2Range &range)
{
    if (!std::isfinite(v))
        v = range.minimum;
    const double lo = range.boolean ? 0 : range.minimum, hi = range.boolean ? 1 : range.maximum;
    v = std::clamp(v, lo, std::max(lo, hi));
    const double step = std::max<int32_t>(1, range.step);
    const double snapped = lo + std::round((v - lo) / step) * step;
    return int32_t(std::clamp(snapped > hi ? snapped - step : snapped, lo, std::max(lo, hi)));
}

void V4l2Controls::load()
{
    std::array<Entry, cameraControlCount> fresh{};
    {
        std::lock_guard<std::mutex> guard(ioLock);
        for (const auto &row : cameraControlTable) {
            Entry &e = fresh[int(row.control)];
            if (row.v4l2 == 0 || !io || !io->query(row.v4l2, e.range))
                continue;
            e.present = true;
            if (!io->get(row.v4l2, e.value))
                e.value = e.range.defaultValue;
        }
    }
    std::lock_guard<std::mutex> guard(cacheLock);
    entries = fresh;
    waiting.fill(false);
}

void V4l2Controls::reportOnce(const CameraControlRow &row, const char *what)
{
    const QString key = device + QLatin1Char('\n') + QLatin1String(row.name) + QLatin1Char('\n') + QLatin1String(what);
    {
        std::lock_guard<std::mutex> guard(reportedLock);
        if (reported.contains(key))
            return;
        reported.insert(key);
    }
    qWarning().noquote() << "camera control" << row.name << what << device;
}

bool V4l2Controls::modeIsAutomatic(CameraControl mode) const
{
    const Entry &e = entries[int(mode)];
    return e.present && controlRow(mode).fromV4l2(e.value) != 0;
}

void V4l2Controls::apply(const SettingPairs &pairs)
{
    std::lock_guard<std::mutex> guard(ioLock);
    for (const ControlWrite &w : controlWrites(pairs))
        write(w.control, w.value);
}

void V4l2Controls::write(CameraControl control, int value)
{
    const CameraControlRow &row = controlRow(control);
    Entry e;
    bool inactive;
    {
        std::lock_guard<std::mutex> guard(cacheLock);
        e = entries[int(control)];
        if (!e.present && row.programFallback) {
            own[int(control)] = value != 0;
            return;
        }
        inactive = row.mode != control && modeIsAutomatic(row.mode);
        if (e.present && inactive) {
            waiting[int(control)] = true;
            waitingValue[int(control)] = value;
            return;
        }
        waiting[int(control)] = false;
    }
    if (!e.present) {
        reportOnce(row, "not available on");
        return;
    }
    const int32_t deviceValue = clampToRange(row.toV4l2(value, e.range), e.range);
    // The mode-flag word repeats every switch; only a change goes to the camera.
    if (isSwitch(row) && deviceValue == e.value)
        return;
    const bool written = io->set(row.v4l2, deviceValue);
    int32_t now = written ? deviceValue : e.value;
    io->get(row.v4l2, now);
    if (!written)
        reportOnce(row, "refused by");

    std::vector<std::pair<CameraControl, int>> released;
    {
        std::lock_guard<std::mutex> guard(cacheLock);
        entries[int(control)].value = now;
        if (isModeControl(control) && !modeIsAutomatic(control)) {
            for (const auto &other : cameraControlTable) {
                const int i = int(other.control);
                if (other.mode == control && other.control != control && waiting[i]) {
                    waiting[i] = false;
                    released.emplace_back(other.control, waitingValue[i]);
                }
            }
        }
    }
    for (const auto &[c, v] : released)
        write(c, v);
}

CameraControlSet V4l2Controls::controls() const
{
    CameraControlSet set;
    std::lock_guard<std::mutex> guard(cacheLock);
    for (const auto &row : cameraControlTable) {
        ControlInfo &info = set[int(row.control)];
        const Entry &e = entries[int(row.control)];
        if (e.present) {
            info.present = true;
            info.defaultValue = int(std::lround(row.fromV4l2(e.range.defaultValue)));
            if (isSwitch(row)) {
                info.minimum = 0;
                info.maximum = 1;
                info.step = 1;
            } else {
                const int a = int(std::lround(row.fromV4l2(e.range.minimum)));
                const int b = int(std::lround(row.fromV4l2(e.range.maximum)));
                const int next = int(std::lround(row.fromV4l2(double(e.range.minimum) + e.range.step)));
                info.minimum = std::min(a, b);
                info.maximum = std::max(a, b);
                info.step = std::max(1, std::abs(next - a));
            }
        } else if (row.programFallback) {
            info = ControlInfo{true, 0, 1, 1, 0};
        }
    }
    return set;
}

bool V4l2Controls::read(CameraControl control, int &value) const
{
    const CameraControlRow &row = controlRow(control);
    std::lock_guard<std::mutex> guard(cacheLock);
    const Entry &e = entries[int(control)];
    if (e.present) {
        value = int(std::lround(row.fromV4l2(e.value)));
        return true;
    }
    if (row.programFallback) {
        value = own[int(control)];
        return true;
    }
    return false;
}

void V4l2Controls::finishFrame(cv::Mat &frame) const
{
    bool horizontal, vertical;
    {
        std::lock_guard<std::mutex> guard(cacheLock);
        horizontal = !entries[int(CameraControl::HorizontalFlip)].present && own[int(CameraControl::HorizontalFlip)];
        vertical = !entries[int(CameraControl::VerticalFlip)].present && own[int(CameraControl::VerticalFlip)];
    }
    if ((!horizontal && !vertical) || frame.empty())
        return;
    cv::flip(frame, flipScratch, horizontal && vertical ? -1 : (vertical ? 0 : 1));
    cv::swap(frame, flipScratch);
}
