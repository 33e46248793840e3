#pragma once
// Synthetic focus series for the fusion tests: a textured specimen whose left,
// middle and right thirds come into focus at different frames.
#include <opencv2/core.hpp>

#include <vector>

cv::Mat texturedSpecimen(int rows, int cols, int seed);
// Frame `index` of `count`: the third that is in focus at this frame is sharp,
// the others blurred by their distance from it.
cv::Mat focusFrame(const cv::Mat &specimen, int index);
std::vector<cv::Mat> focusSeries(const cv::Mat &specimen);
