#include "imagefuser.h"

#include "fusionkernels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <iostream>
#include <memory>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ZORVAT_HAVE_SSE 1
#endif

// The stages are those of the plain fusion (log-grey Sobel edges, 11 x 11 maximum,
// Gaussian saliency, winner-takes-all, guided filter radius 7, clamp, normalise,
// weighted sum) but run in row strips on all cores, fuse the per-pixel passes and
// keep big temporaries short-lived. Float operations whose rounding belongs to
// OpenCV (grey conversion, log, Sobel, Gaussian) are done by OpenCV on strip
// buffers, so they round exactly as the whole-image calls do.

namespace {

constexpr int kMaxRadius = 5;    // 11 x 11 local maximum
constexpr int kGuideRadius = 7;  // guided filter window 15 x 15
constexpr double kGuideEps = 0.065025;
constexpr float kLogScale = 27.050532016668065f;  // 150 / ln 256
constexpr double kBoxScale = 1.0 / ((2 * kGuideRadius + 1) * (2 * kGuideRadius + 1));

double seconds(int64 since)
{
    return double(cv::getTickCount() - since) / cv::getTickFrequency();
}

// Runs body(y0, y1) over row strips in parallel: one strip per core, but no
// strip taller than `height` rows, so its buffers stay in cache. Each strip
// pays for a halo of rows and for filling its running sums; fewer, taller
// strips keep that small.
template <class Body> void forStrips(int rows, int height, const Body &body)
{
    const int threads = std::max(1, cv::getNumThreads());
    int strips = std::min(threads, std::max(1, rows / 16));
    strips = std::max(strips, (rows + height - 1) / std::max(1, height));
    strips = std::max(1, std::min(strips, rows));
    cv::parallel_for_(
        cv::Range(0, strips),
        [&](const cv::Range &range) {
            for (int s = range.start; s < range.end; ++s) {
                const int y0 = int(int64(rows) * s / strips);
                const int y1 = int(int64(rows) * (s + 1) / strips);
                if (y1 > y0)
                    body(y0, y1);
            }
        },
        strips);
}

// G = |Sobel x| + |Sobel y| of 27.05 * ln(grey + 1), grey taken from the float image.
void computeEdges(const cv::Mat &image, cv::Mat &edges)
{
    const int rows = image.rows, cols = image.cols;
    edges.create(rows, cols, CV_32F);
    forStrips(rows, 256, [&](int y0, int y1) {
        // Blocks of rows with a one-row halo each side: small buffers that stay
        // in cache and are not fresh pages for every strip.
        constexpr int block = 32;
        cv::Mat lumBuffer(block + 2, cols, CV_32F), gxBuffer(block + 2, cols, CV_32F),
            gyBuffer(block + 2, cols, CV_32F), colour;
        for (int c0 = y0; c0 < y1; c0 += block) {
            const int c1 = std::min(y1, c0 + block);
            const int ly0 = std::max(0, c0 - 1), ly1 = std::min(rows, c1 + 1);
            // Headers of their own: OpenCV would read the buffer rows below a
            // plain row range as image rows instead of reflecting.
            cv::Mat lum(ly1 - ly0, cols, CV_32F, lumBuffer.data, lumBuffer.step);
            for (int b0 = ly0; b0 < ly1; b0 += 8) {
                const int b1 = std::min(ly1, b0 + 8);
                image.rowRange(b0, b1).convertTo(colour, CV_32F, 1, 0);
                cv::Mat out = lum.rowRange(b0 - ly0, b1 - ly0);
                cv::cvtColor(colour, out, cv::COLOR_BGR2GRAY);
                for (int y = 0; y < out.rows; ++y) {
                    float *p = out.ptr<float>(y);
                    for (int x = 0; x < cols; ++x)
                        p[x] = p[x] + 1.0f;
                }
                cv::log(out, out);
                for (int y = 0; y < out.rows; ++y) {
                    float *p = out.ptr<float>(y);
                    for (int x = 0; x < cols; ++x)
                        p[x] = p[x] * kLogScale;
                }
            }
            // Sobel over the block and its halo; at the image edges the buffer
            // edge is the image edge, so the reflection is the same.
            cv::Mat gx(lum.rows, cols, CV_32F, gxBuffer.data, gxBuffer.step);
            cv::Mat gy(lum.rows, cols, CV_32F, gyBuffer.data, gyBuffer.step);
            cv::Sobel(lum, gx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REFLECT_101);
            cv::Sobel(lum, gy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REFLECT_101);
            for (int y = c0; y < c1; ++y) {
                const float *px = gx.ptr<float>(y - ly0);
                const float *py = gy.ptr<float>(y - ly0);
                float *g = edges.ptr<float>(y);
                for (int x = 0; x < cols; ++x)
                    g[x] = std::abs(px[x]) + std::abs(py[x]);
            }
        }
    });
}

constexpr int kSaliencyBlock = 64;

// Buffers for saliencyBlock, allocated once per strip.
struct SaliencyBuffers {
    explicit SaliencyBuffers(int cols)
        : maxima(kSaliencyBlock + 2 * kMaxRadius, cols, CV_32F), column(1, cols, CV_32F), scratch(1, 3 * cols, CV_32F)
    {
    }
    cv::Mat maxima, column, scratch;
};

// Saliency of rows [c0, c1) (at most kSaliencyBlock) into dst, which has
// c1 - c0 rows: Gaussian 11 x 11 (sigma 5) of the 11 x 11 local maximum D of G,
// whose border frame of 5 is G itself.
void saliencyBlock(const cv::Mat &edges, int c0, int c1, SaliencyBuffers &buffers, cv::Mat dst)
{
    const int rows = edges.rows, cols = edges.cols, r = kMaxRadius;
    const int dy0 = std::max(0, c0 - r), dy1 = std::min(rows, c1 + r);
    // A header of its own over exactly the rows [dy0, dy1): blurring a row
    // range of it lets OpenCV take the rows around as halo, and reflect where
    // the header ends, which is where the image ends.
    cv::Mat d(dy1 - dy0, cols, CV_32F, buffers.maxima.data, buffers.maxima.step);
    const bool fits = rows >= 2 * r + 1 && cols >= 2 * r + 1;
    float *column = buffers.column.ptr<float>();
    const float *window[2 * kMaxRadius + 1];
    for (int y = dy0; y < dy1; ++y) {
        float *out = d.ptr<float>(y - dy0);
        const float *g = edges.ptr<float>(y);
        if (!fits || y < r || y >= rows - r) {
            std::copy(g, g + cols, out);
            continue;
        }
        for (int j = -r; j <= r; ++j)
            window[j + r] = edges.ptr<float>(y + j);
        fusionkernels::maxOfRows(window, 2 * r + 1, -1.0f, column, cols);
        std::copy(g, g + r, out);
        std::copy(g + cols - r, g + cols, out + cols - r);
        fusionkernels::maxAlongRow(column, r, out, cols, buffers.scratch.ptr<float>());
    }
    cv::GaussianBlur(d.rowRange(c0 - dy0, c1 - dy0), dst, cv::Size(11, 11), 5.0, 0, cv::BORDER_REFLECT_101);
}

void computeSaliency(const cv::Mat &edges, cv::Mat &saliency)
{
    saliency.create(edges.size(), CV_32F);
    forStrips(edges.rows, 256, [&](int y0, int y1) {
        SaliencyBuffers buffers(edges.cols);
        for (int c0 = y0; c0 < y1; c0 += kSaliencyBlock) {
            const int c1 = std::min(y1, c0 + kSaliencyBlock);
            saliencyBlock(edges, c0, c1, buffers, saliency.rowRange(c0, c1));
        }
    });
}

// Index into [0, n) with BORDER_REFLECT (the guided filter's box border).
inline int reflect(int i, int n)
{
    return cv::borderInterpolate(i, n, cv::BORDER_REFLECT);
}

// Column sums of one quantity, stored with room for the reflected border so the
// horizontal pass reads one contiguous array.
template <class T> struct PaddedRow {
    explicit PaddedRow(int theCols) : data(size_t(theCols + 2 * kGuideRadius), T(0)), cols(theCols) { }
    T *columns() { return data.data() + kGuideRadius; }
    void fillBorder()
    {
        T *c = columns();
        for (int x = -kGuideRadius; x < 0; ++x)
            c[x] = c[reflect(x, cols)];
        for (int x = cols; x < cols + kGuideRadius; ++x)
            c[x] = c[reflect(x, cols)];
    }
    std::vector<T> data;
    int cols;
};

// out[x] = sum of the 15 padded column sums centred on x.
void slidingSum(PaddedRow<double> &row, double *diff, double *out)
{
    row.fillBorder();
    fusionkernels::boxRow(row.data.data(), row.cols, diff, out);
}

// Integer counts are exact in any order.
void slidingSum(PaddedRow<int> &row, int *, int *out)
{
    row.fillBorder();
    fusionkernels::boxRowInt(row.data.data(), row.cols, out);
}

// 1 / v rounded as the guided filter does: the SSE reciprocal estimate over the
// part of the row handled four at a time, exact division in the tail.
void reciprocalRow(float *v, int cols)
{
    int x = 0;
#ifdef ZORVAT_HAVE_SSE
    for (; x + 4 <= cols; x += 4)
        _mm_storeu_ps(v + x, _mm_rcp_ps(_mm_loadu_ps(v + x)));
#endif
    for (; x < cols; ++x)
        v[x] = 1.0f / v[x];
}

void squareRow(const float *__restrict g, float *__restrict out, int cols)
{
    for (int x = 0; x < cols; ++x)
        out[x] = g[x] * g[x];
}

// Box mean of G and 1 / (box variance of G + eps) for the rows of one strip,
// from running column sums of G and G^2.
class GuideWindow
{
public:
    GuideWindow(const cv::Mat &theGuide, int y0)
        : guide(theGuide),
          cI(theGuide.cols),
          cII(theGuide.cols),
          diff(2 * size_t(theGuide.cols) + 16),
          hI(size_t(theGuide.cols)),
          hII(size_t(theGuide.cols)),
          sqIn(size_t(theGuide.cols)),
          sqOut(size_t(theGuide.cols)),
          y(y0)
    {
        for (int j = -kGuideRadius; j <= kGuideRadius; ++j)
            slide(y0 + j, INT_MIN);
    }
    // Moves the window down to the next row.
    void next()
    {
        ++y;
        slide(y + kGuideRadius, y - kGuideRadius - 1);
    }
    void stats(float *mean, float *inv)
    {
        const int cols = guide.cols;
        slidingSum(cI, diff.data(), hI.data());
        slidingSum(cII, diff.data(), hII.data());
        const float eps = float(kGuideEps);
        for (int x = 0; x < cols; ++x) {
            const float mI = float(hI[size_t(x)] * kBoxScale);
            const float mII = float(hII[size_t(x)] * kBoxScale);
            mean[x] = mI;
            inv[x] = (mII - mI * mI) + eps;
        }
        reciprocalRow(inv, cols);
    }

private:
    void slide(int yIn, int yOut)
    {
        const int rows = guide.rows, cols = guide.cols;
        const float *g = guide.ptr<float>(reflect(yIn, rows));
        const float *o = yOut == INT_MIN ? nullptr : guide.ptr<float>(reflect(yOut, rows));
        fusionkernels::slideColumns(cI.columns(), g, o, cols);
        squareRow(g, sqIn.data(), cols);
        if (o)
            squareRow(o, sqOut.data(), cols);
        fusionkernels::slideColumns(cII.columns(), sqIn.data(), o ? sqOut.data() : nullptr, cols);
    }

