#include "fusion/pyramidfuser.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Coefficients are kept as 16-bit integers in eighths of a grey level: exact
// enough for 8-bit frames, half the memory of floats.
constexpr int kFixedShift = 3;
constexpr double kFixed = 1 << kFixedShift;
// The sharpness window at each level, in that level's pixels.
constexpr int kWindow = 5;
// The coarsest band about this many pixels on the picture's shorter side.
constexpr int kCoarsest = 8;
constexpr int kMaxLevels = 8;

// Runs body(y0, y1) over row bands on all cores.
template <class Body> void forRows(int rows, const Body &body)
{
    const int strips = std::max(1, std::min(rows / 8, 4 * std::max(1, cv::getNumThreads())));
    cv::parallel_for_(cv::Range(0, strips), [&](const cv::Range &r) {
        for (int s = r.start; s < r.end; ++s) {
            const int y0 = int(int64(rows) * s / strips), y1 = int(int64(rows) * (s + 1) / strips);
            if (y1 > y0)
                body(y0, y1);
        }
    });
}

// A matrix of `size` and `type` over the start of `buffer`, which grows to
// hold the largest asked for: the levels of a pyramid share one buffer
// instead of a fresh allocation per level and frame.
cv::Mat within(cv::Mat &buffer, cv::Size size, int type)
{
    const size_t bytes = size_t(size.area()) * CV_ELEM_SIZE(type);
    if (buffer.empty() || buffer.total() * buffer.elemSize() < bytes)
        buffer.create(1, int(bytes), CV_8U);
    return cv::Mat(size, type, buffer.data);
}

// Energy of the finest band: the sum over the colours of the squared coefficients.
void bandEnergy(const cv::Mat &band, cv::Mat &energy)
{
    energy.create(band.size(), CV_32F);
    forRows(band.rows, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const short *c = band.ptr<short>(y);
            float *e = energy.ptr<float>(y);
            for (int x = 0; x < band.cols; ++x) {
                const int b = c[3 * x], g = c[3 * x + 1], r = c[3 * x + 2];
                e[x] = float(b * b + g * g + r * r);
            }
        }
    });
}

// Where the frame's own picture reaches at the next coarser level: the mask
// halved and kept away from its edge by the filters' reach (what lies beyond
// the edge repeats the edge: it has no detail of its own, but it must not
// count as the frame's).
void coarserValid(const cv::Mat &valid, cv::Size size, cv::Mat &out)
{
    cv::resize(valid, out, size, 0, 0, cv::INTER_NEAREST);
    cv::erode(out, out, cv::Mat(), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(255));
}

}  // namespace

int PyramidFuser::levelsFor(cv::Size size)
{
    int levels = 0;
    int side = std::min(size.width, size.height);
    while (levels < kMaxLevels && side / 2 >= kCoarsest) {
        side = (side + 1) / 2;
        ++levels;
    }
    return levels;
}

void PyramidFuser::clear()
{
    bands.clear();
    common.release();
    scratch = Analysis();
}

