/*
 * Builds a control node from a text listing and puts a camera on top of it, so control code can
 * run without hardware. fromListing() fills the map of controls, from which get() and set() answer
 * with errno values unless an injected error comes first. FakeUvcCamera::open() wraps the shared
 * node in a SharedIo for a new V4l2Controls, and the camera's control calls go through that object
 * until release(). The node stays reachable from outside meanwhile, so values, errors and the
 * write gate can change while the camera runs. Node and camera each guard their state with their
 * own mutex.
 */
#include "fakeuvc.h"

#include <QFile>
#include <cerrno>
#include <QRegularExpression>
#include <QThread>
#include <QTextStream>

#ifndef ZORVAT_TEST_DATA
// Relative fallback: without the build's definition the listings are found only when the working
// directory contains tests/data.
#define ZORVAT_TEST_DATA "tests/data"
#endif

QString microscopeListing()
{
    return QStringLiteral(ZORVAT_TEST_DATA "/uvc/microscope-fixed-focus.txt");
}

QString webcamListing()
{
    return QStringLiteral(ZORVAT_TEST_DATA "/uvc/webcam-1080p-autofocus.txt");
}

std::shared_ptr<FakeUvcNode> FakeUvcNode::fromListing(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return nullptr;
    auto node = std::make_shared<FakeUvcNode>();
    static const QRegularExpression line(QStringLiteral("^\\s*(\\w+) 0x([0-9a-f]{8}) \\((\\w+)\\)\\s*:(.*)$"));
    static const QRegularExpression item(QStringLiteral("^\\s+(\\d+): "));
    static const QRegularExpression field(QStringLiteral("(\\w+)=(-?\\w+)"));
    // Points into the map, whose elements stay put when later controls are inserted, so menu item
    // lines can still reach their control.
    Control *last = nullptr;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString text = in.readLine();
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch()) {
            const uint32_t id = m.captured(2).toUInt(nullptr, 16);
            Control c;
            c.name = m.captured(1);
            c.range.boolean = m.captured(3) == QLatin1String("bool");
            c.range.menu = m.captured(3) == QLatin1String("menu");
            // Set before the fields are parsed, so a bool line without a max accepts 0 and 1 while
            // an explicit max still wins.
            if (c.range.boolean)
                c.range.maximum = 1;
            auto it = field.globalMatch(m.captured(4));
            while (it.hasNext()) {
                const auto f = it.next();
                const QString key = f.captured(1);
                const int v = f.captured(2).toInt();
                if (key == QLatin1String("min"))
                    c.range.minimum = v;
                else if (key == QLatin1String("max"))
                    c.range.maximum = v;
                else if (key == QLatin1String("step"))
                    c.range.step = v;
                else if (key == QLatin1String("default"))
                    c.range.defaultValue = v;
                else if (key == QLatin1String("value"))
                    c.value = v;
                else if (key == QLatin1String("flags"))
                    c.inactive = f.captured(2) == QLatin1String("inactive");
            }
            // uvcvideo's auto-update controls, which it reports as volatile.
            static const QStringList autoUpdate{"exposure_time_absolute", "white_balance_temperature", "focus_absolute",
                                                "zoom_absolute"};
            c.range.changesByItself = autoUpdate.contains(c.name);
            last = &(node->controls[id] = c);
            continue;
        }
        // Items set one bit each: a menu listing items 1 and 3 ends with the mask 0b1010. Item
        // lines after a control that is not a menu are ignored.
        const QRegularExpressionMatch i = item.match(text);
        if (i.hasMatch() && last && last->range.menu)
            last->range.menuItems |= uint64_t(1) << i.captured(1).toInt();
    }
    // A readable file without a single control line counts as a failure too.
    return node->controls.empty() ? nullptr : node;
}

// The automatic modes of V4L2 and the values they take over.
void FakeUvcNode::updateInactive()
{
    // The fallbacks describe a camera that lacks the automatic control: its manual values stay
    // writable.
    auto valueOf = [this](const char *name, int32_t fallback) {
        for (const auto &[id, c] : controls)
            if (c.name == QLatin1String(name))
                return c.value;
        return fallback;
    };
    const int32_t exposure = valueOf("auto_exposure", 1);
    const bool whiteAuto = valueOf("white_balance_automatic", 0) != 0;
    const bool focusAuto = valueOf("focus_automatic_continuous", 0) != 0;
    for (auto &[id, c] : controls) {
        // In V4L2 the modes 1 (manual) and 2 (shutter priority) leave the exposure time to the
        // user. After auto_exposure=3 a write of exposure_time_absolute therefore gets EBUSY.
        if (c.name == QLatin1String("exposure_time_absolute"))
            c.inactive = exposure != 1 && exposure != 2;
        else if (c.name == QLatin1String("white_balance_temperature") || c.name == QLatin1String("red_balance")
                 || c.name == QLatin1String("blue_balance"))
            c.inactive = whiteAuto;
        else if (c.name == QLatin1String("focus_absolute"))
            c.inactive = focusAuto;
    }
}

