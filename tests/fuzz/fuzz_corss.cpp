// "./corss.ini" as the live page loads it: never more lines than the bound, pen
// widths the dialogs offer, finite positions, and a scene that takes them all.
#include "fuzztarget.h"
#include "measure/crossstore.h"
#include "measure/graphicscross.h"
#include "measure/mainscene.h"

#include <QFile>
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    QFile file(crossFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    const QList<CrossLineRecord> records = readCrossLines();
    if (records.size() > maxCrossLines)
        __builtin_trap();
    for (const CrossLineRecord &r : records) {
        if (r.width < 0 || r.width > 3 || !std::isfinite(r.pos.x()) || !std::isfinite(r.pos.y()))
            __builtin_trap();
    }
    MainScene scene;
    scene.setSceneRect(0, 0, 640, 480);
    scene.crossGrid()->setRecords(records);
    if (scene.crossGrid()->lines().size() != records.size())
        __builtin_trap();
    return 0;
}
