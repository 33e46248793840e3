// A picture file as opened: content type, header size, decoding and the
// measurement trailer at its end.
#include "fuzztarget.h"
#include "imaging/pictureio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    PictureFile file;
    if (decodePictureFile(QByteArray(reinterpret_cast<const char *>(data), int(size)), &file)) {
        if (file.picture.width() * qint64(file.picture.height()) > maxPicturePixels)
            __builtin_trap();
    }
    return 0;
}
