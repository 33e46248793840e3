#pragma once
#include <opencv2/core.hpp>

#include <vector>

// The guided-filter fusion behind fuseImages, kept for the tests and for the
// benchmarks that time the series step it once was beside the pyramid fusion.
// It keeps the maps that depend on one image alone (edge, saliency and guide
// statistics) for the images of the last call, so fusing the same running
// result again and again computes them once. Images are recognised by their
// pixel buffer: a caller must not modify an image in place between calls.
class ImageFuser
{
public:
    // Fuses like fuseImages. When `winners` is given it receives the decision
    // map: for every pixel the index (CV_8U) of the image it was taken from.
    void fuse(const std::vector<cv::Mat> &images, cv::Mat &output, cv::Mat *winners = nullptr);

    // Saliency of one image (CV_32F): what a series' running best starts from.
    void saliency(const cv::Mat &image, cv::Mat &out);

    // Fuses the next frame of a series into its running result. A pixel is
    // taken from the frame only where the frame's saliency beats `best`, the
    // highest saliency any earlier frame had there, and only inside `valid`
    // (CV_8U, nonzero where the frame shows its own picture; empty means
    // everywhere). The decisions are smoothed as in fuse(). `best` is raised
    // where the frame won. Returns the number of pixels won; with none, output
    // is `result` itself.
    int64 accumulate(const cv::Mat &result, cv::Mat &best, const cv::Mat &frame, const cv::Mat &valid, cv::Mat &output);

    // Drops the kept maps and the reusable buffers.
    void clear();

private:
    struct Analysis {
        cv::Mat source;     // the image itself; keeps its buffer alive for the cache
        cv::Mat edges;      // G: |Sobel x| + |Sobel y| of the log-scaled grey image
        cv::Mat saliency;   // S: blurred local maximum of G
        cv::Mat guideMean;  // box mean of G over the guided-filter window
        cv::Mat guideInv;   // 1 / (box variance of G + eps), rounded as the filter does
    };
    Analysis &analysis(const cv::Mat &image, std::vector<Analysis> &fresh);
    // Frame-sized buffers are reused from call to call: fresh pages from the
    // kernel for every big temporary would cost more than some of the stages.
    cv::Mat take(int rows, int cols, int type);
    void recycle(cv::Mat &m);
    void recycle(Analysis &a);

    std::vector<Analysis> m_cache;
    std::vector<cv::Mat> m_pool;
};
