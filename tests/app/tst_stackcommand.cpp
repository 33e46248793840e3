// `zorvat --stack` as a user runs it: the real program in a process of its own,
// without a display and without a platform chosen for it, on small pictures
// made here. A good run writes the fused picture and tells each frame on
// standard output; a bad one says why on standard error, exits non-zero and
// writes nothing.
#include "imaging/imageconvert.h"
#include "page/pictureio.h"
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

#include <memory>

namespace {
const QSize pictureSize(320, 240);

struct Run {
    int code = -1;
    QString out;
    QString err;
};

// The program in `dir`, with no display and no platform plugin named.
Run zorvat(const QString &dir, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
        env.remove(QString::fromLatin1(name));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(ZORVAT_BINARY), arguments);
    Run run;
    if (!p.waitForStarted(30000) || !p.waitForFinished(300000)) {
        run.err = p.errorString();
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

QString describe(const Run &r)
{
    return QString("exit %1\n--- stdout\n%2--- stderr\n%3").arg(r.code).arg(r.out, r.err);
}
}  // namespace

class TestStackCommand : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;

    QString path(const QString &name) const { return dir->filePath(name); }
    QStringList listing() const
    {
        return QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    void writeFrame(const QString &name, int index, const QSize &size = pictureSize)
    {
        const cv::Mat specimen = texturedSpecimen(size.height(), size.width(), 11);
        QString error;
        if (!writePicture(matToImage(focusFrame(specimen, index)), path(name), -1, &error))
            qFatal("cannot write %s: %s", qPrintable(name), qPrintable(error));
    }

private slots:
    void initTestCase() { QVERIFY(QFile::exists(QStringLiteral(ZORVAT_BINARY))); }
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
        // Nothing written, no temporary file left behind.
        QCOMPARE(listing(), before);
    }

    // The usage is there without a display, on standard output.
    void helpNeedsNoDisplay()
    {
        const Run r = zorvat(dir->path(), {"--help"});
        QVERIFY2(r.code == 0, qPrintable(describe(r)));
        QVERIFY2(r.out.startsWith("usage: zorvat") && r.out.contains("--crop") && r.out.contains("--no-align"),
                 qPrintable(r.out));
    }

    void failedRunKeepsTheOldOutput()
    {
        QFile old(path("out.png"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the picture of yesterday");
        old.close();
        const Run r = zorvat(dir->path(), {"--stack", "out.png", "a.png", "wide.png"});
        QVERIFY2(r.code == 1, qPrintable(describe(r)));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the picture of yesterday"));
    }

    void readOnlyOutputFolder()
    {
        SmallDisk disk;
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
        QCOMPARE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"filler"});
    }
};

ZORVAT_TEST(TestStackCommand)
#include "tst_stackcommand.moc"
