/*
 * Checks the conversions between QImage and cv::Mat in both directions, and from one QImage format
 * to another. Matrices hold colours as blue, green, red, so the expected triples appear reversed
 * next to qRgb or QColor. Beyond colours, the tests cover row padding, ownership and sharing of
 * pixel buffers, and the empty results for unsupported input. The last two hold convertedImage to
 * Qt's own result and show that it finishes while the global thread pool is fully occupied.
 */
#include "imaging/imageconvert.h"
#include "testregistry.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <atomic>

#include <opencv2/core.hpp>

#include <memory>

class TestImageConvert : public QObject
{
    Q_OBJECT
private slots:
    void rgb32FamilyGivesBgr_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("RGB32") << int(QImage::Format_RGB32);
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32);
        QTest::newRow("ARGB32_Premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("RGB888") << int(QImage::Format_RGB888);
    }
    void rgb32FamilyGivesBgr()
    {
        QFETCH(int, format);
        QImage image(2, 2, QImage::Format(format));
        // The colour is opaque, so premultiplying changes nothing and all four formats must give
        // the same matrix.
        image.fill(QColor(16, 32, 48));
        const cv::Mat m = imageToMat(image);
        QCOMPARE(m.type(), CV_8UC3);
        QCOMPARE(m.rows, 2);
        QCOMPARE(m.cols, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                QCOMPARE(m.at<cv::Vec3b>(y, x), cv::Vec3b(48, 32, 16));
    }

    void bgrMatrixGivesRgb888()
    {
        cv::Mat m(2, 3, CV_8UC3, cv::Scalar(48, 32, 16));
        const QImage image = matToImage(m);
        QCOMPARE(image.format(), QImage::Format_RGB888);
        QCOMPARE(image.size(), QSize(3, 2));
        // QImage takes x before y, cv::Mat the row first: this is the last pixel of two rows by
        // three columns.
        QCOMPARE(image.pixel(2, 1), qRgb(16, 32, 48));
    }

    void greyMatrixGivesIndexedImage()
    {
        cv::Mat m(2, 2, CV_8UC1, cv::Scalar(7));
        const QImage image = matToImage(m);
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        // pixelIndex reads the stored byte, while color(7) below reads the table. Both are
        // checked, as the picture looks grey only if entry i is the grey level i.
        QCOMPARE(image.pixelIndex(1, 1), 7);
        QCOMPARE(image.colorCount(), 256);
        QCOMPARE(image.color(7), qRgb(7, 7, 7));
        QCOMPARE(qAlpha(image.color(7)), 255);
    }

    void indexedImageGivesIndices()
    {
        QImage image(3, 2, QImage::Format_Indexed8);
        // The table must exist before the pixels are set, since setPixel refuses an index outside
        // it.
        image.setColorCount(256);
        for (int i = 0; i < 256; ++i)
            image.setColor(i, qRgb(255 - i, 0, 0));  // the table must not matter
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                image.setPixel(x, y, uint(10 * y + x));
        // The matrix must hold the stored indices, not colours. The value 10 * y + x exposes
        // swapped axes: row 1, column 2 is 12, whereas row 2, column 1 would be 21.
        const cv::Mat m = imageToMat(image);
        QCOMPARE(m.type(), CV_8UC1);
        QCOMPARE(int(m.at<uchar>(1, 2)), 12);
        QCOMPARE(int(m.at<uchar>(0, 1)), 1);
    }

    void fourChannelsCopiedAsStored()
    {
        cv::Mat m(1, 2, CV_8UC4, cv::Scalar(1, 2, 3, 4));
        const QImage image = matToImage(m);
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        // Four bytes per pixel, so p[4] is the first channel of the second pixel and p[7] its
        // fourth; finding 1 and 4 there shows that the order was kept.
        const uchar *p = image.constScanLine(0);
        QCOMPARE(int(p[4]), 1);
        QCOMPARE(int(p[7]), 4);
    }

    // Unsupported formats and empty input are reported by an empty result, which callers can test
    // with empty() or isNull().
    void unsupportedGiveEmpty()
    {
        QImage mono(8, 8, QImage::Format_Mono);
        mono.fill(0);
        QVERIFY(imageToMat(mono).empty());
        QVERIFY(imageToMat(QImage()).empty());
        QVERIFY(matToImage(cv::Mat(4, 4, CV_32FC1, cv::Scalar(1))).isNull());
        QVERIFY(matToImage(cv::Mat()).isNull());
    }

    // Odd widths pad the image rows; views into larger matrices have a step
    // that is not their width. Both must convert pixel for pixel.
    void stridesAreHonoured()
    {
        QImage image(3, 3, QImage::Format_RGB888);
        // Guards the premise of the test: three pixels take 9 bytes, but QImage aligns rows to 4
        // bytes and uses 12. Without padding, the loop below would prove nothing about strides.
        QVERIFY(image.bytesPerLine() > 9);
        // Each pixel gets its own colour, so a row read from the wrong offset shows. At x=1, y=2
        // it is (1, 2, 103), which the matrix holds as (103, 2, 1).
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                image.setPixel(x, y, qRgb(x, y, 100 + x + y));
        const cv::Mat m = imageToMat(image);
        QCOMPARE(m.at<cv::Vec3b>(2, 1), cv::Vec3b(103, 2, 1));

        cv::Mat big(10, 10, CV_8UC3, cv::Scalar(0, 0, 0));
        big(cv::Rect(4, 5, 3, 2)).setTo(cv::Scalar(9, 8, 7));
        // The view is 9 bytes wide but its rows are 30 bytes apart. Ignoring the step would pick
        // up the black surroundings from the second row on.
        const QImage view = matToImage(big(cv::Rect(4, 5, 3, 2)));
        QCOMPARE(view.size(), QSize(3, 2));
        QCOMPARE(view.pixel(2, 1), qRgb(7, 8, 9));

        cv::Mat grey(6, 6, CV_8UC1, cv::Scalar(0));
        grey(cv::Rect(1, 1, 3, 3)).setTo(5);
        const QImage greyView = matToImage(grey(cv::Rect(1, 1, 3, 3)));
        QCOMPARE(greyView.pixelIndex(2, 2), 5);
    }

    void resultsOwnTheirPixels()
    {
        // Each direction is checked after its source is gone. In the first block the image is
        // destroyed before the matrix is read, so a matrix that merely pointed at its pixels would
        // be left dangling.
        cv::Mat m;
        {
            auto image = std::make_unique<QImage>(4, 4, QImage::Format_RGB32);
            image->fill(QColor(1, 2, 3));
            m = imageToMat(*image);
        }
        QCOMPARE(m.at<cv::Vec3b>(3, 3), cv::Vec3b(3, 2, 1));

        QImage image;
        {
            cv::Mat source(4, 4, CV_8UC3, cv::Scalar(3, 2, 1));
            image = matToImage(source);
            // Blackening the source first makes a shared buffer visible as a wrong colour, instead
            // of depending on what freed memory happens to hold.
            source.setTo(cv::Scalar(0, 0, 0));
        }
        QCOMPARE(image.pixel(0, 0), qRgb(1, 2, 3));
    }

    // The reusing variant must not write into a buffer shared with an earlier
    // result (e.g. a pixmap's image).
    void reuseDetachesSharedBuffer()
    {
        cv::Mat m(2, 2, CV_8UC3, cv::Scalar(48, 32, 16));
        QImage target;
        QVERIFY(matIntoImage(m, target));
        // Copying a QImage shares its buffer until one side is written to. The second call finds a
        // target of the right size and format, yet must leave these shared pixels alone.
        const QImage kept = target;
        m.setTo(cv::Scalar(0, 0, 0));
        QVERIFY(matIntoImage(m, target));
        QCOMPARE(kept.pixel(0, 0), qRgb(16, 32, 48));
        QCOMPARE(target.pixel(0, 0), qRgb(0, 0, 0));
    }

    void rgb32ForDisplay()
    {
        cv::Mat m(4, 6, CV_8UC3, cv::Scalar(48, 32, 16));
        m(cv::Rect(3, 0, 3, 4)).setTo(cv::Scalar(0, 0, 255));
        QImage image;
        QVERIFY(matIntoRgb32(m, image));
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.pixel(0, 0), qRgb(16, 32, 48));
        // Halving 6 x 4 maps two source columns to one. The colour border at column 3 falls inside
        // target column 1, so just columns 0 and 2, each of a single colour, are compared.
        QVERIFY(matIntoRgb32(m, image, QSize(3, 2)));
        QCOMPARE(image.size(), QSize(3, 2));
        QCOMPARE(image.pixel(0, 1), qRgb(16, 32, 48));
        QCOMPARE(image.pixel(2, 1), qRgb(255, 0, 0));
        // A refused matrix must also clear the target, so that the previous picture is not taken
        // for the new one.
        QVERIFY(!matIntoRgb32(cv::Mat(2, 2, CV_32FC1), image));
        QVERIFY(image.isNull());
    }

    // Qt's own conversion, pixel for pixel, also for sizes that are not whole
    // strips and for pictures with a colour table.
    void convertedImageIsQtsConversion_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QSize>("size");
        QTest::newRow("RGB32 to RGB888") << int(QImage::Format_RGB32) << int(QImage::Format_RGB888) << QSize(1021, 767);
        QTest::newRow("RGB888 to RGB32") << int(QImage::Format_RGB888) << int(QImage::Format_RGB32) << QSize(640, 480);
        QTest::newRow("ARGB32 to grey") << int(QImage::Format_ARGB32) << int(QImage::Format_Grayscale8)
                                        << QSize(999, 333);
        QTest::newRow("RGBA64 to RGB32") << int(QImage::Format_RGBA64) << int(QImage::Format_RGB32) << QSize(300, 701);
        QTest::newRow("indexed to RGB32")
            << int(QImage::Format_Indexed8) << int(QImage::Format_RGB32) << QSize(800, 600);
        QTest::newRow("one wide row") << int(QImage::Format_RGB32) << int(QImage::Format_RGB888) << QSize(20000, 3);
        QTest::newRow("small") << int(QImage::Format_RGB32) << int(QImage::Format_RGB16) << QSize(5, 4);
        QTest::newRow("to indexed") << int(QImage::Format_RGB32) << int(QImage::Format_Indexed8) << QSize(400, 400);
    }
    void convertedImageIsQtsConversion()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QSize, size);
        QImage source(size, QImage::Format(from));
        if (source.format() == QImage::Format_Indexed8) {
            // An uneven table with distinct entries: a conversion that took the index for a grey
            // level, or mixed up channels, would not match.
            QVector<QRgb> table;
            for (int i = 0; i < 256; ++i)
                table << qRgb(255 - i, i / 2, (i * 7) & 255);
            source.setColorTable(table);
        }
        QImage pattern(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                pattern.setPixel(x, y, qRgb((x * 3 + y) & 255, (x ^ y) & 255, (y * 5) & 255));
        // Indices are written directly here. Converting the pattern to Indexed8 would let Qt
        // choose a table and replace the one set above.
        if (source.format() == QImage::Format_Indexed8) {
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    source.setPixel(x, y, uint((x + 3 * y) & 255));
        } else {
            source = pattern.convertToFormat(source.format());
        }
        // Set after the pixels because the branch above may replace the whole image. It must
        // survive the conversion, and it has its own check below since comparing two images does
        // not cover the resolution.
        source.setDotsPerMeterX(3937);
        const QImage expected = source.convertToFormat(QImage::Format(to));
        const QImage got = convertedImage(source, QImage::Format(to));
        QCOMPARE(got.format(), expected.format());
        QCOMPARE(got.size(), expected.size());
        QCOMPARE(got.dotsPerMeterX(), 3937);
        QVERIFY(got == expected);
    }

    // With every thread of Qt's global pool busy, a conversion that handed
    // work to the pool would wait for it; this one finishes on its own. Qt's
    // pooled conversions leave a late write in the caller's stack (see
    // convertedImage), which is why they are not used.
    void convertedImageNeedsNoThreadPool()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        // started counts the blocking tasks that are running; release lets them finish.
        QSemaphore started, release;
        std::atomic<int> timedOut{0};
        const int threads = pool->maxThreadCount();
        // One blocking task for each thread the pool may use, so no thread is left for anything
        // queued later.
        for (int i = 0; i < threads; ++i)
            pool->start([&] {
                started.release();
                // A safety net only, so that a regression fails instead of hanging.
                if (!release.tryAcquire(1, 60000))
                    ++timedOut;
            });
        // Waits until every blocker really runs. Converting earlier could find a free thread, and
        // the test would pass without proving anything.
        started.acquire(threads);
        QImage source(2048, 1536, QImage::Format_RGB32);
        source.fill(qRgb(10, 20, 30));
        // If this queued work and waited for it, the blockers would hold out until their 60 s
        // limit, and timedOut would no longer be 0.
        const QImage got = convertedImage(source, QImage::Format_RGB888);
        // The tasks use local variables by reference, so they must all end before this function
        // does. The release and the wait therefore come before the checks, which return early on
        // failure; without the release, waitForDone would last until the time limit.
        release.release(threads);
        pool->waitForDone();
        QCOMPARE(timedOut.load(), 0);
        // The bottom right pixel, to show that the conversion reached the end of the picture.
        QCOMPARE(got.pixel(2047, 1535), qRgb(10, 20, 30));
    }
};
ZORVAT_TEST(TestImageConvert)
#include "tst_imageconvert.moc"
