/*
 * Makes a random specimen, repeatable for a given seed, and three frames of it, each sharp in a
 * different third.
 */
#include "focusstack.h"

#include <opencv2/imgproc.hpp>

#include <cstdlib>

cv::Mat texturedSpecimen(int rows, int cols, int seed)
{
    cv::RNG rng{uint64(seed)};
    cv::Mat small(rows / 4 + 1, cols / 4 + 1, CV_8UC3);
    rng.fill(small, cv::RNG::UNIFORM, 0, 256);
    cv::Mat specimen;
    // Nearest-neighbour scaling turns each random pixel into a hard-edged block about 4 pixels
    // wide, detail that blurring visibly removes.
    cv::resize(small, specimen, cv::Size(cols, rows), 0, 0, cv::INTER_NEAREST);
    for (int i = 0; i < 40; ++i) {
        const cv::Point p(rng.uniform(0, cols), rng.uniform(0, rows));
        cv::circle(specimen, p, rng.uniform(2, 12),
                   cv::Scalar(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256)), 1);
    }
    return specimen;
}

cv::Mat focusFrame(const cv::Mat &specimen, int index)
{
    cv::Mat frame = specimen.clone();
    const int third = specimen.cols / 3;
    for (int region = 0; region < 3; ++region) {
        const int distance = std::abs(region - index);
        if (distance == 0)
            continue;
        const int x0 = region * third;
        const int x1 = region == 2 ? specimen.cols : x0 + third;
        cv::Mat roi = frame.colRange(x0, x1);
        // Reads from the specimen, not the frame, so no region is blurred twice. For index 0 the
        // sigmas are 0, 2.5 and 5.
        cv::GaussianBlur(specimen.colRange(x0, x1), roi, cv::Size(0, 0), 2.5 * distance);
    }
    return frame;
}

std::vector<cv::Mat> focusSeries(const cv::Mat &specimen)
{
    return {focusFrame(specimen, 0), focusFrame(specimen, 1), focusFrame(specimen, 2)};
}
