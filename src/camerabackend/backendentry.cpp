#include "camerabackend/opencvcapture.h"
#include "platform/capturebackend.h"

#include <QtGlobal>
#include <new>

// The one symbol the module exports (the rest is hidden, see CMakeLists.txt).
extern "C" Q_DECL_EXPORT CaptureDevice *zorvat_create_capture_device(int version)
{
    if (version != captureBackendVersion)
        return nullptr;
    return new (std::nothrow) OpenCvCapture;
}
