/*
 * Publishes small OpenCV frames to a FrameHandoff and reads them back as QImage, with producer and
 * receiver played in turn by one thread. publish() converts and scales a frame into a buffer and
 * tells whether the receiver needs a notice, latest() gives the newest image, and acknowledge()
 * makes the next notice due. Images share the buffers with the handoff, so the later tests check
 * both sides of that: a held image keeps its pixels, and released buffers are used again. The
 * scaler is also called directly and compared with OpenCV.
 */
#include "camera/framehandoff.h"
#include "testregistry.h"

#include <QPixmap>
#include <QtTest>
#include <opencv2/imgproc.hpp>

namespace {
// Takes width before height, while cv::Mat wants rows first. The colour is in blue, green, red
// order, so {7, 8, 9} reads back as qRgb(9, 8, 7).
cv::Mat solid(int w, int h, const cv::Scalar &bgr)
{
    return cv::Mat(h, w, CV_8UC3, bgr);
}
}  // namespace

class TestFrameHandoff : public QObject
{
    Q_OBJECT
private slots:
    void notifiesOnceUntilAcknowledged()
    {
        FrameHandoff h;
        QVERIFY(h.latest().isNull());
        QVERIFY(h.publish(solid(8, 8, {1, 2, 3})));
        // This frame replaces the first one although the answer is false: a notice is already on
        // its way, and a second would only queue up behind it.
        QVERIFY(!h.publish(solid(8, 8, {4, 5, 6})));
        QVERIFY(!h.publish(solid(8, 8, {7, 8, 9})));
        // The receiver always finds the newest frame.
        QCOMPARE(h.latest().pixel(0, 0), qRgb(9, 8, 7));
        h.acknowledge();
        QVERIFY(h.publish(solid(8, 8, {1, 1, 1})));
    }

