/*
 * Measures motion between consecutive frames on small grey copies. add() reduces each frame,
 * compares it with the copy kept from the call before and then keeps the new one; restLevel()
 * works on a list of such results and needs no meter. An unknown change is -1 throughout, which
 * cannot be mistaken for a mean difference.
 */
#include "camera/framechange.h"

#include <algorithm>
#include <cmath>

namespace {
// Samples per cell side: enough to average out pixel noise, few enough to
// cost the same at every frame size.
constexpr int samplesPerSide = 4;
}  // namespace

void FrameChangeMeter::reduce(const cv::Mat &frame, cv::Mat &out)
{
    CV_Assert(frame.depth() == CV_8U && frame.channels() >= 1 && frame.channels() <= 4);
    const int cols = std::min(width, frame.cols);
    const int rows = std::max(1, int(std::lround(double(frame.rows) * cols / std::max(1, frame.cols))));
    out.create(rows, cols, CV_32F);
    const int cn = frame.channels();
    // A 1920x1080 frame gives 160x90 cells of 12x12 pixels, sampled at offsets 1, 4, 7 and 10 in
    // both directions.
    const double cellW = double(frame.cols) / cols, cellH = double(frame.rows) / rows;
    const int n = samplesPerSide;
    int xs[samplesPerSide];
    for (int cy = 0; cy < rows; ++cy) {
        float *o = out.ptr<float>(cy);
        const uchar *lines[samplesPerSide];
        for (int j = 0; j < n; ++j)
            lines[j] = frame.ptr(std::min(frame.rows - 1, int((cy + (j + 0.5) / n) * cellH)));
        for (int cx = 0; cx < cols; ++cx) {
            for (int i = 0; i < n; ++i)
                xs[i] = cn * std::min(frame.cols - 1, int((cx + (i + 0.5) / n) * cellW));
            int sum = 0;
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    const uchar *p = lines[j] + xs[i];
                    // Blue, green, red weighted 1:2:1 (grey is enough to see motion).
                    sum += cn >= 3 ? p[0] + 2 * p[1] + p[2] : 4 * p[0];
                }
            }
            // Each sample has weight 4, in grey as in colour, so 16 white samples sum to 16320,
            // and 16320 / 64 is 255 again.
            o[cx] = float(sum) / float(4 * n * n);
        }
    }
}

double FrameChangeMeter::add(const cv::Mat &frame)
{
    if (frame.empty() || frame.depth() != CV_8U || frame.channels() > 4) {
        // Forgetting the last copy makes the next usable frame unknown as well, rather than
        // comparing across the gap.
        clear();
        return -1;
    }
    reduce(frame, current);
    // The copy's size alone is not enough: 1920x1080 and 1280x720 both reduce to 160x90.
    const bool comparable = frame.size() == frameSize && previous.size() == current.size();
    frameSize = frame.size();
    double change = -1;
    if (comparable) {
        double sum = 0;
        for (int y = 0; y < current.rows; ++y) {
            const float *a = current.ptr<float>(y), *b = previous.ptr<float>(y);
            for (int x = 0; x < current.cols; ++x)
                sum += std::abs(a[x] - b[x]);
        }
        change = sum / double(current.total());
    }
    // Swapping keeps both buffers, so reduce() allocates nothing while the size stays the same.
    cv::swap(previous, current);
    return change;
}

void FrameChangeMeter::clear()
{
    frameSize = cv::Size();
    previous.release();
}

// For 5, 1, 2, 1, 9 and a run of 3 the stretches have the largest values 5, 2 and 9, so the result
// is 2.
double FrameChangeMeter::restLevel(const std::vector<double> &changes, int run)
{
    run = std::max(1, run);
    double best = -1;
    int known = 0;  // known changes in a row ending at i
    for (size_t i = 0; i < changes.size(); ++i) {
        known = changes[i] < 0 ? 0 : known + 1;
        if (known < run)
            continue;
        double largest = 0;
        // known >= run means that i + 1 is at least run, so the unsigned start index cannot wrap.
        for (size_t j = i + 1 - size_t(run); j <= i; ++j)
            largest = std::max(largest, changes[j]);
        if (best < 0 || largest < best)
            best = largest;
    }
    return best;
}
