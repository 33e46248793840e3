#include "fusion/framealigner.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Reduced copies this wide at most: the estimate costs about the same at
// every frame size beyond it.
constexpr int workWidth = 960;
const cv::Size trackWindow(21, 21);
constexpr int pyramidLevels = 2;
// The coarse shift is found on copies this many times smaller again; below
// this response its phase-correlation peak is not trusted.
constexpr int coarseFactor = 4;
constexpr double minResponse = 0.05;
// Corners are followed only where both pictures have about the same detail:
// sharp in both, not sharp in one and blurred in the other.
constexpr double detailRatio = 1.5;
// Below this gradient energy (grey levels squared) a picture has no usable detail.
constexpr double detailFloor = 4.0;
constexpr int maxPoints = 2000;
constexpr double inlierDistance = 0.5;  // reduced pixels
constexpr int minInliers = 12;
constexpr double minInlierShare = 0.3;

cv::Point2d map(const cv::Matx23d &m, cv::Point2d p)
{
    return {m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2), m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2)};
}

cv::TermCriteria trackCriteria()
{
    return cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 40, 0.001);
}

} // namespace

void FrameAligner::clear()
{
    reference = Reduced();
    referencePyramid.clear();
    referenceCoarse.release();
    coarseWindow.release();
    fullSize = cv::Size();
    workSize = cv::Size();
}

FrameAligner::Reduced FrameAligner::reduce(const cv::Mat &frame) const
{
    Reduced r;
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    if (workSize != fullSize)
        cv::resize(grey, r.grey, workSize, 0, 0, cv::INTER_AREA);
    else
        r.grey = grey;
    cv::Mat gx, gy;
    cv::Sobel(r.grey, gx, CV_32F, 1, 0, 3, 0.25);
    cv::Sobel(r.grey, gy, CV_32F, 0, 1, 3, 0.25);
    cv::multiply(gx, gx, gx);
    cv::multiply(gy, gy, gy);
    cv::add(gx, gy, r.detail);
    cv::boxFilter(r.detail, r.detail, -1, cv::Size(15, 15), cv::Point(-1, -1), true,
                  cv::BORDER_REFLECT);
    return r;
}

void FrameAligner::setReference(const cv::Mat &image)
{
    clear();
    if (image.empty() || image.type() != CV_8UC3)
        return;
    fullSize = image.size();
    const double f = std::max(1.0, double(image.cols) / workWidth);
    workSize = cv::Size(std::max(16, int(std::lround(image.cols / f))),
                        std::max(16, int(std::lround(image.rows / f))));
    reference = reduce(image);
    cv::buildOpticalFlowPyramid(reference.grey, referencePyramid, trackWindow, pyramidLevels);
    referenceCoarse = coarse(reference.grey);
    cv::createHanningWindow(coarseWindow, referenceCoarse.size(), CV_32F);
}

cv::Mat FrameAligner::coarse(const cv::Mat &grey) const
{
    cv::Mat small, out;
    cv::resize(grey, small, cv::Size(), 1.0 / coarseFactor, 1.0 / coarseFactor, cv::INTER_AREA);
    small.convertTo(out, CV_32F);
    return out;
}

cv::Point2d FrameAligner::coarseShift(const cv::Mat &grey) const
{
    double response = 0;
    const cv::Point2d d = cv::phaseCorrelate(referenceCoarse, coarse(grey), coarseWindow, &response);
    // A weak peak (a blank or noisy frame, another scene) starts from no shift.
    if (!(response > minResponse) || !std::isfinite(d.x) || !std::isfinite(d.y))
        return {};
    return {std::round(d.x * coarseFactor), std::round(d.y * coarseFactor)};
}

