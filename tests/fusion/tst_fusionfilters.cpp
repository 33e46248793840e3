/*
 * Tests the sliding maximum, the two-dimensional maximum filter and the sharpness measure, each
 * with expected values worked out from its definition and against a literal version on random
 * input. The sizes are chosen around the edge cases: windows longer than the input, pictures too
 * small for one full window, and single rows or columns.
 */
#include "guidedfusion.h"
#include "literalfusion.h"
#include "testregistry.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

Q_DECLARE_METATYPE(std::vector<float>)

class TestFusionFilters : public QObject
{
    Q_OBJECT
private slots:
    void slidingWindowMax_data()
    {
        QTest::addColumn<std::vector<float>>("values");
        QTest::addColumn<int>("k");
        QTest::addColumn<std::vector<float>>("expected");
        // n values give n - k + 1 results. Here the windows (3,1,2), (1,2,5) and (2,5,4) give 3, 5
        // and 5; with k=6 on five values no window fits and the result is empty.
        QTest::newRow("k=3") << std::vector<float>{3, 1, 2, 5, 4} << 3 << std::vector<float>{3, 5, 5};
        QTest::newRow("window longer than input") << std::vector<float>{3, 1, 2, 5, 4} << 6 << std::vector<float>{};
        QTest::newRow("whole input") << std::vector<float>{3, 1, 2, 5, 4} << 5 << std::vector<float>{5};
        QTest::newRow("k=1") << std::vector<float>{2, 0, 7} << 1 << std::vector<float>{2, 0, 7};
        // The 9 must be dropped once the window has moved past it, or the second result would
        // still be 9.
        QTest::newRow("maximum leaves") << std::vector<float>{9, 1, 1, 1, 2} << 3 << std::vector<float>{9, 1, 2};
        // Results never go below -1: the first window (-5, -3) has the maximum -3 but yields -1,
        // while -0.5 passes unchanged.
        QTest::newRow("floor at -1") << std::vector<float>{-5, -3, -0.5f, -4} << 2
                                     << std::vector<float>{-1, -0.5f, -0.5f};
    }
    void slidingWindowMax()
    {
        QFETCH(std::vector<float>, values);
        QFETCH(int, k);
        QFETCH(std::vector<float>, expected);
        // The leading :: is needed because this slot has the same name and would hide the function
        // under test.
        QCOMPARE(::slidingWindowMax(values, k), expected);
        QCOMPARE(literal::slidingWindowMax(values, k), expected);
    }

    void slidingWindowMaxMatchesScan()
    {
        cv::RNG rng(11);
        for (int round = 0; round < 200; ++round) {
            std::vector<float> v(size_t(rng.uniform(1, 60)));
            for (float &x : v)
                x = float(rng.uniform(-3, 6));  // many ties and values below -1
            // Lengths run from 1 to 59 and k from 1 to 14, so some rounds have a window longer
            // than the input and expect an empty result from both.
            const int k = rng.uniform(1, 15);
            QCOMPARE(::slidingWindowMax(v, k), literal::slidingWindowMax(v, k));
        }
    }

    void localMaxFilter20x20()
    {
        cv::Mat src(20, 20, CV_32F);
        cv::randu(src, 0.0f, 100.0f);
        cv::Mat dst;
        localMaxFilter(src, dst, 5);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                // Pixels closer than r to an edge keep their source value. Row 5 is the first with
                // a full window (rows 0 to 10) and row 14 the last (rows 9 to 19).
                const bool frame = y < 5 || y >= 15 || x < 5 || x >= 15;
                double expected = src.at<float>(y, x);
                if (!frame)
                    cv::minMaxLoc(src(cv::Rect(x - 5, y - 5, 11, 11)), nullptr, &expected);
                QCOMPARE(dst.at<float>(y, x), float(expected));
            }
        }
        QVERIFY(dst.data != src.data);
    }

    void localMaxFilterMatchesScan_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("r");
        // A full window needs 2r+1 pixels each way. With r=5, 10 rows or 9 columns leave nothing
        // to filter, 11 x 11 leaves just the centre pixel, and r=0 makes each pixel its own
        // window.
        QTest::newRow("2r rows") << 10 << 30 << 5;
        QTest::newRow("2r+1") << 11 << 11 << 5;
        QTest::newRow("narrow") << 40 << 9 << 5;
        QTest::newRow("odd") << 37 << 53 << 5;
        QTest::newRow("r=0") << 7 << 8 << 0;
        QTest::newRow("r=3") << 31 << 17 << 3;
    }
    void localMaxFilterMatchesScan()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(int, r);
        cv::Mat src(rows, cols, CV_32F);
        // The range reaches below -1 on purpose: a floor like that of slidingWindowMax would show
        // here if just one of the two versions had it.
        cv::randu(src, -3.0f, 5.0f);
        cv::Mat fast, scan;
        localMaxFilter(src, fast, r);
        literal::localMaxFilter(src, scan, r);
        QCOMPARE(cv::countNonZero(fast != scan), 0);
    }

    void sharpnessMatchesFloatSobel_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::newRow("1x1") << 1 << 1;
        QTest::newRow("1 row") << 1 << 17;
        QTest::newRow("1 column") << 23 << 1;
        QTest::newRow("2x2") << 2 << 2;
        QTest::newRow("odd") << 101 << 67;
        QTest::newRow("frame") << 480 << 640;
    }
    void sharpnessMatchesFloatSobel()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        cv::Mat image(rows, cols, CV_8UC3);
        cv::randu(image, 0, 256);
        QCOMPARE(imageSharpness(image), literal::imageSharpness(image));
    }

    void flatImageHasNoSharpness() { QCOMPARE(imageSharpness(cv::Mat(30, 40, CV_8UC3, cv::Scalar(90, 90, 90))), 0.0); }

    void sharpnessOfStepEdge()
    {
        // One vertical step of 100 grey levels: each of the rows sees |gx| = 400
        // in the two columns beside the edge.
        cv::Mat image(10, 10, CV_8UC3, cv::Scalar(0, 0, 0));
        // Columns 5 to 9 become bright, so the step lies between columns 4 and 5.
        image.colRange(5, 10).setTo(cv::Scalar(100, 100, 100));
        // The Sobel weights 1+2+1 times 100 give 400. All rows are alike, so there is no vertical
        // gradient, and the sum 8000 divided by 1e6 is 0.008.
        QCOMPARE(imageSharpness(image), 10 * 2 * 400 / 1e6);
    }
};
ZORVAT_TEST(TestFusionFilters)
#include "tst_fusionfilters.moc"
