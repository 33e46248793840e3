// Benchmarks of one focus-series worker step: fuse the running result with a
// new frame and measure the sharpness values the step needs.
//
//   bench_fusion                       Google Benchmark run (literal and production,
//                                      one core and all cores, 1920x1080 and 4000x3000)
//   bench_fusion --peak-memory=MODE    one 4000x3000 step in this process, then
//                                      prints its peak resident memory; MODE is
//                                      production, literal, or worker (the
//                                      focus-series worker with its picture
//                                      conversions, fed two camera-like frames)
#include "coutcapture.h"
#include "focusstack.h"
#include "../support/fusionstep.h"
#include "fusion/fusion.h"
#include "imaging/imageconvert.h"
#include "fusion/imagefuser.h"
#include "stacking/picanalyse.h"
#include "literalfusion.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

struct Frames {
    cv::Mat a, b;
};

// The running result and the next frame of a focus series at the given size.
const Frames &frames(int cols, int rows)
{
    static std::map<std::pair<int, int>, Frames> cache;
    auto it = cache.find({cols, rows});
    if (it == cache.end()) {
        const cv::Mat specimen = texturedSpecimen(rows, cols, 1);
        it = cache.emplace(std::make_pair(cols, rows), Frames{focusFrame(specimen, 0), focusFrame(specimen, 1)}).first;
    }
    return it->second;
}

// The step as written: sharpness of B, fusion, sharpness of the candidate and of A.
double literalStep(const Frames &f)
{
    cv::Mat fused;
    const double s = literal::imageSharpness(f.b);
    literal::fuseImages({f.a, f.b}, fused);
    return s + literal::imageSharpness(fused) - literal::imageSharpness(f.a);
}

void BM_LiteralStep(benchmark::State &state)
{
    setThreads(int(state.range(2)));
    const Frames &f = frames(int(state.range(0)), int(state.range(1)));
    CoutCapture quiet;
    for (auto _ : state)
        benchmark::DoNotOptimize(literalStep(f));
    state.counters["threads"] = cv::getNumThreads();
}

// A new running result every step (the result changed in the step before):
// nothing of A can be reused.
void BM_ProductionStep(benchmark::State &state)
{
    setThreads(int(state.range(2)));
    const Frames &f = frames(int(state.range(0)), int(state.range(1)));
    const cv::Mat results[2] = {f.a.clone(), f.a.clone()};
    ImageFuser fuser;
    CoutCapture quiet;
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(productionStep(fuser, f.b, results[i++ % 2]));
    state.counters["threads"] = cv::getNumThreads();
}

// The result stayed as it was: A's edge, saliency and guide maps are reused.
void BM_ProductionStepKeptResult(benchmark::State &state)
{
    setThreads(int(state.range(2)));
    const Frames &f = frames(int(state.range(0)), int(state.range(1)));
    ImageFuser fuser;
    CoutCapture quiet;
    for (auto _ : state)
        benchmark::DoNotOptimize(productionStep(fuser, f.b, f.a));
    state.counters["threads"] = cv::getNumThreads();
}

BENCHMARK(BM_LiteralStep)->Apply(sizesAndCores);
BENCHMARK(BM_ProductionStep)->Apply(sizesAndCores);
BENCHMARK(BM_ProductionStepKeptResult)->Apply(sizesAndCores);

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int peakMemory(const std::string &mode)
{
    setThreads(0);
    const Frames &f = frames(4000, 3000);
    const long before = peakKiB();
    {
        CoutCapture quiet;
        if (mode == "literal") {
            literalStep(f);
        } else if (mode == "worker") {
            PicAnalyse worker;
            QImage frame;
            matIntoRgb32(f.a, frame);
            worker.setInput(frame);
            worker.wait();
            matIntoRgb32(f.b, frame);
            worker.setInput(frame);
            worker.wait();
        } else {
            ImageFuser fuser;
            productionStep(fuser, f.b, f.a);
        }
    }
    const long after = peakKiB();
    std::printf(
        "%s step 4000x3000, %d threads: peak resident %.1f MiB (%.1f MiB above the two input frames and the process)\n",
        mode.c_str(), cv::getNumThreads(), after / 1024.0, (after - before) / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--peak-memory=", 14) == 0)
            return peakMemory(argv[i] + 14);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
