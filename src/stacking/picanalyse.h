#pragma once
#include "fusion/framealigner.h"
#include "fusion/pyramidfuser.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QThread>

#include <opencv2/core.hpp>

#include <mutex>
#include <string>
#include <vector>

// What became of one frame of a series.
struct FrameReport {
    enum class Outcome {
        None,        // no step yet
        Reference,   // the first frame: the series' geometry
        Fused,       // fused as it came (registration off)
        Registered,  // registered to its neighbour, then fused
        Predicted,   // not registered: fused with the motion of the steps before
        Skipped,     // not registered and not predictable, or unusable: not fused
    };
    Outcome outcome = Outcome::None;
    double scale = 1.0;   // frame against the first frame
    double shiftX = 0.0;  // where the first frame's centre lies in this frame, pixels
    double shiftY = 0.0;
    double ms = 0.0;     // duration of the step
    long long won = 0;   // pixels where the frame was the sharpest so far (new detail)
    std::string reason;  // why a frame was predicted or skipped
};

// Registration outcomes of the series so far.
struct SeriesCounts {
    int registered = 0;
    int predicted = 0;
    int skipped = 0;
};

// One line for a frame report: "registered  scale 1.00940  shift +3.1 -0.4  52 ms".
std::string describeReport(const FrameReport &report);

// Focus-series worker: one step per frame, started by setInput and reported by
// the inherited finished() signal. The first frame of a series becomes the
// result and gives its geometry; each later frame, registered and warped into
// it, changes it only where that frame is sharper than every frame before it
// (band by band, in the pyramid fusion), so more frames never blend away what
// earlier frames contributed, and a frame that is sharp nowhere changes
// nothing. setInput, result and reset belong to the GUI thread and are called
// only while no step runs (the caller waits for finished()).
//
// Frames come as the camera reads them (blue-green-red matrices, taken without a
// copy) or as pictures from files. The result stays a matrix between steps and
// becomes a picture only when result() asks for it; its buffers are reused from
// step to step.
class PicAnalyse : public QThread
{
    Q_OBJECT
public:
    explicit PicAnalyse(QObject *parent = nullptr);
    ~PicAnalyse() override;

    // Stores the frame and starts one step. A matrix (CV_8UC3, blue-green-red) is
    // taken without a copy: whoever passes it must not write into its pixels
    // while the step runs (the capture thread reads into a buffer no one else holds).
    void setInput(const cv::Mat &frame);
    // The same for a picture, turned into a matrix by the step.
    void setInput(const QImage &frame);
    // The running fused result, turned into a picture (RGB32) on the first call
    // after a step changed it; the first frame's picture as it came while no
    // other frame changed it. Null before the first frame of a series.
    QImage result() const;
    // The part of the result every fused frame covered (registered frames
    // leave a border uncovered when they are more magnified than the first
    // or drifted); the whole result when none did.
    QRect commonArea() const;
    // Starts a new series; saveFrames keeps its value.
    void reset();

    // The first step of a series waits this long before it takes its frame: the
    // live series starts with the camera still settling. Pictures from files
    // need no wait.
    int firstFrameWaitMs = 0;
    // When set, every input frame is written to frameDir + "<counter>.jpg".
    bool saveFrames = false;
    QString frameDir;
    // When set, each frame is registered to its neighbour in the series and
    // into the first frame's geometry before it is fused; a frame that cannot
    // be registered is fused with the predicted motion, or skipped.
    bool alignFrames = false;
    // Registration takes every correction the running result gives (see
    // FrameAligner::followResult): for the dense frames of a hand series.
    bool followResult = false;
    // How the last frame was registered (for tests and the debug output).
    FrameAlignment lastAlignment() const;
    // The outcome of the last step, and the counts since reset().
    FrameReport lastReport() const;
    SeriesCounts counts() const;

protected:
    void run() override;

    // Seams for tests: the fusion of a step (the frame fused into the running
    // result where it is sharper than every frame before; returns the pixels it
    // won), and the running result put together.
    virtual int64 fuseFrame(const cv::Mat &frame, const cv::Mat &valid);
    virtual void composeResult(cv::Mat &out);

private:
    void step();
    // The step's frame as a matrix: the one given, or the picture converted.
    cv::Mat inputFrame();
    FrameAlignment align(const cv::Mat &frame);
    void skip(const std::string &reason);

    QImage inputImage;
    cv::Mat inputMat;
    cv::Mat converted;  // inputImage as a matrix, its buffer reused
    cv::Mat aligned;    // the frame warped into the first frame's geometry, reused
    cv::Mat covered;    // where the warped frame is its own picture, reused
    cv::Mat allCovered;
    // Held by a step while it runs and by the calls from the GUI thread. They
    // never meet (the GUI waits for finished()), but the hand-over is then one a
    // race checker can see: it does not see through QThread's own.
    mutable std::mutex handOver;
    mutable QImage resultImage;
    mutable bool resultShown = true;  // resultImage is resultMat (or the first picture)
    cv::Mat resultMat;                // the running result, kept between steps
    cv::Mat composed;                 // the next result composed, its buffer reused
    int frameCounter = 0;
    PyramidFuser fuser;
    FrameAligner aligner;
    FrameAlignment alignment;
    FrameReport report;
    SeriesCounts seriesCounts;
};
