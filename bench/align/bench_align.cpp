// Registration of one focus-series frame (the reference taken from the new
// running result, the estimate, the warp) against the fusion step it is added
// to, on the breathing simulated microscope.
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

// One worker step with registration, when the result changed in the step
// before: the registration (new reference, estimate, warp) and the fusion step
// it is added to, timed in the same iterations so that their ratio does not
// depend on how busy the machine was at the time. The iteration time is both.
void BM_AlignedStep(benchmark::State &state)
{
    setThreads(int(state.range(2)));
    const Frames &f = frames(int(state.range(0)), int(state.range(1)));
    const cv::Mat results[2] = {f.reference.clone(), f.reference.clone()};
    FrameAligner aligner;
    ImageFuser fuser;
    FrameAlignment a;
    CoutCapture quiet;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    double tr = 0, te = 0, tw = 0, tf = 0;
    int i = 0;
    for (auto _ : state) {
        const cv::Mat &result = results[i++ % 2];
        const auto t0 = Clock::now();
        aligner.setReference(result);
        const auto t1 = Clock::now();
        a = aligner.estimate(f.frame);
        const auto t2 = Clock::now();
        cv::Mat aligned = f.frame;
        if (a.applied)
            FrameAligner::apply(f.frame, a.warp, result, aligned);
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(productionStep(fuser, aligned, result));
        const auto t4 = Clock::now();
        tr += ms(t0, t1);
        te += ms(t1, t2);
        tw += ms(t2, t3);
        tf += ms(t3, t4);
    }
    const double n = double(state.iterations());
    state.counters["reference_ms"] = tr / n;
    state.counters["estimate_ms"] = te / n;
    state.counters["warp_ms"] = tw / n;
    state.counters["registration_ms"] = (tr + te + tw) / n;
    state.counters["step_ms"] = tf / n;
    state.counters["share"] = (tr + te + tw) / tf;
    if (!a.applied)
        state.SkipWithError(("frame not registered: " + a.reason).c_str());
    state.counters["points"] = a.inliers;
    state.counters["threads"] = cv::getNumThreads();
}

BENCHMARK(BM_AlignedStep)->Apply(sizesAndCores);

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
