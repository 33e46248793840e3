/*
 * Row kernels for weighted image fusion: sliding window sums, guided-filter coefficients and
 * weights, colour accumulation, Sobel energy and window maxima. Each public function picks an AVX2
 * version when haveAvx2 is set and a baseline one otherwise; nearly all of them share one plain
 * loop. For the weights, the column sums from slideColumns() or slideMasked() are summed along the
 * row by boxRow() or boxRowInt(), then go to coefficientRow() and weightRow(), and
 * accumulateWeighted() blends with the result. The switch is the only state kept between calls;
 * running sums and totals belong to the caller.
 */
#include "fusionkernels.h"

#include <algorithm>

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
// The target attribute and the CPU check used below are GCC and Clang features; other compilers
// and processors get the plain loops.
#define FUSION_X86 1
#endif

namespace fusionkernels {

namespace {

// The plain loops; inlined into both the baseline and the AVX2 functions, where
// the compiler vectorises them for the respective instruction set.
#if defined(__GNUC__) || defined(__clang__)
#define FUSION_INLINE inline __attribute__((always_inline))
#else
#define FUSION_INLINE inline
#endif

// Moves a vertical window down one row by adding the row that enters and subtracting the one that
// leaves. A null out means the window is still filling. Values are widened before the subtraction,
// which keeps the rounding error of the long-running sum small.
FUSION_INLINE void slideColumnsLoop(double *__restrict s, const float *__restrict in, const float *__restrict out,
                                    int cols)
{
    if (!out) {
        for (int x = 0; x < cols; ++x)
            s[x] += double(in[x]);
        return;
    }
    for (int x = 0; x < cols; ++x)
        s[x] += double(in[x]) - double(out[x]);
}

// Each output is the sum of 15 neighbours, pad[x] to pad[x + 14]. So pad needs cols + 14 values
// and fives cols + 10, and neither may overlap the output.
FUSION_INLINE void boxRowLoop(const double *__restrict pad, int cols, double *__restrict fives, double *__restrict out)
{
    // Sums of five, then three of them: no running sum, so no dependence from
    // one output to the next, and every output is summed in the same order.
    for (int x = 0; x < cols + 10; ++x)
        fives[x] = ((pad[x] + pad[x + 1]) + (pad[x + 2] + pad[x + 3])) + pad[x + 4];
    for (int x = 0; x < cols; ++x)
        out[x] = (fives[x] + fives[x + 5]) + fives[x + 10];
}

FUSION_INLINE void coefficientLoop(const double *__restrict sumIP, const int *__restrict count,
                                   const float *__restrict mean, const float *__restrict inv, double scale,
                                   float *__restrict a, float *__restrict b, int cols)
{
    // scale turns window sums into means; a is the covariance times inv, and b the offset that
    // goes with it. With scale 1/225, count 225, mean 0.4 and sumIP 90, the covariance is about 0,
    // so a is about 0 and b about 1. An empty mask with both sums 0 gives 0 for both.
    for (int x = 0; x < cols; ++x) {
        const float mIP = float(sumIP[x] * scale);
        const float mP = float(double(count[x]) * scale);
        const float cov = mIP - mean[x] * mP;
        const float av = cov * inv[x];
        a[x] = av;
        b[x] = mP - av * mean[x];
    }
}

FUSION_INLINE void weightLoop(const double *__restrict sumA, const double *__restrict sumB, const float *__restrict g,
                              double scale, float *__restrict w, float *__restrict total, int cols)
{
    for (int x = 0; x < cols; ++x) {
        const float mA = float(sumA[x] * scale);
        const float mB = float(sumB[x] * scale);
        const float q = mA * g[x] + mB;
        // Capped only from above; negative weights pass through.
        const float v = q > 1.0f ? 1.0f : q;
        w[x] = v;
        // Adds to what is there, so total has to be zeroed or preset before the first image.
        total[x] += v;
    }
}

// Slides like slideColumnsLoop(), but counts a pixel only where the index row equals id. Others
// add 0 instead of being skipped, which keeps the loop free of branches. c, the number of matching
// pixels, may be null when it is not wanted.
FUSION_INLINE void slideMaskedLoop(double *__restrict s, int *__restrict c, const float *__restrict gIn,
                                   const uchar *__restrict wIn, const float *__restrict gOut,
                                   const uchar *__restrict wOut, uchar id, int cols)
{
    // With no row leaving, wOut is not read either.
    if (!gOut) {
        for (int x = 0; x < cols; ++x)
            s[x] += double(wIn[x] == id ? gIn[x] : 0.0f);
        if (c)
            for (int x = 0; x < cols; ++x)
                c[x] += wIn[x] == id ? 1 : 0;
        return;
    }
    for (int x = 0; x < cols; ++x)
        s[x] += double(wIn[x] == id ? gIn[x] : 0.0f) - double(wOut[x] == id ? gOut[x] : 0.0f);
    if (c)
        for (int x = 0; x < cols; ++x)
            c[x] += (wIn[x] == id ? 1 : 0) - (wOut[x] == id ? 1 : 0);
}

// The same 15-wide window as boxRowLoop(), with cols + 14 values in pad. Integer sums are exact,
// so running sums can be used here without drift. cols must be at least 1, as out[0] is written
// regardless.
FUSION_INLINE void boxRowIntLoop(const int *__restrict pad, int cols, int *__restrict out)
{
    constexpr int k = 15;
    int s = 0;
    for (int j = 0; j < k; ++j)
        s += pad[j];
    out[0] = s;
    const int head = cols < 8 ? cols : 8;
    for (int x = 1; x < head; ++x)
        out[x] = out[x - 1] + pad[x + k - 1] - pad[x - 1];
    // Each value builds on the one eight places back, so eight neighbours can be computed side by
    // side. For x = 8, out[0] gains pad[15] to pad[22] and loses pad[0] to pad[7].
    for (int x = 8; x < cols; ++x) {
        int step = 0;
        for (int j = 1; j <= 8; ++j)
            step += pad[x + k - j] - pad[x - j];
        out[x] = out[x - 8] + step;
    }
}

FUSION_INLINE void accumulateLoop(float *__restrict acc, const float *__restrict w, const float *__restrict total,
                                  const uchar *__restrict pixels, int cols)
{
    for (int x = 0; x < cols; ++x) {
        // Dividing by total makes the weights of a pixel add up to 1, provided total already holds
        // the weights of all images. It must not be 0. A weight of 0.5 in a total of 2 adds a
        // quarter of the pixel.
        const float wn = w[x] / total[x];
        for (int c = 0; c < 3; ++c)
            acc[3 * x + c] = acc[3 * x + c] + wn * float(pixels[3 * x + c]);
    }
}

// The left and right columns are passed in so that border pixels can name mirrored neighbours. The
// result is |gx| + |gy|, which needs no square root.
FUSION_INLINE int sobelEnergyAt(const uchar *u, const uchar *m, const uchar *d, int l, int x, int r)
{
    const int gx = (u[r] - u[l]) + 2 * (m[r] - m[l]) + (d[r] - d[l]);
    const int gy = (d[l] + 2 * d[x] + d[r]) - (u[l] + 2 * u[x] + u[r]);
    return (gx < 0 ? -gx : gx) + (gy < 0 ? -gy : gy);
}

FUSION_INLINE int64 sobelEnergyLoop(const uchar *__restrict u, const uchar *__restrict m, const uchar *__restrict d,
                                    int cols)
{
    // A single column is its own neighbour on both sides, so only the vertical gradient remains.
    if (cols == 1)
        return sobelEnergyAt(u, m, d, 0, 0, 0);
    // The borders mirror without repeating the edge pixel: column 0 uses column 1 on both sides,
    // the last one the column before it.
    int64 total = sobelEnergyAt(u, m, d, 1, 0, 1) + sobelEnergyAt(u, m, d, cols - 2, cols - 1, cols - 2);
    // Interior in blocks whose sums fit 32 bits (at most 2040 per pixel).
    for (int x0 = 1; x0 < cols - 1; x0 += 65536) {
        // A full block reaches at most 65536 * 2040 = 133,693,440, which an int holds easily; the
        // 64-bit total is touched only once per block.
        const int x1 = std::min(cols - 1, x0 + 65536);
        int sum = 0;
        for (int x = x0; x < x1; ++x) {
            const int gx =
                (int(u[x + 1]) - int(u[x - 1])) + 2 * (int(m[x + 1]) - int(m[x - 1])) + (int(d[x + 1]) - int(d[x - 1]));
            const int gy =
                (int(d[x - 1]) + 2 * int(d[x]) + int(d[x + 1])) - (int(u[x - 1]) + 2 * int(u[x]) + int(u[x + 1]));
            sum += (gx < 0 ? -gx : gx) + (gy < 0 ? -gy : gy);
        }
        total += sum;
    }
    return total;
}

// Written as a comparison that compilers can turn into a vector maximum. It keeps a when b is
// equal or NaN.
FUSION_INLINE float maxOf(float a, float b)
{
    return b > a ? b : a;
}

// floor is a lower bound for every output. count must be at least 1, since the general path reads
// rows[0] unconditionally, and out must not be one of the rows.
FUSION_INLINE void maxOfRowsLoop(const float *const *rows, int count, float floor, float *__restrict out, int cols)
{
    // Eleven rows are the vertical counterpart of radius 5, the case maxAlongRowLoop() also treats
    // specially.
    if (count == 11) {
        // All rows in one pass: one load per row and one store per column.
        const float *__restrict r0 = rows[0], *__restrict r1 = rows[1], *__restrict r2 = rows[2];
        const float *__restrict r3 = rows[3], *__restrict r4 = rows[4], *__restrict r5 = rows[5];
        const float *__restrict r6 = rows[6], *__restrict r7 = rows[7], *__restrict r8 = rows[8];
        const float *__restrict r9 = rows[9], *__restrict r10 = rows[10];
        for (int x = 0; x < cols; ++x) {
            const float a = maxOf(maxOf(r0[x], r1[x]), maxOf(r2[x], r3[x]));
            const float b = maxOf(maxOf(r4[x], r5[x]), maxOf(r6[x], r7[x]));
            const float c = maxOf(maxOf(r8[x], r9[x]), maxOf(r10[x], floor));
            out[x] = maxOf(maxOf(a, b), c);
        }
        return;
    }
    for (int x = 0; x < cols; ++x)
        out[x] = maxOf(floor, rows[0][x]);
    for (int j = 1; j < count; ++j) {
        const float *__restrict in = rows[j];
        for (int x = 0; x < cols; ++x)
            out[x] = maxOf(out[x], in[x]);
    }
}

// Window maxima by doubling: maxima of 2, 4 and 8 neighbours, then the window
// as an 8-wide and a 4-wide piece that overlap. `scratch` holds 3 * cols values.
FUSION_INLINE void maxAlongRowLoop(const float *__restrict in, int r, float *__restrict out, int cols,
                                   float *__restrict scratch)
{
    float *__restrict m2 = scratch, *__restrict m4 = scratch + cols, *__restrict m8 = scratch + 2 * cols;
    // The doubling below fits only an 11-wide window and a row at least that long. Everything else
    // takes the direct search, which likewise leaves the first and last r outputs unwritten.
    if (r != 5 || cols < 2 * r + 1) {
        for (int x = r; x < cols - r; ++x) {
            float m = in[x - r];
            for (int j = -r + 1; j <= r; ++j)
                m = in[x + j] > m ? in[x + j] : m;
            out[x] = m;
        }
        return;
    }
    // Entry x of m2, m4 and m8 covers 2, 4 or 8 values starting at x; each loop stops where its
    // window would leave the row. For x = 5, m8[0] covers 0 to 7 and m4[7] covers 7 to 10. The
    // shared value does no harm to a maximum.
    for (int x = 0; x + 1 < cols; ++x)
        m2[x] = in[x + 1] > in[x] ? in[x + 1] : in[x];
    for (int x = 0; x + 3 < cols; ++x)
        m4[x] = m2[x + 2] > m2[x] ? m2[x + 2] : m2[x];
    for (int x = 0; x + 7 < cols; ++x)
        m8[x] = m4[x + 4] > m4[x] ? m4[x + 4] : m4[x];
    // [x - 5, x + 5] = [x - 5, x + 2] and [x + 2, x + 5].
    for (int x = 5; x < cols - 5; ++x)
        out[x] = m4[x + 2] > m8[x - 5] ? m4[x + 2] : m8[x - 5];
}
#ifdef FUSION_X86
// Baseline x86-64 has SSE2 only; the compiler's float-to-double conversions
// there are poor, so the column update is written out.
void slideColumnsBase(double *s, const float *in, const float *out, int cols)
{
    int x = 0;
    for (; x + 4 <= cols; x += 4) {
        const __m128 vi = _mm_loadu_ps(in + x);
        // The conversion takes only the lower two floats, so movehl brings the upper two down for
        // the second half.
        __m128d lo = _mm_cvtps_pd(vi);
        __m128d hi = _mm_cvtps_pd(_mm_movehl_ps(vi, vi));
        if (out) {
            const __m128 vo = _mm_loadu_ps(out + x);
            lo = _mm_sub_pd(lo, _mm_cvtps_pd(vo));
            hi = _mm_sub_pd(hi, _mm_cvtps_pd(_mm_movehl_ps(vo, vo)));
        }
        _mm_storeu_pd(s + x, _mm_add_pd(_mm_loadu_pd(s + x), lo));
        _mm_storeu_pd(s + x + 2, _mm_add_pd(_mm_loadu_pd(s + x + 2), hi));
    }
    // The last one to three columns, with the same arithmetic as the vector part.
    for (; x < cols; ++x)
        s[x] += out ? double(in[x]) - double(out[x]) : double(in[x]);
}

// The wrappers exist for their target attribute: the loop inlined here is compiled for AVX2 while
// the rest of the file keeps the baseline. They may run only on a CPU that has it. The attribute
// does not enable FMA, so products and sums are still rounded separately.
__attribute__((target("avx2"))) void slideColumnsAvx2(double *s, const float *in, const float *out, int cols)
{
    slideColumnsLoop(s, in, out, cols);
}
__attribute__((target("avx2"))) void boxRowAvx2(const double *pad, int cols, double *diff, double *out)
{
    boxRowLoop(pad, cols, diff, out);
}
__attribute__((target("avx2"))) void coefficientAvx2(const double *sumIP, const int *count, const float *mean,
                                                     const float *inv, double scale, float *a, float *b, int cols)
{
    coefficientLoop(sumIP, count, mean, inv, scale, a, b, cols);
}
__attribute__((target("avx2"))) void weightAvx2(const double *sumA, const double *sumB, const float *g, double scale,
                                                float *w, float *total, int cols)
{
    weightLoop(sumA, sumB, g, scale, w, total, cols);
}

__attribute__((target("avx2"))) void slideMaskedAvx2(double *s, int *c, const float *gIn, const uchar *wIn,
                                                     const float *gOut, const uchar *wOut, uchar id, int cols)
{
    slideMaskedLoop(s, c, gIn, wIn, gOut, wOut, id, cols);
}
__attribute__((target("avx2"))) void boxRowIntAvx2(const int *pad, int cols, int *out)
{
    boxRowIntLoop(pad, cols, out);
}
// Eight pixels at a time: the weights are spread over the 24 colour samples
// with permutes, the samples widened from bytes.
__attribute__((target("avx2"))) void accumulateAvx2(float *acc, const float *w, const float *total, const uchar *pixels,
                                                    int cols)
{
    // Repeats each of the eight pixel weights three times, once per channel, across three vectors:
    // pixel 2 has two samples in the first and one in the second.
    const __m256i spread0 = _mm256_setr_epi32(0, 0, 0, 1, 1, 1, 2, 2);
    const __m256i spread1 = _mm256_setr_epi32(2, 3, 3, 3, 4, 4, 4, 5);
    const __m256i spread2 = _mm256_setr_epi32(5, 5, 6, 6, 6, 7, 7, 7);
    int x = 0;
    for (; x + 8 <= cols; x += 8) {
        const __m256 wn = _mm256_div_ps(_mm256_loadu_ps(w + x), _mm256_loadu_ps(total + x));
        const uchar *p = pixels + 3 * x;
        float *a = acc + 3 * x;
        const __m256 w0 = _mm256_permutevar8x32_ps(wn, spread0);
        const __m256 w1 = _mm256_permutevar8x32_ps(wn, spread1);
        const __m256 w2 = _mm256_permutevar8x32_ps(wn, spread2);
        // Loads exactly 8 bytes. The three loads together cover the 24 bytes of eight pixels, so
        // nothing past the row is read.
        const __m256 p0 =
            _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p))));
        const __m256 p1 =
            _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 8))));
        const __m256 p2 =
            _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 16))));
        _mm256_storeu_ps(a, _mm256_add_ps(_mm256_loadu_ps(a), _mm256_mul_ps(w0, p0)));
        _mm256_storeu_ps(a + 8, _mm256_add_ps(_mm256_loadu_ps(a + 8), _mm256_mul_ps(w1, p1)));
        _mm256_storeu_ps(a + 16, _mm256_add_ps(_mm256_loadu_ps(a + 16), _mm256_mul_ps(w2, p2)));
    }
    // Up to seven remaining pixels go through the plain loop, which uses the same formula.
    accumulateLoop(acc + 3 * x, w + x, total + x, pixels + 3 * x, cols - x);
}

