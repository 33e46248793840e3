/*
 * Writes pictures, capture names and CSV lists into a fresh temporary folder and reads them back,
 * checking both what arrives on disk and what survives a write that fails. Measurement records
 * travel behind the picture as a trailer, which writePicture() or writeEncodedPicture() appends
 * and readMeasurementTrailer() or readPictureFile() splits off again. init() makes the folder and
 * cleanup() removes it, so path() can be used just between the two. Each slot ending in _data
 * fills the table whose rows its namesake fetches by column name. The full-disk case works on a
 * separate small disk instead of the temporary folder.
 */
#include "imaging/pictureio.h"
#include "testregistry.h"
#include "smalldisk.h"
#include "unprivileged.h"

#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Gives an empty array when the file cannot be opened, so a missing file looks like an empty one.
// Comparing the result with contents that are not empty tells the two apart.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Drops what the file held before. A write that takes fewer bytes than given, or returns -1,
// counts as failure, so a test does not go on with a half-made input file.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Four bytes, high byte first, which is QDataStream's default order. The cast keeps the low 32
// bits: -12 becomes FFFFFFF4, and 0x80000000 passes through as the bit pattern that a signed
// reader takes for a negative number.
QByteArray be32(qint64 v)
{
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s << quint32(v);
    return b;
}

// A single flat colour. JPEG may change pixel values, so tests that read this picture back compare
// its size, 64 by 48, and not its pixels.
QImage sample()
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(QColor(30, 120, 200));
    return img;
}
}  // namespace

