// Opening pictures from files nobody vouches for: content types other than BMP,
// JPEG and PNG, headers that promise gigapixels, FIFOs and directories, and a
// file replaced again and again while it is being opened.
#include "imaging/pictureio.h"
#include "page/showwidget.h"
#include "pagehelpers.h"
#include "testregistry.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// Encodes the image in memory. QBuffer writes straight into `bytes`, so the array is complete when
// it is returned, and the helpers below can patch its header.
QByteArray encoded(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

// Overwrites two bytes in place, high byte first, as JPEG stores its sizes. The array must already
// reach `at + 1`. 30000 is 0x7530 and is stored as 75 30.
void putBE16(QByteArray &b, int at, int v)
{
    b[at] = char((v >> 8) & 0xFF);
    b[at + 1] = char(v & 0xFF);
}

// The same for four bytes with the low byte first, as BMP needs: 20000 is 0x4E20 and is stored as
// 20 4E 00 00.
void putLE32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The checksum PNG puts after each chunk, worked out bit by bit: it starts at all ones, takes in
// the data low bit first and is inverted at the end.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        // Without the cast a byte above 0x7F would be sign-extended where char is signed, and
        // would flip the upper 24 bits too.
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small JPEG whose frame header claims w x h.
QByteArray jpegClaiming(int w, int h)
{
    // A real encoding is patched, so everything but the claimed size stays well formed. After the
    // two marker bytes of the frame header come a two-byte length and one byte of precision. That
    // puts the height at +5 and the width at +7, height first.
    QByteArray b = encoded(grey({16, 16}), "jpg");
    const int sof = b.indexOf("\xFF\xC0");
    putBE16(b, sof + 5, h);
    putBE16(b, sof + 7, w);
    return b;
}

// A small PNG whose IHDR claims w x h. The signature takes 8 bytes and the chunk length 4, so the
// chunk type is at 12, the width at 16 and the height at 20, both high byte first.
QByteArray pngClaiming(quint32 w, quint32 h)
{
    QByteArray b = encoded(grey({16, 16}), "png");
    for (int i = 0; i < 4; ++i) {
        b[16 + i] = char((w >> (24 - 8 * i)) & 0xFF);
        b[20 + i] = char((h >> (24 - 8 * i)) & 0xFF);
    }
    // The checksum covers the chunk type and its data, 4 + 13 = 17 bytes from 12, and is stored
    // right behind them at 29. It is computed anew, since otherwise the file could be turned down
    // for a bad checksum and not for its size.
    const quint32 crc = crc32(b.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        b[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    return b;
}

// A small BMP whose info header claims w x h, at 18 and 22. BMP has no header checksum, so nothing
// else has to be adjusted.
QByteArray bmpClaiming(int w, int h)
{
    QByteArray b = encoded(grey({16, 16}), "bmp");
    putLE32(b, 18, quint32(w));
    putLE32(b, 22, quint32(h));
    return b;
}

QImage filled(QRgb colour)
{
    QImage img(32, 24, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}
}  // namespace

class TestPictureOpen : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Writes a file into the temporary directory and returns its path, or an empty string when it
    // can't be opened or written in full. Truncate matters because each row of refused() reuses
    // the name x.jpg: a longer file from the row before would leave its tail.
    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    void refused_data()
    {
        // An empty reason accepts whatever message comes, as long as there is one. It is used
        // where the test does not fix which check has to refuse the file.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QString notPicture = QString::fromUtf8("不是 BMP、JPEG 或 PNG 图片");
        const QString tooLarge = QString::fromUtf8("图片过大");
        // The lengths are given because the data holds zero bytes, at which a plain literal would
        // end. The header claims 0x2710 = 10000 pixels each way.
        QTest::newRow("GIF named .jpg") << QByteArray("GIF89a\x10\x27\x10\x27\xf0\0\0", 13) + QByteArray(134, '\0')
                                        << notPicture;
        QTest::newRow("text") << QByteArray("hello, not a picture\n") << notPicture;
        QTest::newRow("empty") << QByteArray() << notPicture;
        QTest::newRow("JPEG claiming 30000x30000") << jpegClaiming(30000, 30000) << tooLarge;
        // 49 million pixels must be refused, while largestCameraFrameOpens() needs 12 million to
        // pass: a changed limit has to stay between these.
        QTest::newRow("JPEG claiming 7000x7000") << jpegClaiming(7000, 7000) << tooLarge;
        QTest::newRow("PNG claiming 100000x100000") << pngClaiming(100000, 100000) << QString();
        QTest::newRow("PNG claiming 8000x8000") << pngClaiming(8000, 8000) << tooLarge;
        QTest::newRow("BMP claiming 20000x20000") << bmpClaiming(20000, 20000) << QString();
        QTest::newRow("JPEG cut after its signature") << QByteArray("\xFF\xD8\xFF\xE0", 4) << QString();
    }
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = put("x.jpg", bytes);
        QVERIFY(!path.isEmpty());
        PictureFile file;
        QString error;
        QVERIFY(!readPictureFile(path, &file, &error));
        QVERIFY(!error.isEmpty());
        if (!reason.isEmpty())
            QVERIFY2(error.contains(reason), qPrintable(error));
        // A refused file must leave no half-decoded picture in the result.
        QVERIFY(file.picture.isNull());
        // The header alone is refused as well.
        QSize size;
        // A string of its own, so that the message of the full read above can't satisfy the checks
        // on this one.
        QString sizeError;
        QVERIFY(!readPictureSize(path, &size, &sizeError));
        QVERIFY(!sizeError.isEmpty());
        if (!reason.isEmpty())
            QVERIFY2(sizeError.contains(reason), qPrintable(sizeError));

        ShowWidget page(nullptr, false);
        QVERIFY(!page.loadImage(path));
        QVERIFY(page.picture().isNull());
    }

    void largestCameraFrameOpens()
    {
        const QString path = put("big.jpg", encoded(grey({4000, 3000}), "jpg"));
        PictureFile file;
        QString error;
        QVERIFY2(readPictureFile(path, &file, &error), qPrintable(error));
        QCOMPARE(file.picture.size(), QSize(4000, 3000));
        QSize size;
        QVERIFY2(readPictureSize(path, &size, &error), qPrintable(error));
        QCOMPARE(size, QSize(4000, 3000));
    }

    void contentDecidesNotTheName()
    {
        const QString path = put("really-a-png.jpg", encoded(filled(qRgb(200, 0, 0)), "png"));
        PictureFile file;
        QVERIFY(readPictureFile(path, &file));
        // PNG is lossless, so the colour can be compared exactly.
        QCOMPARE(file.picture.pixel(3, 3), qRgb(200, 0, 0));
    }

    void notRegularFilesAreRefused()
    {
        const QString fifo = dir.filePath("pipe.jpg");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        const QString reason = QString::fromUtf8("不是普通文件");
        // Without a writer this returns at once instead of waiting for one.
        QString error;
        QVERIFY(!readPictureFile(fifo, nullptr, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!readPictureSize(fifo, nullptr, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(QDir(dir.path()).mkdir("folder.png"));
        QVERIFY(!readPictureFile(dir.filePath("folder.png"), nullptr, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!readPictureFile(dir.filePath("missing.png"), nullptr, &error));
        QVERIFY(!error.isEmpty());
    }

    void oversizedFileIsRefusedUnread()
    {
        const QString path = dir.filePath("huge.png");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One byte over the limit. The content is all zeros and no picture either, so the message
        // about the file's size shows that this check comes before any look at the content.
        QVERIFY(f.resize(maxPictureFileBytes + 1));  // sparse: costs no disk
        f.close();
        QString error;
        QVERIFY(!readPictureFile(path, nullptr, &error));
        QVERIFY2(error.contains(QString::fromUtf8("文件过大")), qPrintable(error));
    }

    // Picture and measurements come from one read: a file replaced while it opens
    // never gives one version's picture with the other's measurements.
    void replacedWhileOpeningStaysConsistent()
    {
        QString error;
        const QString red = dir.filePath("red.src"), blue = dir.filePath("blue.src");
        // The two versions differ in colour and in the text of their records, so picture and
        // measurements can each be traced to the version they came from.
        QVERIFY(writePicture(filled(qRgb(255, 0, 0)), red, 100, &error, "png", "[{\"type\":1,\"red\":1}]"));
        QVERIFY(
            writePicture(filled(qRgb(0, 0, 255)), blue, 100, &error, "png", "[{\"type\":1,\"blue\":1},{\"type\":2}]"));
        const QString target = dir.filePath("swapped.png");
        // The target has to exist before the first read; from then on it is only ever replaced.
        QVERIFY(QFile::copy(red, target));
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            const QByteArray tmp = QFile::encodeName(dir.filePath("swap.tmp"));
            const QByteArray to = QFile::encodeName(target);
            const QByteArray sources[] = {QFile::encodeName(red), QFile::encodeName(blue)};
            for (int i = 0; !stop; ++i) {
                ::unlink(tmp.constData());
                // The new version is linked under a temporary name and then renamed over the
                // target. The rename is atomic, so a reader opens one whole version or the other
                // and never finds the name gone. link() fails if the temporary name exists, hence
                // the unlink before it.
                if (::link(sources[i % 2].constData(), tmp.constData()) == 0)
                    std::rename(tmp.constData(), to.constData());
            }
        });
        int mixed = 0, opened = 0;
        for (int i = 0; i < 1500; ++i) {
            PictureFile file;
            // A read that fails during a swap is allowed and not counted; the test is about reads
            // that succeed.
            if (!readPictureFile(target, &file))
                continue;
            ++opened;
            const bool redPicture = qRed(file.picture.pixel(1, 1)) > 128;
            const bool redDocument = file.measurements.contains("\"red\"");
            // Adds 1 when picture and measurements disagree about being red.
            mixed += redPicture != redDocument;
        }
        // The thread loops until it sees this, so it must come before join(). The checks wait
        // until after the join, because a failing one returns at once and would destroy a thread
        // that is still running.
        stop = true;
        swapper.join();
        // Without one successful read, a count of zero mixed ones would prove nothing.
        QVERIFY(opened > 0);
        QCOMPARE(mixed, 0);
    }
};
ZORVAT_TEST(TestPictureOpen)
#include "tst_pictureopen.moc"