void PyramidFuser::analyse(const cv::Mat &frame, Analysis &a) const
{
    const int n = levelsFor(frame.size());
    a.coeffs.resize(size_t(n) + 1);
    a.sharpness.resize(size_t(n) + 1);
    a.reduced.resize(size_t(n) + 1);
    // Gaussian levels first, each band then the difference to the coarser level.
    if (n == 0) {
        frame.convertTo(a.coeffs[0], CV_16SC3, kFixed);
        bandEnergy(a.coeffs[0], a.reduced[0]);
    } else {
        // The first reduction from the 8-bit frame, which is cheaper: the
        // finest band takes up its rounding, and a frame still comes back
        // exactly.
        cv::pyrDown(frame, a.half);
        a.half.convertTo(a.coeffs[1], CV_16SC3, kFixed);
        for (int k = 1; k < n; ++k)
            cv::pyrDown(a.coeffs[size_t(k)], a.coeffs[size_t(k) + 1]);
        // The finest band and its energy in one pass over the frame.
        cv::Mat up = within(upBuffer, frame.size(), CV_16SC3);
        cv::pyrUp(a.coeffs[1], up, up.size());
        a.coeffs[0].create(frame.size(), CV_16SC3);
        a.reduced[0].create(frame.size(), CV_32F);
        cv::Mat &fine = a.coeffs[0], &energy = a.reduced[0];
        forRows(frame.rows, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const uchar *f = frame.ptr<uchar>(y);
                const short *u = up.ptr<short>(y);
                short *c = fine.ptr<short>(y);
                float *e = energy.ptr<float>(y);
                for (int x = 0; x < frame.cols; ++x) {
                    const int b = (int(f[3 * x]) << kFixedShift) - u[3 * x];
                    const int g = (int(f[3 * x + 1]) << kFixedShift) - u[3 * x + 1];
                    const int r = (int(f[3 * x + 2]) << kFixedShift) - u[3 * x + 2];
                    c[3 * x] = short(b);
                    c[3 * x + 1] = short(g);
                    c[3 * x + 2] = short(r);
                    e[x] = float(b * b + g * g + r * r);
                }
            }
        });
        for (int k = 1; k < n; ++k) {
            cv::Mat coarseUp = within(upBuffer, a.coeffs[size_t(k)].size(), CV_16SC3);
            cv::pyrUp(a.coeffs[size_t(k) + 1], coarseUp, coarseUp.size());
            cv::subtract(a.coeffs[size_t(k)], coarseUp, a.coeffs[size_t(k)]);
        }
    }
    // Sharpness: the finest band's energy, averaged over windows that widen
    // with the level. The finest in row strips on all cores (a strip's
    // filter reads the rows around it from the whole picture).
    const cv::Mat &raw = a.reduced[0];
    cv::Mat &sharp = a.sharpness[0];
    sharp.create(raw.size(), CV_32F);
    forRows(raw.rows, [&](int y0, int y1) {
        cv::boxFilter(raw.rowRange(y0, y1), sharp.rowRange(y0, y1), -1, cv::Size(kWindow, kWindow), cv::Point(-1, -1),
                      true, cv::BORDER_REFLECT);
    });
    for (int k = 0; k < n; ++k) {
        cv::Mat &r = a.reduced[size_t(k) + 1];
        cv::pyrDown(a.sharpness[size_t(k)], r, a.coeffs[size_t(k) + 1].size());
        cv::boxFilter(r, a.sharpness[size_t(k) + 1], -1, cv::Size(kWindow, kWindow), cv::Point(-1, -1), true,
                      cv::BORDER_REFLECT);
    }
}

void PyramidFuser::start(const cv::Mat &first)
{
    CV_Assert(first.type() == CV_8UC3 && !first.empty());
    clear();
    Analysis a;
    analyse(first, a);
    bands.resize(a.coeffs.size());
    for (size_t k = 0; k < bands.size(); ++k) {
        bands[k].coeffs = a.coeffs[k];
        bands[k].best = a.sharpness[k];
    }
    common = cv::Mat(first.size(), CV_8U, cv::Scalar(255));
}

