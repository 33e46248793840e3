#include "app/stackcommand.h"

#include "stacking/stackfiles.h"
#include "imaging/pictureio.h"

#include "imaging/imageconvert.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTranslator>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int exitWritten = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;
constexpr int exitPoorlyRegistered = 3;

const char *const usage = "usage: zorvat --stack OUT.png IN1 IN2 ... [--no-align] [--crop] [--depth 8|16]";

// The output name that stands for standard output.
const QString standardOutput = QStringLiteral("-");

// Where the frame lines and the counts go: standard output, unless the
// picture itself goes there.
FILE *reportStream = stdout;

// A reader that went away (`| head -1`) makes these fail with EPIPE, SIGPIPE
// being ignored: the lines are lost, the picture is not.
void say(FILE *to, const QString &line)
{
    // Flushed line by line, so that progress shows at once even when the output is a pipe or a
    // file.
    std::fputs(line.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

int fail(int code, const QString &text)
{
    say(stderr, QStringLiteral("zorvat: ") + text);
    return code;
}

QString sizeText(const QSize &s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// The output formats offered, of those this Qt writes.
QStringList outputSuffixes()
{
    QStringList list;
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    for (const char *suffix : {"png", "jpg", "jpeg", "bmp", "tif", "tiff"})
        if (writable.contains(suffix))
            list << QString::fromLatin1(suffix);
    return list;
}

// Only regular files are replaced: a FIFO, a device or a socket (or a link to
// one) would become a regular file, and its reader would get nothing.
bool isSpecialFile(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// The format a picture is written in: by the suffix, PNG to standard output.
QString outputFormat(const QString &out)
{
    return out == standardOutput ? QStringLiteral("png") : QFileInfo(out).suffix().toLower();
}

// The output can be written: a known format, and a file that can be made in its
// folder (tried with a save file that is never committed, so nothing is left).
int checkOutput(const QString &out, const QStringList &inputs, int depth)
{
    const QString suffix = outputFormat(out);
    const QStringList known = outputSuffixes();
    if (!known.contains(suffix))
        return fail(exitUsage, QStringLiteral("cannot write %1: unknown picture format \"%2\" (use %3)")
                                   .arg(out, suffix, known.join(QStringLiteral(", "))));
    if (depth == 16 && suffix != QLatin1String("png") && suffix != QLatin1String("tif")
        && suffix != QLatin1String("tiff"))
        return fail(exitUsage,
                    QStringLiteral("cannot write %1: %2 holds 8 bits per channel; --depth 16 needs png or tif")
                        .arg(out, suffix));
    if (out == standardOutput) {
        if (::isatty(STDOUT_FILENO))
            return fail(exitUsage, QStringLiteral("standard output is a terminal: no picture is written there "
                                                  "(redirect it, or name an output file)"));
        return exitWritten;
    }
    const QFileInfo target(out);
    for (const QString &in : inputs) {
        const QFileInfo input(in);
        if (input.exists() && target.exists() && input.canonicalFilePath() == target.canonicalFilePath())
            return fail(exitUsage, QStringLiteral("the output %1 is one of the inputs").arg(out));
    }
    if (target.isDir())
        return fail(exitFailed, QStringLiteral("cannot write %1: it is a folder").arg(out));
    if (isSpecialFile(out))
        return fail(exitFailed, QStringLiteral("cannot write %1: not a regular file (only regular files are "
                                               "replaced; use - for standard output)")
                                    .arg(out));
    QSaveFile probe(out);
    if (!probe.open(QIODevice::WriteOnly))
        return fail(exitFailed, QStringLiteral("cannot write %1: %2").arg(out, probe.errorString()));
    probe.cancelWriting();
    return exitWritten;
}

QString outcomeName(FileStack::Failure f)
{
    switch (f) {
    case FileStack::Failure::None: return QStringLiteral("none");
    case FileStack::Failure::TooFew: return QStringLiteral("too few pictures");
    case FileStack::Failure::Unreadable: return QStringLiteral("unreadable");
    case FileStack::Failure::MixedSizes: return QStringLiteral("mixed sizes");
    case FileStack::Failure::Cancelled: return QStringLiteral("cancelled");
    }
    return QString();
}

// The fused picture at the depth asked for: 8 bits per channel, whatever the
// inputs had (the engine works in 8 bits; a 16-bit first frame would otherwise
// come out as it was read), or 16 where asked.
QImage atDepth(const QImage &picture, int depth)
{
    const bool grey = picture.format() == QImage::Format_Grayscale8 || picture.format() == QImage::Format_Grayscale16;
    if (depth == 16)
        return convertedImage(picture, grey ? QImage::Format_Grayscale16 : QImage::Format_RGBX64);
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
    case QImage::Format_Grayscale8:
    case QImage::Format_Indexed8: return picture;
    default: return convertedImage(picture, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    }
}

// The picture as PNG on standard output, all of it or an error.
bool writeToStandardOutput(const QImage &picture, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture)) {
        *error = writer.errorString();
        return false;
    }
    std::fflush(stdout);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        done += n;
    }
    return true;
}

int reportFailure(const FileStack &stack)
{
    switch (stack.failure()) {
    case FileStack::Failure::TooFew:
        return fail(exitUsage, QStringLiteral("--stack needs at least two input pictures\n%1").arg(usage));
    case FileStack::Failure::Unreadable:
        return fail(exitFailed, QStringLiteral("cannot read %1: %2").arg(stack.failedFile(), stack.reason()));
    case FileStack::Failure::MixedSizes:
        return fail(exitFailed, QStringLiteral("%1 is %2 pixels, unlike %3 (%4): all pictures must have one size")
                                    .arg(stack.failedFile(), sizeText(stack.failedSize()), stack.files().first(),
                                         sizeText(stack.pictureSize())));
    default: return fail(exitFailed, QStringLiteral("stacking failed: %1").arg(outcomeName(stack.failure())));
    }
}
}  // namespace

