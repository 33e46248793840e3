// Registration of one focus-series frame (features, the match with its
// neighbour, the correction against the running result, the warp) against the
// fusion step it is added to, on frames of a real focus stack.
//
//   bench_align [--stack DIR]     Google Benchmark run (1920x1080, 2048x1536 and
//                                 4000x3000, one core and all cores); DIR holds
//                                 pcb_*.jpg (default: the full-size stack when it
//                                 is there, else the copy the tests use)
//   bench_align --quality [DIR]   the real stack fused in both orders, with and
//                                 without registration, against its clean
//                                 reference (expected.jpg), and a breathing
//                                 series of the simulated microscope
//   bench_align --defaults W H STEP  the breathing simulator's series over its
//                                 focus travel at that size and step, both
//                                 directions: the poorest region's edges
//                                 against the sharp specimen. With VERBOSE=1
//                                 every frame's registration against the lens's
//                                 true geometry; TRUEWARP=1 fuses with the true
//                                 geometry instead (what a perfect registration
//                                 would give); SAVE=PREFIX writes the results
//                                 and the specimen as PREFIX_fwd.png, ...
#include "breathingseries.h"
#include "coutcapture.h"
#include "fusion/framealigner.h"
#include "guidedfusion.h"
#include "imagefuser.h"
#include "fusion/pyramidfuser.h"
#include "realstack.h"
#include "../support/fusionstep.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

QString stackDir = QStringLiteral(ZORVAT_STACK_DIR);

struct Frames {
    cv::Mat first, second;  // two neighbouring frames of the stack
};

const Frames &frames(int cols, int rows)
{
    static std::map<std::pair<int, int>, Frames> cache;
    auto it = cache.find({cols, rows});
    if (it == cache.end()) {
        const std::vector<cv::Mat> stack = loadStack(stackDir, QStringLiteral("pcb_00[12].jpg"));
        if (stack.size() != 2) {
            std::fprintf(stderr, "no pcb_001.jpg and pcb_002.jpg in %s\n", qPrintable(stackDir));
            std::exit(1);
        }
        Frames f;
        cv::resize(stack[0], f.first, cv::Size(cols, rows), 0, 0, cv::INTER_AREA);
        cv::resize(stack[1], f.second, cv::Size(cols, rows), 0, 0, cv::INTER_AREA);
        it = cache.emplace(std::make_pair(cols, rows), f).first;
    }
    return it->second;
}

