#include "fusion/framealigner.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using Kind = FrameAlignment::Kind;

// Reduced copies this wide at most: the estimate costs about the same at
// every frame size beyond it.
constexpr int workWidth = 640;
constexpr int maxFeatures = 1000;
constexpr double ratioTest = 0.8;
// Low: microscope pictures are often soft and of little contrast.
constexpr int cornerThreshold = 8;
// Binary features place a corner to a pixel or so; corners followed from
// there agree with the step within the second tolerance (reduced pixels):
// blurred detail moves a little with the focus.
constexpr double matchTolerance = 3.0;
constexpr double stepTolerance = 1.0;
constexpr int minInliers = 10;
constexpr double minInlierShare = 0.25;
// Matches are kept only where both frames have about the same detail.
constexpr double detailRatio = 3.0;
constexpr double detailFloor = 0.5;  // gradient energy, grey levels squared
// Features count as sharp from this share of the detail of the frame's
// sharpest features (its 90th percentile) up.
constexpr double sharpShare = 0.1;

// Corners followed by Lucas-Kanade: between neighbours, and against the
// running result, where the correction is small by nature.
const cv::Size trackWindow(21, 21);
constexpr int trackLevels = 2;
constexpr int maxTrackPoints = 400;
constexpr double refineTolerance = 1.0;  // reduced pixels
constexpr double maxRefineScale = 0.02;  // |scale - 1|
constexpr double maxRefineShiftFraction = 0.02;
constexpr int minRefineInliers = 20;
constexpr double minRefineShare = 0.4;
// A frame whose coarse picture (this wide: coarser than any blur of a focus
// series) correlates less with the result shows something else.
constexpr double coarseWidth = 48.0;
constexpr double minCoarseAgreement = 0.5;
// Against a result with little sharp detail, the coarse picture need only
// show the same scene (noise or a blank frame correlate below 0).
constexpr double minBlindAgreement = 0.3;
// Edge fit (a correlation) by which the trend of the steps must beat a
// measured step to replace it.
constexpr double trendMargin = 0.01;
// A motion is carried on for a few frames at most: beyond, a guess adds up.
constexpr int maxPredictedSteps = 3;
constexpr int keptGeometries = 4;
// A neighbour is kept for at most this many frames while the steps are too
// small to tell: beyond, the frames share less and less sharp detail.
constexpr int maxNeighbourGap = 6;

cv::Matx33d m33(const cv::Matx23d &m)
{
    return cv::Matx33d(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), 0, 0, 1);
}

cv::Matx23d m23(const cv::Matx33d &m)
{
    return cv::Matx23d(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2));
}

cv::Matx33d fromFit(const cv::Mat &fit)
{
    return cv::Matx33d(fit.at<double>(0, 0), fit.at<double>(0, 1), fit.at<double>(0, 2), fit.at<double>(1, 0),
                       fit.at<double>(1, 1), fit.at<double>(1, 2), 0, 0, 1);
}

cv::Point2d map(const cv::Matx33d &m, cv::Point2d p)
{
    return {m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2), m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2)};
}

double scaleOf(const cv::Matx33d &m)
{
    return std::hypot(m(0, 0), m(1, 0));
}

// The motion of one frame when `from` and `to` lie `frames` apart: the
// similarity's scale, rotation and shift divided evenly.
cv::Matx33d stepPerFrame(const cv::Matx33d &from, const cv::Matx33d &to, int frames)
{
    const cv::Matx33d whole = to * from.inv();
    if (frames <= 1)
        return whole;
    const double scale = std::pow(scaleOf(whole), 1.0 / frames);
    const double angle = std::atan2(whole(1, 0), whole(0, 0)) / frames;
    const double c = scale * std::cos(angle), s = scale * std::sin(angle);
    // The fixed point of the whole motion stays fixed: x = A x + t for each
    // step as for the whole, so the per-frame shift follows from it.
    const cv::Matx22d A(whole(0, 0), whole(0, 1), whole(1, 0), whole(1, 1)), a(c, -s, s, c);
    const cv::Vec2d t(whole(0, 2), whole(1, 2));
    const cv::Matx22d I = cv::Matx22d::eye();
    cv::Vec2d step;
    if (std::abs(cv::determinant(I - A)) > 1e-9) {
        const cv::Vec2d fixed = (I - A).inv() * t;
        step = (I - a) * fixed;
    } else {
        step = t * (1.0 / frames);
    }
    return cv::Matx33d(c, -s, step[0], s, c, step[1], 0, 0, 1);
}

