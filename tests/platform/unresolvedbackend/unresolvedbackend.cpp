// A backend module that needs a function no library has: its entry point exists,
// but the first call of it would end the program if binding were lazy.
#include <QtGlobal>

class CaptureDevice;

extern "C" CaptureDevice *zorvat_function_nobody_defines(int version);

extern "C" Q_DECL_EXPORT CaptureDevice *zorvat_create_capture_device(int version)
{
    return zorvat_function_nobody_defines(version);
}
