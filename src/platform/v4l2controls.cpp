/*
 * Keeps a cached table of a camera's V4L2 controls in step with the device, and translates between
 * device values and protocol units. load() fills the table. apply() then sends settings through
 * write(), which records what the camera reports back, while controls(), read() and finishFrame()
 * answer from the cache alone. A value meant for a control whose mode is automatic is parked and
 * sent once that mode turns manual. ioLock covers talk with the device and cacheLock the table;
 * where both are held, ioLock is taken first.
 */
#include "platform/v4l2controls.h"

#include <QDebug>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <tuple>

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
// A signal can interrupt an ioctl before it has done its work; that is no refusal by the camera,
// so the call is repeated. Other errors go back to the caller with errno intact.
int retryIoctl(int fd, unsigned long request, void *arg)
{
    int result;
    do {
        result = ::ioctl(fd, request, arg);
    } while (result < 0 && errno == EINTR);
    return result;
}

// Owns the descriptor it is given and closes it on destruction. get() and set() return 0 or an
// errno value.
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
        // A control the driver marks as disabled counts as absent, just like one it does not know.
        if (retryIoctl(fd, VIDIOC_QUERYCTRL, &q) < 0 || (q.flags & V4L2_CTRL_FLAG_DISABLED))
            return false;
        range.minimum = q.minimum;
        range.maximum = q.maximum;
        range.step = std::max<int32_t>(1, q.step);
        range.defaultValue = q.default_value;
        range.boolean = q.type == V4L2_CTRL_TYPE_BOOLEAN;
        range.changesByItself = q.flags & V4L2_CTRL_FLAG_VOLATILE;
        range.readOnly = q.flags & V4L2_CTRL_FLAG_READ_ONLY;
        range.writeOnly = q.flags & V4L2_CTRL_FLAG_WRITE_ONLY;
        range.menu = q.type == V4L2_CTRL_TYPE_MENU || q.type == V4L2_CTRL_TYPE_INTEGER_MENU;
        range.menuItems = 0;
        if (range.menu) {
            // Menus may have gaps, so each index is asked for and the ones that answer become
            // bits. With indices 0 to 3 where only 1 and 3 exist, menuItems is 2 + 8 = 10. The
            // loop stops at 64 because the mask has no more bits.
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
    int get(uint32_t control, int32_t &value) override
    {
        v4l2_control c{control, 0};
        // Zero means success to the callers, so a failure without an errno is turned into EIO.
        if (retryIoctl(fd, VIDIOC_G_CTRL, &c) < 0)
            return errno ? errno : EIO;
        value = c.value;
        return 0;
    }
    int set(uint32_t control, int32_t value) override
    {
        v4l2_control c{control, value};
        if (retryIoctl(fd, VIDIOC_S_CTRL, &c) < 0)
            return errno ? errno : EIO;
        return 0;
    }

private:
    int fd;
};
#endif

// A device value in protocol units, rounded and kept within 32 bits.
int64_t panelValue(const CameraControlRow &row, double deviceValue)
{
    const double v = std::round(row.fromV4l2(deviceValue));
    // Infinities go to the matching end of the range; NaN fails the comparison and becomes
    // INT32_MIN.
    if (!std::isfinite(v))
        return v > 0 ? INT32_MAX : INT32_MIN;
    // Clamped while still a double, because converting an out-of-range double to an integer is
    // undefined.
    return int64_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// On-off rows and the exposure menu count 0 (manual, off) and 1 in the protocol.
bool isSwitch(const CameraControlRow &row)
{
    return row.flag != 0 || row.type == TypeFocusMode;
}

}  // namespace

// Returns null when the node cannot be opened, and on systems other than Linux.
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

// Brings a value into the range and onto the step grid, which counts from the minimum. For 0 to 10
// in steps of 4, a value of 10 rounds to 12, which is past the end, so one step is taken off and 8
// results.
int32_t V4l2Controls::clampToRange(double v, const V4l2Range &range)
{
    if (!std::isfinite(v))
        v = range.minimum;
    const double lo = range.boolean ? 0 : range.minimum, hi = range.boolean ? 1 : range.maximum;
    // std::clamp needs ordered bounds; a range whose maximum lies below its minimum collapses to
    // the minimum.
    v = std::clamp(v, lo, std::max(lo, hi));
    const double step = std::max<int32_t>(1, range.step);
    const double snapped = lo + std::round((v - lo) / step) * step;
    return int32_t(std::clamp(snapped > hi ? snapped - step : snapped, lo, std::max(lo, hi)));
}