// Reduced pixel -> full pixel (pixel centres on both grids).
cv::Matx33d toFull(const FrameFeatures &f)
{
    const double fx = double(f.fullSize.width) / f.grey.cols;
    const double fy = double(f.fullSize.height) / f.grey.rows;
    return cv::Matx33d(fx, 0, 0.5 * fx - 0.5, 0, fy, 0.5 * fy - 0.5, 0, 0, 1);
}

// Largest displacement of a frame corner under `m`, pixels.
double cornerShift(const cv::Matx33d &m, cv::Size size)
{
    double worst = 0;
    for (const cv::Point2d c : {cv::Point2d(0, 0), cv::Point2d(size.width - 1, 0), cv::Point2d(0, size.height - 1),
                                cv::Point2d(size.width - 1, size.height - 1)})
        worst = std::max(worst, cv::norm(map(m, c) - c));
    return worst;
}

// Whether a fitted motion is a motion at all: it must move the corners more
// than the tolerance and explain more than the points scatter about it. A focus
// step alone moves blurred detail a little, and that is not a motion of the picture.
bool significant(const cv::Matx33d &fit, const std::vector<cv::Point2f> &p, const std::vector<cv::Point2f> &q,
                 const std::vector<uchar> &inlier, double fullPerReduced, double fullCornerShift)
{
    double moved2 = 0, scatter2 = 0;
    int n = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        if (!inlier[i])
            continue;
        const cv::Point2d a(p[i]), b(q[i]);
        const cv::Point2d d = b - a, r = b - map(fit, a);
        moved2 += d.dot(d);
        scatter2 += r.dot(r);
        ++n;
    }
    if (n == 0)
        return false;
    const double motion = fullPerReduced * std::sqrt(std::max(0.0, moved2 - scatter2) / n);
    const double scatter = fullPerReduced * std::sqrt(scatter2 / n);
    return fullCornerShift > FrameAligner::identityTolerance && motion > scatter;
}

cv::Mat detailMap(const cv::Mat &grey)
{
    cv::Mat gx, gy, detail;
    cv::Sobel(grey, gx, CV_32F, 1, 0, 3, 0.25);
    cv::Sobel(grey, gy, CV_32F, 0, 1, 3, 0.25);
    cv::multiply(gx, gx, gx);
    cv::multiply(gy, gy, gy);
    cv::add(gx, gy, detail);
    cv::boxFilter(detail, detail, -1, cv::Size(15, 15), cv::Point(-1, -1), true, cv::BORDER_REFLECT);
    return detail;
}

// detailMap() at one point only.
float localDetail(const cv::Mat &grey, cv::Point2f at)
{
    const int r = 7;
    const cv::Point c(int(std::lround(at.x)), int(std::lround(at.y)));
    const cv::Rect window =
        cv::Rect(c.x - r - 1, c.y - r - 1, 2 * r + 3, 2 * r + 3) & cv::Rect(0, 0, grey.cols, grey.rows);
    if (window.width < 3 || window.height < 3)
        return 0.0f;
    cv::Mat gx, gy;
    cv::Sobel(grey(window), gx, CV_32F, 1, 0, 3, 0.25);
    cv::Sobel(grey(window), gy, CV_32F, 0, 1, 3, 0.25);
    const cv::Rect inner(1, 1, window.width - 2, window.height - 2);
    return float((gx(inner).dot(gx(inner)) + gy(inner).dot(gy(inner))) / double(inner.area()));
}

bool similarDetail(float a, float b)
{
    return a > detailFloor && b > detailFloor && a * detailRatio > b && b * detailRatio > a;
}

