#include "platform/capturebackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLibrary>
#include <cstring>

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
template <typename T> bool readAt(QFile &file, qint64 offset, T &value)
{
    return file.seek(offset) && file.read(reinterpret_cast<char *>(&value), sizeof value) == qint64(sizeof value);
}

// Whether `file` is a whole ELF module of this machine's kind: its header, its
// program headers and every segment they map lie inside the file. The loader
// maps a file cut short (an interrupted copy) as it is, and the first touch
// of a page past its end kills the process (SIGBUS), so that is looked at first.
QString elfProblem(const QString &path)
{
#if defined(Q_OS_LINUX) && QT_POINTER_SIZE == 8
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
    const quint64 size = quint64(file.size());
    struct {
        unsigned char ident[16];
        quint16 type, machine;
        quint32 version;
        quint64 entry, phoff, shoff;
        quint32 flags;
        quint16 ehsize, phentsize, phnum, shentsize, shnum, shstrndx;
    } header;
    static_assert(sizeof header == 64, "ELF64 header");
    if (!readAt(file, 0, header) || std::memcmp(header.ident, "\177ELF", 4) != 0)
        return QStringLiteral("%1 is not a shared library").arg(path);
    if (header.ident[4] != 2 || header.phentsize != 56)
        return QStringLiteral("%1 is not a 64-bit library").arg(path);
    const quint64 tableEnd = header.phoff + quint64(header.phnum) * header.phentsize;
    if (header.phnum == 0 || header.phoff > size || tableEnd > size || tableEnd < header.phoff)
        return QStringLiteral("%1 is incomplete (%2 bytes)").arg(path).arg(size);
    for (quint16 i = 0; i < header.phnum; ++i) {
        struct {
            quint32 type, flags;
            quint64 offset, vaddr, paddr, filesz, memsz, align;
        } segment;
        static_assert(sizeof segment == 56, "ELF64 program header");
        if (!readAt(file, qint64(header.phoff + quint64(i) * header.phentsize), segment))
            return QStringLiteral("%1 is incomplete (%2 bytes)").arg(path).arg(size);
        const quint64 end = segment.offset + segment.filesz;
        if (segment.type != 0 && (segment.offset > size || end > size || end < segment.offset))
            return QStringLiteral("%1 is incomplete (%2 bytes)").arg(path).arg(size);
    }
#else
    Q_UNUSED(path);
#endif
    return {};
}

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

namespace {
// Loads the module from the first folder of `folders` that has it and resolves
// `entry`; null with the reason in `error`.
QFunctionPointer backendEntry(const QStringList &folders, const char *entry, QString *error)
{
    QString file;
    for (const QString &folder : folders) {
        file = moduleIn(folder);
        if (!file.isEmpty())
            break;
    }
    if (file.isEmpty()) {
        *error = QStringLiteral("%1 not found in %2").arg(captureBackendName(), folders.join(QStringLiteral(", ")));
        return nullptr;
    }
    const QString problem = elfProblem(file);
    if (!problem.isEmpty()) {
        *error = problem;
        return nullptr;
    }
    // The real backend's reads wait for the camera at most a second (OpenCV's
    // default is ten), so that a camera that stops delivering is noticed and
    // closing never waits long. Read by the library on its first capture.
    if (qEnvironmentVariableIsEmpty("OPENCV_VIDEOIO_V4L_SELECT_TIMEOUT"))
        qputenv("OPENCV_VIDEOIO_V4L_SELECT_TIMEOUT", "1");
    // Never unloaded: the objects it makes run its code until the process ends.
    // Every symbol is bound now: a missing one fails here, not at its first call.
    QLibrary library(file);
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        *error = library.errorString();
        return nullptr;
    }
    QFunctionPointer found = library.resolve(entry);
    if (!found)
        *error = QStringLiteral("%1 has no %2").arg(file, QString::fromLatin1(entry));
    return found;
}
}  // namespace

CaptureBackend loadCaptureBackend(const QStringList &folders)
{
    CaptureBackend result;
    auto entry =
        reinterpret_cast<CaptureBackendEntry>(backendEntry(folders, ZORVAT_CAPTURE_BACKEND_ENTRY, &result.error));
    if (!entry)
        return result;
    CaptureDevice *device = nullptr;
    try {
        device = entry(captureBackendVersion);
    } catch (...) {
        device = nullptr;
    }
    if (!device) {
        result.error = QStringLiteral("%1 was built for another version of the program").arg(captureBackendName());
        return result;
    }
    result.device.reset(device);
    return result;
}

VideoWriterBackend loadVideoWriterBackend(const QStringList &folders)
{
    VideoWriterBackend result;
    auto entry = reinterpret_cast<VideoWriterEntry>(backendEntry(folders, ZORVAT_VIDEO_WRITER_ENTRY, &result.error));
    if (!entry)
        return result;
    // A module of another version answers null: tried once here.
    std::unique_ptr<VideoFileWriter> probe;
    try {
        probe.reset(entry(videoWriterVersion));
    } catch (...) {
    }
    if (!probe) {
        result.error = QStringLiteral("%1 was built for another version of the program").arg(captureBackendName());
        return result;
    }
    result.make = [entry]() -> std::unique_ptr<VideoFileWriter> {
        try {
            return std::unique_ptr<VideoFileWriter>(entry(videoWriterVersion));
        } catch (...) {
            return nullptr;
        }
    };
    return result;
}