bool FakeUvcNode::query(uint32_t control, V4l2Range &range)
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = controls.find(control);
    if (it == controls.end())
        return false;  // EINVAL
    range = it->second.range;
    return true;
}

FakeUvcNode::Control *FakeUvcNode::find(const QString &name)
{
    for (auto &[id, c] : controls)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Leaves value untouched on every error. The read is counted before the lookup, so failed reads
// count as well.
int FakeUvcNode::get(uint32_t control, int32_t &value)
{
    ++reads;
    std::lock_guard<std::mutex> guard(lock);
    auto it = controls.find(control);
    if (it == controls.end())
        return EINVAL;
    Control &c = it->second;
    // An injected error comes before the access check; a one-time error clears itself here, and
    // the next read answers normally.
    if (c.readError) {
        const int error = c.readError;
        if (!c.readErrorAlways)
            c.readError = 0;
        return error;
    }
    if (c.range.writeOnly)
        return EACCES;
    value = c.value;
    return 0;
}

int FakeUvcNode::set(uint32_t control, int32_t value)
{
    // Counted before the delay and the gate, so a caller can see that a write has entered while it
    // is still held up.
    ++started;
    // Sleeps without the lock, so reads and other calls are not held up by a slow write.
    if (delayMs > 0)
        QThread::msleep(ulong(delayMs.load()));
    std::unique_lock<std::mutex> guard(lock);
    if (gateClosed) {
        waiting = true;
        // The wait gives up the lock; otherwise setGateClosed() could never get in to open the
        // gate. The predicate also covers wakeups that come while it is still closed.
        gateWake.wait(guard, [this] { return !gateClosed; });
        waiting = false;
    }
    auto it = controls.find(control);
    // An unknown control returns before the log entry, so it leaves no trace there.
    if (it == controls.end())
        return EINVAL;
    Control &c = it->second;
    const QString entry = c.name + QLatin1Char('=') + QString::number(value);
    // The range test runs first and short-circuits, so the shift sees only values within minimum
    // and maximum. With menu items 1 and 3, value 2 is in range but its bit is missing, which
    // gives ERANGE.
    const bool outside = value < c.range.minimum || value > c.range.maximum
                         || (c.range.menu && !(c.range.menuItems & (uint64_t(1) << value)));
    int error = 0;
    // The order decides which errno wins: an injected error hides all the others, and an inactive
    // control answers EBUSY even for a value out of range.
    if (c.writeError) {
        error = c.writeError;
        if (!c.writeErrorAlways)
            c.writeError = 0;
    } else if (c.range.readOnly) {
        error = EACCES;
    } else if (c.inactive) {
        error = EBUSY;
    } else if (outside) {
        error = ERANGE;
    }
    if (error) {
        log << entry + QStringLiteral(" refused");
        return error;
    }
    log << entry;
    c.value = value;
    // The value just stored may be an automatic mode, so the flags are recomputed before the lock
    // is released and the next write already sees them.
    updateInactive();
    return 0;
}

// Error 0 clears an earlier failure. An unknown name is ignored without a report.
void FakeUvcNode::failWrites(const QString &name, int error, bool always)
{
    std::lock_guard<std::mutex> guard(lock);
    if (Control *c = find(name)) {
        c->writeError = error;
        c->writeErrorAlways = always;
    }
}

void FakeUvcNode::failReads(const QString &name, int error, bool always)
{
    std::lock_guard<std::mutex> guard(lock);
    if (Control *c = find(name)) {
        c->readError = error;
        c->readErrorAlways = always;
    }
}

// Replaces both flags at once, so false for both gives normal access back.
void FakeUvcNode::setAccess(const QString &name, bool readOnly, bool writeOnly)
{
    std::lock_guard<std::mutex> guard(lock);
    if (Control *c = find(name)) {
        c->range.readOnly = readOnly;
        c->range.writeOnly = writeOnly;
    }
}

// Stores the value past the log, the injected errors and the range and access checks. The inactive
// flags are not recomputed, even if the name is that of an automatic mode.
bool FakeUvcNode::drift(const QString &name, int value)
{
    std::lock_guard<std::mutex> guard(lock);
    Control *c = find(name);
    if (!c)
        return false;
    c->value = value;
    return true;
}

QStringList FakeUvcNode::writes() const
{
    std::lock_guard<std::mutex> guard(lock);
    return log;
}

void FakeUvcNode::clearWrites()
{
    std::lock_guard<std::mutex> guard(lock);
    log.clear();
}

int FakeUvcNode::value(const QString &name) const
{
    std::lock_guard<std::mutex> guard(lock);
    for (const auto &[id, c] : controls)
        if (c.name == name)
            return c.value;
    // has() compares against this same number, so the two must change together.
    return -1000000;
}

bool FakeUvcNode::has(const QString &name) const
{
    return value(name) != -1000000;
}

bool FakeUvcNode::inactive(const QString &name) const
{
    std::lock_guard<std::mutex> guard(lock);
    for (const auto &[id, c] : controls)
        if (c.name == name)
            return c.inactive;
    return false;
}

void FakeUvcNode::setGateClosed(bool closed)
{
    std::lock_guard<std::mutex> guard(lock);
    gateClosed = closed;
    // Also wakes writers when closing; their predicate sends them back to waiting.
    gateWake.notify_all();
}

bool FakeUvcNode::writeWaiting() const
{
    // Atomic, so it can be polled without the lock.
    return waiting;
}

namespace {
// The node shared with the test, behind the interface the controls own.
class SharedIo : public V4l2ControlIo
{
public:
    // V4l2Controls takes its interface as a unique_ptr; this thin owner satisfies that while the
    // node itself stays shared.
    explicit SharedIo(std::shared_ptr<FakeUvcNode> theNode) : node(std::move(theNode)) { }
    bool query(uint32_t control, V4l2Range &range) override { return node->query(control, range); }
    int get(uint32_t control, int32_t &value) override { return node->get(control, value); }
    int set(uint32_t control, int32_t value) override { return node->set(control, value); }

private:
    std::shared_ptr<FakeUvcNode> node;
};
}  // namespace

FakeUvcCamera::FakeUvcCamera(std::shared_ptr<FakeUvcNode> node) : fake(std::move(node)) { }

bool FakeUvcCamera::open(int, const QString &path)
{
    // Counts failed attempts too. A failed open leaves the previous state as it was.
    ++openCount;
    if (unplugged)
        return false;
    auto controls = std::make_shared<V4l2Controls>(std::make_unique<SharedIo>(fake), path);
    // Loaded before it is published under the lock, so other threads never get a half-filled set;
    // opened follows last.
    controls->load();
    {
        std::lock_guard<std::mutex> guard(lock);
        nodeControls = controls;
    }
    opened = true;
    return true;
}

// Hands out a copy of the pointer: the caller works without the lock, and the object outlives a
// release() in another thread.
std::shared_ptr<V4l2Controls> FakeUvcCamera::current() const
{
    std::lock_guard<std::mutex> guard(lock);
    return nodeControls;
}

bool FakeUvcCamera::read(cv::Mat &frame)
{
    if (!opened) {
        frame.release();
        return false;
    }
    // Paces the reader at roughly 3 ms a frame instead of letting it spin.
    QThread::msleep(3);
    frame.create(height, width, CV_8UC3);
    frame.setTo(cv::Scalar(40, 40, 40));
    // At 640x480 the bright corner measures 160x120.
    frame(cv::Rect(0, 0, width / 4, height / 4)).setTo(cv::Scalar(250, 250, 250));
    return true;
}

void FakeUvcCamera::setOfferedSizes(const QList<QSize> &sizes)
{
    std::lock_guard<std::mutex> guard(lock);
    offered = sizes;
}

bool FakeUvcCamera::set(int property, double value)
{
    if (property == 3 || property == 4) {
        QList<QSize> sizes;
        {
            std::lock_guard<std::mutex> guard(lock);
            sizes = offered;
        }
        // Property 3 is the width and 4 the height. Each call changes one of them and takes the
        // other from the current size.
        const int w = property == 3 ? int(value) : width.load(), h = property == 4 ? int(value) : height.load();
        if (sizes.isEmpty()) {
            width = std::clamp(w, 16, 640);
            height = std::clamp(h, 16, 480);
        } else {
            // Like a V4L2 driver: the nearest size it has, never failing.
            QSize best = sizes.first();
            // Distance is the sum of both differences. At 640x480 with 1920x1080 also offered,
            // asking for width 1920 scores 1280 against 600, so the larger size is taken whole. On
            // a tie the earlier entry stays.
            for (const QSize &s : sizes)
                if (std::abs(s.width() - w) + std::abs(s.height() - h)
                    < std::abs(best.width() - w) + std::abs(best.height() - h))
                    best = s;
            width = best.width();
            height = best.height();
        }
    }
    // The size is stored even while closed, though the call then returns false.
    return opened && isStreamProperty(property);
}

double FakeUvcCamera::get(int property) const
{
    if (!opened)
        return 0;
    if (property == 3)
        return width;
    if (property == 4)
        return height;
    // An open camera answers -1 for any other property, a closed one 0 for all.
    return -1;
}

void FakeUvcCamera::release()
{
    // Cleared first, so read() stops delivering before the controls go away.
    opened = false;
    std::lock_guard<std::mutex> guard(lock);
    nodeControls.reset();
}

// Like the calls below, it falls back to an empty result when no controls are loaded, so it may be
// called at any time.
PassResult FakeUvcCamera::applySettings(const SettingPairs &pairs)
{
    if (auto c = current())
        return c->apply(pairs);
    return PassResult{};
}

void FakeUvcCamera::refreshControls()
{
    if (auto c = current())
        c->refresh();
}

CameraControlSet FakeUvcCamera::controls() const
{
    auto c = current();
    return c ? c->controls() : CameraControlSet{};
}

bool FakeUvcCamera::readControl(CameraControl control, int &value) const
{
    auto c = current();
    return c && c->read(control, value);
}

void FakeUvcCamera::finishFrame(cv::Mat &frame) const
{
    if (auto c = current())
        c->finishFrame(frame);
}
