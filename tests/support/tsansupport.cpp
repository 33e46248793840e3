// The suppressions of tests/sanitizers/tsan.supp, built into the test programs so
// that a plain ctest run of a thread-sanitizer build needs no TSAN_OPTIONS.
#if defined(ZORVAT_TSAN)
#include "tsansuppressionlist.h"

extern "C" const char *__tsan_default_suppressions()
{
    return zorvatTsanSuppressions;
}
#endif