__attribute__((target("avx2"))) int64 sobelEnergyAvx2(const uchar *up, const uchar *mid, const uchar *down, int cols)
{
    return sobelEnergyLoop(up, mid, down, cols);
}

__attribute__((target("avx2"))) void maxOfRowsAvx2(const float *const *rows, int count, float floor, float *out,
                                                   int cols)
{
    maxOfRowsLoop(rows, count, floor, out, cols);
}
__attribute__((target("avx2"))) void maxAlongRowAvx2(const float *in, int r, float *out, int cols, float *scratch)
{
    maxAlongRowLoop(in, r, out, cols, scratch);
}

// What the CPU can do, fixed at start-up; haveAvx2 below is the switch and is initialised from it,
// so the order matters.
const bool cpuHasAvx2 = __builtin_cpu_supports("avx2");
bool haveAvx2 = cpuHasAvx2;
#else
void slideColumnsBase(double *s, const float *in, const float *out, int cols)
{
    slideColumnsLoop(s, in, out, cols);
}
#endif

}  // namespace

void slideColumns(double *s, const float *in, const float *out, int cols)
{
#ifdef FUSION_X86
    if (haveAvx2)
        return slideColumnsAvx2(s, in, out, cols);
#endif
    slideColumnsBase(s, in, out, cols);
}