float detailAt(const cv::Mat &detail, cv::Point2f p)
{
    const int x = std::clamp(int(std::lround(p.x)), 0, detail.cols - 1);
    const int y = std::clamp(int(std::lround(p.y)), 0, detail.rows - 1);
    return detail.at<float>(y, x);
}

// Correlation of the coarse pictures (48 pixels wide, blurred): a frame at
// another focus still looks like the result there; another picture does not.
double coarseAgreement(const cv::Mat &a, const cv::Mat &b, const cv::Mat &inside)
{
    const double f = std::min(1.0, coarseWidth / a.cols);
    const cv::Size small(std::max(8, int(a.cols * f)), std::max(8, int(a.rows * f)));
    cv::Mat sa, sb, m;
    cv::resize(a, sa, small, 0, 0, cv::INTER_AREA);
    cv::resize(b, sb, small, 0, 0, cv::INTER_AREA);
    cv::resize(inside, m, small, 0, 0, cv::INTER_NEAREST);
    sa.convertTo(sa, CV_32F);
    sb.convertTo(sb, CV_32F);
    cv::GaussianBlur(sa, sa, cv::Size(0, 0), 1.0);
    cv::GaussianBlur(sb, sb, cv::Size(0, 0), 1.0);
    cv::Scalar ma, da, mb, db;
    cv::meanStdDev(sa, ma, da, m);
    cv::meanStdDev(sb, mb, db, m);
    if (da[0] < 1.0 || db[0] < 1.0)
        return 0.0;  // a blank picture agrees with nothing
    double sum = 0;
    int n = 0;
    for (int y = 0; y < sa.rows; ++y)
        for (int x = 0; x < sa.cols; ++x)
            if (m.at<uchar>(y, x)) {
                sum += (sa.at<float>(y, x) - ma[0]) * (sb.at<float>(y, x) - mb[0]);
                ++n;
            }
    return n ? sum / (n * da[0] * db[0]) : 0.0;
}

// Unambiguous matches (ratio test) between features of about the same detail.
void sharpMatches(const FrameFeatures &from, const FrameFeatures &to, const std::vector<std::vector<cv::DMatch>> &pairs,
                  std::vector<cv::Point2f> &p, std::vector<cv::Point2f> &q)
{
    p.clear();
    q.clear();
    for (const std::vector<cv::DMatch> &m : pairs) {
        if (m.size() < 2 || !(m[0].distance < ratioTest * m[1].distance))
            continue;
        const cv::Point2f a = from.keys[size_t(m[0].queryIdx)].pt;
        const cv::Point2f b = to.keys[size_t(m[0].trainIdx)].pt;
        if (similarDetail(detailAt(from.detail, a), detailAt(to.detail, b))) {
            p.push_back(a);
            q.push_back(b);
        }
    }
}

cv::Ptr<cv::Feature2D> features()
{
    return cv::ORB::create(maxFeatures, 1.2f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, cornerThreshold);
}

cv::Mat reducedGrey(const cv::Mat &frame, cv::Size workSize);

// How well the frame's edges, moved by `warp` (reduced pixels), follow the
// result's: the correlation of their Laplacians of a Gaussian where the frame
// covers the result.
double edgeFit(const cv::Mat &frameGrey, const cv::Matx23d &warp, const cv::Mat &resultGrey)
{
    cv::Mat moved, inside, a, b;
    cv::warpAffine(frameGrey, moved, cv::Mat(warp), frameGrey.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    cv::warpAffine(cv::Mat(frameGrey.size(), CV_8U, cv::Scalar(255)), inside, cv::Mat(warp), frameGrey.size(),
                   cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar(0));
    const auto edges = [](const cv::Mat &grey, cv::Mat &out) {
        cv::Mat f;
        grey.convertTo(f, CV_32F);
        cv::GaussianBlur(f, f, cv::Size(0, 0), 1.0);
        cv::Laplacian(f, out, CV_32F, 3);
    };
    edges(moved, a);
    edges(resultGrey, b);
    cv::Scalar ma, da, mb, db;
    cv::meanStdDev(a, ma, da, inside);
    cv::meanStdDev(b, mb, db, inside);
    if (da[0] <= 0 || db[0] <= 0)
        return 0.0;
    cv::Mat prod;
    cv::multiply(a - ma[0], b - mb[0], prod);
    return cv::mean(prod, inside)[0] / (da[0] * db[0]);
}

cv::Mat reducedGrey(const cv::Mat &frame, cv::Size workSize)
{
    cv::Mat grey, out;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    if (grey.size() == workSize)
        return grey;
    cv::resize(grey, out, workSize, 0, 0, cv::INTER_AREA);
    return out;
}

cv::Size workSizeFor(cv::Size full)
{
    const double f = std::max(1.0, double(full.width) / workWidth);
    return cv::Size(std::max(1, int(std::lround(full.width / f))), std::max(1, int(std::lround(full.height / f))));
}

}  // namespace

