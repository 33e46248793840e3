// What the thread-sanitizer builds of the tests need to judge our threads:
// Qt's own suppressions (tests/sanitizers/tsan.supp, compiled in, so that a plain
// ctest run needs no TSAN_OPTIONS), and the end of a QThread made visible.
#if defined(ZORVAT_TSAN)
#include "tsansuppressionlist.h"

#include <QDeadlineTimer>
#include <QThread>
#include <dlfcn.h>

extern "C" const char *__tsan_default_suppressions()
{
    return zorvatTsanSuppressions;
}

extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);

// Qt 5 ends a thread and wakes QThread::wait() through its own futex-based
// mutex, which the race checker cannot see: every read of a worker's results
// after wait() would be reported. The thread's last signal (finished) releases
// the thread object, and wait() acquires it once the thread has ended.
struct QSignalSpyCallbackSet {
    using BeginCallback = void (*)(QObject *caller, int index, void **argv);
    using EndCallback = void (*)(QObject *caller, int index);
    BeginCallback signal_begin_callback, slot_begin_callback;
    EndCallback signal_end_callback, slot_end_callback;
};
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet *callback_set);

namespace {
void signalBegins(QObject *caller, int, void **)
{
    if (QThread *thread = qobject_cast<QThread *>(caller))
        __tsan_release(thread);
}

QSignalSpyCallbackSet callbacks = {signalBegins, nullptr, nullptr, nullptr};
const bool registered = (qt_register_signal_spy_callbacks(&callbacks), true);

template <typename Wait>
Wait realWait(const char *symbol)
{
    return reinterpret_cast<Wait>(dlsym(RTLD_NEXT, symbol));
}
}  // namespace

// The program's own definitions take the place of Qt's; they call Qt's.
bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto real = realWait<bool (*)(QThread *, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = real(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static const auto real = realWait<bool (*)(QThread *, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = real(this, time);
    if (ended)
        __tsan_acquire(this);
    return ended;
}
#endif
