// `zorvat --stack` as a user runs it: the real program in a process of its own,
// without a display and without a platform chosen for it, on small pictures
// made here. A good run writes the fused picture and tells each frame on
// standard output; a bad one says why on standard error, exits non-zero and
// writes nothing.
#include "imaging/imageconvert.h"
#include "imaging/pictureio.h"
#include "focusstack.h"
#include "smalldisk.h"
#include "testregistry.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/filenames.h"

#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Each test starts the built binary as a child process inside a temporary folder and judges the
// run by its exit code, its two output streams and the files it leaves. init() fills that folder
// with three focus frames of one size and with inputs meant to be refused, so the command lines
// can use bare names. zorvat() runs the program and gathers the result into a Run, which
// describe() turns into the message of a failed check. Two data-driven tests cover accepted and
// refused command lines; the others cover an output that already exists and disks that cannot take
// one.
const QSize pictureSize(320, 240);

// code stays -1 when the program did not start or did not finish in time, is -2 when it crashed,
// and is otherwise its own exit code. The tests expect 0, 1 or 2, so neither special value can
// pass for a result.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// The program in `dir`, with no display and no platform plugin named.
Run zorvat(const QString &dir, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Works on a copy of the environment, so the test process keeps its own settings while a
    // platform chosen for the test run, such as an offscreen one, does not reach the child.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
        env.remove(QString::fromLatin1(name));
    QProcess p;
    p.setProcessEnvironment(env);
    // Relative names in `arguments` resolve here, which is why the tests can pass "a.png" and
    // expect the same bare name back in the output.
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(ZORVAT_BINARY), arguments);
    Run run;
    // Waits up to 30 s for the start and 5 minutes for the end. The error text is read before
    // kill(), because killing the process sets an error of its own; the last wait lets the killed
    // child end before `p` is destroyed.
    if (!p.waitForStarted(30000) || !p.waitForFinished(300000)) {
        run.err = p.errorString();
        p.kill();
        p.waitForFinished();
        return run;
    }
    // exitCode() means something only after a normal exit, so a crash gets a value of its own.
    run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

QString describe(const Run &r)
{
    return QString("exit %1\n--- stdout\n%2--- stderr\n%3").arg(r.code).arg(r.out, r.err);
}

// The program with a standard output whose reader has already gone (as
// `| head -1` leaves it once head has its line): every write to it fails.
// Returns the wait status.
int zorvatIntoClosedPipe(const QString &dir, const QStringList &arguments)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    ::close(fds[0]);
    std::vector<QByteArray> bytes{QFile::encodeName(QStringLiteral(ZORVAT_BINARY))};
    for (const QString &a : arguments)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray where = QFile::encodeName(dir);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        // The default disposition, as a shell gives it.
        ::signal(SIGPIPE, SIG_DFL);
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
            ::unsetenv(name);
        if (::chdir(where.constData()) == 0)
            ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    int status = -1;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return status;
}

// The names in `dir` as the file system holds them.
QList<QByteArray> rawNames(const QString &dir)
{
    QList<QByteArray> names;
    DIR *d = ::opendir(QFile::encodeName(dir).constData());
    if (!d)
        return names;
    while (const dirent *e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names << QByteArray(e->d_name);
    ::closedir(d);
    return names;
}

bool hasChinese(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}
}  // namespace

