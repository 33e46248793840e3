#pragma once
// A focus series of the simulated microscope fused with and without frame
// registration, and how close each result comes to the specimen: shared by the
// registration tests and the registration benchmark.
#include "fusion/framealigner.h"
#include "platform/simulatedcamera.h"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

// Frames of the simulated camera at chosen focus positions, at once.
struct Microscope {
    SimulatedCamera sim;
    cv::Size size;
    Microscope(bool breathing, cv::Size frameSize);
    cv::Mat frame(int focus);
};

// Reference pixel -> frame pixel for the breathing simulator.
cv::Matx23d trueWarp(cv::Size size, int referenceFocus, int focus);
// Largest distance between where two warps take a frame corner.
double cornerError(cv::Size size, const cv::Matx23d &a, const cv::Matx23d &b);
// Pearson correlation of the grey pictures inside a margin of a tenth.
double correlation(const cv::Mat &a, const cv::Mat &b);
// The same for the fine detail (Laplacian) alone: a doubled edge adds detail
// that the specimen does not have, and loses the detail it has.
double detailCorrelation(const cv::Mat &a, const cv::Mat &b);

struct Series {
    cv::Mat result;
    std::vector<FrameAlignment> alignments;  // one per frame after the first
    std::vector<int> focus;                  // of those frames
};
constexpr int seriesFirst = 40, seriesLast = 380, seriesStep = 20;
// Runs the focus-series worker over first...last (step may be negative).
Series fuseSeries(Microscope &scope, bool align, int first = seriesFirst, int last = seriesLast, int step = seriesStep);

// Fine detail per region of a 4 x 4 grid, inside a margin of a tenth: the
// deviation of the Laplacian, and the correlation of its edges (Laplacian of a
// Gaussian) with the same region of `truth` at the best offset within a
// thirty-second of the width (a doubled region correlates poorly at any offset).
struct RegionDetail {
    double deviation[16] = {};
    double correlation[16] = {};
};
RegionDetail regionDetail(const cv::Mat &image, const cv::Mat &truth);

// A breathing series fused both ways, each from a fresh simulator.
struct SeriesQuality {
    int registered = 0, predicted = 0, frames = 0;
    // Of a registered frame against the true breathing scale. Its position is
    // not compared: blurred detail moves with the focus as a whole, which no
    // registration can tell from a drift of the stage.
    double worstScaleError = 0;
    double largestMotion = 0;                                       // of a frame against the first one, px
    double correlation[2] = {}, detail[2] = {}, sharpness[2] = {};  // aligned, unaligned
    double poorestRegion[2] = {};  // lowest edge correlation of a region (regionDetail)
    double truthSharpness = 0;
    bool allApplied = true;            // every registered frame was warped
    std::vector<std::string> reasons;  // of the frames not registered
    std::string text() const;
};
SeriesQuality compareBreathingSeries(cv::Size size);
