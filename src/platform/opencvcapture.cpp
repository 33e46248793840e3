#include "platform/opencvcapture.h"

#include <QtGlobal>

bool OpenCvCapture::open(int index, const QString &path)
{
    std::lock_guard<std::mutex> guard(lock);
    opened = false;
    try {
#ifdef Q_OS_WIN
        Q_UNUSED(path);
        opened = capture.open(index, cv::CAP_DSHOW);
        return opened;
#else
        // Indices shift when other devices come and go; the node path does not.
        if (!path.isEmpty())
            opened = capture.open(path.toStdString(), cv::CAP_V4L2);
        else
            opened = capture.open(index, cv::CAP_V4L2);
        return opened;
#endif
    } catch (const cv::Exception &) {
        return false;
    }
}

bool OpenCvCapture::isOpened() const
{
    return opened;
}

bool OpenCvCapture::read(cv::Mat &frame)
{
    std::lock_guard<std::mutex> guard(lock);
    try {
        if (capture.read(frame))
            return !frame.empty();
    } catch (const cv::Exception &) {
    }
    frame.release();
    return false;
}

bool OpenCvCapture::set(int property, double value)
{
    std::lock_guard<std::mutex> guard(lock);
    try {
        return capture.set(property, value);
    } catch (const cv::Exception &) {
        return false;
    }
}

double OpenCvCapture::get(int property) const
{
    std::lock_guard<std::mutex> guard(lock);
    try {
        return capture.get(property);
    } catch (const cv::Exception &) {
        return 0;
    }
}

void OpenCvCapture::release()
{
    std::lock_guard<std::mutex> guard(lock);
    opened = false;
    try {
        capture.release();
    } catch (const cv::Exception &) {
    }
}