void FrameAligner::clear()
{
    neighbour = FrameFeatures();
    neighbourWarp = cv::Matx33d::eye();
    neighbourIndex = 0;
    lastPredicted = FrameFeatures();
    lastPredictedWarp = cv::Matx33d::eye();
    lastPredictedIndex = 0;
    frameIndex = 0;
    known.clear();
}

void FrameAligner::start(const cv::Mat &first)
{
    clear();
    if (first.empty() || first.type() != CV_8UC3)
        return;
    neighbour = describe(first);
    known.emplace_back(0, cv::Matx33d::eye());
}

FrameFeatures FrameAligner::describe(const cv::Mat &frame) const
{
    FrameFeatures f;
    if (frame.empty() || frame.type() != CV_8UC3)
        return f;
    f.fullSize = frame.size();
    const cv::Size work = workSizeFor(frame.size());
    f.grey = reducedGrey(frame, work);
    f.factor = double(frame.cols) / work.width;
    if (std::min(work.width, work.height) < 32)
        return f;  // too small for features; registration will refuse it
    f.detail = detailMap(f.grey);
    std::vector<cv::KeyPoint> keys;
    cv::Mat descriptors;
    features()->detectAndCompute(f.grey, cv::noArray(), keys, descriptors);
    // Only features where the frame is sharp: blurred detail moves with the
    // focus and would pull the fit. Sharp means near the most detail the frame
    // has: blurred detail is spread, so its gradient energy is a fraction of that.
    std::vector<float> levels;
    levels.reserve(keys.size());
    for (const cv::KeyPoint &k : keys)
        levels.push_back(detailAt(f.detail, k.pt));
    float floor = float(detailFloor);
    if (!levels.empty()) {
        std::vector<float> sorted = levels;
        const size_t top = size_t(0.9 * double(sorted.size() - 1));
        std::nth_element(sorted.begin(), sorted.begin() + long(top), sorted.end());
        floor = std::max(floor, float(sharpShare * sorted[top]));
    }
    f.keys.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        if (levels[i] > floor) {
            f.keys.push_back(keys[i]);
            f.descriptors.push_back(descriptors.row(int(i)));
        }
    cv::buildOpticalFlowPyramid(f.grey, f.pyramid, trackWindow, trackLevels);
    return f;
}

