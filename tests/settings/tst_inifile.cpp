// The INI reader and writer against hostile files, QSettings' own files and real
// write failures (a full tmpfs, a read-only file system).
#include "settings/inifile.h"
#include "settings/settingsstore.h"
#include "smalldisk.h"
#include "testregistry.h"
#include "workdir.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

#include <sys/stat.h>

namespace {
// A file that cannot be opened gives a marker text, so in a comparison it is not mistaken for an
// empty file.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QVERIFY and QCOMPARE return from this function only. A failure here marks the test as failed,
// but the calling test still runs on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}
}  // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

    WorkDir work;
    QString previousDir;

private slots:
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    // Each of these made QSettings abort, crash or allocate gigabytes at start-up.
    void hostileConfigGivesDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("bytearray claims 4 GiB")
            << QByteArray("[draw]\nPointColor=@Variant(\\0\\0\\0\\f\\xff\\xff\\xff\\xf0)\n");
        QTest::newRow("string list claims 2^31 entries")
            << QByteArray("[draw]\nLineColor=@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\n");
        QTest::newRow("user type with a huge name")
            << QByteArray("[draw]\nTextColor=@Variant(\\0\\0\\0\\x7f\\xff\\xff\\xff\\0)\n");
        QTest::newRow("unknown type id") << QByteArray("[draw]\nTextColor=@Variant(\\0\\0\\x10\\0)\n");
        QTest::newRow("colour with a bad colour model")
            << QByteArray("[draw]\nPointColor=@Variant(\\0\\0\\0\\x43\\x7f\\xff\\xff\\0\\0\\0\\0\\0\\0\\0\\0)\n");
        QTest::newRow("hsv colour with a hue beyond the circle") << QByteArray(
            "[draw]\nPointColor=@Variant(\\0\\0\\0\\x43\\x2\\xff\\xff\\xa0\\0\\xff\\xff\\xff\\xff\\0\\0)\n");
        QTest::newRow("extended colour that is no number")
            << QByteArray("[draw]\nPointColor=@Variant(\\0\\0\\0\\x43\\x5\\x7c\\x1\\x3c\\0\\0\\0\\0\\0\\0\\0)\n");
        QTest::newRow("truncated colour") << QByteArray("[draw]\nPointColor=@Variant(\\0\\0\\0\\x43\\x1\\xff)\n");
        QTest::newRow("29 bytes") << QByteArray("[base]\nisDebug=@Variant(\\0\\0\\0\\x7f)");
        QTest::newRow("open quote and escape") << QByteArray("[draw]\nQuickSavePath=\"abc\\");
        QTest::newRow("endless hex escape") << QByteArray("[draw]\nLineWidth=\\x") + QByteArray(5000, 'f');
        // The length is passed because the content has NUL bytes in it: taken as a C string it
        // would end after "[dr".
        QTest::newRow("nul bytes and garbage") << QByteArray("[dr\0aw]\n\0=\0\n\xff\xfe[=]\n==\n[", 22);
        QTest::newRow("colour as a rect") << QByteArray("[draw]\nPointColor=@Rect(1 2 3 4)\n");
        QTest::newRow("numbers that are not") << QByteArray("[draw]\nLineWidth=1e999\nRingDistance1=nan\n"
                                                            "RingDistance2=inf\nAntialiasing=maybe\n");
        // The setting itself is valid and the padding is only comment characters. The 19 bytes in
        // front push the file over the limit, so LineWidth must come back unset purely because of
        // the size.
        QTest::newRow("too large") << QByteArray("[draw]\nLineWidth=3\n") + QByteArray(int(maxIniFileBytes), ';');
    }
    void hostileConfigGivesDefaults()
    {
        QFETCH(QByteArray, content);
        writeBytes("config.ini", content);
        const DrawProperties map = readDrawSettings();
        // The map has an entry for every property whatever the file holds; one that could not be
        // read is present as an invalid QVariant.
        QCOMPARE(map.size(), DrawPropertyCount);
        for (DrawProperty colour : {PointColor, LineColor, TextColor, DrawCrossColor})
            QVERIFY(!map.value(colour).isValid());
        QVERIFY(!map.value(LineWidth).isValid());
        QVERIFY(!map.value(RingDistance1).isValid());
        QVERIFY(!map.value(RingDistance2).isValid());
        QVERIFY(!map.value(Antialiasing).isValid());
        QVERIFY(!readIsDebug());
        // No particular result is expected, only that the call returns.
        readFilePath();
    }

    void coloursStoredByQSettingsStillLoad()
    {
        {
            // The inner block destroys the QSettings object, which writes out its pending changes
            // before the project's reader opens the file.
            QSettings raw("config.ini", QSettings::IniFormat);
            // QSettings stores a QColor in its binary @Variant form, whereas the two text colours
            // below are plain strings. The reader has to accept both.
            raw.setValue("draw/PointColor", QColor(10, 20, 30));
            raw.setValue("draw/LineColor", QColor(255, 0, 128, 200));
            raw.setValue("draw/TextColor", QStringLiteral("#102030"));
            raw.setValue("draw/DrawCrossColor", QStringLiteral("not a colour"));
            raw.setValue("draw/LineWidth", 3);
            raw.setValue("draw/RingDistance1", 2.5);
            raw.setValue("draw/Antialiasing", true);
        }
        const DrawProperties map = readDrawSettings();
        QCOMPARE(map.value(PointColor).value<QColor>(), QColor(10, 20, 30));
        QCOMPARE(map.value(LineColor).value<QColor>(), QColor(255, 0, 128, 200));
        QCOMPARE(map.value(TextColor).value<QColor>(), QColor(0x10, 0x20, 0x30));
        QVERIFY(!map.value(DrawCrossColor).isValid());
        QCOMPARE(map.value(LineWidth), QVariant(3));
        QCOMPARE(map.value(RingDistance1), QVariant(2.5));
        QCOMPARE(map.value(Antialiasing), QVariant(true));
    }

    void valuesQSettingsReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("D:/shots");
        QTest::newRow("chinese") << QString::fromUtf8("D:/图片/测量");
        QTest::newRow("separators") << QStringLiteral("a,b;c=d");
        QTest::newRow("quotes and backslashes") << QStringLiteral("say \"hi\" \\ there");
        // Blanks around an unquoted INI value are dropped on reading, so the writer has to protect
        // them.
        QTest::newRow("blanks at the ends") << QStringLiteral("  padded  ");
        // QSettings uses a leading @ to mark typed values, so this text has to be escaped or it
        // would be taken for one.
        QTest::newRow("leading at") << QStringLiteral("@Variant(not really)");
        // A digit after an escaped control character must not be read as part of the escape. The
        // literal is split for the same reason: written together, \x7f and 3 would be one hex
        // escape to the C++ compiler.
        QTest::newRow("controls and digits") << QStringLiteral("\t1\n\0012\x7f"
                                                               "3");
    }
    void valuesQSettingsReadBack()
    {
        QFETCH(QString, text);
        QVERIFY(writeFilePath(text));
        // Checked with both readers, since a writer and a reader that share the same mistake would
        // agree with each other.
        QCOMPARE(readFilePath(), text);
        QSettings raw("config.ini", QSettings::IniFormat);
        QCOMPARE(raw.value("base/filePath").toString(), text);
    }

    void valuesQSettingsWroteReadBack()
    {
        // Puts a comma, quotes, a semicolon, an @, a backslash, a trailing blank and non-ASCII
        // letters in one value, which QSettings has to escape in its own way.
        const QString text = QString::fromUtf8("E:/照片, \"x\" ;@y\\z ");
        {
            QSettings raw("config.ini", QSettings::IniFormat);
            raw.setValue("base/filePath", text);
            raw.setValue("calibrate/1/name", "A");
        }
        QCOMPARE(readFilePath(), text);
        IniFile file;
        QVERIFY(readIniFile("config.ini", &file));
        // Only the first part of a QSettings key is the section. The rest stays in the key with a
        // slash, although QSettings writes it to the file as 1\name.
        QCOMPARE(file.value("calibrate").value("1/name"), QStringLiteral("A"));
    }

    void fullDiskKeepsThePreviousFile()
    {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        // The settings store writes to config.ini in the current directory, so the test has to
        // move onto the small disk.
        QVERIFY(QDir::setCurrent(disk.path()));
        QVERIFY(writeDrawSetting(LineWidth, 4));
        QVERIFY(writeFilePath(QStringLiteral("/pictures/")));
        const QByteArray before = fileBytes("config.ini");
        // Filled only now, so that a good file exists for the failing writes to endanger.
        QVERIFY(disk.fill());
        QVERIFY(!writeDrawSetting(PointColor, QColor(1, 2, 3)));
        // Tried with a long value as well as a short one; neither may leave a cut-off or empty
        // file behind.
        QVERIFY(!writeFilePath(QString(4000, QLatin1Char('x'))));
        QCOMPARE(fileBytes("config.ini"), before);
        QCOMPARE(readDrawSettings().value(LineWidth), QVariant(4));
        // The current directory leaves the disk before `disk` goes out of scope, as a file system
        // in use as a working directory cannot normally be unmounted.
        QVERIFY(QDir::setCurrent(work.path()));
    }

    void failedWriteReportsTheFileError()
    {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        IniFile file;
        file["draw"].insert("LineWidth", "3");
        QVERIFY(writeIniFile(disk.filePath("a.ini"), file));
        QVERIFY(disk.fill());
        // Much larger than the first version, so it needs room the full disk does not have.
        file["draw"].insert("QuickSavePath", QString(8000, QLatin1Char('p')));
        QString error;
        QVERIFY(!writeIniFile(disk.filePath("a.ini"), file, &error));
        // The text has to name the actual cause, "No space left on device" on Linux, and not just
        // say that writing failed.
        QVERIFY2(error.contains("space", Qt::CaseInsensitive), qPrintable(error));
        // Compared byte for byte, which also fixes the written form: a section line, then
        // key=value, with nothing added.
        QCOMPARE(fileBytes(disk.filePath("a.ini")), QByteArray("[draw]\nLineWidth=3\n"));
    }

    void readOnlyFolderKeepsThePreviousFile()
    {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        QVERIFY(QDir::setCurrent(disk.path()));
        QVERIFY(writeDrawSetting(TextSize, 12));
        const QByteArray before = fileBytes("config.ini");
        // Unlike a full disk, a read-only file system refuses even to create a file, so the write
        // fails at an earlier step. Reading still works, and the old value 12 is returned.
        QVERIFY(disk.makeReadOnly());
        QVERIFY(!writeDrawSetting(TextSize, 14));
        QCOMPARE(fileBytes("config.ini"), before);
        QCOMPARE(readDrawSettings().value(TextSize), QVariant(12));
        QVERIFY(QDir::setCurrent(work.path()));
    }

    void fifoIsNotWaitedOn()
    {
        QCOMPARE(::mkfifo("config.ini", 0644), 0);
        // Reading would block until a writer came; it gives the defaults instead.
        QVERIFY(!readDrawSettings().value(LineWidth).isValid());
        QVERIFY(!readIsDebug());
        // And the FIFO is not replaced by a file made from nothing.
        QVERIFY(!writeDrawSetting(LineWidth, 2));
        QVERIFY(QFileInfo("config.ini").isFile() == false);
    }
};
ZORVAT_TEST(TestIniFile)
#include "tst_inifile.moc"
