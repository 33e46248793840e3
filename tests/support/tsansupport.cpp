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
// after wait() would be reported, and so would the next run of a worker started
// again from its queued finished(). The thread's signals (finished the last)
// release the thread object; wait() acquires it once the thread has ended, and
// start() before it runs the thread again.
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

// Qt's own definition of an interposed function.
template <typename Function>
Function qtDefinition(const char *symbol)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}
}  // namespace

// The program's own definitions take the place of Qt's; they call Qt's.
bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto real = qtDefinition<bool (*)(QThread *, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = real(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

void QThread::start(Priority priority)
{
    static const auto real = qtDefinition<void (*)(QThread *, Priority)>("_ZN7QThread5startENS_8PriorityE");
    __tsan_acquire(this);
    real(this, priority);
}

bool QThread::wait(unsigned long time)
{
    static const auto real = qtDefinition<bool (*)(QThread *, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = real(this, time);
    if (ended)
        __tsan_acquire(this);
    return ended;
}
#endif