const char *commandLineHelp()
{
    return "usage: zorvat [--simulated-camera [--breathing-lens]] [--hand-focus[=sweep]]\n"
           "       zorvat --stack OUT IN1 IN2 ... [--no-align] [--crop] [--depth 8|16]\n"
           "       zorvat --help | --version\n"
           "\n"
           "Without --stack, opens the window; --simulated-camera lists a simulated\n"
           "microscope camera, --breathing-lens gives it a lens whose picture grows\n"
           "and drifts with the focus. --hand-focus gives a simulated microscope\n"
           "without a focus control whose knob the mouse wheel over the live picture\n"
           "turns; --hand-focus=sweep turns it by itself, 0 to 400 and back.\n"
           "\n"
           "--stack OUT IN...  focus-stacks the pictures IN (BMP, JPEG or PNG of one\n"
           "                   size, at least two) into OUT (png, jpg, bmp or tif by its\n"
           "                   suffix), without a window or a display. Each frame is\n"
           "                   registered to its neighbour; the result has the geometry\n"
           "                   of the most magnified end of the series. OUT is a\n"
           "                   regular file (it is replaced only once the picture is\n"
           "                   complete), or - for a PNG on standard output (the frame\n"
           "                   lines then go to standard error).\n"
           "  --no-align       fuse the pictures as they come, in name order\n"
           "  --crop           crop the result to the area every frame covers\n"
           "  --depth 8|16     bits per channel of OUT: 8 (the default, whatever the\n"
           "                   inputs have), or 16 for png and tif\n"
           "\n"
           "Exit codes: 0 written; 1 an input cannot be read (missing, truncated,\n"
           "blank, of another size) or the output cannot be written (nothing is\n"
           "written then); 2 a wrong command line; 3 written, but fewer than half\n"
           "of the frames could be registered.\n";
}

namespace {
// Whether `a` or `b` is among the options, those before a "--" (after it, a
// picture may be named "--help").
bool hasOption(int argc, char **argv, const char *a, const char *b = nullptr)
{
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], a) == 0 || (b && std::strcmp(argv[i], b) == 0))
            return true;
    return false;
}
}  // namespace

bool isHelpCommand(int argc, char **argv)
{
    return hasOption(argc, argv, "--help", "-h");
}

const char *versionText()
{
    return "zorvat " ZORVAT_VERSION "\n";
}

bool isVersionCommand(int argc, char **argv)
{
    return hasOption(argc, argv, "--version");
}

bool isStackCommand(int argc, char **argv)
{
    // Works on the raw arguments, so it can be asked before an application object exists.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--stack") == 0)
            return true;
    return false;
}

