#pragma once
// How a stacked picture compares with a peer stacker's result of the same
// frames, measured in one geometry: every picture is registered onto the
// peer's, then each (the peer too) is resampled once onto the peer's grid
// moved by a fraction of a pixel, so that none is favoured; the measures are
// taken where all of them have data, inside the peer's central 90 %.
#include <opencv2/core.hpp>

#include <string>
#include <vector>

struct PictureMeasures {
    bool registered = false;
    double scale = 1.0;  // of the picture onto the peer
    double lapE = 0;     // finest detail: mean squared 4-neighbour Laplacian
    double hf = 0;       // detail at 1-2 px: mean squared difference of Gaussians (sigma 1 - sigma 2)
    double ov10 = 0;     // share of clean step edges with more than 10 % overshoot (halos, doubled outlines)
};

struct StackJudgement {
    PictureMeasures peer;
    std::vector<PictureMeasures> pictures;  // in the order given
    int edges = 0;                          // clean step edges found
    // Grey pictures (CV_32F) in the peer's geometry, the peer's first, and
    // where all of them have data.
    std::vector<cv::Mat> greys;
    cv::Mat common;
    double commonShare = 0;  // of the peer's area
    std::string text() const;
};

// The clean step edges are those of the per-pixel median of all the pictures
// (the peer's included), so that no picture picks its own edges.
StackJudgement judgeStacks(const cv::Mat &peer, const std::vector<cv::Mat> &pictures);