class TestPictureIo : public QObject
{
    Q_OBJECT
    QTemporaryDir *tmp = nullptr;
    QString path(const QString &name) const { return tmp->filePath(name); }

private slots:
    // QtTest runs this before every test function and again for every data row, so rows of one
    // table do not see each other's files. A failed check here keeps the test function from
    // running.
    void init()
    {
        tmp = new QTemporaryDir;
        QVERIFY(tmp->isValid());
    }
    void cleanup()
    {
        // readOnlyFolderLosesNothing() takes write permission away from "ro", and the files in it
        // cannot be deleted until the folder is writable again. This has to come before the
        // delete, which removes the tree. In tests without such a folder the call just returns
        // false.
        QFile::setPermissions(path("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        delete tmp;
        tmp = nullptr;
    }

    void trailerLayout()
    {
        // The length stands on both sides of the document, then comes the magic number. For "abc"
        // that is 4 + 3 + 4 + 4 = 15 bytes, or n + 12 in general. The second length and the magic
        // are the last 8 bytes, so a reader can start from the end of the file.
        const QByteArray expected = QByteArray::fromHex("00000003") + "abc" + QByteArray::fromHex("00000003001FF8D8");
        QCOMPARE(measurementTrailer("abc"), expected);
    }

    void pictureWithTrailerRoundTrips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("jpg") << "a.jpg";
        QTest::newRow("png") << "a.png";
        QTest::newRow("bmp") << "a.bmp";
    }
    void pictureWithTrailerRoundTrips()
    {
        QFETCH(QString, name);
        // In UTF-8 the é takes two bytes, so the lengths in the trailer have to count bytes and
        // not characters for the document to come back whole.
        const QByteArray doc = R"([{"type":1,"point":[{"x":1,"y":2},{"x":3,"y":4}],"text":"é"}])";
        QString error;
        // The empty format argument leaves the choice of format to the suffix of the name.
        QVERIFY2(writePicture(sample(), path(name), 100, &error, QByteArray(), doc), qPrintable(error));
        QCOMPARE(readMeasurementTrailer(path(name)), doc);
        // The picture itself still reads, trailer or not.
        QImageReader reader(path(name));
        // The reader looks at the bytes and not at the suffix, so this also shows that the trailer
        // does not disturb format detection.
        reader.setDecideFormatFromContent(true);
        const QImage back = reader.read();
        QCOMPARE(back.size(), QSize(64, 48));
    }

    // PNG is compressed at zlib's default whatever quality is asked for; the
    // pixels are the same.
    void pngIsCompressed()
    {
        QImage picture(800, 600, QImage::Format_RGB32);
        // The channels change slowly and stay below 256: the largest values are 199, 149 and 174.
        // Such a gradient compresses well but is not trivial like a flat colour.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x / 4, y / 4, (x + y) / 8));
        QString error;
        QVERIFY2(writePicture(picture, path("c.png"), 100, &error), qPrintable(error));
        // Three bytes per pixel make 800 * 600 * 3 = 1440000 bytes, so the file has to stay below
        // 144000. A PNG stored without compression would be far above that.
        const qint64 raw = qint64(picture.width()) * picture.height() * 3;
        QVERIFY2(QFileInfo(path("c.png")).size() < raw / 10,
                 qPrintable(QString::number(QFileInfo(path("c.png")).size())));
        QCOMPARE(QImage(path("c.png")).convertToFormat(QImage::Format_RGB32), picture);
    }

    // The bytes of an opened picture, without its records, are what was encoded.
    void openedPictureKeepsItsEncodedBytes()
    {
        const QByteArray doc = R"([{"type":1,"point":[{"x":1,"y":2},{"x":3,"y":4}]}])";
        QString error;
        // Written without records, so the whole file is the encoded picture and can serve as the
        // reference for both later comparisons.
        QVERIFY(writePicture(sample(), path("p.jpg"), 80, &error));
        QFile plain(path("p.jpg"));
        QVERIFY(plain.open(QIODevice::ReadOnly));
        const QByteArray bytes = plain.readAll();
        plain.close();
        PictureFile file;
        QVERIFY(readPictureFile(path("p.jpg"), &file, &error));
        QCOMPARE(file.encoded, bytes);
        // Stores the bytes as they are, with records added. Encoding a JPEG a second time could
        // change them, which the comparison with the first file's bytes would show. It also shows
        // that the trailer is not counted as part of the picture.
        QVERIFY(writeEncodedPicture(path("q.jpg"), file.encoded, doc, &error));
        PictureFile again;
        QVERIFY(readPictureFile(path("q.jpg"), &again, &error));
        QCOMPARE(again.encoded, bytes);
        QCOMPARE(again.measurements, doc);
    }

    void trailerCases_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("document");
        const QByteArray doc = "[{\"type\":1}]";
        const QByteArray body = QByteArray(100, 'p');
        // Rows below put trailers together by hand from be32() parts where measurementTrailer()
        // would not produce the broken form that is wanted.
        const QByteArray magic = be32(measurementTrailerMagic);
        QTest::newRow("present") << body + measurementTrailer(doc) << doc;
        QTest::newRow("trailer is the whole file") << measurementTrailer(doc) << doc;
        QTest::newRow("absent") << body << QByteArray();
        QTest::newRow("empty file") << QByteArray() << QByteArray();
        // The explicit length is needed because the literal starts with a zero byte, at which a
        // plain C string would end. The magic alone leaves no room for the length before it.
        QTest::newRow("shorter than 8 bytes") << QByteArray("\x00\x1f\xf8\xd8", 4) << QByteArray();
        QTest::newRow("wrong magic") << body + measurementTrailer(doc).chopped(4) + be32(0x001FF8D9) << QByteArray();
        // Both lengths agree and the magic is right, yet the result is empty: an array of two
        // bytes, "[]", holds no record.
        QTest::newRow("n = 2") << body + be32(2) + "[]" + be32(2) + magic << QByteArray();
        QTest::newRow("n = 0") << body + be32(0) + be32(0) + magic << QByteArray();
        // The document has 12 bytes and its trailer 24. Without the first three bytes 21 are left,
        // fewer than the length at the end calls for.
        QTest::newRow("truncated") << measurementTrailer(doc).mid(3) << QByteArray();
        QTest::newRow("n larger than the file") << body + be32(0x7fffffff) + magic << QByteArray();
        QTest::newRow("n negative") << body + be32(0x80000000) + magic << QByteArray();
        // A trailer takes n + 12 bytes, which is 0 for n = -12. A check of that sum against the
        // file size alone would let this length through.
        QTest::newRow("n = -12") << body + be32(quint32(-12)) + magic << QByteArray();
        // The length at the end says 12 and the one in front says 50. Both have to agree before
        // the document is accepted.
        QTest::newRow("prefix disagrees") << body + be32(50) + doc + be32(doc.size()) + magic << QByteArray();
        // FFFFFFFF is how QDataStream marks a null QByteArray, so reading the prefix as a stream
        // would give a null array instead of the 12 bytes that follow.
        QTest::newRow("null array prefix") << body + be32(0xffffffff) + doc + be32(doc.size()) + magic << QByteArray();
    }
    void trailerCases()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, document);
        QVERIFY(writeAll(path("t.jpg"), bytes));
        QCOMPARE(readMeasurementTrailer(path("t.jpg")), document);
        // The same bytes go through the overload that takes a device, which has to agree with the
        // one that takes a path.
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(readMeasurementTrailer(&buffer), document);
    }

    void missingFileHasNoTrailer()
    {
        QCOMPARE(readMeasurementTrailer(path("none.jpg")), QByteArray());
        // The cast selects the device overload, where a null pointer gives an empty result just
        // like a missing file.
        QCOMPARE(readMeasurementTrailer(static_cast<QIODevice *>(nullptr)), QByteArray());
    }

    void nextCaptureName_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QStringList() << "capture00000.jpg";
        QTest::newRow("7 and x") << QStringList({"capture00007.jpg", "x.jpg"}) << "capture00008.jpg";
        QTest::newRow("largest counts") << QStringList({"capture00012.jpg", "capture00003.jpg"}) << "capture00013.jpg";
        // The first name has another suffix. The second is a .jpg but has 15 characters instead of
        // 16, so neither moves the counter.
        QTest::newRow("other pictures ignored")
            << QStringList({"capture00007.png", "capture0007.jpg"}) << "capture00000.jpg";
        // The letters in front do not matter: seven of them, five digits and ".jpg" make 16
        // characters, so 41 counts and the next name is 42.
        QTest::newRow("any 16-character name") << QStringList({"holiday00041.jpg"}) << "capture00042.jpg";
        QTest::newRow("not a number counts as 0") << QStringList({"captureabcde.jpg"}) << "capture00001.jpg";
        QTest::newRow("negative counts as 0") << QStringList({"capture-0005.jpg"}) << "capture00001.jpg";
        // The next number would be 100000, which does not fit in five digits. An empty name
        // reports that no name is left.
        QTest::newRow("six digits") << QStringList({"capture99999.jpg"}) << "";
    }
    void nextCaptureName()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        for (const QString &f : files)
            QVERIFY(writeAll(path(f), "x"));
        // If folders counted, the expected names would have to go on from 51.
        QDir(tmp->path()).mkdir("capture00050.jpg");  // a folder, not a picture
        // The leading colons reach the free function. Without them the name would mean this test
        // slot.
        QCOMPARE(::nextCaptureName(tmp->path()), expected);
    }

    void quickSaveName_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chosen folder") << "E:/shots"
                                       << "E:/shots/20190715_140509_123.jpg";
        // Folder and name are joined with a slash whatever the folder ends in, so a trailing slash
        // is doubled and not cleaned up.
        QTest::newRow("default with slash") << "D:/"
                                            << "D://20190715_140509_123.jpg";
    }
    void quickSaveName()
    {
        QFETCH(QString, dir);
        QFETCH(QString, expected);
        const QDateTime when(QDate(2019, 7, 15), QTime(14, 5, 9, 123));
        QCOMPARE(quickSaveFileName(dir, when), expected);
    }

    void writePictureReplacesFile()
    {
        QVERIFY(writeAll(path("p.jpg"), "old contents"));
        QString error;
        QVERIFY2(writePicture(sample(), path("p.jpg"), 100, &error), qPrintable(error));
        const QImage back(path("p.jpg"));
        QCOMPARE(back.size(), QSize(64, 48));
        QCOMPARE(readMeasurementTrailer(path("p.jpg")), QByteArray());
    }

    void explicitFormatWinsOverSuffix()
    {
        QString error;
        QVERIFY(writePicture(sample(), path("shot.png"), 95, &error, "jpg"));
        // FF D8 starts a JPEG, while a PNG starts with other bytes. The format argument decides
        // the contents, and the name keeps its .png.
        QVERIFY(readAll(path("shot.png")).startsWith("\xff\xd8"));
    }

    void failedWriteIsReported_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("nullImage");
        QTest::newRow("missing folder") << "nofolder/p.jpg" << false;
        QTest::newRow("folder is a file") << "keep.jpg/p.jpg" << false;
        QTest::newRow("unknown suffix") << "p.xyz" << false;
        QTest::newRow("no suffix") << "picture" << false;
        QTest::newRow("empty picture over a file") << "keep.jpg" << true;
        // With an empty name path() gives the temporary folder itself, which cannot be replaced by
        // a picture.
        QTest::newRow("name is a folder") << "" << false;
    }
    void failedWriteIsReported()
    {
        QFETCH(QString, target);
        QFETCH(bool, nullImage);
        const QByteArray old = "previous picture";
        QVERIFY(writeAll(path("keep.jpg"), old));
        QString error;
        QVERIFY(!writePicture(nullImage ? QImage() : sample(), path(target), 100, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(path("keep.jpg")), old);
        // The list must hold keep.jpg and nothing else, so a partly written or temporary file left
        // behind by the failed write makes the test fail.
        const QStringList left = QDir(tmp->path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        QCOMPARE(left, QStringList({"keep.jpg"}));
    }

    // A FIFO, or a link to one, would be replaced by a regular file and its
    // reader would get nothing: refused, the FIFO stays.
    void specialFileIsRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("FIFO") << "pipe.png";
        QTest::newRow("link to a FIFO") << "link.png";
    }
    void specialFileIsRefused()
    {
        QFETCH(QString, target);
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipe.png")).constData(), 0600), 0);
        // The link's target is relative, so it is resolved from the folder of the link and not
        // from the current directory.
        QVERIFY(QFile::link("pipe.png", path("link.png")));
        QString error;
        // The refusal has to come before the FIFO is opened for writing alone, since such an open
        // waits for a reader and there is none here.
        QVERIFY(!writePicture(sample(), path(target), -1, &error));
        QCOMPARE(error, QStringLiteral("不是普通文件"));
        struct stat info;
        // lstat() does not follow links, so a regular file or a link put in place of the FIFO
        // would be noticed.
        QCOMPARE(::lstat(QFile::encodeName(path("pipe.png")).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        QCOMPARE(QDir(tmp->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList({"link.png", "pipe.png"}));
    }

    void readOnlyFolderLosesNothing()
    {
        QVERIFY(QDir(tmp->path()).mkdir("ro"));
        const QByteArray oldPicture = "old picture";
        const QByteArray oldCsv = "1,Line,\"old\"\n";
        QVERIFY(writeAll(path("ro/p.jpg"), oldPicture));
        QVERIFY(writeAll(path("ro/list.csv"), oldCsv));
        // Without write permission on the folder no entry can be created or renamed in it, so a
        // new file cannot take the place of an old one.
        QVERIFY(QFile::setPermissions(path("ro"), QFile::ReadOwner | QFile::ExeOwner));

        // Both start as true, so the checks for failure below pass only if the writes themselves
        // returned false.
        bool pictureOk = true, csvOk = true;
        QString pictureError, csvError;
        const QImage picture = sample();
        {
            // A user who overrides permissions, such as root, could write to the folder anyway.
            // The block limits the guard to the two writes, and the results are checked after it.
            Unprivileged guard;
            if (!guard.isActive())
                QSKIP("cannot give up the permission override of this user");
            pictureOk = writePicture(picture, path("ro/p.jpg"), 100, &pictureError, QByteArray(), "[1,2,3]");
            csvOk = writeCsv(path("ro/list.csv"), {{"Line", "new"}}, &csvError);
        }
        QVERIFY(!pictureOk);
        QVERIFY(!pictureError.isEmpty());
        QVERIFY(!csvOk);
        QVERIFY(!csvError.isEmpty());
        QCOMPARE(readAll(path("ro/p.jpg")), oldPicture);
        QCOMPARE(readAll(path("ro/list.csv")), oldCsv);
        QCOMPARE(QDir(path("ro")).entryList(QDir::Files).size(), 2);
    }

    void csvText_data()
    {
        QTest::addColumn<QList<CsvRow>>("rows");
        QTest::addColumn<QString>("text");
        const QString header = "No.,Type,Label\n";
        QTest::newRow("none") << QList<CsvRow>() << header;
        // A line break inside a label becomes "; ", which keeps one row on one line of the file.
        QTest::newRow("one line per row") << QList<CsvRow>({{"Line", "L: 10.5px"}, {"Cir", "R: 5px\nS: 78.5px²"}})
                                          << header + "1,Line,\"L: 10.5px\"\n2,Cir,\"R: 5px; S: 78.5px²\"\n";
        QTest::newRow("quotes doubled") << QList<CsvRow>({{"LText", "say \"hi\""}})
                                        << header + "1,LText,\"say \"\"hi\"\"\"\n";
        QTest::newRow("comma kept inside quotes") << QList<CsvRow>({{"Ang", "a, b"}}) << header + "1,Ang,\"a, b\"\n";
        // The row with the most values sets the header: two values give 3 + 2 * 3 = 9 columns.
        // Shorter rows are not filled up with commas. The break at the end of a label is dropped
        // and leaves no "; " behind. Values keep all their digits even where the label is rounded.
        QTest::newRow("values after the label")
            << QList<CsvRow>(
                   {{"Line", "Len = 1.5mm", {{"Len", 1.5, "mm"}}},
                    {"Cir", "R = 2um\nArea = 12.5664um²\n", {{"R", 2, "um"}, {"Area", 12.566370614359172, "um²"}}},
                    {"LText", "note", {}}})
            << "No.,Type,Label,Name 1,Value 1,Unit 1,Name 2,Value 2,Unit 2\n"
               "1,Line,\"Len = 1.5mm\",\"Len\",1.5,\"mm\"\n"
               "2,Cir,\"R = 2um; Area = 12.5664um²\",\"R\",2,\"um\",\"Area\",12.566370614359172,\"um²\"\n"
               "3,LText,\"note\"\n";
        // 1234567 has to come out in full and not rounded to six digits, while 1e-7 may use an
        // exponent.
        QTest::newRow("huge and tiny numbers")
            << QList<CsvRow>({{"Line", "x", {{"Len", 1234567.0, "px"}, {"Len", 1e-7, "mm"}}}})
            << "No.,Type,Label,Name 1,Value 1,Unit 1,Name 2,Value 2,Unit 2\n"
               "1,Line,\"x\",\"Len\",1234567,\"px\",\"Len\",1e-07,\"mm\"\n";
    }
    void csvText()
    {
        QFETCH(QList<CsvRow>, rows);
        QFETCH(QString, text);
        QCOMPARE(::csvText(rows), text);
    }

    // Key,value lines a spreadsheet shows in two columns, then a blank line; the
    // scale with every digit it has.
    void csvCalibrationLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("text");
        QTest::newRow("calibrated") << "10x" << 0.5 << "Calibration,\"10x\"\num per pixel,0.5\n\n";
        QTest::newRow("every digit") << "a \"b\", c" << 1.0 / 3
                                     << "Calibration,\"a \"\"b\"\", c\"\num per pixel,0.3333333333333333\n\n";
        // Without a usable scale the name is left out too, although one was passed. Both keys
        // stay, so the number of lines does not change.
        QTest::newRow("none holds") << "10x" << 0.0 << "Calibration,\"\"\num per pixel,\n\n";
        QTest::newRow("no number") << "10x" << qQNaN() << "Calibration,\"\"\num per pixel,\n\n";
    }
    void csvCalibrationLines()
    {
        QFETCH(QString, name);
        QFETCH(double, scale);
        QFETCH(QString, text);
        QCOMPARE(::csvCalibrationLines(name, scale), text);
    }

    void csvFileReplacesOldOne()
    {
        // The old file is longer than the new list, so writing over it without cutting it off
        // would leave a tail of z.
        QVERIFY(writeAll(path("list.csv"), QByteArray(500, 'z')));
        QString error;
        const QList<CsvRow> rows{{"Line", "L: 1px"}, {"Rect", "W: \"2\""}};
        QVERIFY2(writeCsv(path("list.csv"), rows, &error), qPrintable(error));
        // The three bytes in front are the UTF-8 byte order mark, by which spreadsheets recognise
        // the encoding of signs such as ².
        QCOMPARE(readAll(path("list.csv")), "\xEF\xBB\xBF" + ::csvText(rows).toUtf8());
    }

    void csvFailureIsReported()
    {
        QString error;
        QVERIFY(!writeCsv(path("nofolder/list.csv"), {{"Line", "x"}}, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(path("nofolder/list.csv")));
    }

    // Qt 5's QSaveFile::commit() reports success after a buffered write failed for
    // lack of space; the old file must survive and the file's own error be told.
    void fullDiskKeepsTheOldPicture()
    {
        SmallDisk disk(128);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        const QString path = disk.filePath("old.jpg");
        QVERIFY(writePicture(sample(), path, 100, nullptr));
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QByteArray before = old.readAll();
        old.close();
        // The disk is filled only after the old picture is stored and its bytes are kept for
        // comparison.
        QVERIFY(disk.fill());
        QImage big(800, 600, QImage::Format_RGB32);
        // The remainders keep the channels within 0 to 255 and make neighbouring pixels differ
        // strongly, so the encoded picture is far larger than the old one.
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                big.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
        QString error;
        QVERIFY(!writePicture(big, path, 100, &error, QByteArray(), QByteArray("[{\"type\":1}]")));
        QVERIFY2(error.contains("space", Qt::CaseInsensitive), qPrintable(error));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), before);
        // The label alone is 20000 bytes, so the list needs real space on the full disk. No
        // earlier list exists here, and a failed write must not leave a new one.
        QVERIFY(!writeCsv(disk.filePath("list.csv"), {{"Line", QString(20000, QLatin1Char('x'))}}, &error));
        QVERIFY2(error.contains("space", Qt::CaseInsensitive), qPrintable(error));
        QVERIFY(!QFile::exists(disk.filePath("list.csv")));
    }
};
ZORVAT_TEST(TestPictureIo)
#include "tst_pictureio.moc"
