/*
 * Checks the image fusion in two ways: against a literal reference version, and through properties
 * that need no reference, such as a tie going to the first image or a fused series being sharper
 * than its frames. The comparing tests build a list of frames and pass it to compareWithLiteral,
 * which runs both versions, demands the same winner for each pixel and allows the pictures to
 * differ by one grey level. Random frames use fixed seeds, so a failure repeats. CoutCapture takes
 * what the fusion prints, and one test examines that text.
 */
#include "coutcapture.h"
#include "focusstack.h"
#include "guidedfusion.h"
#include "fusionkernels.h"
#include "imagefuser.h"
#include "literalfusion.h"
#include "testregistry.h"

#include <QRegularExpression>
#include <QtTest>

#include <opencv2/imgproc.hpp>

namespace {

cv::Mat randomImage(int rows, int cols, int seed)
{
    // The braces matter: with round brackets this line would declare a function named rng instead
    // of a generator.
    cv::RNG rng{uint64(seed)};
    cv::Mat m(rows, cols, CV_8UC3);
    // The upper bound is exclusive, so 256 gives the full byte range 0 to 255.
    rng.fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

}  // namespace

class TestFuseImages : public QObject
{
    Q_OBJECT
private slots:
    // The production fusion must pick the same pixels as the step-by-step
    // version and may differ by one grey level on very few pixels only.
    void matchesLiteral_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("kind");
        const QList<QSize> sizes{{11, 11}, {12, 11}, {15, 16}, {16, 15}, {31, 17}, {57, 101}, {121, 160}, {257, 333}};
        for (const QSize &s : sizes) {
            for (int kind = 0; kind < 3; ++kind) {
                const char *names[] = {"random", "focus", "mixed"};
                // The width goes into the rows column and the height into cols, so {57, 101} is a
                // picture of 57 rows and 101 columns, and the name reads rows x columns.
                QTest::newRow(qPrintable(QStringLiteral("%1x%2 %3").arg(s.width()).arg(s.height()).arg(names[kind])))
                    << s.width() << s.height() << kind;
            }
        }
    }
    void matchesLiteral()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(int, kind);
        cv::Mat a, b;
        if (kind == 0) {
            // The two seeds differ for each size, so the frames are unrelated noise: 11 x 11 gives
            // seeds 88 and 45.
            a = randomImage(rows, cols, rows * 7 + cols);
            b = randomImage(rows, cols, rows * 3 + cols + 1);
        } else if (kind == 1) {
            const cv::Mat specimen = texturedSpecimen(rows, cols, rows + cols);
            a = focusFrame(specimen, 0);
            b = focusFrame(specimen, 2);
        } else {
            a = randomImage(rows, cols, 5);
            cv::GaussianBlur(a, b, cv::Size(0, 0), 1.5);
            // The lower half of b stays a blurred copy of a, where a has more detail; the upper
            // half becomes independent noise. With 11 rows, rows 0 to 4 are replaced. The copy
            // lands in b itself because size and type already match the row range.
            randomImage(rows, cols, 6).rowRange(0, rows / 2).copyTo(b.rowRange(0, rows / 2));
        }
        compareWithLiteral({a, b});
    }

    void matchesLiteralOnFrameSize()
    {
        const cv::Mat specimen = texturedSpecimen(1080, 1920, 3);
        compareWithLiteral({focusFrame(specimen, 1), focusFrame(specimen, 0)});
    }

    // The baseline loops (CPUs without AVX2) must give the same result.
    void baselineLoopsMatchLiteral()
    {
        fusionkernels::useAvx2(false);
        const cv::Mat specimen = texturedSpecimen(123, 211, 8);
        compareWithLiteral({focusFrame(specimen, 2), focusFrame(specimen, 0)});
        compareWithLiteral({randomImage(17, 29, 1), randomImage(17, 29, 2)});
        // 1 x 1 and 2 x 5 have no pixel with a complete 3 x 3 neighbourhood, so these sizes
        // exercise the border handling alone.
        for (const cv::Mat &m : {randomImage(1, 1, 3), randomImage(2, 5, 4), randomImage(31, 77, 5)})
            QCOMPARE(imageSharpness(m), literal::imageSharpness(m));
        fusionkernels::useAvx2(true);  // back to what the CPU offers
    }

    void matchesLiteralForThreeImages()
    {
        const cv::Mat specimen = texturedSpecimen(90, 130, 9);
        compareWithLiteral(focusSeries(specimen));
    }

    // Keeping the first image's maps between calls must not change anything.
    void reusedMapsGiveSameResult()
    {
        const cv::Mat specimen = texturedSpecimen(100, 140, 4);
        const std::vector<cv::Mat> series = focusSeries(specimen);
        CoutCapture quiet;
        ImageFuser kept;
        cv::Mat first, second, fresh;
        // This call is there to leave the maps of series[0] in the fuser. The next one passes the
        // same first image with another partner and must match a fuser that has never seen either.
        kept.fuse({series[0], series[1]}, first);
        kept.fuse({series[0], series[2]}, second);
        ImageFuser other;
        other.fuse({series[0], series[2]}, fresh);
        QCOMPARE(cv::norm(second, fresh, cv::NORM_INF), 0.0);
    }

    void identicalFramesGiveFirstImage()
    {
        const cv::Mat a = texturedSpecimen(64, 80, 1);
        CoutCapture quiet;
        cv::Mat out, winners;
        // The clone has equal pixels in separate memory, so the tie is decided by content. A tie
        // must give index 0 everywhere.
        ImageFuser().fuse({a, a.clone()}, out, &winners);
        QCOMPARE(cv::countNonZero(winners), 0);
        QCOMPARE(cv::norm(out, a, cv::NORM_INF), 0.0);
        QVERIFY(imageSharpness(out) <= imageSharpness(a) + 2.0);
    }

    void flatPairGoesToFirstImage()
    {
        // Neither frame has any detail, and the second is brighter: brightness alone must not win
        // a pixel.
        const cv::Mat a(40, 50, CV_8UC3, cv::Scalar(10, 20, 30));
        const cv::Mat b(40, 50, CV_8UC3, cv::Scalar(200, 100, 50));
        CoutCapture quiet;
        cv::Mat out, winners;
        ImageFuser().fuse({a, b}, out, &winners);
        QCOMPARE(cv::countNonZero(winners), 0);
        QCOMPARE(cv::norm(out, a, cv::NORM_INF), 0.0);
    }

    void fusedStackIsSharperThanEveryFrame()
    {
        const cv::Mat specimen = texturedSpecimen(240, 360, 2);
        const std::vector<cv::Mat> series = focusSeries(specimen);
        CoutCapture quiet;
        cv::Mat out;
        fuseImages(series, out);
        const double fused = imageSharpness(out);
        // Sharpness is a gradient sum divided by 1e6, so the margin of 2.0 means two million, or
        // about 23 for each of the 86400 pixels.
        for (const cv::Mat &frame : series)
            QVERIFY2(fused > imageSharpness(frame) + 2.0,
                     qPrintable(QStringLiteral("fused %1, frame %2").arg(fused).arg(imageSharpness(frame))));
    }

    void timingLinesOnStandardOutput()
    {
        const cv::Mat specimen = texturedSpecimen(60, 90, 5);
        // Declared outside the block so that the text outlives the capture, which has ended before
        // QVERIFY2 may print a failure.
        std::string text;
        {
            CoutCapture capture;
            cv::Mat out;
            fuseImages({focusFrame(specimen, 0), focusFrame(specimen, 2)}, out);
            text = capture.text();
        }
        // Also accepts exponents, as in 1.2e-05, which a stream prints for very short times.
        const QString number = QStringLiteral("[-+0-9.e]+");
        // The single arg() fills each %1. The \n in the middle is a real line break, after which
        // the text goes on with "orm".
        const QRegularExpression pattern(
            QStringLiteral("^S-running time %1 sec\\.P-running time %1 sec\\.P-running time %1 像素"
                           "Wbd-running time %1 sec\\.\norm-running time %1 sec\\.lastF-running time %1 sec\\.$")
                .arg(number));
        QVERIFY2(pattern.match(QString::fromStdString(text)).hasMatch(), text.c_str());
    }