FrameAlignment FrameAligner::estimate(const FrameFeatures &from, const FrameFeatures &to) const
{
    FrameAlignment a;
    if (from.empty() || to.empty() || from.fullSize != to.fullSize || from.grey.size() != to.grey.size()) {
        a.reason = "frame of another size";
        return a;
    }
    if (from.descriptors.rows < minInliers || to.descriptors.rows < minInliers) {
        a.reason =
            "too little sharp detail (" + std::to_string(std::min(from.keys.size(), to.keys.size())) + " features)";
        return a;
    }
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    std::vector<std::vector<cv::DMatch>> pairs;
    matcher.knnMatch(from.descriptors, to.descriptors, pairs, 2);
    std::vector<cv::Point2f> p, q;
    sharpMatches(from, to, pairs, p, q);
    a.points = int(p.size());
    if (a.points < minInliers) {
        a.reason = "too few matches (" + std::to_string(a.points) + ")";
        return a;
    }
    std::vector<uchar> inlier;
    cv::Mat fit = cv::estimateAffinePartial2D(p, q, inlier, cv::RANSAC, matchTolerance, 2000, 0.995, 10);
    a.inliers = int(std::count(inlier.begin(), inlier.end(), uchar(1)));
    if (fit.empty() || a.inliers < minInliers || a.inliers < minInlierShare * a.points) {
        a.reason = "no consistent motion (" + std::to_string(a.inliers) + " of " + std::to_string(a.points)
                   + " matches agree)";
        return a;
    }

    // The matched features give the step to a pixel or so; corners followed
    // from the neighbour into the frame, started there, give it to a fraction.
    std::vector<cv::Point2f> start, tracked;
    for (size_t i = 0; i < p.size(); ++i)
        if (inlier[i])
            start.push_back(p[i]);
    std::vector<cv::Point2f> more;
    cv::Mat sharp = (from.detail > detailFloor) & (to.detail > detailFloor);
    cv::goodFeaturesToTrack(from.grey, more, maxTrackPoints, 0.01, std::max(3.0, from.grey.cols / 80.0), sharp, 3);
    for (const cv::Point2f &m : more)
        if (similarDetail(detailAt(from.detail, m), detailAt(to.detail, m)))
            start.push_back(m);
    const cv::Matx33d coarse = fromFit(fit);
    for (const cv::Point2f &s0 : start) {
        const cv::Point2d m = map(coarse, cv::Point2d(s0));
        tracked.emplace_back(float(m.x), float(m.y));
    }
    std::vector<uchar> status;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(from.pyramid, to.pyramid, start, tracked, status, error, trackWindow, trackLevels,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 30, 0.01),
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    p.clear();
    q.clear();
    for (size_t i = 0; i < start.size(); ++i)
        if (status[i]) {
            p.push_back(start[i]);
            q.push_back(tracked[i]);
        }
    if (int(p.size()) >= minInliers) {
        std::vector<uchar> fine;
        const cv::Mat polished = cv::estimateAffinePartial2D(p, q, fine, cv::RANSAC, stepTolerance, 2000, 0.995, 10);
        const int agree = int(std::count(fine.begin(), fine.end(), uchar(1)));
        if (!polished.empty() && agree >= minInliers && agree >= minInlierShare * int(p.size())) {
            fit = polished;
            inlier = fine;
            a.inliers = agree;
        } else {
            p.clear();
        }
    }
    if (int(p.size()) < minInliers) {
        // Tracking failed: the matched features alone.
        sharpMatches(from, to, pairs, p, q);
        fit = cv::estimateAffinePartial2D(p, q, inlier, cv::RANSAC, matchTolerance, 2000, 0.995, 10);
    }

    const cv::Matx33d t = toFull(from);
    const cv::Matx33d reduced = fromFit(fit);
    const cv::Matx33d full = t * reduced * t.inv();
    const double scale = scaleOf(full);
    const cv::Size size = from.fullSize;
    const cv::Point2d centre(0.5 * (size.width - 1), 0.5 * (size.height - 1));
    const cv::Point2d moved = map(full, centre) - centre;
    if (!std::isfinite(scale) || scale < minStepScale || scale > maxStepScale
        || !(std::abs(moved.x) <= maxStepShiftFraction * size.width)
        || !(std::abs(moved.y) <= maxStepShiftFraction * size.height)) {
        char text[160];
        std::snprintf(text, sizeof text, "step out of bounds (scale %.4f, centre moved %.1f, %.1f)", scale, moved.x,
                      moved.y);
        a.reason = text;
        return a;
    }
    a.found = true;
    a.kind = Kind::Registered;
    a.fittedScale = scale;
    // A step that is not told apart from the points' scatter is no step.
    const double corners = cornerShift(full, size);
    if (significant(reduced, p, q, inlier, from.factor, corners))
        a.warp = m23(full);
    describeWarp(a, size);
    return a;
}

void FrameAligner::describeWarp(FrameAlignment &a, cv::Size size)
{
    const cv::Matx33d w = m33(a.warp);
    a.scale = scaleOf(w);
    const cv::Point2d centre(0.5 * (size.width - 1), 0.5 * (size.height - 1));
    a.centre = map(w, centre) - centre;
    a.shift = cornerShift(w, size);
    a.applied = a.found && a.shift > identityTolerance;
}