// diff is scratch space of cols + 10 values, overwritten by every call.
void boxRow(const double *pad, int cols, double *diff, double *out)
{
#ifdef FUSION_X86
    if (haveAvx2)
        return boxRowAvx2(pad, cols, diff, out);
#endif
    boxRowLoop(pad, cols, diff, out);
}

void coefficientRow(const double *sumIP, const int *count, const float *mean, const float *inv, double scale, float *a,
                    float *b, int cols)
{
#ifdef FUSION_X86
    if (haveAvx2)
        return coefficientAvx2(sumIP, count, mean, inv, scale, a, b, cols);
#endif
    coefficientLoop(sumIP, count, mean, inv, scale, a, b, cols);
}

// Called once per image with the same total row, which collects the divisor for
// accumulateWeighted().
void weightRow(const double *sumA, const double *sumB, const float *g, double scale, float *w, float *total, int cols)
{
#ifdef FUSION_X86
    if (haveAvx2)
        return weightAvx2(sumA, sumB, g, scale, w, total, cols);
#endif
    weightLoop(sumA, sumB, g, scale, w, total, cols);
}

void slideMasked(double *s, int *c, const float *gIn, const uchar *wIn, const float *gOut, const uchar *wOut, uchar id,
                 int cols)
{
#ifdef FUSION_X86
    if (haveAvx2)
        return slideMaskedAvx2(s, c, gIn, wIn, gOut, wOut, id, cols);
#endif
    slideMaskedLoop(s, c, gIn, wIn, gOut, wOut, id, cols);
}