private:
    // Runs both versions on the same images and compares winners first, then pixels. A failed
    // check returns from this helper only, so a test that calls it twice still makes the second
    // call.
    static void compareWithLiteral(const std::vector<cv::Mat> &images)
    {
        cv::Mat expected, actual, winners;
        std::vector<cv::Mat> decisions;
        {
            CoutCapture quiet;
            literal::fuseImages(images, expected, &decisions);
            ImageFuser().fuse(images, actual, &winners);
        }
        for (size_t i = 0; i < decisions.size(); ++i) {
            // winners holds an image index per pixel, while the literal version gives one float
            // map per image. Both become 0/255 masks here, so they can be compared image by image.
            cv::Mat mine = winners == int(i);
            cv::Mat theirs = decisions[i] > 0.5f;
            QCOMPARE(cv::countNonZero(mine != theirs), 0);
        }
        cv::Mat diff;
        cv::absdiff(expected, actual, diff);
        double worst = 0;
        // minMaxLoc takes a single channel when searching, hence the reshape, which lines up the
        // three channels without copying.
        cv::minMaxLoc(diff.reshape(1), nullptr, &worst);
        QVERIFY2(worst <= 1.0, qPrintable(QStringLiteral("difference %1").arg(worst)));
        int differing = 0;
        // A pixel counts once, however many of its channels differ.
        for (int y = 0; y < diff.rows; ++y)
            for (int x = 0; x < diff.cols; ++x)
                differing += diff.at<cv::Vec3b>(y, x) != cv::Vec3b(0, 0, 0);
        const double share = double(differing) / double(diff.total());
        // The limit depends on the size: one pixel of 11 x 11 is already 0.8 %, so small pictures
        // must match exactly, whereas 1080 x 1920 may have up to 2073 differing pixels.
        QVERIFY2(share < 0.001, qPrintable(QStringLiteral("%1 of the pixels differ").arg(share)));
    }
};
ZORVAT_TEST(TestFuseImages)
#include "tst_fuseimages.moc"
