// Benchmarks of one focus-series worker step: the frame fused into the running
// result, with what the worker does around it.
//
//   bench_fusion                       Google Benchmark run, one core and all
//                                      cores, 1920x1080 and 4000x3000:
//                                      WorkerStep  the worker's step as the program runs it
//                                                  (camera matrix in, fusion, result kept)
//                                      PyramidStep its fusion alone
//                                      PreviousStep the step it replaced (guided-filter
//                                                  accumulation), side by side
//                                      LiteralStep the two-frame fusion as first written
//   bench_fusion --peak-memory=MODE    one 4000x3000 step in this process, then
//                                      prints its peak resident memory; MODE is
//                                      worker (the focus-series worker fed two
//                                      camera-like frames, the result then shown),
//                                      previous or literal
#include "coutcapture.h"
#include "focusstack.h"
#include "../support/fusionstep.h"
#include "stacking/picanalyse.h"
#include "literalfusion.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <sys/resource.h>

#include <chrono>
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

// The worker's step on a series under way: the frame handed over as the
// camera reads it (a blue-green-red matrix, not copied), fused, the result
// composed into its reused buffer. Timed by the worker itself. The result
// becomes a picture only when the page asks for it: "result_ms", the last
// such call of the run, timed here.
void BM_WorkerStep(benchmark::State &state)
{
    setThreads(int(state.range(2)));
    const Frames &f = frames(int(state.range(0)), int(state.range(1)));
    PicAnalyse worker;
    CoutCapture quiet;
    double resultMs = 0;
    for (auto _ : state) {
        // A fresh series each time, so that the frame wins as a new one does.
        worker.reset();
        worker.setInput(f.a);
        worker.wait();
        worker.setInput(f.b);
        worker.wait();
        state.SetIterationTime(worker.lastReport().ms / 1000.0);
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(worker.result());
        resultMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["threads"] = cv::getNumThreads();
    state.counters["result_ms"] = resultMs;
}

// The fusion of that step alone: analysis, choice, composition.
void BM_PyramidStep(benchmark::State &state)
{
    setThreads(int(state.range(2)));
    const Frames &f = frames(int(state.range(0)), int(state.range(1)));
    PyramidFuser fuser;
    fuser.start(f.a);
    cv::Mat result;
    for (auto _ : state)
        benchmark::DoNotOptimize(pyramidStep(fuser, f.b, result));
    state.counters["threads"] = cv::getNumThreads();
}

// The step the worker ran before, on the same frames: the best saliency so
// far copied afresh outside the timing, as each step raises it.
void BM_PreviousStep(benchmark::State &state)
{
    setThreads(int(state.range(2)));
    const Frames &f = frames(int(state.range(0)), int(state.range(1)));
    ImageFuser fuser;
    cv::Mat startBest, best;
    fuser.saliency(f.a, startBest);
    CoutCapture quiet;
    for (auto _ : state) {
        state.PauseTiming();
        startBest.copyTo(best);
        state.ResumeTiming();
        benchmark::DoNotOptimize(accumulateStep(fuser, f.b, f.a, best));
    }
    state.counters["threads"] = cv::getNumThreads();
}

void manualSizesAndCores(benchmark::internal::Benchmark *b)
{
    for (int oneCore : {1, 0})
        for (auto size : {std::make_pair(1920, 1080), std::make_pair(4000, 3000)})
            b->Args({size.first, size.second, oneCore});
    b->ArgNames({"w", "h", "one_core"})->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK(BM_WorkerStep)->Apply(manualSizesAndCores);
BENCHMARK(BM_PyramidStep)->Apply(sizesAndCores);
BENCHMARK(BM_PreviousStep)->Apply(sizesAndCores);
BENCHMARK(BM_LiteralStep)->Apply(sizesAndCores);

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
            worker.setInput(f.a);
            worker.wait();
            worker.setInput(f.b);
            worker.wait();
            benchmark::DoNotOptimize(worker.result());
        } else if (mode == "previous") {
            ImageFuser fuser;
            cv::Mat best;
            fuser.saliency(f.a, best);
            accumulateStep(fuser, f.b, f.a, best);
        } else {
            std::fprintf(stderr, "unknown mode %s (worker, previous or literal)\n", mode.c_str());
            return 2;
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
