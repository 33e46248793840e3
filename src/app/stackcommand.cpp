#include "app/stackcommand.h"

#include "page/filestack.h"
#include "page/pictureio.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>

namespace {
constexpr int exitWritten = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;
constexpr int exitPoorlyRegistered = 3;

const char *const usage = "usage: zorvat --stack OUT.png IN1 IN2 ... [--no-align] [--crop]";

void say(FILE *to, const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

int fail(int code, const QString &text)
{
    say(stderr, QStringLiteral("zorvat: ") + text);
    return code;
}

// Swallows what is written to it.
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char *, std::streamsize n) override { return n; }
};

// While alive, std::cout writes nowhere. Only made and dropped while no
// worker step runs, so no thread writes during the swap.
class QuietCout
{
public:
    QuietCout() : old(std::cout.rdbuf(&null)) { }
    ~QuietCout() { std::cout.rdbuf(old); }
    QuietCout(const QuietCout &) = delete;
    QuietCout &operator=(const QuietCout &) = delete;

private:
    NullBuffer null;
    std::streambuf *old;
};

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

// The output can be written: a known format, and a file that can be made in its
// folder (tried with a save file that is never committed, so nothing is left).
int checkOutput(const QString &out, const QStringList &inputs)
{
    const QString suffix = QFileInfo(out).suffix().toLower();
    const QStringList known = outputSuffixes();
    if (!known.contains(suffix))
        return fail(exitUsage, QStringLiteral("cannot write %1: unknown picture format \"%2\" (use %3)")
                                   .arg(out, suffix, known.join(QStringLiteral(", "))));
    const QFileInfo target(out);
    for (const QString &in : inputs) {
        const QFileInfo input(in);
        if (input.exists() && target.exists() && input.canonicalFilePath() == target.canonicalFilePath())
            return fail(exitUsage, QStringLiteral("the output %1 is one of the inputs").arg(out));
    }
    if (target.isDir())
        return fail(exitFailed, QStringLiteral("cannot write %1: it is a folder").arg(out));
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
           "       zorvat --stack OUT IN1 IN2 ... [--no-align] [--crop]\n"
           "       zorvat --help\n"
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
           "                   of the most magnified end of the series.\n"
           "  --no-align       fuse the pictures as they come, in name order\n"
           "  --crop           crop the result to the area every frame covers\n"
           "\n"
           "Exit codes: 0 written; 1 an input cannot be read (missing, truncated,\n"
           "blank, of another size) or the output cannot be written (nothing is\n"
           "written then); 2 a wrong command line; 3 written, but fewer than half\n"
           "of the frames could be registered.\n";
}

bool isHelpCommand(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

bool isStackCommand(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--stack") == 0)
            return true;
    return false;
}

int runStackCommand(const QStringList &arguments)
{
    QString out;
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
    if (const int code = checkOutput(out, inputs))
        return code;

    // The worker's debug lines repeat what the frame lines say.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

    FileStack stack;
    int nameWidth = 0;
    for (const QString &in : inputs)
        nameWidth = qMax(nameWidth, in.size());
    QObject::connect(&stack, &FileStack::frameDone, [&](int, const QString &path, const FrameReport &report) {
        say(stdout, QStringLiteral("%1  %2").arg(path, -nameWidth).arg(QString::fromStdString(describeReport(report))));
    });
    bool ok = false;
    {
        QuietCout quiet;
        stack.cropToCommonArea = crop;
        if (!stack.start(inputs, align))
            return reportFailure(stack);
        QEventLoop loop;
        QObject::connect(&stack, &FileStack::finished, &loop, [&](bool done) {
            ok = done;
            loop.quit();
        });
        loop.exec();
    }
    if (!ok)
        return reportFailure(stack);

    // The picture first: whatever happens to the output stream later (a reader
    // that went away), it is written.
    const SeriesCounts counts = stack.counts();
    const QString suffix = QFileInfo(out).suffix().toLower();
    const int quality = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ? 100 : -1;
    QString error;
    if (!writePicture(stack.result(), out, quality, &error))
        return fail(exitFailed, QStringLiteral("cannot write %1: %2").arg(out, error));
    say(stdout, QStringLiteral("%1 frames: registered %2, predicted %3, skipped %4%5")
                    .arg(stack.files().size())
                    .arg(counts.registered)
                    .arg(counts.predicted)
                    .arg(counts.skipped)
                    .arg(align ? QString() : QStringLiteral(" (alignment off)")));
    say(stdout, QStringLiteral("wrote %1 (%2)").arg(out, sizeText(stack.result().size())));
    if (align && stack.poorlyRegistered()) {
        say(stderr, QStringLiteral("zorvat: only %1 of the %2 frames after the first could be registered: "
                                   "the picture may show doubled edges")
                        .arg(counts.registered)
                        .arg(stack.files().size() - 1));
        return exitPoorlyRegistered;
    }
    return exitWritten;
}
