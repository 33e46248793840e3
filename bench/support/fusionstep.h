#pragma once
// What the fusion benchmarks share: the fusion step of the focus-series worker,
// the steps it replaced (kept as references), and the frame sizes and core
// counts they run at.
#include "fusion/pyramidfuser.h"
#include "guidedfusion.h"
#include "imagefuser.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

// The worker's fusion step: the frame fused band by band into the running
// pyramid where it is sharpest, and the result put together for display.
inline int64 pyramidStep(PyramidFuser &fuser, const cv::Mat &frame, cv::Mat &result, const cv::Mat &valid = cv::Mat())
{
    const int64 won = fuser.add(frame, valid);
    fuser.compose(result);
    return won;
}

// The step the worker ran before: the frame fused into the running result
// where its saliency beats the best so far, decisions smoothed by a guided
// filter. `best` is raised by the step, so callers pass a copy of it.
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
