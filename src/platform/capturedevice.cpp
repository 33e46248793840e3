/*
 * Default camera controls for devices that speak our own firmware: the control table maps setting
 * types and controls to capture properties, which go through the subclass's set() and get().
 */
#include "platform/capturedevice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <opencv2/videoio.hpp>

PassResult CaptureDevice::applySettings(const SettingPairs &pairs)
{
    PassResult result;
    for (const auto &[type, value] : pairs) {
        // The firmware takes the mode-flag word whole, on the property of its bits.
        const CameraControlRow *target = nullptr;
        for (const auto &row : cameraControlTable)
            if (row.type == type && row.property >= 0) {
                target = &row;
                break;
            }
        // A type without a firmware property is skipped, not reported as refused.
        if (!target)
            continue;
        bool done = true;
        if (type == TypeFocus)
            done = set(controlRow(CameraControl::AutoFocus).property, 0.0);
        // set() stands left of && so that the value is written even when switching autofocus off
        // failed; either failure refuses the pair.
        done = set(target->property, double(value)) && done;
        if (!done)
            result.refuse({target->control, value, type});
    }
    return result;
}

CameraControlSet CaptureDevice::controls() const
{
    return firmwareControls();
}

bool CaptureDevice::readControl(CameraControl control, int &value) const
{
    const CameraControlRow &row = controlRow(control);
    if (row.property < 0)
        return false;
    const double v = get(row.property);
    if (!std::isfinite(v)) {
        value = -1;
        return true;
    }
    // Clamped first, since converting an out-of-range double to int is undefined.
    const double limit = double(std::numeric_limits<int>::max());
    const int whole = int(std::trunc(std::clamp(v, -limit, limit)));
    // With flag 4, word 6 reads 1 and word 3 reads 0.
    value = row.flag ? ((whole & row.flag) ? 1 : 0) : whole;
    return true;
}
