#pragma once
// The bound of waits on the camera threads, the fusion worker or the real window:
// a wait ends as soon as its condition holds, and this long bound only keeps a
// loaded two-core machine (or a sanitizer build) from failing a wait that would
// succeed. Waits on the event loop alone keep Qt's default.
constexpr int threadWaitMs = 30000;
