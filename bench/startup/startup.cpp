// Start-up side by side: runs each program several times, interleaved, with the
// first-paint hook preloaded, and prints the medians of the time from process
// start to the first paint in its main window and of the shared objects mapped
// then, with the ratio to the first program (the yardstick), and the dynamic
// loader's start-up relocations of one more run.
//
//   startup_harness HOOK RUNS 'label:program args' 'label:program args' ...
//   startup_harness --observer RUNS 'label:program args' ...
//
// With --observer nothing is preloaded: the time runs from just before exec to
// the first non-black pixel of the program's mapped top-level window, as seen on
// the display polled every 2 ms (the display's root must be black: Xvfb -br).
//
// Needs a display (the bench script starts Xvfb).
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(ZORVAT_STARTUP_OBSERVER)
#include "observer.h"
#endif

namespace {
struct Program {
    std::string label;
    std::vector<std::string> argv;
    std::vector<double> ms;
    std::vector<int> objects;
    long relocations = -1;
};

long long nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

template <typename T> T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? T() : v[v.size() / 2];
}

// One start; false when the program ended or hung without painting.
bool runOnce(Program &p, const std::string &hook, const std::string &statsFile)
{
    if (hook.empty()) {
#if defined(ZORVAT_STARTUP_OBSERVER)
        Observation seen;
        if (!observeStart(p.argv, seen))
            return false;
        p.ms.push_back(seen.ms);
        p.objects.push_back(seen.objects);
        return true;
#else
        return false;
#endif
    }
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        setenv("ZORVAT_STARTUP_FD", std::to_string(fds[1]).c_str(), 1);
        setenv("LD_PRELOAD", hook.c_str(), 1);
        if (!statsFile.empty()) {
            setenv("LD_DEBUG", "statistics", 1);
            setenv("LD_DEBUG_OUTPUT", statsFile.c_str(), 1);
        }
        std::vector<char *> args;
        for (auto &a : p.argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        setenv("ZORVAT_STARTUP_T0", std::to_string(nowNs()).c_str(), 1);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    std::string got;
    pollfd pfd{fds[0], POLLIN, 0};
    const long long deadline = nowNs() + 30000000000LL;
    while (nowNs() < deadline) {
        const int r = poll(&pfd, 1, 100);
        if (r < 0 && errno != EINTR)
            break;
        if (r <= 0)
            continue;
        char buf[256];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, size_t(n));
        if (got.find('\n') != std::string::npos)
            break;
    }
    close(fds[0]);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    double ms = 0;
    int objects = 0;
    if (std::sscanf(got.c_str(), "%lf %d", &ms, &objects) != 2)
        return false;
    if (statsFile.empty()) {
        p.ms.push_back(ms);
        p.objects.push_back(objects);
    } else {
        std::ifstream in(statsFile + "." + std::to_string(pid));
        std::string line;
        while (std::getline(in, line)) {
            const auto at = line.find("number of relocations:");
            if (at != std::string::npos) {
                p.relocations = std::atol(line.c_str() + at + std::strlen("number of relocations:"));
                break;
            }
        }
        std::remove((statsFile + "." + std::to_string(pid)).c_str());
    }
    return true;
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s HOOK|--observer RUNS 'label:program args' ...\n", argv[0]);
        return 2;
    }
    // No hook: the programs are watched from outside.
    const std::string hook = std::strcmp(argv[1], "--observer") == 0 ? std::string() : argv[1];
#if !defined(ZORVAT_STARTUP_OBSERVER)
    if (hook.empty()) {
        std::fprintf(stderr, "built without X11: no --observer\n");
        return 2;
    }
#endif
    const int runs = std::max(1, std::atoi(argv[2]));
    std::vector<Program> programs;
    for (int i = 3; i < argc; ++i) {
        const std::string entry = argv[i];
        const auto colon = entry.find(':');
        Program p;
        p.label = entry.substr(0, colon);
        std::istringstream words(entry.substr(colon + 1));
        for (std::string w; words >> w;)
            p.argv.push_back(w);
        if (colon == std::string::npos || p.argv.empty()) {
            std::fprintf(stderr, "bad program: %s\n", entry.c_str());
            return 2;
        }
        programs.push_back(p);
    }
    // A first round warms the caches and is not counted.
    for (auto &p : programs) {
        Program warm = p;
        if (!runOnce(warm, hook, {})) {
            std::fprintf(stderr, "%s did not paint\n", p.label.c_str());
            return 1;
        }
    }
    for (int r = 0; r < runs; ++r)
        for (auto &p : programs)
            if (!runOnce(p, hook, {})) {
                std::fprintf(stderr, "%s did not paint\n", p.label.c_str());
                return 1;
            }
    const std::string stats = "/tmp/zorvat-startup-stats-" + std::to_string(getpid());
    if (!hook.empty())
        for (auto &p : programs)
            runOnce(p, hook, stats);

    const double base = median(programs.front().ms);
    const int baseObjects = median(programs.front().objects);
    std::printf("%-28s %10s %16s %8s %14s %12s %6s\n", "program", hook.empty() ? "pixel ms" : "paint ms", "range",
                "ratio", "shared objects", "relocations", "runs");
    for (auto &p : programs) {
        const double m = median(p.ms);
        const int o = median(p.objects);
        char range[64];
        std::snprintf(range, sizeof range, "%.0f-%.0f", *std::min_element(p.ms.begin(), p.ms.end()),
                      *std::max_element(p.ms.begin(), p.ms.end()));
        // Counted only with the hook (one run under LD_DEBUG).
        const std::string relocations = p.relocations < 0 ? "-" : std::to_string(p.relocations);
        std::printf("%-28s %10.0f %16s %7.2fx %7d (%.2fx) %12s %6zu\n", p.label.c_str(), m, range, m / base, o,
                    double(o) / baseObjects, relocations.c_str(), p.ms.size());
    }
    return 0;
}