bool FrameAligner::predict(FrameAlignment &a, int index) const
{
    // The trend of the measured steps carried on: a breathing lens keeps
    // scaling and a stage keeps drifting, so "no motion" is a guess only when
    // nothing has been measured yet. Either is used only when the running
    // result does not contradict it.
    if (known.empty())
        return false;
    a.warp = m23(trend(index));
    return true;
}

cv::Matx33d FrameAligner::trend(int index) const
{
    const auto &[i2, w2] = known.back();
    if (known.size() < 2)
        return w2;
    const auto &[i1, w1] = known[known.size() - 2];
    if (i2 <= i1)
        return w2;
    // The last measured motion per frame; with two steps behind it, their
    // mean, so that one poor step does not steer the guess.
    cv::Matx33d step = stepPerFrame(w1, w2, i2 - i1);
    if (known.size() >= 3) {
        const auto &[i0, w0] = known[known.size() - 3];
        if (i1 > i0)
            step = 0.5 * (step + stepPerFrame(w0, w1, i1 - i0));
    }
    cv::Matx33d w = w2;
    for (int k = i2; k < std::min(index, i2 + maxPredictedSteps); ++k)
        w = step * w;
    return w;
}

// Matches the frame, warped into the first frame's geometry, to the running
// result. Corrects `a` when the result agrees; returns false when it clearly
// disagrees (the frame shows something else, or another geometry).
bool FrameAligner::refine(FrameAlignment &a, const FrameFeatures &frame, const cv::Mat &result,
                          const std::function<const cv::Mat &()> &greyResult, double coarseFloor) const
{
    const cv::Size work = frame.grey.size();
    if (result.empty() || result.size() != frame.fullSize || std::min(work.width, work.height) < 64)
        return true;
    const cv::Matx33d t = toFull(frame);
    const cv::Matx33d reducedWarp = t.inv() * m33(a.warp) * t;
    cv::Mat warped;
    cv::warpAffine(frame.grey, warped, cv::Mat(m23(reducedWarp)), work, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_CONSTANT, cv::Scalar(0));
    const cv::Mat &resultGrey = greyResult();
    const cv::Mat inside = coverage(m23(reducedWarp), work, trackWindow.width);
    // Without a clear correction, the frame must at least look like the result.
    const bool looksAlike = coarseAgreement(warped, resultGrey, inside) >= coarseFloor;
    // Corners where the frame is sharp and the result about as sharp: the
    // frame's detail is read where the corner lies in the frame itself.
    std::vector<cv::Point2f> found, p;
    cv::goodFeaturesToTrack(warped, found, 2 * maxTrackPoints, 0.01, std::max(3.0, work.width / 80.0), inside, 3);
    for (const cv::Point2f &c : found) {
        const cv::Point2d inFrame = map(reducedWarp, cv::Point2d(c));
        if (similarDetail(detailAt(frame.detail, cv::Point2f(inFrame)), localDetail(resultGrey, c)))
            p.push_back(c);
    }
    if (int(p.size()) < minRefineInliers)
        return looksAlike;
    std::vector<cv::Point2f> q;
    std::vector<uchar> status;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(warped, resultGrey, p, q, status, error, trackWindow, trackLevels,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 30, 0.01));
    std::vector<cv::Point2f> from, to;
    for (size_t i = 0; i < p.size(); ++i)
        if (status[i]) {
            from.push_back(p[i]);
            to.push_back(q[i]);
        }
    const int points = int(from.size());
    if (points < minRefineInliers)
        return looksAlike;
    std::vector<uchar> inlier;
    const cv::Mat fit = cv::estimateAffinePartial2D(from, to, inlier, cv::RANSAC, refineTolerance, 2000, 0.995, 10);
    const int inliers = int(std::count(inlier.begin(), inlier.end(), uchar(1)));
    if (fit.empty() || inliers < minRefineInliers || inliers < minRefineShare * points)
        return looksAlike;
    const cv::Matx33d f = fromFit(fit);
    const cv::Point2d centre(0.5 * (work.width - 1), 0.5 * (work.height - 1));
    if (std::abs(scaleOf(f) - 1) > maxRefineScale
        || cv::norm(map(f, centre) - centre) > maxRefineShiftFraction * work.width)
        return false;  // the result sees the frame elsewhere
    // Warped pixel x shows what the result shows at f(x): the true warp is a * f^-1.
    const cv::Matx33d fullFit = t * f * t.inv();
    const double corners = cornerShift(fullFit, frame.fullSize);
    if (followResult ? corners > identityTolerance : significant(f, from, to, inlier, frame.factor, corners)) {
        a.warp = m23(m33(a.warp) * fullFit.inv());
        a.refined = true;
    }
    return true;
}

