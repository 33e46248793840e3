// Does a pool thread of Qt's image conversion write into the caller's stack
// after QImage::convertToFormat() has returned? Qt 5.15 hands a conversion of
// more than 128 KiB to its global thread pool and waits on a QSemaphore on the
// caller's stack; QSemaphore::release() publishes the count (lock xadd) and only
// then clears the waiter bit of the same word (lock and). A caller that returns
// between the two has its next frame's word changed: bit 63 cleared.
//
// Each round converts, then fills a sentinel area over the same stack with
// all-ones words, gives a late writer 0.2 ms, and looks for a changed word.
// `convertedImage` (the program's conversion) is the control.
//   pool_stack_write [ROUNDS] [qt|strips]
// Best run on two cores kept busy: taskset -c 2,3 ... beside two busy loops.
#include "imaging/imageconvert.h"

#include <QCoreApplication>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <time.h>

namespace {
bool strips = false;

__attribute__((noinline)) QImage convertOnce(const QImage &source)
{
    return strips ? convertedImage(source, QImage::Format_RGB888) : source.convertToFormat(QImage::Format_RGB888);
}

__attribute__((noinline)) int changedWords()
{
    volatile uint64_t area[8192];
    for (auto &word : area)
        word = ~uint64_t(0);
    timespec pause{0, 200000};
    nanosleep(&pause, nullptr);
    int changed = 0;
    for (int i = 0; i < 8192; ++i)
        if (area[i] != ~uint64_t(0)) {
            std::fprintf(stderr, "word %d of the stack area changed to %016llx\n", i,
                         static_cast<unsigned long long>(area[i]));
            ++changed;
        }
    return changed;
}
}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    strips = argc > 2 && std::strcmp(argv[2], "strips") == 0;
    QImage source(512, 384, QImage::Format_RGB32);
    source.fill(Qt::gray);
    int hit = 0;
    for (int r = 0; r < rounds; ++r) {
        const QImage converted = convertOnce(source);
        if (changedWords() > 0)
            ++hit;
    }
    std::printf("%s: %d of %d conversions left a write in the caller's stack after returning\n",
                strips ? "convertedImage" : "QImage::convertToFormat", hit, rounds);
    return hit ? 1 : 0;
}