FrameAlignment FrameAligner::estimate(const cv::Mat &frame) const
{
    FrameAlignment a;
    if (!hasReference()) {
        a.reason = "no reference";
        return a;
    }
    if (frame.size() != fullSize || frame.type() != CV_8UC3) {
        a.reason = "frame of another size";
        return a;
    }
    const Reduced moving = reduce(frame);

    // A coarse shift first, so that a drift of up to a tenth of the frame is
    // followed too: it moves the frame's detail map onto the reference's and
    // starts the tracking.
    const cv::Point2d drift = coarseShift(moving.grey);
    cv::Mat movedDetail = moving.detail;
    if (drift != cv::Point2d()) {
        // Reference pixel x meets frame pixel x + drift; beyond the frame, no detail.
        movedDetail = cv::Mat(workSize, CV_32F, cv::Scalar(0));
        const cv::Rect all(cv::Point(), workSize);
        const cv::Point d(int(drift.x), int(drift.y));
        const cv::Rect target = all & (all - d);
        moving.detail(target + d).copyTo(movedDetail(target));
    }
    cv::Mat shared = (movedDetail > detailFloor) & (reference.detail > detailFloor)
                     & (movedDetail * detailRatio > reference.detail)
                     & (reference.detail * detailRatio > movedDetail);
    std::vector<cv::Point2f> from;
    // Only where detail is shared: a band of the frame, mostly.
    const cv::Rect band = cv::boundingRect(shared);
    if (!band.empty()) {
        cv::goodFeaturesToTrack(reference.grey(band), from, maxPoints, 0.001,
                                std::max(3.0, workSize.width / 96.0), shared(band), 3);
        for (cv::Point2f &f : from)
            f += cv::Point2f(band.tl());
    }
    if (int(from.size()) < minInliers) {
        a.reason = "too little detail in common with the result (" + std::to_string(from.size())
                   + " points)";
        return a;
    }

    std::vector<cv::Mat> movingPyramid;
    cv::buildOpticalFlowPyramid(moving.grey, movingPyramid, trackWindow, pyramidLevels);
    std::vector<cv::Point2f> to;
    for (const cv::Point2f &f : from)
        to.push_back(f + cv::Point2f(drift));
    std::vector<uchar> found;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(referencePyramid, movingPyramid, from, to, found, error, trackWindow,
                             pyramidLevels, trackCriteria(), cv::OPTFLOW_USE_INITIAL_FLOW);
    std::vector<cv::Point2f> p, q;
    for (size_t i = 0; i < from.size(); ++i)
        if (found[i]) {
            p.push_back(from[i]);
            q.push_back(to[i]);
        }
    a.points = int(p.size());
    if (a.points < minInliers) {
        a.reason = "too few points followed (" + std::to_string(a.points) + ")";
        return a;
    }

    std::vector<uchar> inlier;
    const cv::Mat fit = cv::estimateAffinePartial2D(p, q, inlier, cv::RANSAC, inlierDistance,
                                                    2000, 0.995, 20);
    a.inliers = int(std::count(inlier.begin(), inlier.end(), uchar(1)));
    if (fit.empty() || a.inliers < minInliers || a.inliers < minInlierShare * a.points) {
        a.reason = "no consistent motion (" + std::to_string(a.inliers) + " of "
                   + std::to_string(a.points) + " points agree)";
        return a;
    }

    // Reduced coordinates to full ones (pixel centres on both grids).
    const double fx = double(fullSize.width) / workSize.width;
    const double fy = double(fullSize.height) / workSize.height;
    const cv::Matx33d toFull(fx, 0, 0.5 * fx - 0.5, 0, fy, 0.5 * fy - 0.5, 0, 0, 1);
    const cv::Matx33d w(fit.at<double>(0, 0), fit.at<double>(0, 1), fit.at<double>(0, 2),
                        fit.at<double>(1, 0), fit.at<double>(1, 1), fit.at<double>(1, 2), 0, 0,
                        1);
    const cv::Matx33d full = toFull * w * toFull.inv();
    a.warp = cv::Matx23d(full(0, 0), full(0, 1), full(0, 2), full(1, 0), full(1, 1), full(1, 2));
    a.scale = std::hypot(full(0, 0), full(1, 0));

    for (const cv::Point2d c : {cv::Point2d(0, 0), cv::Point2d(fullSize.width - 1, 0),
                                cv::Point2d(0, fullSize.height - 1),
                                cv::Point2d(fullSize.width - 1, fullSize.height - 1)})
        a.shift = std::max(a.shift, cv::norm(map(a.warp, c) - c));

    // How far the points moved, and how far they scatter about the fit.
    const cv::Matx23d reduced(w(0, 0), w(0, 1), w(0, 2), w(1, 0), w(1, 1), w(1, 2));
    double moved2 = 0, scatter2 = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        if (!inlier[i])
            continue;
        const cv::Point2d from(p[i]), to(q[i]);
        const cv::Point2d d = to - from, r = to - map(reduced, from);
        moved2 += d.dot(d);
        scatter2 += r.dot(r);
    }
    const double scale = 0.5 * (fx + fy);
    a.scatter = scale * std::sqrt(scatter2 / a.inliers);
    a.motion = scale * std::sqrt(std::max(0.0, moved2 - scatter2) / a.inliers);

    const cv::Point2d centre(0.5 * (fullSize.width - 1), 0.5 * (fullSize.height - 1));
    const cv::Point2d moved = map(a.warp, centre) - centre;
    if (!std::isfinite(a.scale) || a.scale < minScale || a.scale > maxScale
        || !(std::abs(moved.x) <= maxShiftFraction * fullSize.width)
        || !(std::abs(moved.y) <= maxShiftFraction * fullSize.height)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "transform out of bounds (scale %.4f, centre moved %.1f, %.1f)", a.scale,
                      moved.x, moved.y);
        a.reason = text;
        return a;
    }
    a.found = true;
    // Motion within the tolerance, or not told apart from the fit's own
    // scatter, is no motion: such a frame is fused exactly as it came.
    a.applied = a.shift > identityTolerance && a.motion > a.scatter;
    return a;
}

void FrameAligner::apply(const cv::Mat &frame, const cv::Matx23d &warp, const cv::Mat &fill,
                         cv::Mat &out)
{
    CV_Assert(fill.size() == frame.size() && fill.type() == frame.type());
    cv::Mat result = fill.clone();
    // The warp maps result pixels into the frame; what it leaves uncovered keeps `fill`.
    cv::warpAffine(frame, result, cv::Mat(warp), frame.size(),
                   cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_TRANSPARENT);
    out = result;
}