    const cv::Mat &guide;
    PaddedRow<double> cI, cII;
    std::vector<double> diff, hI, hII;
    std::vector<float> sqIn, sqOut;
    int y;
};

void computeGuideStats(const cv::Mat &guide, cv::Mat &mean, cv::Mat &inv)
{
    mean.create(guide.size(), CV_32F);
    inv.create(guide.size(), CV_32F);
    forStrips(guide.rows, 256, [&](int y0, int y1) {
        GuideWindow window(guide, y0);
        for (int y = y0; y < y1; ++y) {
            if (y > y0)
                window.next();
            window.stats(mean.ptr<float>(y), inv.ptr<float>(y));
        }
    });
}

// A guide with its statistics maps; without maps they are computed strip by strip.
struct GuideView {
    const cv::Mat *guide, *mean, *inv;
};

// Guided-filter coefficients of every image, row after row of one strip:
// a = cov(G, P) / (var G + eps), b = mean P - a * mean G, with P = 1 where the
// image won. Rows must be asked for in order, starting at `first`.
class CoefficientRows
{
public:
    CoefficientRows(const std::vector<GuideView> &theGuides, const cv::Mat &theWinners, int first)
        : guides(theGuides),
          winners(theWinners),
          n(int(theGuides.size())),
          cols(theWinners.cols),
          cIP(size_t(n), PaddedRow<double>(cols)),
          cP(size_t(std::max(0, n - 1)), PaddedRow<int>(cols)),
          windows(size_t(n)),
          diff(2 * size_t(cols) + 16),
          hIP(size_t(cols)),
          idiff(size_t(cols)),
          hP(size_t(n), std::vector<int>(size_t(cols))),
          localMean(size_t(cols)),
          localInv(size_t(cols)),
          row(first)
    {
        for (int i = 0; i < n; ++i)
            if (!theGuides[size_t(i)].mean)
                windows[size_t(i)] = std::make_unique<GuideWindow>(*theGuides[size_t(i)].guide, first);
        for (int j = -kGuideRadius; j <= kGuideRadius; ++j)
            slide(first + j, INT_MIN);
    }

