// A measurement document restored into a page's scene, to the last slice, with
// the bounds on records and points holding.
#include "fuzztarget.h"
#include "measure/base.h"
#include "measure/mainscene.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    MainScene scene;
    scene.setSceneRect(0, 0, 640, 480);
    scene.fromJson(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    while (scene.recordRestore()->isActive())
        QCoreApplication::processEvents();
    if (scene.itemList().size() > RecordRestore::maxRecords)
        __builtin_trap();
    for (Base *b : scene.itemList()) {
        if (b->pointCount() > RecordRestore::maxPoints + 1)
            __builtin_trap();
        b->plainText();
    }
    scene.toJson();
    return 0;
}