void V4l2Controls::load()
{
    // Built aside and swapped in at the end, so that readers of the cache are not held up by the
    // device and never see a half-filled table.
    std::array<Entry, cameraControlCount> fresh{};
    {
        std::lock_guard<std::mutex> guard(ioLock);
        for (const auto &row : cameraControlTable) {
            Entry &e = fresh[int(row.control)];
            if (row.v4l2 == 0 || !io || !io->query(row.v4l2, e.range))
                continue;
            e.present = true;
            // A control that cannot be read starts from the driver's default value.
            if (e.range.writeOnly || io->get(row.v4l2, e.value) != 0)
                e.value = e.range.defaultValue;
        }
    }
    std::lock_guard<std::mutex> guard(cacheLock);
    entries = fresh;
    // Values parked against the previous table are dropped.
    waiting.fill(false);
}

void V4l2Controls::reportOnce(const CameraControlRow &row, const char *what, int error)
{
    // The message is part of the key, so one control can still be reported for a second, different
    // reason.
    const QString key = device + QLatin1Char('\n') + QLatin1String(row.name) + QLatin1Char('\n') + QLatin1String(what);
    {
        std::lock_guard<std::mutex> guard(reportedLock);
        if (reported.contains(key))
            return;
        reported.insert(key);
    }
    if (error)
        qWarning().noquote() << "camera control" << row.name << what << device << "-" << std::strerror(error);
    else
        qWarning().noquote() << "camera control" << row.name << what << device;
}

// The caller holds cacheLock. A mode control the camera lacks counts as manual, so the controls
// under it are written directly.
bool V4l2Controls::modeIsAutomatic(CameraControl mode) const
{
    const Entry &e = entries[int(mode)];
    return e.present && controlRow(mode).fromV4l2(e.value) != 0;
}

// Holds ioLock for the whole pass, so a refresh cannot come between two writes. write() relies on
// this and must not lock it again.
PassResult V4l2Controls::apply(const SettingPairs &pairs)
{
    PassResult result;
    std::lock_guard<std::mutex> guard(ioLock);
    for (const ControlWrite &w : controlWrites(pairs))
        write(w.control, w.value, result, w.type);
    return result;
}

// The caller holds ioLock but not cacheLock, which is taken twice here for short copies and left
// free while the camera answers.
void V4l2Controls::refreshControl(CameraControl control)
{
    const CameraControlRow &row = controlRow(control);
    Entry e;
    {
        std::lock_guard<std::mutex> guard(cacheLock);
        e = entries[int(control)];
    }
    if (!e.present || e.range.writeOnly)
        return;
    int32_t now = e.value;
    // A camera that does not answer keeps its last known value.
    if (io->get(row.v4l2, now) != 0)
        return;
    std::lock_guard<std::mutex> guard(cacheLock);
    entries[int(control)].value = now;
}

void V4l2Controls::refreshDependents(CameraControl mode)
{
    for (const auto &row : cameraControlTable)
        if (row.mode == mode && row.control != mode)
            refreshControl(row.control);
}

// Re-reads only what can change without a write: volatile controls and those whose mode is
// automatic now.
void V4l2Controls::refresh()
{
    std::lock_guard<std::mutex> guard(ioLock);
    for (const auto &row : cameraControlTable) {
        bool stale;
        {
            std::lock_guard<std::mutex> locker(cacheLock);
            const Entry &e = entries[int(row.control)];
            stale = e.present && (e.range.changesByItself || (row.mode != row.control && modeIsAutomatic(row.mode)));
        }
        if (stale)
            refreshControl(row.control);
    }
}

