/*
 * Fuses images through a short-lived ImageFuser and supplies measures to judge or check results:
 * Sobel edge energy of a picture, a square maximum filter and a one-dimensional window maximum.
 * The functions share no state and do not call each other. The edge energy is summed over parallel
 * row strips that meet in one locked total; both maximum functions floor their window results at
 * -1.
 */
#include "guidedfusion.h"

#include "fusionkernels.h"
#include "imagefuser.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <deque>

void fuseImages(const std::vector<cv::Mat> &images, cv::Mat &output)
{
    // A new fuser per call, so no cached maps carry over between calls.
    ImageFuser fuser;
    fuser.fuse(images, output);
}

double imageSharpness(const cv::Mat &image)
{
    if (image.empty())
        return 0.0;
    CV_Assert(image.type() == CV_8UC3);
    const int rows = image.rows, cols = image.cols;
    // The grey image is 8-bit, so the Sobel responses are small integers and
    // their sum is exact: integer arithmetic gives the same value as the float
    // computation.
    cv::Mutex lock;
    int64 total = 0;
    // Strips get at least about 32 rows: 100 rows on 4 threads give min(3, 8) = 3 strips, starting
    // at rows 0, 33 and 66.
    const int strips = std::max(1, std::min(rows / 32, 2 * std::max(1, cv::getNumThreads())));
    cv::parallel_for_(
        cv::Range(0, strips),
        [&](const cv::Range &range) {
            for (int s = range.start; s < range.end; ++s) {
                const int y0 = int(int64(rows) * s / strips);
                const int y1 = int(int64(rows) * (s + 1) / strips);
                if (y1 <= y0)
                    continue;
                // The strip's grey rows with one halo row each side.
                const int ly0 = std::max(0, y0 - 1), ly1 = std::min(rows, y1 + 1);
                cv::Mat grey;
                cv::cvtColor(image.rowRange(ly0, ly1), grey, cv::COLOR_BGR2GRAY);
                int64 sum = 0;
                for (int y = y0; y < y1; ++y) {
                    // Reflection turns row -1 into row 1, which the halo holds; subtracting ly0
                    // makes it an index into the strip's grey rows.
                    const int up = cv::borderInterpolate(y - 1, rows, cv::BORDER_REFLECT_101) - ly0;
                    const int down = cv::borderInterpolate(y + 1, rows, cv::BORDER_REFLECT_101) - ly0;
                    sum += fusionkernels::sobelEnergyRow(grey.ptr<uchar>(up), grey.ptr<uchar>(y - ly0),
                                                         grey.ptr<uchar>(down), cols);
                }
                cv::AutoLock guard(lock);
                total += sum;
            }
        },
        strips);
    return double(total) / 1000000.0;
}

void localMaxFilter(const cv::Mat &src, cv::Mat &dst, int r)
{
    CV_Assert(src.type() == CV_32FC1 && r >= 0);
    const int k = 2 * r + 1;
    cv::Mat out = src.clone();
    if (src.rows >= k && src.cols >= k) {
        cv::Mat maxima;
        // The border handling of dilate only affects pixels within r of an edge, which the loop
        // below leaves as cloned.
        cv::dilate(src, maxima, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k)));
        for (int y = r; y < src.rows - r; ++y) {
            const float *m = maxima.ptr<float>(y);
            float *o = out.ptr<float>(y);
            for (int x = r; x < src.cols - r; ++x)
                o[x] = std::max(m[x], -1.0f);
        }
    }
    dst = out;
}

std::vector<float> slidingWindowMax(const std::vector<float> &values, int k)
{
    std::vector<float> result;
    const int n = int(values.size());
    if (k < 1 || n < k)
        return result;
    result.reserve(size_t(n - k + 1));
    std::deque<int> window;  // indices of decreasing values
    for (int i = 0; i < n; ++i) {
        // Smaller or equal older values can never be a maximum again. For 3, 1, 2 with k = 2, the
        // 2 drops the 1, then index 0 expires, giving 3, 2.
        while (!window.empty() && values[size_t(window.back())] <= values[size_t(i)])
            window.pop_back();
        window.push_back(i);
        if (window.front() <= i - k)
            window.pop_front();
        if (i >= k - 1)
            result.push_back(std::max(values[size_t(window.front())], -1.0f));
    }
    return result;
}
