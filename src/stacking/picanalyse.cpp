#include "stacking/picanalyse.h"

#include "imaging/imageconvert.h"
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
        m = imageToMat(convertedImage(frame, QImage::Format_RGB32));
    return m;
}

}  // namespace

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
    }
    char text[160];
    std::snprintf(text, sizeof text, "%-10s  scale %.5f  shift %+.1f %+.1f  %.0f ms", name, r.scale, r.shiftX, r.shiftY,
                  r.ms);
    std::string line = text;
    if (!r.reason.empty())
        line += "  (" + r.reason + ")";
    return line;
}

PicAnalyse::PicAnalyse(QObject *parent) : QThread(parent), frameDir(platformDefaultDir(QStringLiteral("d:/"))) { }

PicAnalyse::~PicAnalyse()
{
    wait();
    // The last step's writes are seen before the members go.
    std::lock_guard<std::mutex> lock(handOver);
}

void PicAnalyse::setInput(const QImage &frame)
{
    {
        std::lock_guard<std::mutex> lock(handOver);
        inputImage = frame;
    }
    start(QThread::InheritPriority);
}

QImage PicAnalyse::result() const
{
    std::lock_guard<std::mutex> lock(handOver);
    return resultImage;
}

QRect PicAnalyse::commonArea() const
{
    std::lock_guard<std::mutex> lock(handOver);
    const cv::Rect r = fuser.commonRect();
    return QRect(r.x, r.y, r.width, r.height);
}

FrameAlignment PicAnalyse::lastAlignment() const
{
    std::lock_guard<std::mutex> lock(handOver);
    return alignment;
}

FrameReport PicAnalyse::lastReport() const
{
    std::lock_guard<std::mutex> lock(handOver);
    return report;
}

SeriesCounts PicAnalyse::counts() const
{
    std::lock_guard<std::mutex> lock(handOver);
    return seriesCounts;
}

void PicAnalyse::reset()
{
    std::lock_guard<std::mutex> lock(handOver);
    resultImage = QImage();
    resultMat.release();
    frameCounter = 0;
    fuser.clear();
    aligner.clear();
    alignment = FrameAlignment();
    report = FrameReport();
    seriesCounts = SeriesCounts();
}

int64 PicAnalyse::fuseFrame(const cv::Mat &frame, const cv::Mat &valid)
{
    if (fuser.empty()) {
        fuser.start(frame);
        return int64(frame.total());
    }
    return fuser.add(frame, valid);
}

void PicAnalyse::composeResult(cv::Mat &out)
{
    fuser.compose(out);
}

FrameAlignment PicAnalyse::align(const cv::Mat &frame)
{
    try {
        if (!aligner.hasReference())
            aligner.start(resultMat);
        aligner.followResult = followResult;
        return aligner.next(frame, resultMat);
    } catch (const cv::Exception &e) {
        // Whatever the registration meets, the series goes on without this frame.
        FrameAlignment a;
        a.kind = FrameAlignment::Kind::Skipped;
        a.reason = std::string("registration failed: ") + e.what();
        return a;
    }
}

void PicAnalyse::run()
{
    std::lock_guard<std::mutex> lock(handOver);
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
        if (firstFrameWaitMs > 0)
            msleep(unsigned(firstFrameWaitMs));
        resultImage = frame;
        report.outcome = FrameReport::Outcome::Reference;
        resultMat = frameToMat(frame);
        // frameToMat gives a matrix of its own: the fuser may keep it.
        if (!resultMat.empty()) {
            report.won = fuseFrame(resultMat, cv::Mat());
        }
        return;
    }

    if (resultMat.empty())
        resultMat = frameToMat(resultImage);
    alignment = FrameAlignment();
    cv::Mat b = frameToMat(frame);
    // A frame that cannot be fused with the result (no picture, other size)
    // leaves the series as it is.
    if (b.empty() || resultMat.empty() || b.size() != resultMat.size()) {
        skip("frame of another size");
        return;
    }
    cv::Mat valid;
    report.outcome = FrameReport::Outcome::Fused;
    if (alignFrames) {
        alignment = align(b);
        const FrameAlignment &a = alignment;
        report.scale = a.scale;
        report.shiftX = a.centre.x;
        report.shiftY = a.centre.y;
        report.reason = a.reason;
        if (a.kind != FrameAlignment::Kind::Registered && a.kind != FrameAlignment::Kind::Predicted) {
            skip(a.reason);
            return;
        }
        if (a.kind == FrameAlignment::Kind::Registered) {
            report.outcome = FrameReport::Outcome::Registered;
            report.reason.clear();
            ++seriesCounts.registered;
        } else {
            report.outcome = FrameReport::Outcome::Predicted;
            ++seriesCounts.predicted;
        }
        qDebug("focus series: frame %d %s", frameCounter - 1, describeReport(report).c_str());
        if (a.applied) {
            cv::Mat aligned;
            FrameAligner::apply(b, a.warp, aligned);
            b = aligned;
            valid = FrameAligner::coverage(a.warp, b.size(), 0);
        }
    }

    report.won = fuseFrame(b, valid);
    if (report.won > 0) {
        cv::Mat fused;
        composeResult(fused);
        if (!fused.empty() && fused.data != resultMat.data) {
            resultMat = fused;
            // RGB32, which a pixmap takes as it is: from RGB888 Qt would convert
            // on its thread pool (see convertedImage).
            matIntoRgb32(fused, resultImage);
        }
    }
}

void PicAnalyse::skip(const std::string &reason)
{
    report.outcome = FrameReport::Outcome::Skipped;
    report.reason = reason;
    ++seriesCounts.skipped;
    qDebug("focus series: frame %d %s", frameCounter - 1, describeReport(report).c_str());
}
