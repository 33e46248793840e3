// "./calibration.ini" as read at start-up: only valid records, never more than the bound.
#include "calibration/calibrationstore.h"
#include "fuzztarget.h"

#include <QFile>

// Each input replaces the whole file, as Truncate drops the tail of a longer one before it, and
// the file is closed so that the reader sees all the bytes. A broken rule traps, which ends the
// process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    QFile file(calibrationFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    const QList<CalibrationRecord> records = readCalibrations();
    if (records.size() > maxCalibrations)
        __builtin_trap();
    for (const CalibrationRecord &r : records) {
        if (!isValidCalibration(r))
            __builtin_trap();
    }
    return 0;
}