    // Coefficients of the next row into a[i], b[i].
    void next(const std::vector<float *> &a, const std::vector<float *> &b)
    {
        const int r = kGuideRadius, window = (2 * r + 1) * (2 * r + 1);
        if (started) {
            ++row;
            slide(row + r, row - r - 1);
        }
        std::vector<int> &h0 = hP[0];
        std::fill(h0.begin(), h0.end(), window);
        for (int i = 1; i < n; ++i) {
            slidingSum(cP[size_t(i - 1)], idiff.data(), hP[size_t(i)].data());
            const int *hi = hP[size_t(i)].data();
            for (int x = 0; x < cols; ++x)
                h0[size_t(x)] -= hi[x];
        }
        for (int i = 0; i < n; ++i) {
            slidingSum(cIP[size_t(i)], diff.data(), hIP.data());
            const float *m, *iv;
            if (GuideWindow *w = windows[size_t(i)].get()) {
                if (started)
                    w->next();
                w->stats(localMean.data(), localInv.data());
                m = localMean.data();
                iv = localInv.data();
            } else {
                m = guides[size_t(i)].mean->ptr<float>(row);
                iv = guides[size_t(i)].inv->ptr<float>(row);
            }
            fusionkernels::coefficientRow(hIP.data(), hP[size_t(i)].data(), m, iv, kBoxScale, a[size_t(i)],
                                          b[size_t(i)], cols);
        }
        started = true;
    }

private:
    void slide(int yIn, int yOut)
    {
        const int rows = winners.rows;
        const int ri = reflect(yIn, rows);
        const int ro = yOut == INT_MIN ? -1 : reflect(yOut, rows);
        const uchar *wi = winners.ptr<uchar>(ri);
        const uchar *wo = ro < 0 ? nullptr : winners.ptr<uchar>(ro);
        for (int i = 0; i < n; ++i) {
            const cv::Mat &g = *guides[size_t(i)].guide;
            fusionkernels::slideMasked(cIP[size_t(i)].columns(), i > 0 ? cP[size_t(i - 1)].columns() : nullptr,
                                       g.ptr<float>(ri), wi, wo ? g.ptr<float>(ro) : nullptr, wo, uchar(i), cols);
        }
    }

