/*
 * Compares pictures with a peer by measuring them over the same pixels and the same edges.
 * judgeStacks() drives it: registerOnto() finds a picture's similarity, warpOnto() resamples it
 * together with a mask of where it has data, and the masks are intersected. Edges are chosen once,
 * from the median of the registered greys, so they must exist before measure() runs on the first
 * grey. A picture that cannot be registered adds nothing to the mask or the median.
 */
#include "stackjudge.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// With a whole-pixel shift the peer's identity warp would copy pixels unfiltered while the others
// are softened by interpolation. A fraction on both axes sends the peer through the same filter.
const cv::Point2d gridShift(0.37, 0.41);

cv::Mat grey32(const cv::Mat &bgr)
{
    cv::Mat g, f;
    cv::cvtColor(bgr, g, cv::COLOR_BGR2GRAY);
    g.convertTo(f, CV_32F);
    return f;
}

// Picture pixel -> peer pixel, from SIFT matches (ratio 0.75) and a RANSAC
// similarity refitted on its inliers; empty when too few matches agree.
cv::Mat registerOnto(const cv::Mat &peer, const cv::Mat &picture, double *scale)
{
    // One factor serves both pictures, so their size ratio survives: widths 5200 and 4000 give f =
    // 0.5 and work at 2600 and 2000.
    const double f = std::min(1.0, 2600.0 / std::max(peer.cols, picture.cols));
    cv::Mat a, b;
    cv::cvtColor(peer, a, cv::COLOR_BGR2GRAY);
    cv::cvtColor(picture, b, cv::COLOR_BGR2GRAY);
    if (f < 1) {
        cv::resize(a, a, cv::Size(), f, f, cv::INTER_AREA);
        cv::resize(b, b, cv::Size(), f, f, cv::INTER_AREA);
    }
    const cv::Ptr<cv::SIFT> sift = cv::SIFT::create(8000);
    std::vector<cv::KeyPoint> ka, kb;
    cv::Mat da, db;
    sift->detectAndCompute(a, cv::noArray(), ka, da);
    sift->detectAndCompute(b, cv::noArray(), kb, db);
    if (da.empty() || db.empty())
        return cv::Mat();
    std::vector<std::vector<cv::DMatch>> m;
    cv::BFMatcher(cv::NORM_L2).knnMatch(db, da, m, 2);
    std::vector<cv::Point2f> p, q;
    for (const auto &pair : m)
        if (pair.size() == 2 && pair[0].distance < 0.75f * pair[1].distance) {
            // Dividing by f returns to full-size pixels, so the fit and its 1.5 pixel RANSAC
            // tolerance apply to the unreduced pictures.
            p.push_back(kb[size_t(pair[0].queryIdx)].pt / f);
            q.push_back(ka[size_t(pair[0].trainIdx)].pt / f);
        }
    if (p.size() < 10)
        return cv::Mat();
    std::vector<uchar> inlier;
    cv::Mat fit = cv::estimateAffinePartial2D(p, q, inlier, cv::RANSAC, 1.5, 10000, 0.9995);
    if (fit.empty())
        return cv::Mat();
    std::vector<cv::Point2f> pi, qi;
    for (size_t i = 0; i < p.size(); ++i)
        if (inlier[i]) {
            pi.push_back(p[i]);
            qi.push_back(q[i]);
        }
    const cv::Mat refit = cv::estimateAffinePartial2D(pi, qi, cv::noArray(), cv::LMEDS);
    if (!refit.empty())
        fit = refit;
    *scale = std::sqrt(std::abs(cv::determinant(fit.colRange(0, 2))));
    return fit;
}

void warpOnto(const cv::Mat &picture, cv::Mat fit, cv::Size size, cv::Mat &out, cv::Mat &valid)
{
    // A cv::Mat copy shares its data, so without the clone the shift would be added to the
    // caller's matrix too.
    fit = fit.clone();
    fit.at<double>(0, 2) += gridShift.x;
    fit.at<double>(1, 2) += gridShift.y;
    cv::warpAffine(picture, out, fit, size, cv::INTER_LANCZOS4, cv::BORDER_CONSTANT, cv::Scalar());
    // Nearest-neighbour keeps the mask at 0 or 255; pixels that map outside the picture become 0.
    cv::warpAffine(cv::Mat(picture.size(), CV_8U, cv::Scalar(255)), valid, fit, size, cv::INTER_NEAREST,
                   cv::BORDER_CONSTANT, cv::Scalar(0));
}