class TestStackCommand : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;

    QString path(const QString &name) const { return dir->filePath(name); }
    // Hidden entries are included so that a leftover temporary file with a leading dot shows up,
    // and the fixed sort order lets two listings be compared directly. Only the top level is
    // listed.
    QStringList listing() const
    {
        return QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    void writeFrame(const QString &name, int index, const QSize &size = pictureSize)
    {
        // Frames of one size start from the same texturedSpecimen() arguments and differ only in
        // the `index` given to focusFrame(). Rows come before columns here, so height goes first.
        const cv::Mat specimen = texturedSpecimen(size.height(), size.width(), 11);
        QString error;
        // A QVERIFY in a helper would return only from the helper and let the test run on without
        // its frame; qFatal stops the whole program.
        if (!writePicture(matToImage(focusFrame(specimen, index)), path(name), -1, &error))
            qFatal("cannot write %s: %s", qPrintable(name), qPrintable(error));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(QStringLiteral(ZORVAT_BINARY)));
        // As the program does: arguments given to it are the names' bytes.
        useByteExactFileNames();
    }
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        writeFrame("a.png", 0);
        writeFrame("b.png", 1);
        writeFrame("c.png", 2);
        writeFrame("wide.png", 1, {200, 100});
        QFile text(path("notes.png"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        QVERIFY(QDir(dir->path()).mkdir("folder.png"));
        // A lens cap: one colour. A copy cut short: the JPEG ends in its scan.
        QImage blank(pictureSize, QImage::Format_RGB32);
        blank.fill(QColor(40, 40, 40));
        QVERIFY(blank.save(path("blank.png")));
        writeFrame("whole.jpg", 1);
        QFile whole(path("whole.jpg"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile cut(path("cut.jpg"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() * 2 / 3));
    }
    void cleanup() { dir.reset(); }

    void writesTheFusedPicture_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("align");
        // These frames are too small and soft to register: the picture is
        // written, and exit code 3 says that few frames were registered.
        QTest::addColumn<int>("code");
        QTest::newRow("png") << "out.png" << QByteArray("png") << true << 3;
        QTest::newRow("jpg, unaligned") << "out.jpg" << QByteArray("jpeg") << false << 0;
        QTest::newRow("bmp") << "out.BMP" << QByteArray("bmp") << true << 3;
        if (QImageWriter::supportedImageFormats().contains("tif"))
            QTest::newRow("tif") << "out.tif" << QByteArray("tiff") << true << 3;
    }
    void writesTheFusedPicture()
    {
        QFETCH(QString, output);
        QFETCH(QByteArray, format);
        QFETCH(bool, align);
        QFETCH(int, code);
        // Out of order on the command line.
        QStringList args{"--stack", output, "c.png", "a.png", "b.png"};
        if (!align)
            args << "--no-align";
        const Run r = zorvat(dir->path(), args);
        QVERIFY2(r.code == code, qPrintable(describe(r)));
        QCOMPARE(r.err.contains("could be registered"), code == 3);

        QImageReader reader(path(output));
        QCOMPARE(reader.format(), format);
        const QImage fused = reader.read();
        QCOMPARE(fused.size(), pictureSize);

        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        // One line per frame, in name order: the file, then what became of it.
        QVERIFY2(lines.at(0).startsWith("a.png") && lines.at(0).contains("reference"), qPrintable(r.out));
        QVERIFY2(lines.at(1).startsWith("b.png") && lines.at(1).contains(" ms"), qPrintable(r.out));
        QVERIFY2(lines.at(2).startsWith("c.png") && lines.at(2).contains("scale"), qPrintable(r.out));
        if (!align) {
            QVERIFY2(lines.at(1).contains("fused") && lines.at(2).contains("fused"), qPrintable(r.out));
            QVERIFY2(lines.at(3).contains("registered 0, predicted 0, skipped 0"), qPrintable(r.out));
        }
        QVERIFY2(QRegularExpression("^3 frames: registered \\d+, predicted \\d+, skipped \\d+")
                     .match(lines.at(3))
                     .hasMatch(),
                 qPrintable(r.out));
        QVERIFY2(lines.at(4).startsWith("wrote " + output), qPrintable(r.out));
        // The fusion's stage timings stay off standard output.
        QVERIFY2(!r.out.contains("running time"), qPrintable(r.out));
        QVERIFY2(!r.err.contains("running time"), qPrintable(r.err));
    }

    void refuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("no inputs") << QStringList{"--stack", "out.png"} << 2 << "at least two";
        QTest::newRow("one input") << QStringList{"--stack", "out.png", "a.png"} << 2 << "at least two";
        QTest::newRow("no output") << QStringList{"--stack"} << 2 << "output";
        QTest::newRow("missing input") << QStringList{"--stack", "out.png", "a.png", "gone.png", "c.png"} << 1
                                       << "gone.png";
        QTest::newRow("not a picture") << QStringList{"--stack", "out.png", "a.png", "notes.png"} << 1 << "notes.png";
        QTest::newRow("a folder as input")
            << QStringList{"--stack", "out.png", "a.png", "folder.png"} << 1 << "folder.png";
        QTest::newRow("blank first picture")
            << QStringList{"--stack", "out.png", "blank.png", "b.png"} << 1 << "blank.png";
        QTest::newRow("truncated JPEG") << QStringList{"--stack", "out.png", "a.png", "cut.jpg"} << 1 << "cut.jpg";
        QTest::newRow("mixed sizes") << QStringList{"--stack", "out.png", "a.png", "b.png", "wide.png"} << 1
                                     << "wide.png is 200x100 pixels, unlike a.png (320x240)";
        QTest::newRow("output folder missing")
            << QStringList{"--stack", "nowhere/out.png", "a.png", "b.png"} << 1 << "nowhere/out.png";
        QTest::newRow("output under a file")
            << QStringList{"--stack", "a.png/out.png", "a.png", "b.png"} << 1 << "a.png/out.png";
        QTest::newRow("output is a folder")
            << QStringList{"--stack", "folder.png", "a.png", "b.png"} << 1 << "folder.png";
        QTest::newRow("unknown format") << QStringList{"--stack", "out.xyz", "a.png", "b.png"} << 2 << "\"xyz\"";
        QTest::newRow("no suffix") << QStringList{"--stack", "out", "a.png", "b.png"} << 2 << "unknown picture format";
        QTest::newRow("output is an input")
            << QStringList{"--stack", "b.png", "a.png", "b.png"} << 2 << "one of the inputs";
        QTest::newRow("unknown option") << QStringList{"--stack", "out.png", "--fast", "a.png", "b.png"} << 2
                                        << "--fast";
        // After "--" a picture may be named like an option: no help, no version, but that file.
        QTest::newRow("option name after --")
            << QStringList{"--stack", "out.png", "a.png", "--", "--version"} << 1 << "--version";
    }
    void refuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, says);
        const QStringList before = listing();
        const Run r = zorvat(dir->path(), args);
        QVERIFY2(r.code == code, qPrintable(describe(r)));
        QVERIFY2(r.err.startsWith("zorvat: ") && r.err.contains(says), qPrintable(describe(r)));
        QVERIFY2(!r.out.contains("wrote"), qPrintable(describe(r)));
        // One language on the command line, the reasons included.
        QVERIFY2(!hasChinese(r.err), qPrintable(describe(r)));
        // Nothing written, no temporary file left behind.
        QCOMPARE(listing(), before);
    }

    // The output replaces a regular file only: a FIFO or a device (or a link
    // to one) would be replaced by a regular file, its reader getting nothing.
    // The device is a node of our own (the null device's numbers), so that a
    // run as root can never touch the system's.
    void refusesSpecialOutputs_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("linkTo");
        QTest::newRow("FIFO") << "pipe.png" << QString();
        QTest::newRow("link to a FIFO") << "link.png"
                                        << "pipe.png";
        QTest::newRow("device") << "null.png" << QString();
        QTest::newRow("link to a device") << "link.png"
                                          << "null.png";
    }
    void refusesSpecialOutputs()
    {
        QFETCH(QString, output);
        QFETCH(QString, linkTo);
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipe.png")).constData(), 0600), 0);
        const bool device = output == "null.png" || linkTo == "null.png";
        if (device && ::mknod(QFile::encodeName(path("null.png")).constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("making a device node needs root");
        if (!linkTo.isEmpty())
            QVERIFY(QFile::link(linkTo, path(output)));
        const QStringList before = listing();
        const Run r = zorvat(dir->path(), {"--stack", output, "a.png", "b.png"});
        QVERIFY2(r.code == 1, qPrintable(describe(r)));
        QVERIFY2(r.err.contains("cannot write " + output + ": not a regular file"), qPrintable(describe(r)));
        QVERIFY2(r.out.isEmpty(), qPrintable(describe(r)));
        QCOMPARE(listing(), before);
        struct stat info;
        QCOMPARE(::lstat(QFile::encodeName(path("pipe.png")).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        if (device) {
            QCOMPARE(::lstat(QFile::encodeName(path("null.png")).constData(), &info), 0);
            QVERIFY(S_ISCHR(info.st_mode));
        }
    }

    // "-" is standard output: the PNG goes there, the frame lines to standard error.
    void writesPngToStandardOutput()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir->path());
        p.start(QStringLiteral(ZORVAT_BINARY), {"--stack", "-", "a.png", "b.png", "c.png", "--no-align"});
        QVERIFY(p.waitForFinished(300000));
        const QByteArray out = p.readAllStandardOutput();
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(err));
        QVERIFY(out.startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(QImage::fromData(out, "png").size(), pictureSize);
        QVERIFY2(err.contains("a.png") && err.contains("wrote standard output (320x240)"), qPrintable(err));
        QCOMPARE(listing().size(), 9);
    }

    // A reader that goes away costs the lines, never the picture.
    void readerThatGoesAwayKeepsThePicture()
    {
        const int status = zorvatIntoClosedPipe(dir->path(), {"--stack", "out.png", "a.png", "b.png", "--no-align"});
        QVERIFY2(WIFEXITED(status), qPrintable(QString("wait status %1").arg(status)));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(QImage(path("out.png")).size(), pictureSize);
    }

    // File names are bytes: a name that is not UTF-8 is read, and written, as it is.
    void namesThatAreNotUtf8()
    {
        const QByteArray in = "frame\xff\xfe.png", out = "o\xff.png";
        QVERIFY(QFile::copy(path("a.png"), path(QFile::decodeName(in))));
        QCOMPARE(QFile::encodeName(QFile::decodeName(out)), out);
        const Run r =
            zorvat(dir->path(), {"--stack", QFile::decodeName(out), QFile::decodeName(in), "b.png", "--no-align"});
        QVERIFY2(r.code == 0, qPrintable(describe(r)));
        const QList<QByteArray> names = rawNames(dir->path());
        QVERIFY(names.contains(in));
        QVERIFY2(names.contains(out), qPrintable(QString::number(names.size())));
        QCOMPARE(QImage(path(QFile::decodeName(out))).size(), pictureSize);
    }

    // 8 bits per channel unless asked: a 16-bit input does not make a 16-bit
    // output, which some viewers refuse.
    void outputDepth_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("bits");
        QTest::newRow("png, default") << "out.png" << QStringList() << 0 << 8;
        QTest::newRow("png, --depth 8") << "out.png" << QStringList{"--depth", "8"} << 0 << 8;
        QTest::newRow("png, --depth 16") << "out.png" << QStringList{"--depth", "16"} << 0 << 16;
        QTest::newRow("png, --depth=16") << "out.png" << QStringList{"--depth=16"} << 0 << 16;
        QTest::newRow("jpg, --depth 16") << "out.jpg" << QStringList{"--depth", "16"} << 2 << 0;
        QTest::newRow("--depth 12") << "out.png" << QStringList{"--depth", "12"} << 2 << 0;
    }
    void outputDepth()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, options);
        QFETCH(int, code);
        QFETCH(int, bits);
        for (const QString &name : {QStringLiteral("a16.png"), QStringLiteral("b16.png")}) {
            const QImage deep = convertedImage(QImage(path(name.left(1) + ".png")), QImage::Format_RGBX64);
            QVERIFY(deep.save(path(name)));
            QCOMPARE(QImageReader(path(name)).imageFormat(), QImage::Format_RGBX64);
        }
        const Run r = zorvat(dir->path(), QStringList{"--stack", output, "a16.png", "b16.png", "--no-align"} + options);
        QVERIFY2(r.code == code, qPrintable(describe(r)));
        if (code != 0) {
            QVERIFY(!QFile::exists(path(output)));
            return;
        }
        const QImage written(path(output));
        QCOMPARE(written.size(), pictureSize);
        QCOMPARE(written.depth() == 64, bits == 16);
    }

    // The usage is there without a display, on standard output.
    void helpNeedsNoDisplay()
    {
        const Run r = zorvat(dir->path(), {"--help"});
        QVERIFY2(r.code == 0, qPrintable(describe(r)));
        QVERIFY2(r.out.startsWith("usage: zorvat") && r.out.contains("--crop") && r.out.contains("--no-align")
                     && r.out.contains("--depth 8|16") && r.out.contains("- for a PNG on standard output"),
                 qPrintable(r.out));
    }

    // The build's version, alone on its line, without a display.
    void versionNeedsNoDisplay()
    {
        const Run r = zorvat(dir->path(), {"--version"});
        QVERIFY2(r.code == 0, qPrintable(describe(r)));
        QCOMPARE(r.out, QStringLiteral("zorvat " ZORVAT_VERSION "\n"));
        QVERIFY2(r.err.isEmpty(), qPrintable(describe(r)));
    }

    void failedRunKeepsTheOldOutput()
    {
        QFile old(path("out.png"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the picture of yesterday");
        old.close();
        // wide.png differs in size from a.png, so the run fails while out.png already exists; its
        // old bytes must survive.
        const Run r = zorvat(dir->path(), {"--stack", "out.png", "a.png", "wide.png"});
        QVERIFY2(r.code == 1, qPrintable(describe(r)));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the picture of yesterday"));
    }

    void readOnlyOutputFolder()
    {
        SmallDisk disk;
        // Where the small disk cannot be mounted the test is skipped with the reason, not failed.
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        QVERIFY(disk.makeReadOnly());
        const QString out = disk.filePath("out.png");
        const Run r = zorvat(dir->path(), {"--stack", out, "a.png", "b.png", "c.png"});
        QVERIFY2(r.code == 1, qPrintable(describe(r)));
        QVERIFY2(r.err.contains("cannot write " + out), qPrintable(describe(r)));
        // Refused before the work: no frame was fused.
        QVERIFY2(r.out.isEmpty(), qPrintable(describe(r)));
        QVERIFY(!QFile::exists(out));
    }

    // Unlike the read-only case, frame lines on standard output are allowed here; only the "wrote"
    // line must be missing.
    void fullDiskWritesNothing()
    {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        QVERIFY(disk.fill());
        const QString out = disk.filePath("out.png");
        const Run r = zorvat(dir->path(), {"--stack", out, "a.png", "b.png", "c.png"});
        QVERIFY2(r.code == 1, qPrintable(describe(r)));
        QVERIFY2(r.err.contains("cannot write " + out), qPrintable(describe(r)));
        QVERIFY2(!r.out.contains("wrote"), qPrintable(describe(r)));
        // The filler must be the only entry, hidden ones included, so a partly written picture or
        // a temporary file fails the test.
        QCOMPARE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"filler"});
    }
};

ZORVAT_TEST(TestStackCommand)
#include "tst_stackcommand.moc"