FrameAlignment FrameAligner::next(const cv::Mat &frame, const cv::Mat &result)
{
    ++frameIndex;
    FrameAlignment a;
    if (!hasReference()) {
        a.kind = Kind::Skipped;
        a.reason = "no series started";
        return a;
    }
    const FrameFeatures features = describe(frame);
    if (features.empty() || features.fullSize != neighbour.fullSize) {
        a.kind = Kind::Skipped;
        a.reason = "frame of another size";
        return a;
    }
    const cv::Size size = features.fullSize;
    // The result reduced to grey at most once a frame: a full-size conversion.
    cv::Mat greyCache;
    const std::function<const cv::Mat &()> resultGrey = [&]() -> const cv::Mat & {
        if (greyCache.empty())
            greyCache = reducedGrey(result, features.grey.size());
        return greyCache;
    };
    FrameAlignment step = estimate(neighbour, features);
    cv::Matx33d base = neighbourWarp;
    // What the frame is predicted with when its step is refused for fitting
    // the result worse than a guess.
    cv::Matx33d fallback = cv::Matx33d::eye();
    bool haveFallback = false;
    // A neighbour the series has moved away from (all frames since were only
    // predicted) shares no sharp detail any more: the last predicted frame,
    // nearer in focus, is matched instead.
    if (!step.found && !lastPredicted.empty() && lastPredictedIndex > neighbourIndex) {
        const FrameAlignment viaPredicted = estimate(lastPredicted, features);
        if (viaPredicted.found) {
            step = viaPredicted;
            base = lastPredictedWarp;
        }
    }
    bool ok = step.found;
    if (ok) {
        a = step;
        a.warp = m23(m33(step.warp) * base);
        // A step the running result contradicts is a poor fit, however many
        // matches agreed on it: never warp on it.
        if (!refine(a, features, result, resultGrey, minCoarseAgreement)) {
            ok = false;
            step.reason = "the result disagrees with the step (" + std::to_string(step.inliers) + " of "
                          + std::to_string(step.points) + " matches agree)";
        }
        // Blurred edges of a soft specimen can agree on a motion that is not
        // there: the step must fit the result's edges at least as well as no
        // motion since the neighbour and the trend of the steps before do.
        // Otherwise the better of those two is the frame's prediction.
        if (ok && a.warp != m23(base) && std::min(size.width, size.height) >= 64) {
            const cv::Matx33d t = toFull(features), ti = t.inv();
            const auto fit = [&](const cv::Matx33d &w) {
                return edgeFit(features.grey, m23(ti * w * t), resultGrey());
            };
            const double moved = fit(m33(a.warp));
            const double still = fit(base);
            const cv::Matx33d carried = trend(frameIndex);
            const double trended = carried == base ? still : fit(carried);
            // The trend is only a guess: it must fit clearly better to win.
            const bool trendBetter = trended > moved + trendMargin;
            if (moved < still || trendBetter) {
                ok = false;
                fallback = trendBetter && trended > still ? carried : base;
                haveFallback = true;
                char text[160];
                std::snprintf(text, sizeof text, "the step fits the result worse than %s (%.3f < %.3f)",
                              fallback == base ? "no motion" : "the trend", moved, fallback == base ? still : trended);
                step.reason = text;
            }
        }
        describeWarp(a, size);
        if (ok
            && (a.scale < minScale || a.scale > maxScale || std::abs(a.centre.x) > maxShiftFraction * size.width
                || std::abs(a.centre.y) > maxShiftFraction * size.height)) {
            ok = false;
            char text[160];
            std::snprintf(text, sizeof text, "series out of bounds (scale %.4f)", a.scale);
            step.reason = text;
        }
    }
    if (ok) {
        a.kind = Kind::Registered;
        known.emplace_back(frameIndex, m33(a.warp));
        if (int(known.size()) > keptGeometries)
            known.erase(known.begin());
        // A step too small to tell from the matches' scatter stays with the
        // neighbour, so that small steps add up against it instead of being lost.
        if (a.warp != m23(base) || base != neighbourWarp || frameIndex - neighbourIndex >= maxNeighbourGap) {
            neighbour = features;
            neighbourWarp = m33(a.warp);
            neighbourIndex = frameIndex;
            lastPredicted = FrameFeatures();
        }
        return a;
    }

    // No match: the motion so far, if the result allows it.
    a = FrameAlignment();
    a.points = step.points;
    a.inliers = step.inliers;
    a.reason = step.reason;
    if (haveFallback) {
        a.warp = m23(fallback);
    } else if (!predict(a, frameIndex)) {
        a.kind = Kind::Skipped;
        return a;
    } else if (a.warp != m23(neighbourWarp) && std::min(size.width, size.height) >= 64) {
        // The trend is a guess too: it must fit the result's edges better
        // than no motion since the last measured frame, or that is taken.
        const cv::Matx33d t = toFull(features), ti = t.inv();
        const double trended = edgeFit(features.grey, m23(ti * m33(a.warp) * t), resultGrey());
        const double still = edgeFit(features.grey, m23(ti * neighbourWarp * t), resultGrey());
        if (!(trended > still + trendMargin))
            a.warp = m23(neighbourWarp);
    }
    a.found = true;
    // A neighbour with far less sharp detail than the frame (the start of a
    // series far out of focus) matches nothing, and the result has little
    // sharp to lose: the prediction needs only to show the same scene, and
    // the frame takes the neighbour's place.
    const bool blindNeighbour = neighbour.descriptors.rows * 4 < features.descriptors.rows;
    if (!refine(a, features, result, resultGrey, blindNeighbour ? minBlindAgreement : minCoarseAgreement)) {
        a = FrameAlignment();
        a.kind = Kind::Skipped;
        a.reason = step.reason + "; the result disagrees with the predicted motion";
        return a;
    }
    a.kind = Kind::Predicted;
    describeWarp(a, size);
    if (blindNeighbour) {
        neighbour = features;
        neighbourWarp = m33(a.warp);
        neighbourIndex = frameIndex;
        lastPredicted = FrameFeatures();
    } else {
        lastPredicted = features;
        lastPredictedWarp = m33(a.warp);
        lastPredictedIndex = frameIndex;
    }
    return a;
}