// One worker step of a series: the registration of the frame (next(): its
// features, the match with the neighbour, the correction against the result;
// then the cubic warp and its coverage) and the pyramid fusion step it is
// added to (with the result composed for display), timed in the same
// iterations so that their ratio does not depend on how busy the machine was.
// The step it replaced (bilinear warp over the result, guided-filter
// accumulation) runs in the same iterations for the growth against it.
void BM_AlignedStep(benchmark::State &state)
{
    setThreads(int(state.range(2)));
    const Frames &f = frames(int(state.range(0)), int(state.range(1)));
    FrameAligner started;
    started.start(f.first);
    PyramidFuser fuser;
    fuser.start(f.first);
    ImageFuser previous;
    cv::Mat best;
    previous.saliency(f.first, best);
    CoutCapture quiet;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    double te = 0, tw = 0, tf = 0, tpw = 0, tpf = 0;
    FrameAlignment a;
    cv::Mat result;
    for (auto _ : state) {
        FrameAligner aligner = started;
        cv::Mat running = best.clone();
        const auto t0 = Clock::now();
        a = aligner.next(f.second, f.first);
        const auto t1 = Clock::now();
        cv::Mat aligned = f.second, valid;
        if (a.applied) {
            FrameAligner::apply(f.second, a.warp, aligned);
            valid = FrameAligner::coverage(a.warp, aligned.size(), 0);
        }
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(pyramidStep(fuser, aligned, result, valid));
        const auto t3 = Clock::now();
        cv::Mat before = f.first.clone(), previousValid;
        if (a.applied) {
            cv::warpAffine(f.second, before, cv::Mat(a.warp), f.second.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                           cv::BORDER_TRANSPARENT);
            previousValid = FrameAligner::coverage(a.warp, before.size(), 10);
        }
        const auto t4 = Clock::now();
        benchmark::DoNotOptimize(accumulateStep(previous, before, f.first, running, previousValid));
        const auto t5 = Clock::now();
        te += ms(t0, t1);
        tw += ms(t1, t2);
        tf += ms(t2, t3);
        tpw += ms(t3, t4);
        tpf += ms(t4, t5);
    }
    const double n = double(state.iterations());
    state.counters["estimate_ms"] = te / n;
    state.counters["warp_ms"] = tw / n;
    state.counters["registration_ms"] = (te + tw) / n;
    state.counters["step_ms"] = tf / n;
    state.counters["share"] = (te + tw) / tf;
    state.counters["previous_ms"] = (te + tpw + tpf) / n;
    state.counters["growth"] = (te + tw + tf) / (te + tpw + tpf);
    if (a.kind != FrameAlignment::Kind::Registered || !a.applied)
        state.SkipWithError(("frame not registered: " + a.reason).c_str());
    state.counters["inliers"] = a.inliers;
    state.counters["threads"] = cv::getNumThreads();
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int oneCore : {1, 0})
        for (auto size : {std::make_pair(1920, 1080), std::make_pair(2048, 1536), std::make_pair(4000, 3000)})
            b->Args({size.first, size.second, oneCore});
    b->ArgNames({"w", "h", "one_core"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_AlignedStep)->Apply(sizes);

int quality()
{
    CoutCapture quiet;
    std::vector<cv::Mat> frames = loadStack(stackDir, QStringLiteral("pcb_*.jpg"));
    const std::vector<cv::Mat> reference = loadStack(stackDir, QStringLiteral("expected.jpg"));
    if (frames.size() < 2 || reference.size() != 1) {
        std::fprintf(stderr, "no stack with expected.jpg in %s\n", qPrintable(stackDir));
        return 1;
    }
    std::fprintf(stderr, "%zu frames of %dx%d from %s\n", frames.size(), frames[0].cols, frames[0].rows,
                 qPrintable(stackDir));
    for (const bool reverse : {false, true}) {
        std::vector<cv::Mat> ordered = frames;
        if (reverse)
            std::reverse(ordered.begin(), ordered.end());
        for (const bool align : {true, false}) {
            const StackRun run = runStack(ordered, align);
            const DetailAgreement d = detailAgreement(run.result, reference[0]);
            std::fprintf(stderr, "%s, %s: detail agreement %.3f (poorest tenth) / %.3f (median) over %d tiles\n",
                         reverse ? "far to near" : "near to far", align ? "registered" : "unregistered", d.low,
                         d.median, d.tiles);
            if (align)
                std::fprintf(stderr, "%s", describeRun(run).c_str());
        }
    }
    const SeriesQuality q = compareBreathingSeries(cv::Size(1920, 1080));
    std::fprintf(stderr, "breathing simulator, 1920x1080: %s\n", q.text().c_str());
    return 0;
}

// The breathing simulator's series at one size, step and direction: the
// poorest region's edge correlation with the specimen (doubled edges score low).
int defaults(int width, int height, int step)
{
    CoutCapture quiet;
    const cv::Size size(width, height);
    for (const bool reverse : {false, true}) {
        Microscope scope(true, size);
        const int first = reverse ? 400 : 0, last = reverse ? 0 : 400, sign = reverse ? -1 : 1;
        const auto t0 = std::chrono::steady_clock::now();
        Series s = fuseSeries(scope, true, first, last, step * sign);
        if (std::getenv("TRUEWARP")) {
            Microscope again(true, size);
            PyramidFuser fuser;
            for (int f = first; sign > 0 ? f <= last : f >= last; f += step * sign) {
                cv::Mat frame = again.frame(f), moved;
                if (f == first) {
                    fuser.start(frame);
                    continue;
                }
                FrameAligner::apply(frame, trueWarp(size, first, f), moved);
                fuser.add(moved, FrameAligner::coverage(trueWarp(size, first, f), size, 0));
            }
            fuser.compose(s.result);
        }
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const RegionDetail r = regionDetail(s.result, scope.sim.sharpView(first, size));
        if (const char *save = std::getenv("SAVE")) {
            cv::imwrite(std::string(save) + (reverse ? "_rev.png" : "_fwd.png"), s.result);
            cv::imwrite(std::string(save) + (reverse ? "_rev_truth.png" : "_fwd_truth.png"),
                        scope.sim.sharpView(first, size));
            for (int i = 0; i < 16; ++i)
                std::fprintf(stderr, "region %d %.3f\n", i, r.correlation[i]);
        }
        int reg = 0, pred = 0, skip = 0;
        if (std::getenv("VERBOSE"))
            for (size_t i = 0; i < s.alignments.size(); ++i) {
                const FrameAlignment &a = s.alignments[i];
                const cv::Matx23d t = trueWarp(size, first, s.focus[i]);
                std::fprintf(stderr, "  focus %d kind %d scale %.4f true %.4f corner error %.1f %s\n", s.focus[i],
                             int(a.kind), a.scale, std::hypot(t(0, 0), t(1, 0)), cornerError(size, a.warp, t),
                             a.reason.c_str());
            }
        for (const FrameAlignment &a : s.alignments) {
            reg += a.kind == FrameAlignment::Kind::Registered;
            pred += a.kind == FrameAlignment::Kind::Predicted;
            skip += a.kind == FrameAlignment::Kind::Skipped;
        }
        std::fprintf(stderr,
                     "%dx%d step %d %s: poorest region %.3f (registered %d, predicted %d, skipped %d, %.1f s)\n", width,
                     height, step, reverse ? "far to near" : "near to far",
                     *std::min_element(std::begin(r.correlation), std::end(r.correlation)), reg, pred, skip, secs);
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stack") == 0 && i + 1 < argc)
            stackDir = QString::fromLocal8Bit(argv[i + 1]);
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--defaults") == 0 && i + 3 < argc)
            return defaults(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), std::atoi(argv[i + 3]));
        if (std::strcmp(argv[i], "--quality") == 0) {
            if (i + 1 < argc && argv[i + 1][0] != '-')
                stackDir = QString::fromLocal8Bit(argv[i + 1]);
            return quality();
        }
    }
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stack") == 0) {
            ++i;
            continue;
        }
        rest.push_back(argv[i]);
    }
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    if (benchmark::ReportUnrecognizedArguments(n, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