int runStackCommand(const QStringList &arguments)
{
    // A reader of standard output that goes away must not kill the run
    // before the picture is written.
    std::signal(SIGPIPE, SIG_IGN);
    // The command line speaks English: the reasons of the picture reader and
    // of the file system too, whatever the locale.
    std::setlocale(LC_MESSAGES, "C");
    static QTranslator english;
    if (english.load(QStringLiteral(":/language_en.qm")))
        QCoreApplication::installTranslator(&english);

    QString out;
    int depth = 8;
    QStringList inputs;
    bool align = true;
    bool crop = false;
    bool haveOut = false;
    bool options = true;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (options && a == QLatin1String("--")) {
            options = false;
        } else if (options && a == QLatin1String("--stack")) {
            if (haveOut)
                return fail(exitUsage, QStringLiteral("--stack given twice\n%1").arg(usage));
            if (i + 1 >= arguments.size())
                return fail(exitUsage, QStringLiteral("--stack needs the output file\n%1").arg(usage));
            out = arguments.at(++i);
            haveOut = true;
        } else if (options && a == QLatin1String("--no-align")) {
            align = false;
        } else if (options && a == QLatin1String("--align")) {
            align = true;
        } else if (options && a == QLatin1String("--crop")) {
            crop = true;
        } else if (options && (a == QLatin1String("--depth") || a.startsWith(QLatin1String("--depth=")))) {
            QString value;
            if (a.contains(QLatin1Char('=')))
                value = a.mid(a.indexOf(QLatin1Char('=')) + 1);
            else if (i + 1 < arguments.size())
                value = arguments.at(++i);
            if (value != QLatin1String("8") && value != QLatin1String("16"))
                return fail(exitUsage, QStringLiteral("--depth takes 8 or 16\n%1").arg(usage));
            depth = value.toInt();
        } else if (options && a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return fail(exitUsage, QStringLiteral("unknown option %1\n%2").arg(a, usage));
        } else {
            inputs << a;
        }
    }
    if (inputs.size() < 2)
        return fail(
            exitUsage,
            QStringLiteral("--stack needs at least two input pictures, got %1\n%2").arg(inputs.size()).arg(usage));
    if (const int code = checkOutput(out, inputs, depth))
        return code;
    reportStream = out == standardOutput ? stderr : stdout;

    // The worker's debug lines repeat what the frame lines say.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

    FileStack stack;
    int nameWidth = 0;
    for (const QString &in : inputs)
        nameWidth = qMax(nameWidth, in.size());
    const bool ok = stackFiles(stack, inputs, align, crop, [&](const QString &path, const FrameReport &report) {
        say(reportStream,
            QStringLiteral("%1  %2").arg(path, -nameWidth).arg(QString::fromStdString(describeReport(report))));
    });
    if (!ok)
        return reportFailure(stack);

    // The picture first: whatever happens to the output stream later (a reader
    // that went away), it is written.
    const SeriesCounts counts = stack.counts();
    const QString suffix = outputFormat(out);
    const int quality = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ? 100 : -1;
    const QImage picture = atDepth(stack.result(), depth);
    QString error;
    if (out == standardOutput) {
        if (!writeToStandardOutput(picture, &error))
            return fail(exitFailed, QStringLiteral("cannot write the picture to standard output: %1").arg(error));
    } else {
        // The output may have been replaced by a special file during the run.
        if (isSpecialFile(out))
            return fail(exitFailed, QStringLiteral("cannot write %1: not a regular file").arg(out));
        if (!writePicture(picture, out, quality, &error))
            return fail(exitFailed, QStringLiteral("cannot write %1: %2").arg(out, error));
    }
    say(reportStream, QStringLiteral("%1 frames: registered %2, predicted %3, skipped %4%5")
                          .arg(stack.files().size())
                          .arg(counts.registered)
                          .arg(counts.predicted)
                          .arg(counts.skipped)
                          .arg(align ? QString() : QStringLiteral(" (alignment off)")));
    say(reportStream,
        QStringLiteral("wrote %1 (%2)")
            .arg(out == standardOutput ? QStringLiteral("standard output") : out, sizeText(picture.size())));
    if (align && stack.poorlyRegistered()) {
        say(stderr, QStringLiteral("zorvat: only %1 of the %2 frames after the first could be registered: "
                                   "the picture may show doubled edges")
                        .arg(counts.registered)
                        .arg(stack.files().size() - 1));
        return exitPoorlyRegistered;
    }
    return exitWritten;
}
