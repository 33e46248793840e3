#include "camerabackend/opencvcapture.h"
#include "camerabackend/opencvvideowriter.h"
#include "platform/capturebackend.h"

#include <QtGlobal>
#include <new>

// The module exports its two entry points only (the rest is hidden, see CMakeLists.txt).
extern "C" Q_DECL_EXPORT CaptureDevice *zorvat_create_capture_device(int version)
{
    if (version != captureBackendVersion)
        return nullptr;
    return new (std::nothrow) OpenCvCapture;
}

extern "C" Q_DECL_EXPORT VideoFileWriter *zorvat_create_video_writer(int version)
{
    if (version != videoWriterVersion)
        return nullptr;
    return new (std::nothrow) OpenCvVideoWriter;
}
