// How much the picture changed between frames: the measure that tells the
// focus series when the lens has come to rest.
#include "camera/framechange.h"
#include "testregistry.h"

#include <QtTest>
#include <opencv2/imgproc.hpp>

namespace {
// A textured picture, so that shifting it changes it.
cv::Mat texture(cv::Size size, int seed = 1)
{
    // An eighth of the size plus one, so 640x480 starts as 81x61 and a side shorter than 8 still
    // gets one pixel. Enlarging it linearly makes soft blobs with slopes between them, and those
    // slopes turn a small shift into a change.
    cv::Mat small(size.height / 8 + 1, size.width / 8 + 1, CV_8UC3);
    // The fixed seed makes equal calls return equal pictures, so the results repeat from run to
    // run.
    cv::RNG(seed).fill(small, cv::RNG::UNIFORM, 0, 255);
    cv::Mat big;
    cv::resize(small, big, size, 0, 0, cv::INTER_LINEAR);
    return big;
}
}  // namespace

class TestFrameChange : public QObject
{
    Q_OBJECT
private slots:
    void firstFrameAndOtherSizesHaveNothingToCompare()
    {
        // A negative result means that there was no earlier frame to compare with, while 0 is a
        // real measurement of two equal frames.
        FrameChangeMeter meter;
        const cv::Mat a = texture({640, 480});
        QVERIFY(meter.add(a) < 0);
        QCOMPARE(meter.add(a), 0.0);
        QVERIFY(meter.add(texture({320, 240})) < 0);
        QVERIFY(meter.add(cv::Mat()) < 0);
        // The 640x480 frame from the start no longer counts: a smaller and an empty frame came
        // between, so this one is a first frame again. clear() has the same effect below.
        QVERIFY(meter.add(a) < 0);
        meter.clear();
        QVERIFY(meter.add(a) < 0);
        QCOMPARE(meter.add(a), 0.0);
    }

    // The change is in grey levels: a uniform step of 10 is 10.
    void changeIsInGreyLevels_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("640x480") << QSize(640, 480);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("smaller than the copy") << QSize(100, 60);
    }
    void changeIsInGreyLevels()
    {
        QFETCH(QSize, size);
        const cv::Size s(size.width(), size.height());
        FrameChangeMeter meter;
        const cv::Mat a(s, CV_8UC3, cv::Scalar(100, 100, 100));
        meter.add(a);
        // An even picture stays even when it is reduced, so the mean difference is 110 - 100 = 10
        // at every size; the tolerance covers floating-point rounding.
        QVERIFY(std::abs(meter.add(cv::Mat(s, CV_8UC3, cv::Scalar(110, 110, 110))) - 10.0) < 1e-6);
        cv::Mat copy;
        FrameChangeMeter::reduce(a, copy);
        // Reducing never enlarges: a frame narrower than the copy keeps its own width, as the 100
        // pixel row checks.
        QCOMPARE(copy.cols, std::min(FrameChangeMeter::width, s.width));
        QCOMPARE(copy.type(), CV_32F);
    }

    // A picture moved by a pixel changes far more than one with pixel noise.
    void motionStandsOutOfNoise()
    {
        const cv::Mat a = texture({1920, 1080});
        // The noise lies around 0, so half of it is negative. It is added in signed 16 bits, since
        // an 8-bit matrix would cut those values to 0 and merely brighten the picture.
        cv::Mat moved, noisy, noise(a.size(), CV_16SC3);
        // The matrix shifts by 2 in x and 0 in y. Repeating the border avoids a black strip, which
        // would add a change of its own.
        cv::warpAffine(a, moved, cv::Matx23d(1, 0, 2, 0, 1, 0), a.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        cv::randn(noise, 0, 3);
        a.convertTo(noisy, CV_16SC3);
        noisy += noise;
        noisy.convertTo(noisy, CV_8UC3);
        // One meter for each comparison, because a meter compares with the frame added last: with
        // a shared one the noisy frame would be measured against the moved one.
        FrameChangeMeter m1, m2;
        m1.add(a);
        m2.add(a);
        const double motion = m1.add(moved), pixelNoise = m2.add(noisy);
        QVERIFY2(motion > 3 * pixelNoise, qPrintable(QString("motion %1, noise %2").arg(motion).arg(pixelNoise)));
    }

    void restLevelIgnoresTheMovingLens_data()
    {
        QTest::addColumn<QList<double>>("changes");
        QTest::addColumn<double>("level");
        // The expected levels are the lowest peak among runs of three neighbours. In the second
        // row 0.1, 0.12, 0.11 peaks at 0.12, and in the third each run contains a 3. A -1 may not
        // be part of a run, and with fewer than three values the answer is -1.
        QTest::newRow("at rest") << QList<double>{0.1, 0.2, 0.1, 0.15} << 0.2;
        QTest::newRow("lens moving, then at rest") << QList<double>{3, 4, 5, 4, 0.1, 0.12, 0.11, 2, 3} << 0.12;
        QTest::newRow("a calm pair is too short") << QList<double>{3, 0.1, 0.1, 3, 3, 3} << 3.0;
        QTest::newRow("unknown breaks a stretch") << QList<double>{0.1, -1, 0.1, 0.1, 5, 5, 5} << 5.0;
        QTest::newRow("too few") << QList<double>{0.1, 0.1} << -1.0;
    }
    void restLevelIgnoresTheMovingLens()
    {
        QFETCH(QList<double>, changes);
        QFETCH(double, level);
        const std::vector<double> list(changes.begin(), changes.end());
        QCOMPARE(FrameChangeMeter::restLevel(list), level);
    }
};

ZORVAT_TEST(TestFrameChange)
#include "tst_framechange.moc"
