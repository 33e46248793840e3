/*
 * Fuses focus series from a simulated microscope and measures how close the results come to the
 * sharp specimen. Each frame is taken at a set focus, handed to the fusion worker and waited for
 * before the next. The comparison runs the series once with frame alignment and once without, then
 * scores both results against the same sharp view. Because the simulator's own warp is known, the
 * scale the worker reports can also be checked against the true one.
 */
#include "breathingseries.h"

#include "guidedfusion.h"
#include "imaging/imageconvert.h"
#include "stacking/picanalyse.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cstdio>

// No frame interval and no lens travel time, so frame() can change the focus and read at once.
// Autofocus is off so that the focus set there holds.
Microscope::Microscope(bool breathing, cv::Size frameSize) : size(frameSize)
{
    sim.setFrameIntervalMs(0);
    sim.setLensSpeed(0);
    sim.setBreathing(breathing);
    sim.setSpeckHidden(true);
    sim.open(0, SimulatedCamera::devicePath());
    sim.set(cv::CAP_PROP_FRAME_WIDTH, size.width);
    sim.set(cv::CAP_PROP_FRAME_HEIGHT, size.height);
    sim.set(cv::CAP_PROP_AUTOFOCUS, 0);
}

cv::Mat Microscope::frame(int focus)
{
    sim.set(cv::CAP_PROP_FOCUS, focus);
    cv::Mat m;
    sim.read(m);
    return m;
}

// Chains two warps into a common view: the reference's warp leads from a reference pixel to that
// view, and the inverse of the frame's warp leads back to a frame pixel. Equal focus values give
// the identity.
cv::Matx23d trueWarp(cv::Size size, int referenceFocus, int focus)
{
    // Adds the row 0, 0, 1, since a 2 x 3 matrix can be neither inverted nor chained.
    auto m3 = [](const cv::Matx23d &m) {
        return cv::Matx33d(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), 0, 0, 1);
    };
    const cv::Matx33d w = m3(SimulatedCamera::breathingWarp(focus, size)).inv()
                          * m3(SimulatedCamera::breathingWarp(referenceFocus, size));
    return cv::Matx23d(w(0, 0), w(0, 1), w(0, 2), w(1, 0), w(1, 1), w(1, 2));
}

// Checking the corners is enough: the gap between two affine warps is largest at a corner of the
// rectangle. The identity against a shift by (3, 4) gives 5.
double cornerError(cv::Size size, const cv::Matx23d &a, const cv::Matx23d &b)
{
    double worst = 0;
    for (const cv::Point2d p : {cv::Point2d(0, 0), cv::Point2d(size.width - 1, 0), cv::Point2d(0, size.height - 1),
                                cv::Point2d(size.width - 1, size.height - 1)}) {
        const cv::Vec3d h(p.x, p.y, 1);
        worst = std::max(worst, cv::norm(a * h - b * h));
    }
    return worst;
}

namespace {

// A picture that is already single-channel CV_64F comes back sharing its pixels with the argument,
// so treat the result as read-only.
cv::Mat grey64(const cv::Mat &m)
{
    cv::Mat g;
    if (m.channels() == 3)
        cv::cvtColor(m, g, cv::COLOR_BGR2GRAY);
    else
        g = m;
    g.convertTo(g, CV_64F);
    return g;
}

// The mean product of the deviations divided by both standard deviations. The pictures must have
// the same size, and neither may be constant.
double pearson(const cv::Mat &a, const cv::Mat &b)
{
    cv::Scalar ma, sa, mb, sb;
    cv::meanStdDev(a, ma, sa);
    cv::meanStdDev(b, mb, sb);
    return cv::mean((a - ma[0]).mul(b - mb[0]))[0] / (sa[0] * sb[0]);
}

// For 640 x 480 this is 512 x 384 at (64, 48).
cv::Rect inner(const cv::Mat &m)
{
    return cv::Rect(m.cols / 10, m.rows / 10, m.cols * 8 / 10, m.rows * 8 / 10);
}

}  // namespace

double correlation(const cv::Mat &a, const cv::Mat &b)
{
    return pearson(grey64(a)(inner(a)), grey64(b)(inner(b)));
}

double detailCorrelation(const cv::Mat &a, const cv::Mat &b)
{
    cv::Mat la, lb;
    // Filtered whole and cropped afterwards, so the values invented beyond the picture's border do
    // not count.
    cv::Laplacian(grey64(a), la, CV_64F, 3);
    cv::Laplacian(grey64(b), lb, CV_64F, 3);
    return pearson(la(inner(a)), lb(inner(b)));
}

