#pragma once
// Registration of the frames of a focus series: a focus motor changes the
// magnification a little at every step and the stage drifts, so unregistered
// frames fuse into doubled edges.
#include <opencv2/core.hpp>

#include <functional>
#include <string>
#include <vector>

struct FrameAlignment {
    enum class Kind {
        None,        // not estimated (no series started)
        Registered,  // matched to its neighbour in the series
        Predicted,   // no usable match: the trend of the measured steps, or no motion, checked against the result
        Skipped,     // neither: the frame must not be fused
    };
    Kind kind = Kind::None;
    bool found = false;  // registered or predicted: `warp` may be used
    // Found and farther than identityTolerance from identity.
    bool applied = false;
    bool refined = false;                              // the running result corrected the estimate
    cv::Matx23d warp = cv::Matx23d(1, 0, 0, 0, 1, 0);  // first-frame pixel -> frame pixel
    double scale = 1.0;                                // against the first frame
    double fittedScale = 1.0;  // estimate(): the step's scale as fitted, even when too small to apply
    cv::Point2d centre;        // where the first frame's centre lies in this frame, minus the centre
    double shift = 0.0;        // largest displacement of a frame corner, pixels
    int points = 0;            // matches between the frame and its neighbour
    int inliers = 0;           // of those, the ones the step explains
    std::string reason;        // why the frame was predicted or skipped
};

// What one frame offers to registration: a reduced grey copy and its features.
struct FrameFeatures {
    cv::Size fullSize;
    double factor = 1.0;             // full pixels per reduced pixel
    cv::Mat grey;                    // CV_8U, reduced
    cv::Mat detail;                  // CV_32F: local gradient energy of grey
    std::vector<cv::Mat> pyramid;    // of grey, for following corners
    std::vector<cv::KeyPoint> keys;  // sharp features, and their descriptors
    cv::Mat descriptors;
    bool empty() const { return grey.empty(); }
};

// Each frame is matched to its neighbour in the series (the last frame whose
// geometry is known: nearest in focus, so it shares the most sharp detail),
// by binary features on reduced grey copies, then polished by corners
// followed from the neighbour into the frame. Matches are made only
// where both frames are sharp, so blurred detail, which is spread and shifted
// by the focus, hardly pulls the fit. The step is composed into the first
// frame's geometry and then corrected against the running result, so that
// small errors of many steps do not add up. A frame that does not match, or
// whose step fits the running result worse than a guess, is given the trend
// of the measured steps (or no motion, whichever the result's edges follow
// better) when the result does not contradict it, and is skipped otherwise.
// Predicted frames never enter the trend. A skipped frame is never matched
// again; a predicted one only when the neighbour no longer matches.
class FrameAligner
{
public:
    // A motion that moves the frame corners less is none: the warp
    // would cost sharpness for nothing, and a still lens keeps every frame
    // exactly as it came.
    static constexpr double identityTolerance = 0.25;  // pixels at the frame corners
    // Bounds of one step, and of a whole series against its first frame.
    static constexpr double minStepScale = 0.95, maxStepScale = 1.05;
    static constexpr double maxStepShiftFraction = 0.05;  // of the frame's width or height
    static constexpr double minScale = 0.8, maxScale = 1.25;
    static constexpr double maxShiftFraction = 0.25;

    // Starts a series: `first` gives the geometry of the result.
    void start(const cv::Mat &first);  // 8-bit, 3 channels
    // A dense series (focus turned by hand) has frames between the pictures
    // of one geometry, blends that register between two: the running result
    // is then the better reference than the chain of neighbours, and every
    // correction it gives is taken, not only those beyond the matches' scatter.
    bool followResult = false;
    bool hasReference() const { return !neighbour.empty(); }
    void clear();

    // Registers the next frame of the series; `result` is the running result
    // (the first frame's geometry, same size as the frame).
    FrameAlignment next(const cv::Mat &frame, const cv::Mat &result);

    // Features of a frame for estimate().
    FrameFeatures describe(const cv::Mat &frame) const;
    // The similarity that maps `from` pixels onto `to` pixels, within the
    // bounds of one step; not found when too few features agree.
    FrameAlignment estimate(const FrameFeatures &from, const FrameFeatures &to) const;

    // `frame` resampled into the first frame's geometry with one warp.
    static void apply(const cv::Mat &frame, const cv::Matx23d &warp, cv::Mat &out);
    // Where the warped frame is its own picture, away from the border it
    // leaves uncovered by `margin` pixels (CV_8U, 255 there; 0 elsewhere).
    static cv::Mat coverage(const cv::Matx23d &warp, cv::Size size, int margin);
    // The same into `out`, for per-frame use: `inside` keeps the all-covered
    // mask between calls. Neither may share its buffer with another matrix.
    static void coverage(const cv::Matx23d &warp, cv::Size size, int margin, cv::Mat &out, cv::Mat &inside);

    // Where the first frame's geometry lies in a frame: fills scale, centre and shift.
    static void describeWarp(FrameAlignment &a, cv::Size size);

private:
    // `resultGrey` gives the result reduced like the frame's grey copy.
    bool refine(FrameAlignment &a, const FrameFeatures &frame, const cv::Mat &result,
                const std::function<const cv::Mat &()> &resultGrey, double coarseFloor) const;
    bool predict(FrameAlignment &a, int index) const;
    // The geometry of frame `index` carried on from the measured ones.
    cv::Matx33d trend(int index) const;

    FrameFeatures neighbour;  // the last frame whose geometry is known
    cv::Matx33d neighbourWarp = cv::Matx33d::eye();
    int neighbourIndex = 0;
    // The last predicted frame since the neighbour, matched when the
    // neighbour no longer matches.
    FrameFeatures lastPredicted;
    cv::Matx33d lastPredictedWarp = cv::Matx33d::eye();
    int lastPredictedIndex = 0;
    int frameIndex = 0;  // of the frame being registered
    // Known geometries of the series (index, warp), the last few.
    std::vector<std::pair<int, cv::Matx33d>> known;
};
