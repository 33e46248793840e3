#pragma once
// What the fusion benchmarks share: the production step of the focus-series
// worker and the frame sizes and core counts they run it at.
#include "fusion/fusion.h"
#include "fusion/imagefuser.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

// Two frames fused, and the sharpness of both: what a focus-series step cost
// before the series kept its best saliency per pixel.
inline double productionStep(ImageFuser &fuser, const cv::Mat &frame, const cv::Mat &result)
{
    cv::Mat fused;
    const double s = imageSharpness(frame);
    fuser.fuse({result, frame}, fused);
    return s + imageSharpness(fused);
}

// The focus-series worker's step: the frame fused into the running result
// where it is sharper than every frame before it. `best` is the running best
// saliency; it is raised by the step, so callers pass a copy of it.
inline int64 accumulateStep(ImageFuser &fuser, const cv::Mat &frame, const cv::Mat &result, cv::Mat &best,
                            const cv::Mat &valid = cv::Mat())
{
    cv::Mat fused;
    return fuser.accumulate(result, best, frame, valid, fused);
}

// Range 2 of a run: 1 for one core, 0 for all.
inline void setThreads(int oneCore)
{
    cv::setNumThreads(oneCore ? 1 : -1);
}

inline void sizesAndCores(benchmark::internal::Benchmark *b)
{
    for (int oneCore : {1, 0})
        for (auto size : {std::make_pair(1920, 1080), std::make_pair(4000, 3000)})
            b->Args({size.first, size.second, oneCore});
    b->ArgNames({"w", "h", "one_core"})->Unit(benchmark::kMillisecond)->UseRealTime();
}