RegionDetail regionDetail(const cv::Mat &image, const cv::Mat &truth)
{
    RegionDetail d;
    cv::Mat ga, gb, la, lb, ca, cb;
    // matchTemplate() below takes 8-bit or 32-bit float pictures only, so the 64-bit grey is
    // narrowed.
    grey64(image).convertTo(ga, CV_32F);
    grey64(truth).convertTo(gb, CV_32F);
    cv::Laplacian(ga, la, CV_32F, 3);
    // Doubled edges are told by edges, not by the grain: a Laplacian of a
    // Gaussian (sigma 2) for the correlation.
    cv::GaussianBlur(ga, ca, cv::Size(0, 0), 2.0);
    cv::GaussianBlur(gb, cb, cv::Size(0, 0), 2.0);
    cv::Laplacian(ca, ca, CV_32F, 3);
    cv::Laplacian(cb, lb, CV_32F, 3);
    const cv::Rect all = inner(image);
    // A region may lie a little off as a whole (regions sharp in late frames
    // carry the registration's error): each is compared at its best offset.
    const int reach = std::max(2, image.cols / 32);
    for (int i = 0; i < 16; ++i) {
        // Row by row: in a 640 x 480 picture i = 5 is column 1, row 1, so 128 x 96 at (192, 144).
        const cv::Rect r(all.x + all.width * (i % 4) / 4, all.y + all.height * (i / 4) / 4, all.width / 4,
                         all.height / 4);
        cv::Scalar mean, dev;
        // Taken from the unsmoothed Laplacian, so grain counts here, unlike in the correlation.
        cv::meanStdDev(la(r), mean, dev);
        d.deviation[i] = dev[0];
        // The region grown by reach on each side and clipped to the picture. Region 5 above
        // becomes 168 x 136 at (172, 124), which gives 41 x 41 offsets to score.
        const cv::Rect around =
            (r + cv::Size(2 * reach, 2 * reach) - cv::Point(reach, reach)) & cv::Rect(0, 0, truth.cols, truth.rows);
        cv::Mat score;
        cv::matchTemplate(lb(around), ca(r), score, cv::TM_CCOEFF_NORMED);
        double best = 0;
        cv::minMaxLoc(score, nullptr, &best);
        d.correlation[i] = best;
    }
    return d;
}

Series fuseSeries(Microscope &scope, bool align, int first, int last, int step)
{
    Series s;
    PicAnalyse worker;
    worker.alignFrames = align;
    // The sign of step picks the end test, and step must not be 0. The defaults 40 to 380 by 20
    // give 18 frames and 17 alignments.
    for (int f = first; step > 0 ? f <= last : f >= last; f += step) {
        worker.setInput(matToImage(scope.frame(f)));
        // The step runs in the worker's thread; its alignment may be read and the next frame given
        // only once it has ended.
        worker.wait();
        // The first frame is the reference and has no alignment. Both lists grow together, so an
        // index means the same frame in each.
        if (f != first) {
            s.alignments.push_back(worker.lastAlignment());
            s.focus.push_back(f);
        }
    }
    s.result = imageToMat(worker.result()).clone();
    return s;
}

SeriesQuality compareBreathingSeries(cv::Size size)
{
    SeriesQuality q;
    Microscope scope(true, size), again(true, size);
    const Series series[2] = {fuseSeries(scope, true), fuseSeries(again, false)};
    // The first frame sets the geometry of the result, so the truth is rendered at its focus.
    const cv::Mat truth = scope.sim.sharpView(seriesFirst, size);
    for (size_t i = 0; i < series[0].alignments.size(); ++i) {
        const FrameAlignment &a = series[0].alignments[i];
        const cv::Matx23d geometry = trueWarp(size, seriesFirst, series[0].focus[i]);
        // Measured before the skip below, so unregistered frames count as well.
        q.largestMotion = std::max(q.largestMotion, cornerError(size, cv::Matx23d(1, 0, 0, 0, 1, 0), geometry));
        ++q.frames;
        q.predicted += a.kind == FrameAlignment::Kind::Predicted;
        if (a.kind != FrameAlignment::Kind::Registered) {
            q.reasons.push_back("focus " + std::to_string(series[0].focus[i]) + ": " + a.reason);
            continue;
        }
        q.allApplied = q.allApplied && a.applied;
        ++q.registered;
        // The length of the first column is the scale whatever the rotation: (0.6, 0.8) gives 1.
        const double trueScale = std::hypot(geometry(0, 0), geometry(1, 0));
        q.worstScaleError = std::max(q.worstScaleError, std::abs(a.scale - trueScale));
    }
    for (int k = 0; k < 2; ++k) {
        // One empty result discards all figures; the caller then sees frames as 0.
        if (series[k].result.empty())
            return SeriesQuality();
        q.correlation[k] = correlation(series[k].result, truth);
        q.detail[k] = detailCorrelation(series[k].result, truth);
        q.sharpness[k] = imageSharpness(series[k].result);
        const RegionDetail r = regionDetail(series[k].result, truth);
        q.poorestRegion[k] = *std::min_element(std::begin(r.correlation), std::end(r.correlation));
    }
    q.truthSharpness = imageSharpness(truth);
    return q;
}

std::string SeriesQuality::text() const
{
    char line[500];
    std::snprintf(line, sizeof line,
                  "%d of %d frames registered, %d predicted, scale at worst %.4f off while the motion "
                  "reached %.1f px; correlation with the sharp specimen aligned %.3f unaligned %.3f, "
                  "of the fine detail %.3f and %.3f, of the edges in the poorest region %.3f and %.3f; "
                  "sharpness aligned %.2f unaligned %.2f, specimen %.2f",
                  registered, frames, predicted, worstScaleError, largestMotion, correlation[0], correlation[1],
                  detail[0], detail[1], poorestRegion[0], poorestRegion[1], sharpness[0], sharpness[1], truthSharpness);
    return line;
}
