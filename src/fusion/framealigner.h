#pragma once
// Registration of the frames of a focus series to the running result: a focus
// motor changes the magnification a little at every step and the stage drifts,
// so unregistered frames fuse into doubled edges.
#include <opencv2/core.hpp>

#include <string>
#include <vector>

struct FrameAlignment {
    bool found = false;    // a transform within the bounds was estimated
    // Found, farther than identityTolerance from identity, and more motion than
    // scatter: a focus step alone moves blurred detail a little (up to about 0.2
    // pixel at the corners), and that is not a motion of the picture.
    bool applied = false;
    cv::Matx23d warp = cv::Matx23d(1, 0, 0, 0, 1, 0);  // reference pixel -> frame pixel
    double scale = 1.0;
    double shift = 0.0;  // largest displacement of a frame corner, pixels
    double motion = 0.0;   // RMS motion of the points that the warp explains, pixels
    double scatter = 0.0;  // RMS distance of the points from the warp, pixels
    int points = 0;      // detail points followed into the frame
    int inliers = 0;     // of those, the ones the transform explains
    std::string reason;  // why nothing was found
};

// The reference is the running result: it has the first frame's geometry and is
// sharp wherever an earlier frame was. A frame at another focus is sharp
// elsewhere, and an intensity fit over the whole picture is pulled by the blur
// that moves across it. So only corners that are about equally sharp in both
// pictures are followed (pyramidal Lucas-Kanade on reduced grey copies), and a
// similarity is fitted to them robustly.
class FrameAligner
{
public:
    static constexpr double identityTolerance = 0.05;  // pixels at the frame corners
    static constexpr double minScale = 0.9, maxScale = 1.1;
    static constexpr double maxShiftFraction = 0.1;    // of the frame's width or height

    void setReference(const cv::Mat &image);  // 8-bit, 3 channels
    bool hasReference() const { return !reference.grey.empty(); }
    void clear();

    // The similarity that maps the reference onto `frame`; not found when the
    // frame has another size, too little detail in common with the reference,
    // or no sane transform fits.
    FrameAlignment estimate(const cv::Mat &frame) const;

    // `frame` resampled into the reference's geometry with one warp; pixels the
    // frame does not cover are taken from `fill` (same size and type).
    static void apply(const cv::Mat &frame, const cv::Matx23d &warp, const cv::Mat &fill,
                      cv::Mat &out);

private:
    struct Reduced {
        cv::Mat grey;    // CV_8U, workSize
        cv::Mat detail;  // CV_32F: local gradient energy
    };
    Reduced reduce(const cv::Mat &frame) const;
    cv::Mat coarse(const cv::Mat &grey) const;
    cv::Point2d coarseShift(const cv::Mat &grey) const;  // reduced pixels, reference -> frame

    cv::Size fullSize;
    cv::Size workSize;
    Reduced reference;
    std::vector<cv::Mat> referencePyramid;
    cv::Mat referenceCoarse, coarseWindow;  // CV_32F
};
