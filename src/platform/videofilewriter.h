#pragma once
#include <QString>
#include <opencv2/core.hpp>

// A video file as the recorder writes it. The implementation lives in the
// real-camera module (cv::VideoWriter, see capturebackend.h), so that the
// program itself never links the capture library.
class VideoFileWriter
{
public:
    enum class Container { Avi, Mp4 };

    virtual ~VideoFileWriter() = default;

    // Starts `path` (an existing file is replaced: the caller picks a new name)
    // for BGR frames of `size` at `fps`; false with the reason in `error`. AVI
    // holds MJPG, which OpenCV always writes; MP4 needs an encoder of the system's.
    virtual bool open(const QString &path, Container container, double fps, cv::Size size, QString *error) = 0;
    // Appends a frame of the opened size. False once the file stops taking data
    // (full disk, storage gone); the file stays as far as it was written.
    virtual bool write(const cv::Mat &frame) = 0;
    // Finishes the file so that players read it; false when that failed.
    virtual bool close() = 0;

    static QString suffix(Container container) { return container == Container::Mp4 ? "mp4" : "avi"; }
};
