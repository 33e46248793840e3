#pragma once
// The two-frame focus fusion the series used before its pyramid fusion (each
// pixel mostly from the image with the strongest local edges, the choices
// smoothed by a guided filter), kept as a reference for the tests and the
// benchmarks, and the sharpness measure the tests judge results by.
#include <opencv2/core.hpp>

#include <vector>

// Fuses equally sized 8-bit 3-channel images into `output` (8-bit, 3 channels):
// each pixel is taken mostly from the image with the strongest local edges, the
// choices smoothed by a guided filter. Writes the stage timings to stdout.
void fuseImages(const std::vector<cv::Mat> &images, cv::Mat &output);

// Edge energy of an 8-bit 3-channel image: sum of |Sobel x| + |Sobel y| of its
// grey version, divided by 1 000 000.
double imageSharpness(const cv::Mat &image);

// Square maximum filter of radius r on a 1-channel float matrix; inside, results
// never fall below -1 (the literal version's scan starts there). The frame of
// width r along the borders, and all of a matrix smaller than the window, is
// copied from the source.
void localMaxFilter(const cv::Mat &src, cv::Mat &dst, int r);

// Maxima of all windows of length k (floored at -1); empty when there are fewer
// than k values.
std::vector<float> slidingWindowMax(const std::vector<float> &values, int k);
