#pragma once
#include "platform/videofilewriter.h"

#include <opencv2/videoio.hpp>

// Video files through cv::VideoWriter: AVI with OpenCV's own MJPG writer, MP4
// through FFmpeg (H.264, else MPEG-4) where the system has it.
//
// cv::VideoWriter::write() reports nothing, so a failed write is told by the
// file: while data goes in, it grows at least every few frames (the writers
// buffer tens of KiB, a frame is more; an H.264 encoder holds back a few dozen
// frames first); a file that stays the same size over that many frames no
// longer takes data.
class OpenCvVideoWriter : public VideoFileWriter
{
public:
    static constexpr int aviStallFrames = 60;
    static constexpr int mp4StallFrames = 300;

    ~OpenCvVideoWriter() override;
    bool open(const QString &path, Container container, double fps, cv::Size size, QString *error) override;
    bool write(const cv::Mat &frame) override;
    bool close() override;

private:
    cv::VideoWriter writer;
    QString filePath;
    cv::Size frameSize;
    int stallFrames = aviStallFrames;
    qint64 lastSize = -1;
    int framesSinceGrowth = 0;
};