    const std::vector<GuideView> &guides;
    const cv::Mat &winners;
    const int n, cols;
    // Pixel counts per image are integers; image 0 gets what the others leave.
    std::vector<PaddedRow<double>> cIP;
    std::vector<PaddedRow<int>> cP;
    std::vector<std::unique_ptr<GuideWindow>> windows;
    std::vector<double> diff, hIP;
    std::vector<int> idiff;
    std::vector<std::vector<int>> hP;
    std::vector<float> localMean, localInv;
    int row;
    bool started = false;
};

// Weights = box means of the coefficients applied to each guide, clamped at 1
// and normalised; the output is the weighted sum of the images, rounded to 8
// bits. The coefficients are made strip by strip into a ring of rows and never
// exist as whole maps.
void weightAndCompose(const std::vector<cv::Mat> &images, const std::vector<GuideView> &guides, const cv::Mat &winners,
                      cv::Mat &output)
{
    const int n = int(images.size());
    const int rows = images[0].rows, cols = images[0].cols, r = kGuideRadius;
    constexpr int ring = 2 * kGuideRadius + 2;
    output.create(rows, cols, CV_8UC3);
    forStrips(rows, 256, [&](int y0, int y1) {
        const size_t nc = size_t(cols);
        const int first = std::max(0, y0 - r);
        CoefficientRows coefficients(guides, winners, first);
        auto ringA = std::vector<std::vector<float>>(size_t(n), std::vector<float>(nc * ring));
        auto ringB = ringA;
        auto outA = std::vector<float *>(size_t(n));
        auto outB = outA;
        int made = first;
        auto need = [&](int row) {
            for (; made <= row; ++made) {
                for (int i = 0; i < n; ++i) {
                    outA[size_t(i)] = ringA[size_t(i)].data() + size_t(made % ring) * nc;
                    outB[size_t(i)] = ringB[size_t(i)].data() + size_t(made % ring) * nc;
                }
                coefficients.next(outA, outB);
            }
        };
        auto cA = std::vector<PaddedRow<double>>(size_t(n), PaddedRow<double>(cols));
        auto cB = cA;
        std::vector<double> diff(2 * nc + 16), hA(nc), hB(nc);
        auto w = std::vector<std::vector<float>>(size_t(n), std::vector<float>(nc));
        std::vector<float> sum(nc), acc(3 * nc);
        auto slide = [&](int yIn, int yOut) {
            const int ri = reflect(yIn, rows);
            const int ro = yOut == INT_MIN ? -1 : reflect(yOut, rows);
            need(ri);
            for (int i = 0; i < n; ++i) {
                const float *ai = ringA[size_t(i)].data() + size_t(ri % ring) * nc;
                const float *bi = ringB[size_t(i)].data() + size_t(ri % ring) * nc;
                const float *ao = ro < 0 ? nullptr : ringA[size_t(i)].data() + size_t(ro % ring) * nc;
                const float *bo = ro < 0 ? nullptr : ringB[size_t(i)].data() + size_t(ro % ring) * nc;
                fusionkernels::slideColumns(cA[size_t(i)].columns(), ai, ao, cols);
                fusionkernels::slideColumns(cB[size_t(i)].columns(), bi, bo, cols);
            }
        };
        for (int j = -r; j <= r; ++j)
            slide(y0 + j, INT_MIN);
        for (int y = y0; y < y1; ++y) {
            if (y > y0)
                slide(y + r, y - r - 1);
            std::fill(sum.begin(), sum.end(), 0.0f);
            for (int i = 0; i < n; ++i) {
                slidingSum(cA[size_t(i)], diff.data(), hA.data());
                slidingSum(cB[size_t(i)], diff.data(), hB.data());
                fusionkernels::weightRow(hA.data(), hB.data(), guides[size_t(i)].guide->ptr<float>(y), kBoxScale,
                                         w[size_t(i)].data(), sum.data(), cols);
            }
            std::fill(acc.begin(), acc.end(), 0.0f);
            for (int i = 0; i < n; ++i)
                fusionkernels::accumulateWeighted(acc.data(), w[size_t(i)].data(), sum.data(),
                                                  images[size_t(i)].ptr<uchar>(y), cols);
            // Same rounding as the whole-image conversion: nearest, saturated.
            cv::Mat(1, 3 * cols, CV_32F, acc.data())
                .convertTo(cv::Mat(1, 3 * cols, CV_8U, output.ptr<uchar>(y)), CV_8U);
        }
    });
}

}  // namespace

