/*
 * Enters four shared value types in Qt's run-time registry, where queued connections look up
 * argument types by name.
 */
#include "common/types.h"

void registerCommonTypes()
{
    qRegisterMetaType<DrawProperty>("DrawProperty");
    qRegisterMetaType<FusionData>("FusionData");
    qRegisterMetaType<CameraSettings>("CameraSettings");
    qRegisterMetaType<CalibrationRecord>("CalibrationRecord");
}