void FrameAligner::apply(const cv::Mat &frame, const cv::Matx23d &warp, cv::Mat &out)
{
    // Cubic: bilinear at a half-pixel shift halves the finest detail. What
    // the frame does not cover repeats its edge (never a mirrored copy of the
    // picture); coverage() tells the caller where that is. Into `out`'s own
    // buffer, unless it is the frame's.
    cv::Mat result;
    cv::Mat &into = out.data == frame.data ? result : out;
    cv::warpAffine(frame, into, cv::Mat(warp), frame.size(), cv::INTER_CUBIC | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    if (&into == &result)
        out = result;
}

cv::Mat FrameAligner::coverage(const cv::Matx23d &warp, cv::Size size, int margin)
{
    cv::Mat out, inside;
    coverage(warp, size, margin, out, inside);
    return out;
}

void FrameAligner::coverage(const cv::Matx23d &warp, cv::Size size, int margin, cv::Mat &out, cv::Mat &inside)
{
    if (inside.size() != size || inside.type() != CV_8U)
        inside = cv::Mat(size, CV_8U, cv::Scalar(255));
    cv::warpAffine(inside, out, cv::Mat(warp), size, cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                   cv::Scalar(0));
    if (margin > 0) {
        // Beyond the picture's own edge nothing is uncovered.
        cv::erode(out, out, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * margin + 1, 2 * margin + 1)),
                  cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(255));
    }
}
