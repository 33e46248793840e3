// Registration of one focus-series frame (the reference taken from the new
// running result, the estimate, the warp) against one fusion step of the same
// frames, on the breathing simulated microscope.
//
//   bench_align              Google Benchmark run (1920x1080 and 4000x3000,
//                            one core and all cores)
//   bench_align --quality    a breathing series of 18 frames at 1920x1080, fused
//                            with and without registration: how close each
//                            result comes to the sharp specimen
#include "breathingseries.h"
#include "coutcapture.h"
#include "fusion/framealigner.h"
#include "fusion/fusion.h"
#include "../support/fusionstep.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

struct Frames {
    cv::Mat reference, frame;  // focus 200 and 220: one step of 20 apart
};

const Frames &frames(int cols, int rows)
{
    static std::map<std::pair<int, int>, Frames> cache;
    auto it = cache.find({cols, rows});
    if (it == cache.end()) {
        Microscope scope(true, cv::Size(cols, rows));
        Frames f;
        f.reference = scope.frame(200).clone();
        f.frame = scope.frame(220).clone();
        it = cache.emplace(std::make_pair(cols, rows), f).first;
    }
    return it->second;
}

// What the worker adds to a step when the result changed in the step before.
void BM_Align(benchmark::State &state)
{
    setThreads(int(state.range(2)));
    const Frames &f = frames(int(state.range(0)), int(state.range(1)));
    FrameAligner aligner;
    FrameAlignment a;
    double tr = 0, te = 0, tw = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        aligner.setReference(f.reference);
        const auto t1 = std::chrono::steady_clock::now();
        a = aligner.estimate(f.frame);
        const auto t2 = std::chrono::steady_clock::now();
        cv::Mat aligned;
        if (a.applied)
            FrameAligner::apply(f.frame, a.warp, f.reference, aligned);
        benchmark::DoNotOptimize(aligned.data);
        const auto t3 = std::chrono::steady_clock::now();
        tr += std::chrono::duration<double, std::milli>(t1 - t0).count();
        te += std::chrono::duration<double, std::milli>(t2 - t1).count();
        tw += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    // Where the time goes: the reference, the estimate, the warp.
    state.counters["reference_ms"] = tr / state.iterations();
    state.counters["estimate_ms"] = te / state.iterations();
    state.counters["warp_ms"] = tw / state.iterations();
    if (!a.applied)
        state.SkipWithError(("frame not registered: " + a.reason).c_str());
    state.counters["points"] = a.inliers;
    state.counters["shift_px"] = a.shift;
    state.counters["threads"] = cv::getNumThreads();
}

// The step it is added to: a new result every step, nothing of it reused.
void BM_FusionStep(benchmark::State &state)
{
    setThreads(int(state.range(2)));
    const Frames &f = frames(int(state.range(0)), int(state.range(1)));
    CoutCapture quiet;
    runNewResultSteps(state, f.reference, f.frame);
}

BENCHMARK(BM_Align)->Apply(sizesAndCores);
BENCHMARK(BM_FusionStep)->Apply(sizesAndCores);

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quality") == 0) {
            CoutCapture quiet;
            const SeriesQuality q = compareBreathingSeries(cv::Size(1920, 1080));
            std::fprintf(stderr, "1920x1080: %s\n", q.text().c_str());
            Microscope still(false, cv::Size(1920, 1080));
            const Series s = fuseSeries(still, true);
            int applied = 0;
            for (const FrameAlignment &a : s.alignments)
                applied += a.applied;
            std::fprintf(stderr, "without breathing: %d of %zu frames warped, sharpness %.2f\n", applied,
                         s.alignments.size(), imageSharpness(s.result));
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
