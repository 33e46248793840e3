#include "camerabackend/opencvcapture.h"
#include "platform/capturebackend.h"

#include <new>

// The one symbol the module exports (the rest is hidden, see CMakeLists.txt).
extern "C" __attribute__((visibility("default"))) CaptureDevice *zorvat_create_capture_device(int version)
{
    if (version != captureBackendVersion)
        return nullptr;
    return new (std::nothrow) OpenCvCapture;
}
