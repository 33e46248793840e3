/*
 * Opens one camera through cv::VideoCapture and hands out its frames and properties, turning
 * OpenCV exceptions into plain failure results. One mutex serialises the capture calls, so a
 * property call can wait for a frame read in progress. Outside Windows, open() also builds a
 * controls object for the same device node, and the control methods reach it through a shared
 * pointer with its own mutex. On Windows those methods fall back to the base class or do nothing.
 */
#include "camerabackend/opencvcapture.h"

#include "platform/v4l2controls.h"

#include <QtGlobal>

OpenCvCapture::OpenCvCapture() = default;
OpenCvCapture::~OpenCvCapture() = default;

bool OpenCvCapture::open(int index, const QString &path)
{
    std::lock_guard<std::mutex> guard(lock);
    opened = false;
    try {
#ifdef Q_OS_WIN
        Q_UNUSED(path);
        opened = capture.open(index, cv::CAP_DSHOW);
#else
        // Indices shift when other devices come and go; the node path does not.
        const QString node = path.isEmpty() ? QStringLiteral("/dev/video%1").arg(index) : path;
        opened = capture.open(node.toStdString(), cv::CAP_V4L2);
        std::shared_ptr<V4l2Controls> fresh;
        if (opened) {
            if (auto io = openV4l2ControlNode(node)) {
                fresh = std::make_shared<V4l2Controls>(std::move(io), node);
                fresh->load();
            }
        }
        // The controls were loaded before this mutex is taken, so currentControls() does not wait
        // for the loading. If the camera or its control node did not open, fresh is empty and the
        // previous controls are dropped.
        std::lock_guard<std::mutex> locker(controlsLock);
        nodeControls = std::move(fresh);
#endif
    } catch (const cv::Exception &) {
        opened = false;
    }
    return opened;
}

bool OpenCvCapture::isOpened() const
{
    return opened;
}

// Hands out a counted copy, so a caller can go on using the controls without the mutex while
// open() or release() replaces the pointer.
std::shared_ptr<V4l2Controls> OpenCvCapture::currentControls() const
{
    std::lock_guard<std::mutex> locker(controlsLock);
    return nodeControls;
}

bool OpenCvCapture::read(cv::Mat &frame)
{
    std::lock_guard<std::mutex> guard(lock);
    try {
        if (capture.read(frame))
            return !frame.empty();
    } catch (const cv::Exception &) {
    }
    // Leaves the frame empty on failure, so the caller cannot take an earlier picture for a new
    // one.
    frame.release();
    return false;
}

bool OpenCvCapture::set(int property, double value)
{
    if (!opened)
        return false;
    std::lock_guard<std::mutex> guard(lock);
    try {
        return capture.set(property, value);
    } catch (const cv::Exception &) {
        return false;
    }
}

double OpenCvCapture::get(int property) const
{
    if (!opened)
        return 0;  // what a closed cv::VideoCapture answers
#ifndef Q_OS_WIN
    // A generic camera has no firmware number, and controls are read by meaning.
    if (!isStreamProperty(property) && property != cv::CAP_PROP_FPS)
        return -1;
#endif
    std::lock_guard<std::mutex> guard(lock);
    try {
        return capture.get(property);
    } catch (const cv::Exception &) {
        return 0;
    }
}

void OpenCvCapture::release()
{
    {
        // This block must end before the capture mutex is taken: open() takes controlsLock while
        // holding lock, and nesting them the other way round here could deadlock.
        std::lock_guard<std::mutex> locker(controlsLock);
        nodeControls.reset();
    }
    std::lock_guard<std::mutex> guard(lock);
    opened = false;
    try {
        capture.release();
    } catch (const cv::Exception &) {
    }
}

#ifdef Q_OS_WIN
PassResult OpenCvCapture::applySettings(const SettingPairs &pairs)
{
    return CaptureDevice::applySettings(pairs);
}

void OpenCvCapture::refreshControls() { }

CameraControlSet OpenCvCapture::controls() const
{
    return CaptureDevice::controls();
}

bool OpenCvCapture::readControl(CameraControl control, int &value) const
{
    return CaptureDevice::readControl(control, value);
}

void OpenCvCapture::finishFrame(cv::Mat &) const { }
#else
PassResult OpenCvCapture::applySettings(const SettingPairs &pairs)
{
    if (auto c = currentControls())
        return c->apply(pairs);
    return PassResult{};
}

void OpenCvCapture::refreshControls()
{
    if (auto c = currentControls())
        c->refresh();
}

CameraControlSet OpenCvCapture::controls() const
{
    auto c = currentControls();
    return c ? c->controls() : CameraControlSet{};
}

bool OpenCvCapture::readControl(CameraControl control, int &value) const
{
    auto c = currentControls();
    return c && c->read(control, value);
}

void OpenCvCapture::finishFrame(cv::Mat &frame) const
{
    if (auto c = currentControls())
        c->finishFrame(frame);
}
#endif