// The caller holds ioLock. The value ends up kept by the program, parked, refused or sent to the
// camera, and the outcome tells which.
V4l2Controls::Outcome V4l2Controls::write(CameraControl control, int value, PassResult &result, int type)
{
    const CameraControlRow &row = controlRow(control);
    const ControlWrite asked{control, value, type};
    Entry e;
    bool inactive;
    {
        std::lock_guard<std::mutex> guard(cacheLock);
        e = entries[int(control)];
        if (!e.present && row.programFallback) {
            // The camera lacks this control, so the program remembers the switch itself;
            // finishFrame() acts on the two flips.
            own[int(control)] = value != 0;
            return Outcome::Done;
        }
        inactive = row.mode != control && modeIsAutomatic(row.mode);
        // Read-only controls are not parked, since no change of mode would let them through; they
        // go on to the refusal below.
        if (e.present && inactive && !e.range.readOnly) {
            waiting[int(control)] = true;
            waitingValue[int(control)] = value;
            waitingType[int(control)] = type;
            result.waitingTypes |= unsigned(type);
            return Outcome::Waiting;
        }
        // This newer request replaces a parked one, which would otherwise overwrite it at the next
        // change to manual.
        waiting[int(control)] = false;
    }
    if (!e.present) {
        reportOnce(row, "not available on");
        return Outcome::Missing;
    }
    const bool automaticAsked = control == CameraControl::AutoExposure && value != 0;
    if (e.range.readOnly || (automaticAsked && !offersAutomaticExposure(e.range))) {
        reportOnce(row, "cannot be set on");
        result.refuse(asked);
        return Outcome::Refused;
    }
    const int32_t deviceValue = clampToRange(row.toV4l2(value, e.range), e.range);
    // The mode-flag word repeats every switch; only a change goes to the camera.
    if (isSwitch(row) && deviceValue == e.value)
        return Outcome::Done;
    // Manual starts where automatic was: the values the camera set by itself
    // are read before it stops setting them.
    const bool toManual = isModeControl(control) && row.fromV4l2(deviceValue) == 0;
    if (toManual)
        refreshDependents(control);
    const int error = io->set(row.v4l2, deviceValue);
    // If reading back fails too, this stands: the value sent, or the old one after a refusal. When
    // the camera settles on 5 after being sent 7, the cache gets 5.
    int32_t now = error == 0 ? deviceValue : e.value;
    if (!e.range.writeOnly)
        io->get(row.v4l2, now);  // the camera's value, whatever became of the write
    if (error != 0) {
        reportOnce(row, "refused by", error);
        result.refuse(asked);
    }

    // Collected under the lock but written after it is released, because write() takes cacheLock
    // itself.
    std::vector<std::tuple<CameraControl, int, int>> released;
    {
        std::lock_guard<std::mutex> guard(cacheLock);
        entries[int(control)].value = now;
        // Judged by the value read back, so parked values stay parked if the camera remained
        // automatic.
        if (isModeControl(control) && !modeIsAutomatic(control)) {
            for (const auto &other : cameraControlTable) {
                const int i = int(other.control);
                if (other.mode == control && other.control != control && waiting[i]) {
                    waiting[i] = false;
                    released.emplace_back(other.control, waitingValue[i], waitingType[i]);
                }
            }
        }
    }
    for (const auto &[c, v, t] : released) {
        // A released value that is refused does not clear its type from waitingTypes.
        if (write(c, v, result, t) == Outcome::Done)
            result.waitingTypes &= ~unsigned(t);
    }
    return error == 0 ? Outcome::Done : Outcome::Refused;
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
            info.readOnly = e.range.readOnly;
            info.changesByItself = e.range.changesByItself;
            info.defaultValue = int(panelValue(row, e.range.defaultValue));
            if (isSwitch(row)) {
                info.minimum = 0;
                // An exposure menu without an automatic item has manual only.
                const bool noAutomatic =
                    row.control == CameraControl::AutoExposure && !offersAutomaticExposure(e.range);
                info.maximum = noAutomatic ? 0 : 1;
                info.step = 1;
            } else {
                // A driver may answer any 32-bit range: the differences are taken
                // in 64 bits, then clamped to what the panel holds.
                const int64_t a = panelValue(row, e.range.minimum);
                const int64_t b = panelValue(row, e.range.maximum);
                const int64_t next = panelValue(row, double(e.range.minimum) + e.range.step);
                // A conversion may reverse the direction, so the ends are sorted. With a = 0, b =
                // -10 and next = -1, the panel gets -10 to 0 in steps of 1.
                info.minimum = int(std::min(a, b));
                info.maximum = int(std::max(a, b));
                // Neighbouring device values can round to the same panel value; the step is then 1
                // rather than 0.
                info.step = int(std::clamp<int64_t>(next > a ? next - a : a - next, 1, INT32_MAX));
            }
        } else if (row.programFallback) {
            info = ControlInfo{true, 0, 1, 1, 0};
            info.programOwn = true;
        }
    }
    return set;
}

// Returns false and leaves value untouched when neither the camera nor the program provides the
// control.
bool V4l2Controls::read(CameraControl control, int &value) const
{
    const CameraControlRow &row = controlRow(control);
    std::lock_guard<std::mutex> guard(cacheLock);
    const Entry &e = entries[int(control)];
    if (e.present) {
        value = int(panelValue(row, e.value));
        return true;
    }
    if (row.programFallback) {
        value = own[int(control)];
        return true;
    }
    return false;
}

// Does the flips the camera has no control for. The lock covers only reading the switches, not the
// flipping; flipScratch is used outside it, so frames must come one at a time.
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
    // OpenCV's codes: 1 mirrors left to right, 0 top to bottom, -1 both.
    cv::flip(frame, flipScratch, horizontal && vertical ? -1 : (vertical ? 0 : 1));
    // Swapping avoids copying the picture back, and the frame's old buffer becomes the scratch for
    // the next one.
    cv::swap(frame, flipScratch);
}
