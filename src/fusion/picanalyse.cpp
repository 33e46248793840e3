/*
 * Builds one picture from a focus series, a frame at a time, on a worker thread. setInput() stores
 * a frame and starts the thread, and run() times a single step() on it. The first frame becomes
 * the result; a later one of the same size is registered to it if alignFrames is set, measured for
 * sharpness and, unless dropped, fused with it. The result is held as an image and as a matrix
 * with a cached sharpness, and these must change together. No lock guards them, so read or reset
 * them only between steps.
 */
#include "fusion/picanalyse.h"

#include "fusion/fusion.h"
#include "fusion/imageconvert.h"
#include "platform/defaultdirs.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Frames in a format without a matrix counterpart are taken as RGB32.
cv::Mat frameToMat(const QImage &frame)
{
    cv::Mat m = imageToMat(frame);
    if (m.type() != CV_8UC3 && !frame.isNull())
        m = imageToMat(frame.convertToFormat(QImage::Format_RGB32));
    return m;
}

} // namespace

std::string describeReport(const FrameReport &r)
{
    const char *name = "none";
    switch (r.outcome) {
    case FrameReport::Outcome::None: name = "none"; break;
    case FrameReport::Outcome::Reference: name = "reference"; break;
    case FrameReport::Outcome::Fused: name = "fused"; break;
    case FrameReport::Outcome::Registered: name = "registered"; break;
    case FrameReport::Outcome::Predicted: name = "predicted"; break;
    case FrameReport::Outcome::Skipped: name = "skipped"; break;
    case FrameReport::Outcome::Dropped: name = "dropped"; break;
    }
    char text[160];
    std::snprintf(text, sizeof text, "%-10s  scale %.5f  shift %+.1f %+.1f  %.0f ms", name, r.scale,
                  r.shiftX, r.shiftY, r.ms);
    // The reason is appended outside the fixed buffer, so a long one is not cut off.
    std::string line = text;
    if (!r.reason.empty())
        line += "  (" + r.reason + ")";
    return line;
}

PicAnalyse::PicAnalyse(QObject *parent)
    : QThread(parent), frameDir(platformDefaultDir(QStringLiteral("d:/")))
{
}

PicAnalyse::~PicAnalyse()
{
    // The thread works on this object's members, so they must outlive a running step.
    wait();
}

void PicAnalyse::setInput(const QImage &frame)
{
    inputImage = frame;
    // start() does nothing while the thread is running: the previous step must have ended before
    // the next frame is handed over.
    start(QThread::InheritPriority);
}

QImage PicAnalyse::result() const
{
    return resultImage;
}

void PicAnalyse::reset()
{
    resultImage = QImage();
    resultMat.release();
    // Negative means not measured yet; resultSharpness() then measures on demand.
    resultValue = -1.0;
    frameCounter = 0;
    lastSharpness = 0.0;
    dropCount = 0;
    fuser.clear();
    aligner.clear();
    alignment = FrameAlignment();
    report = FrameReport();
    seriesCounts = SeriesCounts();
}

double PicAnalyse::measureSharpness(const cv::Mat &image)
{
    return imageSharpness(image);
}

void PicAnalyse::fuse(const std::vector<cv::Mat> &images, cv::Mat &output)
{
    fuser.fuse(images, output);
}

cv::Mat PicAnalyse::align(const cv::Mat &frame)
{
    try {
        if (!aligner.hasReference())
            aligner.setReference(resultMat);
        alignment = aligner.estimate(frame);
    } catch (const cv::Exception &e) {
        // Whatever the registration meets, the series goes on.
        aligner.clear();
        // With found false again, the frame goes on unwarped and step() reports the reason.
        alignment = FrameAlignment();
        alignment.reason = std::string("registration failed: ") + e.what();
    }
    const FrameAlignment &a = alignment;
    if (!a.found) {
        // step() has already advanced frameCounter, so one less gives the number used in the saved
        // file's name.
        qDebug("focus series: frame %d fused unaligned: %s", frameCounter - 1, a.reason.c_str());
        return frame;
    }
    if (!a.applied)
        return frame;
    qDebug("focus series: frame %d registered: scale %.5f, corners moved %.2f px", frameCounter - 1,
           a.scale, a.shift);
    cv::Mat aligned;
    FrameAligner::apply(frame, a.warp, resultMat, aligned);
    return aligned;
}

double PicAnalyse::resultSharpness()
{
    // The result is image A of every step until it changes: measure it once.
    if (resultValue < 0.0)
        resultValue = measureSharpness(resultMat);
    return resultValue;
}

void PicAnalyse::run()
{
    QElapsedTimer clock;
    clock.start();
    report = FrameReport();
    step();
    report.ms = double(clock.nsecsElapsed()) / 1e6;
}

void PicAnalyse::step()
{
    const QImage frame = inputImage;
    if (saveFrames)
        frame.save(frameDir + QStringLiteral("%1.jpg").arg(frameCounter));
    ++frameCounter;

    if (resultImage.isNull()) {
        msleep(100);
        resultImage = frame;
        report.outcome = FrameReport::Outcome::Reference;
        resultMat.release();
        resultValue = -1.0;
        return;
    }

    // The matrix is made only when a second frame arrives, and must exist before the size check
    // and align().
    if (resultMat.empty())
        resultMat = frameToMat(resultImage);
    alignment = FrameAlignment();
    cv::Mat b = frameToMat(frame);
    // A frame that cannot be fused with the result (no picture, other size)
    // leaves the series as it is.
    if (b.empty() || resultMat.empty() || b.size() != resultMat.size()) {
        report.outcome = FrameReport::Outcome::Skipped;
        report.reason = "frame of another size";
        ++seriesCounts.skipped;
        return;
    }
    report.outcome = FrameReport::Outcome::Fused;
    if (alignFrames) {
        b = align(b);
        if (alignment.found) {
            report.outcome = FrameReport::Outcome::Registered;
            report.scale = alignment.scale;
            ++seriesCounts.registered;
        } else {
            report.reason = alignment.reason;
        }
    }

    // After a reset there is no previous frame to compare with, so the result's own sharpness is
    // the first yardstick.
    if (lastSharpness < 1e-5)
        lastSharpness = resultSharpness();
    const double s = measureSharpness(b);
    // Counts frames in a row that are less sharp than the one before. From 9, the frames 8, 7, 6
    // and 5 are still fused, and a following 4 is the fifth fall and is dropped. Dropping goes on
    // until a frame is at least as sharp as its predecessor, since lastSharpness follows dropped
    // frames too.
    if (lastSharpness > s) {
        ++dropCount;
        if (dropCount > 4) {
            lastSharpness = s;
            report.outcome = FrameReport::Outcome::Dropped;
            msleep(100);
            return;
        }
    } else {
        dropCount = 0;
    }
    lastSharpness = s;

    cv::Mat fused;
    fuse({resultMat, b}, fused);
    const double fusedSharpness = measureSharpness(fused);
    // The gain must exceed 2: with a result at 30, a fusion at 31.5 is discarded and one at 32.5
    // replaces it.
    if (fusedSharpness > resultSharpness() + 2.0) {
        resultMat = fused;
        // The result keeps the first frame's geometry and is sharp wherever an
        // earlier frame was: the next frame is registered to it.
        aligner.clear();
        resultImage = matToImage(fused);
        resultValue = fusedSharpness;
    }
}
