#pragma once
// Straightforward implementation of the guided fusion's functions, step by step
// as the algorithm is defined. Slow on purpose: tests and benchmarks compare the
// fast versions (guidedfusion.h) against it.
#include <opencv2/core.hpp>

#include <vector>

namespace literal {

std::vector<float> slidingWindowMax(const std::vector<float> &values, int k);
void localMaxFilter(const cv::Mat &src, cv::Mat &dst, int r);
double imageSharpness(const cv::Mat &image);

// When `decisions` is given it receives the decision maps P (one CV_32F 0/1
// map per image); when `weights` is given, the normalised weight maps.
void fuseImages(const std::vector<cv::Mat> &images, cv::Mat &output, std::vector<cv::Mat> *decisions = nullptr,
                std::vector<cv::Mat> *weights = nullptr);

}  // namespace literal
