/*
 * Wraps cv::VideoCapture so that one thread can read frames while others change settings. One
 * mutex serialises the calls into the capture, and read() holds it for as long as a frame takes.
 * Properties that V4l2Controls handles go through a separate object under its own mutex, so they
 * need not wait for that frame. OpenCV exceptions end here as false or 0.
 */
#include "platform/opencvcapture.h"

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
            if (auto io = openV4l2ControlNode(node))
                fresh = std::make_shared<V4l2Controls>(std::move(io), node);
        }
        // Taken while `lock` is held, so no code may take `lock` while holding controlsLock.
        std::lock_guard<std::mutex> locker(controlsLock);
        controls = std::move(fresh);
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

// The returned copy keeps the object alive for its caller even if release() or open() drops the
// member meanwhile.
std::shared_ptr<V4l2Controls> OpenCvCapture::currentControls() const
{
    std::lock_guard<std::mutex> locker(controlsLock);
    return controls;
}

bool OpenCvCapture::read(cv::Mat &frame)
{
    std::lock_guard<std::mutex> guard(lock);
    try {
        if (capture.read(frame))
            return !frame.empty();
    } catch (const cv::Exception &) {
    }
    // A failed read leaves an empty frame, not the previous picture.
    frame.release();
    return false;
}

bool OpenCvCapture::set(int property, double value)
{
    if (!opened)
        return false;
    // Without a control object the property falls through to the capture.
    if (V4l2Controls::handles(property)) {
        if (auto c = currentControls())
            return c->set(property, value);
    }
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
    if (V4l2Controls::handles(property)) {
        if (auto c = currentControls()) {
            // A failed control read gives -1, distinct from the 0 of a closed camera.
            double v = -1;
            return c->get(property, v) ? v : -1;
        }
    }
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
        std::lock_guard<std::mutex> locker(controlsLock);
        controls.reset();
    }
    std::lock_guard<std::mutex> guard(lock);
    opened = false;
    try {
        capture.release();
    } catch (const cv::Exception &) {
    }
}
