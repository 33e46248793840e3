/*
 * Runs a stack of pictures through the focus-series worker and scores the result against a
 * reference. Scoring first registers the result to the reference by matched features, then
 * correlates their band-passed grey versions tile by tile. If registration fails, the scores stay
 * at their defaults and registered stays false.
 */
#include "realstack.h"

#include "imaging/imageconvert.h"

#include <QDir>
#include <QImage>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>

// Names sort as text, so img10 comes before img2 unless the numbers are zero-padded. One
// unreadable picture discards the whole stack, as a gap would change the series.
std::vector<cv::Mat> loadStack(const QString &dir, const QString &pattern)
{
    std::vector<cv::Mat> frames;
    const QStringList names = QDir(dir).entryList({pattern}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QImage image(QDir(dir).filePath(name));
        if (image.isNull())
            return {};
        frames.push_back(imageToMat(convertedImage(image, QImage::Format_RGB888)).clone());
    }
    return frames;
}

// Waiting after every input keeps the frames in order and makes lastReport belong to the frame
// just given. Alignment is set before the first frame.
StackRun runStack(const std::vector<cv::Mat> &frames, bool align)
{
    StackRun run;
    PicAnalyse worker;
    worker.alignFrames = align;
    for (const cv::Mat &f : frames) {
        worker.setInput(matToImage(f));
        worker.wait();
        run.reports.push_back(worker.lastReport());
    }
    run.counts = worker.counts();
    run.result = imageToMat(convertedImage(worker.result(), QImage::Format_RGB888)).clone();
    return run;
}

namespace {

cv::Mat grey(const cv::Mat &m)
{
    cv::Mat g;
    cv::cvtColor(m, g, cv::COLOR_BGR2GRAY);
    return g;
}

// Result pixel -> reference pixel, by features on copies 1024 wide.
bool similarity(const cv::Mat &from, const cv::Mat &to, cv::Mat &fit)
{
    // One factor serves both pictures, so dividing by it returns keypoints to full resolution: at
    // 4096 wide it is 0.25, and a point at (100, 40) becomes (400, 160). Narrower pictures are not
    // enlarged.
    const double f = std::min(1.0, 1024.0 / from.cols);
    cv::Mat a, b;
    cv::resize(grey(from), a, cv::Size(), f, f, cv::INTER_AREA);
    cv::resize(grey(to), b, cv::Size(), f, f, cv::INTER_AREA);
    cv::Ptr<cv::SIFT> sift = cv::SIFT::create(4000);
    std::vector<cv::KeyPoint> ka, kb;
    cv::Mat da, db;
    sift->detectAndCompute(a, cv::noArray(), ka, da);
    sift->detectAndCompute(b, cv::noArray(), kb, db);
    if (da.rows < 10 || db.rows < 10)
        return false;
    std::vector<std::vector<cv::DMatch>> pairs;
    cv::BFMatcher(cv::NORM_L2).knnMatch(da, db, pairs, 2);
    std::vector<cv::Point2f> p, q;
    // A match counts only when clearly closer than the runner-up, which drops ambiguous ones from
    // repeated texture.
    for (const auto &m : pairs)
        if (m.size() == 2 && m[0].distance < 0.75f * m[1].distance) {
            p.push_back(ka[size_t(m[0].queryIdx)].pt / f);
            q.push_back(kb[size_t(m[0].trainIdx)].pt / f);
        }
    if (p.size() < 10)
        return false;
    // Fits rotation, uniform scale and shift only; RANSAC tolerates 3 pixels at full resolution.
    fit = cv::estimateAffinePartial2D(p, q, cv::noArray(), cv::RANSAC, 3.0);
    return !fit.empty();
}

cv::Mat logResponse(const cv::Mat &g)
{
    cv::Mat f, blurred, out;
    g.convertTo(f, CV_32F);
    cv::GaussianBlur(f, blurred, cv::Size(0, 0), 2.0);
    cv::Laplacian(blurred, out, CV_32F, 3);
    return out;
}

// Subtracting the means and dividing by the deviations makes the score blind to brightness and
// contrast: 1 for equal patterns, -1 for inverted ones. A flat patch has no deviation to divide by
// and scores 0.
double ncc(const cv::Mat &a, const cv::Mat &b)
{
    cv::Scalar ma, sa, mb, sb;
    cv::meanStdDev(a, ma, sa);
    cv::meanStdDev(b, mb, sb);
    if (sa[0] < 1e-9 || sb[0] < 1e-9)
        return 0;
    cv::Mat da = a - ma[0], db = b - mb[0];
    return da.dot(db) / (double(a.total()) * sa[0] * sb[0]);
}

}  // namespace

DetailAgreement detailAgreement(const cv::Mat &result, const cv::Mat &reference)
{
    DetailAgreement d;
    cv::Mat fit;
    if (result.empty() || reference.empty() || !similarity(result, reference, fit))
        return d;
    d.registered = true;
    cv::Mat moved;
    cv::warpAffine(result, moved, fit, reference.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    const cv::Mat lr = logResponse(grey(moved)), lf = logResponse(grey(reference));
    constexpr int tile = 128, reach = 4;
    struct Tile {
        double detail, corr;
    };
    std::vector<Tile> tiles;
    // The margin of reach pixels keeps every shifted tile inside the picture. A width of 1000
    // holds 7 tiles, starting at 4, 132 and so on up to 772.
    for (int y = reach; y + tile + reach <= reference.rows; y += tile)
        for (int x = reach; x + tile + reach <= reference.cols; x += tile) {
            const cv::Mat ref = lf(cv::Rect(x, y, tile, tile));
            cv::Scalar mean, dev;
            cv::meanStdDev(ref, mean, dev);
            double bestCorr = -1;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx)
                    bestCorr = std::max(bestCorr, ncc(ref, lr(cv::Rect(x + dx, y + dy, tile, tile))));
            tiles.push_back({dev[0], bestCorr});
        }
    if (tiles.empty())
        return d;
    std::vector<double> details;
    for (const Tile &t : tiles)
        details.push_back(t.detail);
    // Works on a copy of the details, because reordering the tiles themselves is not needed and
    // only the middle element has to be in place.
    std::nth_element(details.begin(), details.begin() + long(details.size() / 2), details.end());
    const double medianDetail = details[details.size() / 2];
    std::vector<double> corr;
    // The median tile passes its own test, so corr is never empty below.
    for (const Tile &t : tiles)
        if (t.detail >= medianDetail)
            corr.push_back(t.corr);
    std::sort(corr.begin(), corr.end());
    d.tiles = int(corr.size());
    // Nearest rank: with 41 values the index is 0.1 * 40 + 0.5 = 4.5, cut to 4.
    d.low = corr[size_t(0.1 * double(corr.size() - 1) + 0.5)];
    d.median = corr[corr.size() / 2];
    return d;
}

std::string describeRun(const StackRun &run)
{
    std::string text;
    for (size_t i = 0; i < run.reports.size(); ++i)
        text += "  frame " + std::to_string(i) + ": " + describeReport(run.reports[i]) + "\n";
    char line[120];
    std::snprintf(line, sizeof line, "  registered %d, predicted %d, skipped %d\n", run.counts.registered,
                  run.counts.predicted, run.counts.skipped);
    return text + line;
}
