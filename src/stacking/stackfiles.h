#pragma once
// A stack of picture files run to its end without a window: what `zorvat --stack`
// does between reading its command line and writing its picture.
#include "stacking/filestack.h"

#include <functional>

// Starts `stack` on `inputs` and runs the calling thread's events until it has
// finished; needs a QCoreApplication. The fusion's stage timings, which the
// worker writes to std::cout, go nowhere meanwhile. `frameDone` hears of each
// file as it has been through the worker. False when refused or failed
// (stack.failure() tells why); otherwise stack.result() holds the picture.
bool stackFiles(FileStack &stack, const QStringList &inputs, bool align, bool crop,
                const std::function<void(const QString &path, const FrameReport &report)> &frameDone);
