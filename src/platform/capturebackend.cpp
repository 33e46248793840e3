#include "platform/capturebackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

QString captureBackendName()
{
    return QStringLiteral("zorvat_opencvcapture");
}

QStringList captureBackendSearchPath()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (exeDir.isEmpty())
        return {};
    return {exeDir, QDir::cleanPath(exeDir + QLatin1Char('/') + QStringLiteral(ZORVAT_BACKEND_RELDIR))};
}

namespace {
// The folder's module file, whatever prefix and suffix the platform gives it.
QString moduleIn(const QString &folder)
{
    const QDir dir(folder);
    const QString name = captureBackendName();
    for (const char *pattern : {"lib%1.so", "%1.so", "%1.dll", "lib%1.dll", "lib%1.dylib"}) {
        const QFileInfo info(dir.filePath(QString::fromLatin1(pattern).arg(name)));
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return {};
}
}  // namespace

CaptureBackend loadCaptureBackend(const QStringList &folders)
{
    CaptureBackend result;
    QString file;
    for (const QString &folder : folders) {
        file = moduleIn(folder);
        if (!file.isEmpty())
            break;
    }
    if (file.isEmpty()) {
        result.error =
            QStringLiteral("%1 not found in %2").arg(captureBackendName(), folders.join(QStringLiteral(", ")));
        return result;
    }
    // Never unloaded: the devices it makes run its code until the process ends.
    QLibrary library(file);
    if (!library.load()) {
        result.error = library.errorString();
        return result;
    }
    auto entry = reinterpret_cast<CaptureBackendEntry>(library.resolve(ZORVAT_CAPTURE_BACKEND_ENTRY));
    if (!entry) {
        result.error = QStringLiteral("%1 has no %2").arg(file, QStringLiteral(ZORVAT_CAPTURE_BACKEND_ENTRY));
        return result;
    }
    CaptureDevice *device = nullptr;
    try {
        device = entry(captureBackendVersion);
    } catch (...) {
        device = nullptr;
    }
    if (!device) {
        result.error = QStringLiteral("%1 was built for another version of the program").arg(file);
        return result;
    }
    result.device.reset(device);
    return result;
}
