#include "imaging/imageconvert.h"
#include "testregistry.h"

#include <QtTest>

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
        QCOMPARE(image.pixel(2, 1), qRgb(16, 32, 48));
    }

    void greyMatrixGivesIndexedImage()
    {
        cv::Mat m(2, 2, CV_8UC1, cv::Scalar(7));
        const QImage image = matToImage(m);
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QCOMPARE(image.pixelIndex(1, 1), 7);
        QCOMPARE(image.colorCount(), 256);
        QCOMPARE(image.color(7), qRgb(7, 7, 7));
        QCOMPARE(qAlpha(image.color(7)), 255);
    }

    void indexedImageGivesIndices()
    {
        QImage image(3, 2, QImage::Format_Indexed8);
        image.setColorCount(256);
        for (int i = 0; i < 256; ++i)
            image.setColor(i, qRgb(255 - i, 0, 0));  // the table must not matter
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                image.setPixel(x, y, uint(10 * y + x));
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
        const uchar *p = image.constScanLine(0);
        QCOMPARE(int(p[4]), 1);
        QCOMPARE(int(p[7]), 4);
    }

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
        QVERIFY(image.bytesPerLine() > 9);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                image.setPixel(x, y, qRgb(x, y, 100 + x + y));
        const cv::Mat m = imageToMat(image);
        QCOMPARE(m.at<cv::Vec3b>(2, 1), cv::Vec3b(103, 2, 1));

        cv::Mat big(10, 10, CV_8UC3, cv::Scalar(0, 0, 0));
        big(cv::Rect(4, 5, 3, 2)).setTo(cv::Scalar(9, 8, 7));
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
        QVERIFY(matIntoRgb32(m, image, QSize(3, 2)));
        QCOMPARE(image.size(), QSize(3, 2));
        QCOMPARE(image.pixel(0, 1), qRgb(16, 32, 48));
        QCOMPARE(image.pixel(2, 1), qRgb(255, 0, 0));
        QVERIFY(!matIntoRgb32(cv::Mat(2, 2, CV_32FC1), image));
        QVERIFY(image.isNull());
    }
};
ZORVAT_TEST(TestImageConvert)
#include "tst_imageconvert.moc"
