/*
 * Fuses a series of frames on a worker thread, one thread run per frame. setInput() stores a frame
 * and starts the thread; step() takes the first frame as the result, and converts, optionally
 * registers and then fuses each later one, or skips it. A new result is composed only when a frame
 * won pixels, and result() makes the picture from it on demand. The two sides share the members
 * under handOver, which a step holds from beginning to end. reset() empties this state, and an
 * empty result is what marks the next frame as the first.
 */
#include "stacking/picanalyse.h"

#include "imaging/imageconvert.h"
#include "platform/defaultdirs.h"

#include <QDebug>
#include <QElapsedTimer>

#include <opencv2/imgproc.hpp>

#include <cstdio>

namespace {

// Frames in a format without a matrix counterpart are taken as RGB32.
void frameIntoMat(const QImage &frame, cv::Mat &m)
{
    // The target may still share its pixels with the running result, as converted does after a
    // first frame that needed conversion.
    ownBuffer(m);
    imageIntoMat(frame, m);
    if (m.type() != CV_8UC3 && !frame.isNull())
        imageIntoMat(convertedImage(frame, QImage::Format_RGB32), m);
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
    // The reason has no length limit, so it is appended to the string and not printed into the
    // fixed buffer.
    std::string line = text;
    if (!r.reason.empty())
        line += "  (" + r.reason + ")";
    return line;
}

PicAnalyse::PicAnalyse(QObject *parent) : QThread(parent), frameDir(platformDefaultDir(QStringLiteral("d:/"))) { }

PicAnalyse::~PicAnalyse()
{
    // run() works on the members, so it has to return before they are destroyed.
    wait();
    // The last step's writes are seen before the members go.
    std::lock_guard<std::mutex> lock(handOver);
}

void PicAnalyse::setInput(const cv::Mat &frame)
{
    {
        std::lock_guard<std::mutex> lock(handOver);
        inputMat = frame;
        // inputFrame() looks at the picture first: one left from an earlier step would be fused in
        // place of this matrix.
        inputImage = QImage();
    }
    // start() does nothing while the thread is still running, so a frame handed over before
    // finished() could be left without a step.
    start(QThread::InheritPriority);
}

void PicAnalyse::setInput(const QImage &frame)
{
    {
        std::lock_guard<std::mutex> lock(handOver);
        inputImage = frame;
        inputMat.release();
    }
    start(QThread::InheritPriority);
}

QImage PicAnalyse::result() const
{
    std::lock_guard<std::mutex> lock(handOver);
    // Converted once per change: step() clears the flag when it swaps in a new result, and further
    // calls return the picture already made.
    if (!resultShown) {
        // RGB32, which a pixmap takes as it is: from RGB888 Qt would convert
        // on its thread pool (see convertedImage).
        matIntoRgb32(resultMat, resultImage);
        resultShown = true;
    }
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
    // step() recognises a first frame by a null resultImage together with an empty resultMat, so
    // both have to go.
    resultImage = QImage();
    resultShown = true;
    resultMat.release();
    composed.release();
    inputImage = QImage();
    inputMat.release();
    converted.release();
    aligned.release();
    covered.release();
    allCovered.release();
    frameCounter = 0;
    fuser.clear();
    aligner.clear();
    alignment = FrameAlignment();
    report = FrameReport();
    seriesCounts = SeriesCounts();
}

// Returns the pixels won. The first frame wins them all, 307200 for 640 x 480, and needs no valid
// mask.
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
        // Started late, from the running result: with registration on since the first frame, that
        // is still the first frame itself.
        if (!aligner.hasReference())
            aligner.start(resultMat);
        aligner.followResult = followResult;
        return aligner.next(frame, resultMat);
    } catch (const cv::Exception &e) {
        // Whatever the registration meets, the series goes on without this frame.
        FrameAlignment a;
        // step() fuses only Registered and Predicted frames, so this kind leaves the result
        // untouched.
        a.kind = FrameAlignment::Kind::Skipped;
        a.reason = std::string("registration failed: ") + e.what();
        return a;
    }
}

