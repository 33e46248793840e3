// "./config.ini" as read at start-up, and the INI text the writer makes of it:
// writing what was read and reading it again gives the same values.
#include "fuzztarget.h"
#include "settings/inifile.h"
#include "settings/settingsstore.h"

#include <QColor>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QFile file(QStringLiteral("config.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    const DrawProperties draw = readDrawSettings();
    for (DrawProperty colour : {PointColor, LineColor, TextColor, DrawCrossColor}) {
        const QVariant v = draw.value(colour);
        if (v.isValid() && !v.value<QColor>().isValid())
            __builtin_trap();
    }
    readIsDebug();
    readFilePath();
    const IniFile parsed = parseIni(bytes);
    if (parseIni(iniText(parsed)) != parsed)
        __builtin_trap();
    return 0;
}