void boxRowInt(const int *pad, int cols, int *out)
{
#ifdef FUSION_X86
    if (haveAvx2)
        return boxRowIntAvx2(pad, cols, out);
#endif
    boxRowIntLoop(pad, cols, out);
}

void accumulateWeighted(float *acc, const float *w, const float *total, const uchar *pixels, int cols)
{
#ifdef FUSION_X86
    if (haveAvx2)
        return accumulateAvx2(acc, w, total, pixels, cols);
#endif
    accumulateLoop(acc, w, total, pixels, cols);
}

// The rows are only read, so the same row may be passed twice at the top or bottom edge.
int64 sobelEnergyRow(const uchar *up, const uchar *mid, const uchar *down, int cols)
{
#ifdef FUSION_X86
    if (haveAvx2)
        return sobelEnergyAvx2(up, mid, down, cols);
#endif
    return sobelEnergyLoop(up, mid, down, cols);
}

void maxOfRows(const float *const *rows, int count, float floor, float *out, int cols)
{
#ifdef FUSION_X86
    if (haveAvx2)
        return maxOfRowsAvx2(rows, count, floor, out, cols);
#endif
    maxOfRowsLoop(rows, count, floor, out, cols);
}

// Writes only out[r] to out[cols - r - 1]; the caller has to fill the ends or pad the row.
void maxAlongRow(const float *in, int r, float *out, int cols, float *scratch)
{
#ifdef FUSION_X86
    if (haveAvx2)
        return maxAlongRowAvx2(in, r, out, cols, scratch);
#endif
    maxAlongRowLoop(in, r, out, cols, scratch);
}

// Returns what is in force afterwards: asking for AVX2 on a CPU without it gives false. The switch
// is a plain bool, so change it only while no other thread is running a kernel.
bool useAvx2(bool on)
{
#ifdef FUSION_X86
    haveAvx2 = on && cpuHasAvx2;
    return haveAvx2;
#else
    (void)on;
    return false;
#endif
}

}  // namespace fusionkernels
