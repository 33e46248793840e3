// Qt 5 hands queued events and thread ends over through its own futex-based mutex
// inside libQt5Core (QtTest's watchdog likewise inside libQt5Test), and OpenCV's
// thread pool synchronises inside libtbb. Those libraries are not instrumented, so
// the race checker cannot see the hand-over and reports the allocations and frees
// they make on either side. Calls made from them are ignored; races between our
// own accesses are still reported.
#if defined(__SANITIZE_THREAD__)
extern "C" const char *__tsan_default_suppressions()
{
    return "called_from_lib:libQt5Core.so.5\n"
           "called_from_lib:libQt5Test.so.5\n"
           "called_from_lib:libtbb.so.12\n";
}
#endif