float sample(const cv::Mat &g, float x, float y)
{
    // Stopping one short of the last column and row keeps x0 + 1 and y0 + 1 inside, so g needs at
    // least 2 by 2 pixels. Points outside take the border value: x = 120.5 in 100 columns gives x0
    // = 98, fx = 1, hence column 99.
    const int x0 = std::clamp(int(std::floor(x)), 0, g.cols - 2), y0 = std::clamp(int(std::floor(y)), 0, g.rows - 2);
    const float fx = std::clamp(x - float(x0), 0.0f, 1.0f), fy = std::clamp(y - float(y0), 0.0f, 1.0f);
    const float *r0 = g.ptr<float>(y0), *r1 = g.ptr<float>(y0 + 1);
    return (r0[x0] * (1 - fx) + r0[x0 + 1] * fx) * (1 - fy) + (r1[x0] * (1 - fx) + r1[x0 + 1] * fx) * fy;
}

constexpr int reach = 14;  // profile samples each side of an edge
// 29 samples: index 14 is the edge itself, 0 to 13 lie on the dark side and 15 to 28 on the bright
// side.
constexpr int samples = 2 * reach + 1;

struct Edge {
    cv::Point2f at, normal;  // normal from dark to bright
    float meanContrast;      // of the median picture: mean of the bright end minus the dark end
};

std::vector<float> profile(const cv::Mat &g, const Edge &e)
{
    std::vector<float> p(samples);
    for (int t = -reach; t <= reach; ++t)
        p[size_t(t + reach)] = sample(g, e.at.x + e.normal.x * float(t), e.at.y + e.normal.y * float(t));
    return p;
}

float median(std::vector<float> v)
{
    // nth_element reorders, hence the parameter by value; v must not be empty. For an even count
    // the largest of the lower half is the other middle value: 4, 1, 3, 2 gives 3 and 2, so 2.5.
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    if (v.size() % 2)
        return v[v.size() / 2];
    const float hi = v[v.size() / 2];
    return 0.5f * (hi + *std::max_element(v.begin(), v.begin() + long(v.size() / 2)));
}

// The ends of a profile: the medians of its first and last six samples.
void ends(const std::vector<float> &p, float *lo, float *hi)
{
    *lo = median(std::vector<float>(p.begin(), p.begin() + 6));
    *hi = median(std::vector<float>(p.end() - 6, p.end()));
}

// Clean step edges of the median picture: Canny edges where the profile along
// the normal has flat ends within 15 % of the contrast, overshoots less than
// 5 % itself, and a contrast of at least 40 grey levels.
std::vector<Edge> cleanEdges(const cv::Mat &med, const cv::Mat &mask)
{
    cv::Mat ms, gx, gy, ms8, canny, inner;
    cv::GaussianBlur(med, ms, cv::Size(0, 0), 1.5);
    cv::Sobel(ms, gx, CV_32F, 1, 0, 3);
    cv::Sobel(ms, gy, CV_32F, 0, 1, 3);
    ms.convertTo(ms8, CV_8U);
    cv::Canny(ms8, canny, 40, 100);
    // Sixteen passes of the default 3x3 kernel leave a 16 pixel margin, so a 14 pixel profile and
    // its bilinear neighbours stay inside the mask.
    cv::erode(mask, inner, cv::Mat(), cv::Point(-1, -1), 16);
    std::vector<Edge> edges;
    for (int y = 0; y < canny.rows; ++y)
        for (int x = 0; x < canny.cols; ++x) {
            if (!canny.at<uchar>(y, x) || !inner.at<uchar>(y, x))
                continue;
            const float dx = gx.at<float>(y, x), dy = gy.at<float>(y, x);
            const float mag = std::sqrt(dx * dx + dy * dy) + 1e-6f;
            Edge e{cv::Point2f(float(x), float(y)), cv::Point2f(dx / mag, dy / mag), 0};
            const std::vector<float> p = profile(med, e);
            float lo, hi;
            ends(p, &lo, &hi);
            const float c = hi - lo;
            if (c < 40)
                continue;
            bool clean = true;
            for (int i = 0; i < 6 && clean; ++i)
                clean =
                    std::abs(p[size_t(i)] - lo) <= 0.15f * c && std::abs(p[size_t(samples - 1 - i)] - hi) <= 0.15f * c;
            // Samples 1 to 8 pixels on the bright side: with lo 80 and hi 180 none may exceed 185.
            // The next loop mirrors this on the dark side with a floor of 75.
            for (int i = 15; i < 23 && clean; ++i)
                clean = p[size_t(i)] <= hi + 0.05f * c;
            for (int i = 6; i < 14 && clean; ++i)
                clean = p[size_t(i)] >= lo - 0.05f * c;
            if (!clean)
                continue;
            float sumLo = 0, sumHi = 0;
            for (int i = 0; i < 6; ++i) {
                sumLo += p[size_t(i)];
                sumHi += p[size_t(samples - 1 - i)];
            }
            e.meanContrast = (sumHi - sumLo) / 6;
            edges.push_back(e);
        }
    return edges;
}

double meanOf(const cv::Mat &values, const cv::Mat &mask)
{
    return cv::mean(values, mask)[0];
}

