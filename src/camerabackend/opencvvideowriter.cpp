/*
 * Writes frames to an AVI or MP4 file and judges from the file's size on disk whether they still
 * arrive. A successful open() fixes the frame size and the stall limit and resets the counters
 * that write() then updates. close() finishes the file and reports whether it holds anything;
 * reopening and destruction go through it too.
 */
#include "camerabackend/opencvvideowriter.h"

#include <QFile>
#include <QFileInfo>

OpenCvVideoWriter::~OpenCvVideoWriter()
{
    close();
}

bool OpenCvVideoWriter::open(const QString &path, Container container, double fps, cv::Size size, QString *error)
{
    close();
    const std::string name = QFile::encodeName(path).toStdString();
    try {
        if (container == Container::Avi) {
            writer.open(name, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, size);
            if (writer.isOpened())
                writer.set(cv::VIDEOWRITER_PROP_QUALITY, 90);
        } else {
            for (const int codec :
                 {cv::VideoWriter::fourcc('a', 'v', 'c', '1'), cv::VideoWriter::fourcc('m', 'p', '4', 'v')}) {
                if (writer.open(name, cv::CAP_FFMPEG, codec, fps, size))
                    break;
            }
        }
    } catch (const cv::Exception &e) {
        writer.release();
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    if (!writer.isOpened()) {
        if (error)
            *error = container == Container::Avi ? QStringLiteral("The video file cannot be written")
                                                 : QStringLiteral("No MP4 encoder on this system");
        return false;
    }
    filePath = path;
    frameSize = size;
    stallFrames = container == Container::Avi ? aviStallFrames : mp4StallFrames;
    // No real file size is -1, so the first write counts as a change and starts the comparison.
    lastSize = -1;
    framesSinceGrowth = 0;
    return true;
}

bool OpenCvVideoWriter::write(const cv::Mat &frame)
{
    // A refused frame returns before the stall count, which therefore tells only of frames handed
    // to the writer.
    if (!writer.isOpened() || frame.empty() || frame.size() != frameSize || frame.type() != CV_8UC3)
        return false;
    try {
        writer.write(frame);
    } catch (const cv::Exception &) {
        return false;
    }
    const qint64 size = QFileInfo(filePath).size();
    if (size != lastSize) {
        lastSize = size;
        framesSinceGrowth = 0;
        return true;
    }
    // For AVI the limit is 60: after the last size change, 59 writes at the same size still
    // succeed and the 60th returns false. Any later change resets the count.
    return ++framesSinceGrowth < stallFrames;
}

// Returns true when nothing is open, so open() can call it unconditionally.
bool OpenCvVideoWriter::close()
{
    if (!writer.isOpened())
        return true;
    try {
        writer.release();
    } catch (const cv::Exception &) {
        return false;
    }
    // A header or index that did not fit leaves a file no player takes as whole;
    // the most that can be told here is that nothing at all was written.
    return QFileInfo(filePath).size() > 0;
}
