#include "platform/opencvcapture.h"

#include <QtGlobal>

bool OpenCvCapture::open(int index, const QString &path)
{
    try {
#ifdef Q_OS_WIN
        Q_UNUSED(path);
        return capture.open(index, cv::CAP_DSHOW);
#else
        // Indices shift when other devices come and go; the node path does not.
        if (!path.isEmpty())
            return capture.open(path.toStdString(), cv::CAP_V4L2);
        return capture.open(index, cv::CAP_V4L2);
#endif
    } catch (const cv::Exception &) {
        return false;
    }
}

bool OpenCvCapture::isOpened() const
{
    return capture.isOpened();
}

bool OpenCvCapture::read(cv::Mat &frame)
{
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
    try {
        return capture.set(property, value);
    } catch (const cv::Exception &) {
        return false;
    }
}

double OpenCvCapture::get(int property) const
{
    try {
        return capture.get(property);
    } catch (const cv::Exception &) {
        return 0;
    }
}

void OpenCvCapture::release()
{
    try {
        capture.release();
    } catch (const cv::Exception &) {
    }
}