void ImageFuser::clear()
{
    m_cache.clear();
    m_pool.clear();
}

cv::Mat ImageFuser::take(int rows, int cols, int type)
{
    for (size_t i = 0; i < m_pool.size(); ++i) {
        const cv::Mat &m = m_pool[i];
        if (m.rows == rows && m.cols == cols && m.type() == type) {
            cv::Mat found = m;
            m_pool.erase(m_pool.begin() + std::ptrdiff_t(i));
            return found;
        }
    }
    return cv::Mat(rows, cols, type);
}

void ImageFuser::recycle(cv::Mat &m)
{
    // Only buffers nobody else holds; at most a handful per frame size.
    if (!m.empty() && m.u && m.u->refcount == 1 && m.isContinuous() && m_pool.size() < 16)
        m_pool.push_back(m);
    m.release();
}

void ImageFuser::recycle(Analysis &a)
{
    recycle(a.edges);
    recycle(a.saliency);
    recycle(a.guideMean);
    recycle(a.guideInv);
    a.source.release();
}

ImageFuser::Analysis &ImageFuser::analysis(const cv::Mat &image, std::vector<Analysis> &fresh)
{
    for (Analysis &a : m_cache) {
        if (a.source.data == image.data && a.source.size() == image.size() && a.source.step == image.step
            && a.source.type() == image.type())
            return a;
    }
    fresh.emplace_back();
    Analysis &a = fresh.back();
    a.source = image;
    a.edges = take(image.rows, image.cols, CV_32F);
    computeEdges(image, a.edges);
    return a;
}

