#pragma once
#include "platform/capturedevice.h"
#include "platform/videofilewriter.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The real-camera backend is a module of its own, loaded when a real camera is
// first opened: its capture library pulls in a few hundred shared libraries
// (GStreamer, FFmpeg, ...) whose loading would otherwise slow every start-up,
// also those that never open a real camera.
//
// The module exports one C function (ZORVAT_CAPTURE_BACKEND_ENTRY) that returns
// a new device when asked for the interface version it was built with, else null.
#define ZORVAT_CAPTURE_BACKEND_ENTRY "zorvat_create_capture_device"
constexpr int captureBackendVersion = 1;
using CaptureBackendEntry = CaptureDevice *(*)(int version);
// The module's second entry (ZORVAT_VIDEO_WRITER_ENTRY) makes video file
// writers in the same way.
#define ZORVAT_VIDEO_WRITER_ENTRY "zorvat_create_video_writer"
constexpr int videoWriterVersion = 1;
using VideoWriterEntry = VideoFileWriter *(*)(int version);

// The module's base name (QLibrary adds the platform's prefix and suffix).
QString captureBackendName();
// Where the module is looked for, in this order: the executable's folder (the
// build tree), then the install layout relative to it (bin/ -> lib/zorvat/).
QStringList captureBackendSearchPath();

struct CaptureBackend {
    std::shared_ptr<CaptureDevice> device;  // null when the module could not be used
    QString error;                          // why, for the user
};

// Loads the module from the first folder of `folders` that has it and makes a
// device. The module stays loaded for the life of the process (its code runs
// every device it made). Safe from any thread; never throws.
CaptureBackend loadCaptureBackend(const QStringList &folders = captureBackendSearchPath());

struct VideoWriterBackend {
    // Makes a new writer; null when the module could not be used.
    std::function<std::unique_ptr<VideoFileWriter>()> make;
    QString error;  // why, for the user
};

// Loads the module as loadCaptureBackend() does, for its video writers.
VideoWriterBackend loadVideoWriterBackend(const QStringList &folders = captureBackendSearchPath());