    void convertsToOpaqueRgb32_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("blue-green-red") << int(CV_8UC3) << qRgb(30, 20, 10);
        QTest::newRow("grey") << int(CV_8UC1) << qRgb(10, 10, 10);
        QTest::newRow("with alpha") << int(CV_8UC4) << qRgb(30, 20, 10);
    }
    void convertsToOpaqueRgb32()
    {
        QFETCH(int, type);
        FrameHandoff h;
        // The alpha given here is 0, so the 255 checked below has to come from the conversion. A
        // grey matrix uses just the first value, 10, and a three-channel one ignores the fourth.
        h.publish(cv::Mat(6, 10, type, cv::Scalar(10, 20, 30, 0)));
        const QImage image = h.latest();
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(10, 6));
        QTEST(image.pixel(9, 5), "expected");
        // pixel() of an RGB32 image hides the alpha byte; the pixmap made from it does not.
        QCOMPARE(int(image.constScanLine(5)[4 * 9 + 3]), 255);
    }

    // The serial scaler picks the same pixels as OpenCV's nearest-exact resize.
    void scalesLikeOpenCv_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        // A factor of 1920 / 1500 = 1.28 makes the source columns fall between whole pixels, where
        // a different rounding rule would pick a neighbour.
        QTest::newRow("1920x1080 to the live area") << int(CV_8UC3) << QSize(1920, 1080) << QSize(1500, 843);
        QTest::newRow("4000x3000 down") << int(CV_8UC3) << QSize(4000, 3000) << QSize(1133, 850);
        QTest::newRow("odd sizes up") << int(CV_8UC3) << QSize(37, 23) << QSize(101, 64);
        QTest::newRow("grey") << int(CV_8UC1) << QSize(641, 479) << QSize(320, 241);
        QTest::newRow("with alpha") << int(CV_8UC4) << QSize(300, 200) << QSize(299, 201);
        QTest::newRow("same size") << int(CV_8UC3) << QSize(64, 48) << QSize(64, 48);
    }
    void scalesLikeOpenCv()
    {
        QFETCH(int, type);
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        cv::Mat frame(from.height(), from.width(), type);
        cv::randu(frame, 0, 255);
        cv::Mat scaled, expected;
        cv::resize(frame, scaled, cv::Size(to.width(), to.height()), 0, 0, cv::INTER_NEAREST_EXACT);
        // Four channels need no colour conversion, marked by -1. Their random alpha is then forced
        // to 255 by the OR below, as the scaler's output is opaque.
        const int code = frame.channels() == 1 ? cv::COLOR_GRAY2BGRA : frame.channels() == 3 ? cv::COLOR_BGR2BGRA : -1;
        if (code >= 0)
            cv::cvtColor(scaled, expected, code);
        else
            cv::bitwise_or(scaled, cv::Scalar(0, 0, 0, 255), expected);
        cv::Mat out(to.height(), to.width(), CV_8UC4);
        std::vector<int> columns;
        scaleIntoBgraSerial(frame, out, columns);
        // The infinity norm is the largest difference in any channel of any pixel, so 0 demands
        // equality byte for byte.
        QCOMPARE(cv::norm(out, expected, cv::NORM_INF), 0.0);
    }

    void scalesToTheDisplaySize()
    {
        FrameHandoff h;
        h.setDisplaySize(QSize(40, 10));
        cv::Mat frame = solid(400, 300, {0, 0, 255});
        // The left half stays red and the right half turns blue, so opposite corners of the result
        // show whether the whole width was scaled or just a part cut out.
        frame(cv::Rect(200, 0, 200, 300)).setTo(cv::Scalar(255, 0, 0));
        h.publish(frame);
        const QImage image = h.latest();
        QCOMPARE(image.size(), QSize(40, 10));  // aspect ratio is the page's business
        QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(39, 9), qRgb(0, 0, 255));
    }

    void rejectsFramesItCannotShow()
    {
        FrameHandoff h;
        h.publish(solid(4, 4, {1, 2, 3}));
        // publish() also answers false while a notice is pending, as it is here. It is the pixel
        // of the first frame, still there at the end, that shows both frames were dropped.
        QVERIFY(!h.publish(cv::Mat(4, 4, CV_16UC3, cv::Scalar(1000))));
        QVERIFY(!h.publish(cv::Mat()));
        QCOMPARE(h.latest().pixel(0, 0), qRgb(3, 2, 1));
    }

    // A frame the GUI still holds, as image or as pixmap, is never written over.
    void heldFramesKeepTheirPixels()
    {
        FrameHandoff h;
        h.publish(solid(64, 48, {0, 0, 255}));
        const QImage heldImage = h.latest();
        h.publish(solid(64, 48, {0, 255, 0}));
        // The temporary image is gone after this line, so from here on the pixmap alone stands for
        // the green frame.
        QPixmap heldPixmap = QPixmap::fromImage(h.latest());
        // Many more frames than there are buffers in use, so a buffer wrongly taken for free would
        // be overwritten by now.
        for (int i = 0; i < 20; ++i)
            h.publish(solid(64, 48, {255, 0, 0}));
        QCOMPARE(heldImage.pixel(10, 10), qRgb(255, 0, 0));
        QCOMPARE(heldPixmap.toImage().pixel(10, 10), qRgb(0, 255, 0));
        QCOMPARE(h.latest().pixel(10, 10), qRgb(0, 0, 255));
    }

    void buffersAreReusedNotPiledUp()
    {
        FrameHandoff h;
        for (int i = 0; i < 200; ++i) {
            h.publish(solid(320, 240, cv::Scalar(i % 256, 0, 0)));
            const QImage shown = h.latest();  // a display takes each frame and lets it go
            QVERIFY(!shown.isNull());
        }
        // One buffer holds the newest frame and one can be filled next; as the image is released
        // in each round, 200 frames need no more.
        QVERIFY(h.bufferCount() <= 2);

        QList<QImage> held;
        for (int i = 0; i < 6; ++i) {
            h.publish(solid(320, 240, {1, 2, 3}));
            held << h.latest();
        }
        // Six images held at once need six separate buffers, so the pool has to grow instead of
        // waiting or overwriting.
        QVERIFY(h.bufferCount() >= 6);
        held.clear();
        for (int i = 0; i < 20; ++i)
            h.publish(solid(320, 240, {1, 2, 3}));
        // Once the images are released, further publishing must shrink the pool again; a burst of
        // held frames may not cost memory for good.
        QVERIFY(h.bufferCount() <= 5);

        // A new size retires the old buffers.
        h.setDisplaySize(QSize(100, 50));
        for (int i = 0; i < 5; ++i)
            h.publish(solid(320, 240, {1, 2, 3}));
        QVERIFY(h.bufferCount() <= 2);
        h.clear();
        QVERIFY(h.latest().isNull());
    }

    void imagesOutliveTheHandoff()
    {
        // Declared outside the block so that it lives on after the handoff is destroyed; its
        // pixels must not depend on that object.
        QImage kept;
        {
            FrameHandoff h;
            h.publish(solid(16, 16, {5, 6, 7}));
            kept = h.latest();
        }
        QCOMPARE(kept.pixel(3, 3), qRgb(7, 6, 5));
    }
};
ZORVAT_TEST(TestFrameHandoff)
#include "tst_framehandoff.moc"
