#pragma once
// Inner loops of the fusion engine (ImageFuser). Each has a baseline version
// and, on x86 CPUs that have it, an AVX2 version picked at run time. All of them
// round exactly as the plain float/double expressions in their comments.
#include <opencv2/core.hpp>

namespace fusionkernels {

// Chooses the AVX2 loops (the default where the CPU has them) or the baseline
// ones, for tests of both; returns whether AVX2 is now in use.
bool useAvx2(bool on);

// s[x] += double(in[x]) - double(out[x]); out may be null (then s[x] += in[x]).
void slideColumns(double *s, const float *in, const float *out, int cols);

// out[x] = pad[x] + ... + pad[x + 14] for x in [0, cols); pad holds cols + 14
// values; `scratch` holds at least cols + 10 values.
void boxRow(const double *pad, int cols, double *scratch, double *out);

// Guided-filter coefficients of one row:
//   mIP = float(sumIP * scale), mP = float(count * scale),
//   a = (mIP - mean * mP) * inv, b = mP - a * mean.
void coefficientRow(const double *sumIP, const int *count, const float *mean, const float *inv, double scale, float *a,
                    float *b, int cols);

// Weight of one image for one row: q = float(sumA * scale) * g + float(sumB * scale),
// w = q > 1 ? 1 : q, total += w.
void weightRow(const double *sumA, const double *sumB, const float *g, double scale, float *w, float *total, int cols);

// s[x] += masked(gIn, wIn) - masked(gOut, wOut), masked(g, w) = w == id ? g : 0,
// in double; gOut/wOut may be null. c[x] += (wIn == id) - (wOut == id) likewise
// when c is not null.
void slideMasked(double *s, int *c, const float *gIn, const uchar *wIn, const float *gOut, const uchar *wOut, uchar id,
                 int cols);

// Integer version of boxRow (exact).
void boxRowInt(const int *pad, int cols, int *out);

// acc[3x + c] = acc[3x + c] + (w[x] / total[x]) * float(pixels[3x + c]).
void accumulateWeighted(float *acc, const float *w, const float *total, const uchar *pixels, int cols);

// out[x] = max over the `count` rows of rows[j][x], and not below `floor`.
void maxOfRows(const float *const *rows, int count, float floor, float *out, int cols);

// out[x] = max of in[x - r .. x + r] for x in [r, cols - r); other entries
// untouched. `scratch` holds 3 * cols values.
void maxAlongRow(const float *in, int r, float *out, int cols, float *scratch);

// Sum over one row of |Sobel x| + |Sobel y| (3 x 3) of an 8-bit grey image,
// given the row and its upper and lower neighbours; columns reflect at the ends
// (BORDER_REFLECT_101).
int64 sobelEnergyRow(const uchar *up, const uchar *mid, const uchar *down, int cols);

}  // namespace fusionkernels
