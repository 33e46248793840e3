#pragma once
// The fusion of a focus series, one frame at a time, in a Laplacian pyramid.
#include <opencv2/core.hpp>

#include <vector>

// Each frame is split into detail bands (a Laplacian pyramid); every band
// coefficient of the result comes from the frame that is sharpest around it,
// and the result is the bands put back together. Sharpest is judged by the
// finest band's energy averaged over a window as wide as the band's own reach,
// so a blurred frame, whose spread edges have coarse detail beside a sharp
// frame's edge but no fine detail anywhere, never wins there: no halos, no
// blurred frame mixed into a sharp region. Nothing is blended across frames,
// so the finest detail stays as the sharpest frame had it; the bands' own
// reach hides the seams. Decisions are a maximum per coefficient: the order
// of the frames changes nothing, and a frame sharp nowhere changes nothing.
class PyramidFuser
{
public:
    // Starts a series; `first` (8-bit, 3 channels) gives its geometry and
    // covers it all.
    void start(const cv::Mat &first);
    // Fuses the next frame (same size and type) where it is sharper than every
    // frame before it, inside `valid` (CV_8U, nonzero where the frame shows
    // its own picture; empty means everywhere). Returns how many pixels of the
    // finest band it won.
    int64 add(const cv::Mat &frame, const cv::Mat &valid = cv::Mat());
    // The fused picture (8-bit, 3 channels).
    void compose(cv::Mat &out) const;
    // Where frames other than the first covered the picture: nonzero where every
    // frame added so far showed its own picture (CV_8U).
    const cv::Mat &commonArea() const { return common; }
    // The largest upright rectangle, about, inside the common area: what a
    // crop to the common area keeps.
    cv::Rect commonRect() const;

    bool empty() const { return bands.empty(); }
    cv::Size size() const { return empty() ? cv::Size() : bands[0].coeffs.size(); }
    int levels() const { return int(bands.size()); }
    void clear();

    // Levels of the pyramid for a picture size: the coarsest band is about
    // eight pixels on its shorter side.
    static int levelsFor(cv::Size size);

private:
    struct Band {
        cv::Mat coeffs;  // CV_16SC3, grey levels x 8
        cv::Mat best;    // CV_32F, the winning frame's sharpness there
    };
    struct Analysis {
        std::vector<cv::Mat> coeffs;     // bands, then the residual last
        std::vector<cv::Mat> sharpness;  // per level, the residual's last
        cv::Mat half;                    // the first reduction, 8 bits
        std::vector<cv::Mat> reduced;    // per level, the energy before its window
    };
    void analyse(const cv::Mat &frame, Analysis &a) const;

    std::vector<Band> bands;  // finest first; the last holds the residual
    cv::Mat common;
    // Reused between frames: fresh pages for big temporaries cost more than
    // some of the stages.
    Analysis scratch;
    // A level brought up to the next finer one: the largest temporary, shared
    // by the analysis of a frame and the composition of the result.
    mutable cv::Mat upBuffer;
    mutable cv::Mat composeNext, composeLevel;
};
