#pragma once
// What the fusion benchmarks share: the production step of the focus-series
// worker and the frame sizes and core counts they run it at.
#include "fusion/fusion.h"
#include "fusion/imagefuser.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

// Sharpness of the new frame, the fusion, sharpness of the candidate; the result's
// own sharpness is known from the step that accepted it.
inline double productionStep(ImageFuser &fuser, const cv::Mat &frame, const cv::Mat &result)
{
    cv::Mat fused;
    const double s = imageSharpness(frame);
    fuser.fuse({result, frame}, fused);
    return s + imageSharpness(fused);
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
