/*
 * Fuses equally sized images by taking each pixel mainly from the image with the strongest local
 * gradients. Each image yields a gradient map, whose blurred local maximum is its saliency; the
 * highest saliency wins the pixel. A guided filter then softens the 0/1 decisions along the
 * gradients, and the normalised results weight the final sum. Every stage works on the maps of the
 * one before, so their order is fixed.
 */
#include "literalfusion.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/edge_filter.hpp>

#include <iostream>

namespace literal {

// Carries the maximum and its index m from window to window, so a full rescan is needed only when
// that maximum has just dropped out. For 3, 1, 2, 5 with k = 3, the first window gives 3 at index
// 0; the second has lost index 0, is rescanned and gives 5. Fewer than k values give an empty
// result.
std::vector<float> slidingWindowMax(const std::vector<float> &v, int k)
{
    const int n = int(v.size());
    std::vector<float> result;
    if (n < k)
        return result;
    result.resize(size_t(n - k + 1));
    int m = -1;
    for (int i = 0; i <= n - k; ++i) {
        if (i == 0 || m == i - 1) {
            // The start value lies below the expected input: values must exceed -1, as gradient
            // magnitudes do.
            float running = -1.0f;
            for (int j = i; j < i + k; ++j) {
                if (v[size_t(j)] > running) {
                    running = v[size_t(j)];
                    m = j;
                }
            }
            result[size_t(i)] = running;
        } else if (v[size_t(i + k - 1)] > result[size_t(i - 1)]) {
            result[size_t(i)] = v[size_t(i + k - 1)];
            m = i + k - 1;
        } else {
            result[size_t(i)] = result[size_t(i - 1)];
        }
    }
    return result;
}

// A square maximum splits into a pass down the columns and one along the rows. Row y of t covers
// source rows y to y + 2r, so it belongs to output row y + r. The outer r pixels on every side
// keep their source values.
void localMaxFilter(const cv::Mat &src, cv::Mat &dst, int r)
{
    const int k = 2 * r + 1;
    dst = src.clone();
    cv::Mat t = cv::Mat::zeros(src.rows - 2 * r, src.cols, CV_32F);
    for (int c = 0; c < src.cols; ++c) {
        std::vector<float> column(size_t(src.rows));
        for (int y = 0; y < src.rows; ++y)
            column[size_t(y)] = src.at<float>(y, c);
        const std::vector<float> m = slidingWindowMax(column, k);
        for (int y = 0; y < int(m.size()); ++y)
            t.at<float>(y, c) = m[size_t(y)];
    }
    for (int y = r; y <= src.rows - r - 1; ++y) {
        std::vector<float> row(size_t(src.cols));
        for (int x = 0; x < src.cols; ++x)
            row[size_t(x)] = t.at<float>(y - r, x);
        const std::vector<float> m = slidingWindowMax(row, k);
        for (int x = 0; x < int(m.size()); ++x)
            dst.at<float>(y, x + r) = m[size_t(x)];
    }
}

// Sums the gradient magnitudes over the whole picture, so only pictures of equal size compare. A
// vertical step of 10 grey levels, 100 rows high, gives 40 in two columns per row, 8000 in all,
// and returns 0.008.
double imageSharpness(const cv::Mat &image)
{
    cv::Mat grey, g;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    grey.convertTo(g, CV_32F, 1, 0);
    cv::Mat gx, gy;
    cv::Sobel(g, gx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REFLECT_101);
    cv::Sobel(g, gy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REFLECT_101);
    cv::Mat e = cv::abs(gx) + cv::abs(gy);
    return cv::sum(e)[0] / 1000000.0;
}

static double seconds(int64 since)
{
    return double(cv::getTickCount() - since) / cv::getTickFrequency();
}

// Needs at least one image, all of the same size and with three channels, since the weights are
// expanded to three channels before the multiplication.
void fuseImages(const std::vector<cv::Mat> &images, cv::Mat &output, std::vector<cv::Mat> *decisions,
                std::vector<cv::Mat> *weights)
{
    const int64 start = cv::getTickCount();
    const int n = int(images.size());
    const int rows = images[0].rows, cols = images[0].cols, channels = images[0].channels();

    std::vector<cv::Mat> G(static_cast<size_t>(n)), S(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        cv::Mat F;
        images[size_t(i)].convertTo(F, CV_32F, 1, 0);
        cv::Mat L;
        cv::cvtColor(F, L, cv::COLOR_BGR2GRAY);
        // Black pixels would otherwise reach the logarithm as zero; with the shift they map to 0.
        L = L + 1;
        cv::log(L, L);
        L = L * 27.050532016668065;
        cv::Mat gx, gy;
        cv::Sobel(L, gx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REFLECT_101);
        cv::Sobel(L, gy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REFLECT_101);
        cv::add(cv::abs(gx), cv::abs(gy), G[size_t(i)]);
        cv::Mat D;
        localMaxFilter(G[size_t(i)], D, 5);
        cv::GaussianBlur(D, S[size_t(i)], cv::Size(11, 11), 5.0, 0, cv::BORDER_REFLECT_101);
    }
    std::cout << "S-running time " << seconds(start) << " sec.";

    int64 t = cv::getTickCount();
    std::vector<cv::Mat> P(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        P[size_t(i)] = cv::Mat::zeros(rows, cols, CV_32F);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            // The strict comparison gives ties to the lowest index, and a pixel without saliency
            // in any image goes to image 0. So exactly one map holds a 1 at each pixel.
            float best = 0.0f;
            int winner = 0;
            for (int i = 0; i < n; ++i) {
                const float s = S[size_t(i)].at<float>(y, x);
                if (s > best) {
                    best = s;
                    winner = i;
                }
            }
            P[size_t(winner)].at<float>(y, x) = 1.0f;
        }
    }
    std::cout << "P-running time " << seconds(t) << " sec.";
    std::cout << "P-running time " << (n > 1 ? cv::sum(P[1])[0] : 0.0) << " 像素";
    S.clear();