void ImageFuser::saliency(const cv::Mat &image, cv::Mat &out)
{
    CV_Assert(image.type() == CV_8UC3);
    cv::Mat edges = take(image.rows, image.cols, CV_32F);
    computeEdges(image, edges);
    out.create(image.size(), CV_32F);
    computeSaliency(edges, out);
    recycle(edges);
}

int64 ImageFuser::accumulate(const cv::Mat &result, cv::Mat &best, const cv::Mat &frame, const cv::Mat &valid,
                             cv::Mat &output)
{
    const int rows = result.rows, cols = result.cols;
    CV_Assert(result.type() == CV_8UC3 && frame.type() == CV_8UC3 && frame.size() == result.size());
    CV_Assert(best.type() == CV_32F && best.size() == result.size());
    CV_Assert(valid.empty() || (valid.type() == CV_8U && valid.size() == result.size()));
    if (!m_pool.empty() && (m_pool[0].rows != rows || m_pool[0].cols != cols))
        m_pool.clear();

    // The frame's saliency against the best so far: the frame wins a pixel
    // only where it is sharper than every frame before it.
    cv::Mat frameEdges = take(rows, cols, CV_32F);
    computeEdges(frame, frameEdges);
    cv::Mat winners = take(rows, cols, CV_8U);
    cv::Mutex countLock;
    int64 won = 0;
    forStrips(rows, 256, [&](int y0, int y1) {
        SaliencyBuffers buffers(cols);
        cv::Mat block(kSaliencyBlock, cols, CV_32F);
        int64 count = 0;
        for (int c0 = y0; c0 < y1; c0 += kSaliencyBlock) {
            const int c1 = std::min(y1, c0 + kSaliencyBlock), h = c1 - c0;
            cv::Mat s = block.rowRange(0, h);
            saliencyBlock(frameEdges, c0, c1, buffers, s);
            for (int y = 0; y < h; ++y) {
                const float *sf = s.ptr<float>(y);
                float *b = best.ptr<float>(c0 + y);
                uchar *w = winners.ptr<uchar>(c0 + y);
                const uchar *v = valid.empty() ? nullptr : valid.ptr<uchar>(c0 + y);
                for (int x = 0; x < cols; ++x) {
                    const float floor = b[x] > 0.0f ? b[x] : 0.0f;
                    const bool win = sf[x] > floor && (!v || v[x]);
                    w[x] = win ? 1 : 0;
                    if (win)
                        b[x] = sf[x];
                    count += win;
                }
            }
        }
        cv::AutoLock lock(countLock);
        won += count;
    });
    if (won == 0) {
        recycle(winners);
        recycle(frameEdges);
        output = result;
        return 0;
    }

    // The result's guide maps are kept: it is image 0 of the next call when
    // the frame changed nothing.
    std::vector<Analysis> fresh;
    Analysis &r = analysis(result, fresh);
    if (r.guideMean.empty()) {
        r.guideMean = take(rows, cols, CV_32F);
        r.guideInv = take(rows, cols, CV_32F);
        computeGuideStats(r.edges, r.guideMean, r.guideInv);
    }
    std::vector<GuideView> views{GuideView{&r.edges, &r.guideMean, &r.guideInv},
                                 GuideView{&frameEdges, nullptr, nullptr}};
    cv::Mat out;
    weightAndCompose({result, frame}, views, winners, out);
    output = out;
    recycle(winners);
    recycle(frameEdges);
    // Nothing of the old result is needed again.
    for (Analysis &a : fresh)
        recycle(a);
    for (Analysis &a : m_cache)
        recycle(a);
    m_cache.clear();
    return won;
}

