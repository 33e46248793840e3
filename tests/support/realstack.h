#pragma once
// Real focus stacks (pictures taken through a real lens) run through the
// focus-series worker, and how closely a result's fine detail follows a clean
// reference picture of the same scene: shared by the tests and the benchmark.
#include "stacking/picanalyse.h"

#include <opencv2/core.hpp>

#include <QString>
#include <string>
#include <vector>

// The pictures of `dir` whose names match `pattern`, in name order; empty when
// any cannot be read.
std::vector<cv::Mat> loadStack(const QString &dir, const QString &pattern);

struct StackRun {
    cv::Mat result;
    std::vector<FrameReport> reports;  // one per frame
    SeriesCounts counts;
};
// Fuses the frames in order with the focus-series worker.
StackRun runStack(const std::vector<cv::Mat> &frames, bool align);

struct DetailAgreement {
    double low = 0;  // 10th percentile over the tiles
    double median = 0;
    int tiles = 0;
    bool registered = false;  // the result could be brought into the reference's geometry
};
// The result is brought into the reference's geometry (a similarity from
// matched features); then, over 128-pixel tiles with at least the median
// detail of the reference, the correlation of the Laplacian-of-Gaussian
// responses (sigma 2), each tile at its best offset within 4 pixels.
DetailAgreement detailAgreement(const cv::Mat &result, const cv::Mat &reference);

std::string describeRun(const StackRun &run);