    t = cv::getTickCount();
    std::vector<cv::Mat> W(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        cv::ximgproc::guidedFilter(G[size_t(i)], P[size_t(i)], W[size_t(i)], 7, 0.065025, -1);
    G.clear();
    // The copied headers share the pixel buffers, so the maps outlive the clear below.
    if (decisions)
        *decisions = P;
    P.clear();
    std::cout << "Wbd-running time " << seconds(t) << " sec.";

    t = cv::getTickCount();
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            float sum = 0.0f;
            for (int i = 0; i < n; ++i) {
                // Each map was filtered with its own guide, so the weights need not add up to 1.
                // Weights 1.2 and 0.6 become 1 and 0.6, then 0.625 and 0.375.
                float &w = W[size_t(i)].at<float>(y, x);
                if (w > 1.0f)
                    w = 1.0f;
                sum += w;
            }
            for (int i = 0; i < n; ++i)
                W[size_t(i)].at<float>(y, x) /= sum;
        }
    }
    if (weights) {
        weights->clear();
        for (const cv::Mat &w : W)
            weights->push_back(w.clone());
    }
    std::cout << "\norm-running time " << seconds(t) << " sec.";

    t = cv::getTickCount();
    cv::Mat R = cv::Mat::zeros(rows, cols, CV_MAKETYPE(CV_32F, channels));
    for (int i = 0; i < n; ++i) {
        cv::cvtColor(W[size_t(i)], W[size_t(i)], cv::COLOR_GRAY2BGR);
        cv::Mat F;
        images[size_t(i)].convertTo(F, CV_32F);
        R = R + W[size_t(i)].mul(F);
    }
    R.convertTo(output, CV_8U, 1, 0);
    std::cout << "lastF-running time " << seconds(t) << " sec.";
}

}  // namespace literal