void ImageFuser::fuse(const std::vector<cv::Mat> &images, cv::Mat &output, cv::Mat *winnersOut)
{
    const int64 start = cv::getTickCount();
    const int n = int(images.size());
    if (n == 0 || images[0].empty()) {
        output.release();
        return;
    }
    const int rows = images[0].rows, cols = images[0].cols;
    for (const cv::Mat &im : images)
        CV_Assert(im.type() == CV_8UC3 && im.rows == rows && im.cols == cols);
    CV_Assert(n <= 255);
    if (!m_pool.empty() && (m_pool[0].rows != rows || m_pool[0].cols != cols))
        m_pool.clear();

    // Edge maps (and, for the first image, the saliency kept for later calls).
    const size_t count = size_t(n);
    std::vector<Analysis> fresh;
    fresh.reserve(count);
    std::vector<Analysis *> an(count);
    for (int i = 0; i < n; ++i)
        an[size_t(i)] = &analysis(images[size_t(i)], fresh);
    if (an[0]->saliency.empty()) {
        an[0]->saliency = take(rows, cols, CV_32F);
        computeSaliency(an[0]->edges, an[0]->saliency);
    }
    std::cout << "S-running time " << seconds(start) << " sec.";

    // Decision map: first strictly greatest saliency above 0 wins, else image 0.
    // Saliency of the other images is computed strip by strip and dropped.
    int64 t = cv::getTickCount();
    cv::Mat winners = take(rows, cols, CV_8U);
    cv::Mutex countLock;
    int64 secondCount = 0;
    forStrips(rows, 256, [&](int y0, int y1) {
        SaliencyBuffers buffers(cols);
        auto blockSaliency = std::vector<cv::Mat>(count);
        std::vector<cv::Mat> s(count);
        int64 won = 0;
        for (int c0 = y0; c0 < y1; c0 += kSaliencyBlock) {
            const int c1 = std::min(y1, c0 + kSaliencyBlock), h = c1 - c0;
            for (int i = 0; i < n; ++i) {
                if (!an[size_t(i)]->saliency.empty()) {
                    s[size_t(i)] = an[size_t(i)]->saliency.rowRange(c0, c1);
                    continue;
                }
                if (blockSaliency[size_t(i)].empty())
                    blockSaliency[size_t(i)].create(kSaliencyBlock, cols, CV_32F);
                s[size_t(i)] = blockSaliency[size_t(i)].rowRange(0, h);
                saliencyBlock(an[size_t(i)]->edges, c0, c1, buffers, s[size_t(i)]);
            }
            for (int y = 0; y < h; ++y) {
                uchar *w = winners.ptr<uchar>(c0 + y);
                const float *s0 = s[0].ptr<float>(y);
                if (n == 2) {
                    const float *s1 = s[1].ptr<float>(y);
                    int rowWon = 0;
                    for (int x = 0; x < cols; ++x) {
                        const float best = s0[x] > 0.0f ? s0[x] : 0.0f;
                        w[x] = s1[x] > best ? 1 : 0;
                        rowWon += w[x];
                    }
                    won += rowWon;
                    continue;
                }
                for (int x = 0; x < cols; ++x) {
                    float best = 0.0f;
                    int win = 0;
                    for (int i = 0; i < n; ++i) {
                        const float v = s[size_t(i)].ptr<float>(y)[x];
                        if (v > best) {
                            best = v;
                            win = i;
                        }
                    }
                    w[x] = uchar(win);
                    won += win == 1;
                }
            }
        }
        cv::AutoLock lock(countLock);
        secondCount += won;
    });
    std::cout << "P-running time " << seconds(t) << " sec.";
    std::cout << "P-running time " << double(secondCount) << " 像素";

    // Guided-filter coefficients per image; guide statistics of the first image
    // are kept with its analysis, those of the others are dropped after use.
    t = cv::getTickCount();
    std::vector<GuideView> views(count);
    for (int i = 0; i < n; ++i) {
        Analysis &a = *an[size_t(i)];
        if (a.guideMean.empty() && i == 0) {
            a.guideMean = take(rows, cols, CV_32F);
            a.guideInv = take(rows, cols, CV_32F);
            computeGuideStats(a.edges, a.guideMean, a.guideInv);
        }
        if (a.guideMean.empty())
            views[size_t(i)] = GuideView{&a.edges, nullptr, nullptr};
        else
            views[size_t(i)] = GuideView{&a.edges, &a.guideMean, &a.guideInv};
    }
    std::cout << "Wbd-running time " << seconds(t) << " sec.";

    // Coefficients, weights, clamping, normalisation and the weighted sum run
    // as one pass.
    t = cv::getTickCount();
    std::cout << "\norm-running time " << seconds(t) << " sec.";
    t = cv::getTickCount();
    weightAndCompose(images, views, winners, output);
    if (winnersOut)
        *winnersOut = winners;
    recycle(winners);
    std::cout << "lastF-running time " << seconds(t) << " sec.";

    // Keep only the first image's maps: it is the running result of a series.
    Analysis keep = *an[0];
    an.clear();
    for (Analysis &a : fresh)
        if (a.source.data != keep.source.data)
            recycle(a);
    fresh.clear();
    for (Analysis &a : m_cache)
        if (a.source.data != keep.source.data)
            recycle(a);
    m_cache.clear();
    m_cache.push_back(std::move(keep));
}