PictureMeasures measure(const cv::Mat &g, const cv::Mat &mask, const std::vector<Edge> &edges)
{
    PictureMeasures m;
    m.registered = true;
    cv::Mat lap, b1, b2;
    cv::Laplacian(g, lap, CV_32F, 1);
    m.lapE = meanOf(lap.mul(lap), mask);
    cv::GaussianBlur(g, b1, cv::Size(0, 0), 1.0);
    cv::GaussianBlur(g, b2, cv::Size(0, 0), 2.0);
    const cv::Mat dog = b1 - b2;
    m.hf = meanOf(dog.mul(dog), mask);
    int counted = 0, over = 0;
    for (const Edge &e : edges) {
        const std::vector<float> p = profile(g, e);
        float lo, hi;
        ends(p, &lo, &hi);
        const float c = hi - lo;
        // The negated test also skips a NaN contrast. An accepted edge has a meanContrast of at
        // least 0.7 * 40 = 28, so c is 14 or more when it divides below.
        if (!(c >= 0.5f * e.meanContrast))
            continue;  // lost: this picture has no such edge there
        float up = 0, down = 0;
        for (int i = reach + 1; i < reach + 9; ++i)
            up = std::max(up, p[size_t(i)] - hi);
        for (int i = reach - 8; i < reach; ++i)
            down = std::max(down, lo - p[size_t(i)]);
        ++counted;
        // Both sides add up: 6 above and 7 below at a contrast of 100 make 0.13 and count, though
        // neither would alone.
        over += (up + down) / c > 0.10f;
    }
    m.ov10 = counted ? double(over) / counted : 0.0;
    return m;
}

}  // namespace

StackJudgement judgeStacks(const cv::Mat &peer, const std::vector<cv::Mat> &pictures)
{
    StackJudgement j;
    const cv::Size size = peer.size();
    std::vector<cv::Mat> greys;
    cv::Mat mask, w, v;
    // The peer takes the same path with an identity fit, and its mask starts the intersection.
    warpOnto(peer, cv::Mat(cv::Matx23d(1, 0, 0, 0, 1, 0)), size, w, mask);
    greys.push_back(grey32(w));
    std::vector<int> index(pictures.size(), -1);
    j.pictures.resize(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        double scale = 1;
        const cv::Mat fit = registerOnto(peer, pictures[i], &scale);
        if (fit.empty())
            continue;
        j.pictures[i].scale = scale;
        warpOnto(pictures[i], fit, size, w, v);
        cv::min(mask, v, mask);
        index[i] = int(greys.size());
        greys.push_back(grey32(w));
    }
    // Near a picture's rim the Lanczos kernel mixes in the black border; the erosion takes those
    // pixels out.
    cv::erode(mask, mask, cv::Mat(), cv::Point(-1, -1), 12);
    cv::Mat box(size, CV_8U, cv::Scalar(0));
    box(cv::Rect(size.width / 20, size.height / 20, size.width - 2 * (size.width / 20),
                 size.height - 2 * (size.height / 20)))
        .setTo(255);
    cv::min(mask, box, mask);
    // The box keeps about 90 % of each side, so even a perfect overlap gives a share near 0.81.
    j.commonShare = double(cv::countNonZero(mask)) / double(size.area());

    // The per-pixel median of all pictures.
    cv::Mat med(size, CV_32F);
    std::vector<float> values(greys.size());
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            for (size_t k = 0; k < greys.size(); ++k)
                values[k] = greys[k].at<float>(y, x);
            med.at<float>(y, x) = median(values);
        }
    std::vector<Edge> edges = cleanEdges(med, mask);
    j.greys = greys;
    j.common = mask;
    j.edges = int(edges.size());
    j.peer = measure(greys[0], mask, edges);
    for (size_t i = 0; i < pictures.size(); ++i)
        if (index[i] >= 0) {
            // measure() returns a fresh record whose scale is 1, so the registered one is saved
            // and put back.
            const double scale = j.pictures[i].scale;
            j.pictures[i] = measure(greys[size_t(index[i])], mask, edges);
            j.pictures[i].scale = scale;
        }
    return j;
}

std::string StackJudgement::text() const
{
    char line[200];
    std::snprintf(line, sizeof line, "common area %.0f %%, %d clean edges; peer lapE %.1f hf %.2f ov10 %.1f %%",
                  100 * commonShare, edges, peer.lapE, peer.hf, 100 * peer.ov10);
    std::string s = line;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const PictureMeasures &p = pictures[i];
        if (!p.registered) {
            s += "; picture " + std::to_string(i) + " not registered";
            continue;
        }
        // Detail is printed relative to the peer: lapE 50 against 40 reads 1.25x. The overshoot
        // share is the picture's own.
        std::snprintf(line, sizeof line, "; picture %zu: scale %.4f lapE %.2fx hf %.2fx ov10 %.1f %%", i, p.scale,
                      p.lapE / peer.lapE, p.hf / peer.hf, 100 * p.ov10);
        s += line;
    }
    return s;
}