void PicAnalyse::run()
{
    // Held for the whole step, the first frame's wait included: a getter called meanwhile blocks
    // its thread until the step ends.
    std::lock_guard<std::mutex> lock(handOver);
    QElapsedTimer clock;
    clock.start();
    // Cleared first, so that a step that ends early carries no values over from the frame before.
    report = FrameReport();
    step();
    report.ms = double(clock.nsecsElapsed()) / 1e6;
}

// The matrix returned shares its pixels with the input or with converted, so the caller must not
// write into it. A type not handled here, such as CV_16UC1, comes back empty.
cv::Mat PicAnalyse::inputFrame()
{
    if (!inputImage.isNull()) {
        frameIntoMat(inputImage, converted);
        return converted;
    }
    // A grey or four-channel camera: the fusion takes three channels.
    if (inputMat.empty() || inputMat.type() == CV_8UC3)
        return inputMat;
    // cvtColor() reuses a buffer of matching size and type; after a first grey frame that buffer
    // is also the running result.
    ownBuffer(converted);
    if (inputMat.type() == CV_8UC1)
        cv::cvtColor(inputMat, converted, cv::COLOR_GRAY2BGR);
    else if (inputMat.type() == CV_8UC4)
        cv::cvtColor(inputMat, converted, cv::COLOR_BGRA2BGR);
    else
        converted.release();
    return converted;
}

void PicAnalyse::step()
{
    // Saved before the counter goes up: the first file is 0.jpg, and the log uses frameCounter - 1
    // for the same number. frameDir is joined as it stands, so it has to end with its separator.
    if (saveFrames)
        (inputImage.isNull() ? matToImage(inputMat) : inputImage)
            .save(frameDir + QStringLiteral("%1.jpg").arg(frameCounter));
    ++frameCounter;

    if (resultMat.empty() && resultImage.isNull()) {
        if (firstFrameWaitMs > 0)
            msleep(unsigned(firstFrameWaitMs));
        report.outcome = FrameReport::Outcome::Reference;
        // A picture is its own first result; a matrix becomes one when asked for.
        resultImage = inputImage;
        // False for a matrix, so that the first result() call converts it.
        resultShown = !inputImage.isNull();
        // Kept as the result: no buffer of the worker's is written into while it is.
        resultMat = inputFrame();
        if (!resultMat.empty()) {
            report.won = fuseFrame(resultMat, cv::Mat());
        }
        return;
    }

    if (resultMat.empty())
        frameIntoMat(resultImage, resultMat);
    // A frame skipped for its size must not report the registration of the one before.
    alignment = FrameAlignment();
    cv::Mat b = inputFrame();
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
        // The scale and shift are already in the report, so the log line of a skipped frame shows
        // them too.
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
            ownBuffer(aligned);
            FrameAligner::apply(b, a.warp, aligned);
            // Only the matrix header changes: the camera's own pixels stay as they were read.
            b = aligned;
            ownBuffer(covered);
            FrameAligner::coverage(a.warp, b.size(), 0, covered, allCovered);
            valid = covered;
        }
    }

    report.won = fuseFrame(b, valid);
    // A frame that won nothing leaves the result as it is, which saves composing it and converting
    // it again.
    if (report.won > 0) {
        // After the first swap below, composed holds the first frame's pixels, which may belong to
        // whoever passed them in; composing must not write there.
        ownBuffer(composed);
        composeResult(composed);
        if (!composed.empty() && composed.data != resultMat.data) {
            // The old result's buffer becomes the next step's target, so two buffers take turns
            // and no pixels are copied.
            cv::swap(resultMat, composed);
            resultShown = false;
        }
    }
}

void PicAnalyse::skip(const std::string &reason)
{
    // Overwrites the Fused outcome that step() sets before it registers the frame.
    report.outcome = FrameReport::Outcome::Skipped;
    report.reason = reason;
    ++seriesCounts.skipped;
    qDebug("focus series: frame %d %s", frameCounter - 1, describeReport(report).c_str());
}