int64 PyramidFuser::add(const cv::Mat &frame, const cv::Mat &valid)
{
    CV_Assert(!empty() && frame.type() == CV_8UC3 && frame.size() == size());
    CV_Assert(valid.empty() || (valid.type() == CV_8U && valid.size() == frame.size()));
    analyse(frame, scratch);
    std::atomic<int64> won{0};
    cv::Mat v = valid, coarser;
    for (size_t k = 0; k < bands.size(); ++k) {
        Band &band = bands[k];
        const cv::Mat &coeffs = scratch.coeffs[k];
        const cv::Mat &sharp = scratch.sharpness[k];
        if (k > 0 && !v.empty()) {
            coarserValid(v, coeffs.size(), coarser);
            std::swap(v, coarser);
            coarser.release();
        }
        const bool finest = k == 0;
        forRows(coeffs.rows, [&](int y0, int y1) {
            int64 count = 0;
            for (int y = y0; y < y1; ++y) {
                const float *s = sharp.ptr<float>(y);
                float *b = band.best.ptr<float>(y);
                const short *c = coeffs.ptr<short>(y);
                short *out = band.coeffs.ptr<short>(y);
                const uchar *inside = v.empty() ? nullptr : v.ptr<uchar>(y);
                for (int x = 0; x < coeffs.cols; ++x) {
                    if (s[x] > b[x] && (!inside || inside[x])) {
                        b[x] = s[x];
                        out[3 * x] = c[3 * x];
                        out[3 * x + 1] = c[3 * x + 1];
                        out[3 * x + 2] = c[3 * x + 2];
                        ++count;
                    }
                }
            }
            if (finest)
                won += count;
        });
    }
    if (!valid.empty())
        cv::bitwise_and(common, valid, common);
    return won.load();
}

void PyramidFuser::compose(cv::Mat &out) const
{
    if (empty()) {
        out.release();
        return;
    }
    if (bands.size() == 1) {
        bands[0].coeffs.convertTo(out, CV_8UC3, 1.0 / kFixed);
        return;
    }
    // Two level buffers in turn; the residual itself is never written.
    cv::Mat g = bands.back().coeffs;
    bool inLevel = false;
    for (int k = int(bands.size()) - 2; k >= 1; --k) {
        const cv::Size size = bands[size_t(k)].coeffs.size();
        cv::Mat up = within(upBuffer, size, CV_16SC3);
        cv::pyrUp(g, up, size);
        cv::Mat into = within(inLevel ? composeNext : composeLevel, size, CV_16SC3);
        cv::add(bands[size_t(k)].coeffs, up, into);
        g = into;
        inLevel = !inLevel;
    }
    // The finest band is added and brought back to 8 bits in one pass.
    cv::Mat up = within(upBuffer, bands[0].coeffs.size(), CV_16SC3);
    cv::pyrUp(g, up, up.size());
    const cv::Mat &fine = bands[0].coeffs;
    out.create(fine.size(), CV_8UC3);
    forRows(fine.rows, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const short *a = fine.ptr<short>(y);
            const short *b = up.ptr<short>(y);
            uchar *o = out.ptr<uchar>(y);
            for (int x = 0; x < 3 * fine.cols; ++x)
                o[x] = cv::saturate_cast<uchar>((int(a[x]) + int(b[x]) + (1 << (kFixedShift - 1))) >> kFixedShift);
        }
    });
}

cv::Rect PyramidFuser::commonRect() const
{
    if (common.empty())
        return cv::Rect();
    // The area is convex (an intersection of warped frames): shrinking the
    // side with the most uncovered pixels first keeps the most of it.
    cv::Rect r = cv::boundingRect(common);
    const auto uncovered = [&](const cv::Rect &line) { return int(line.area()) - cv::countNonZero(common(line)); };
    while (r.width > 0 && r.height > 0) {
        const int top = uncovered(cv::Rect(r.x, r.y, r.width, 1));
        const int bottom = uncovered(cv::Rect(r.x, r.y + r.height - 1, r.width, 1));
        const int left = uncovered(cv::Rect(r.x, r.y, 1, r.height));
        const int right = uncovered(cv::Rect(r.x + r.width - 1, r.y, 1, r.height));
        const int worst = std::max({top, bottom, left, right});
        if (worst == 0)
            break;
        if (worst == top) {
            ++r.y;
            --r.height;
        } else if (worst == bottom) {
            --r.height;
        } else if (worst == left) {
            ++r.x;
            --r.width;
        } else {
            --r.width;
        }
    }
    return r;
}
