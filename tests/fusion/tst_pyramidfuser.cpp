// The pyramid fusion of a series: a frame alone comes back exactly, the
// sharper frame wins where it is sharper, nothing is taken from where a frame
// does not show its own picture, and the common area is inside every frame.
#include "focusstack.h"
#include "fusion/pyramidfuser.h"
#include "testregistry.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

Q_DECLARE_METATYPE(cv::Size)

class TestPyramidFuser : public QObject
{
    Q_OBJECT
private slots:
    void oneFrameComesBackExactly_data()
    {
        QTest::addColumn<cv::Size>("size");
        QTest::newRow("1x1") << cv::Size(1, 1);
        QTest::newRow("5x3") << cv::Size(5, 3);
        QTest::newRow("odd 37x23") << cv::Size(37, 23);
        QTest::newRow("640x480") << cv::Size(640, 480);
    }
    void oneFrameComesBackExactly()
    {
        QFETCH(cv::Size, size);
        cv::Mat frame(size, CV_8UC3);
        cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(256));
        PyramidFuser fuser;
        fuser.start(frame);
        cv::Mat out;
        fuser.compose(out);
        QCOMPARE(cv::norm(out, frame, cv::NORM_INF), 0.0);
        // The same frame again wins nothing and changes nothing.
        QCOMPARE(fuser.add(frame.clone()), int64(0));
        fuser.compose(out);
        QCOMPARE(cv::norm(out, frame, cv::NORM_INF), 0.0);
    }

    // Two halves, each sharp in one frame: the result is sharp in both and
    // equal to the sharp frame away from the seam; outside its `valid` area a
    // frame gives nothing, however sharp it is there.
    void sharpestFrameWinsInsideItsPicture()
    {
        const cv::Mat specimen = texturedSpecimen(120, 160, 9);
        cv::Mat soft;
        cv::GaussianBlur(specimen, soft, cv::Size(0, 0), 3.0);
        cv::Mat left = soft.clone(), right = soft.clone();
        specimen.colRange(0, 80).copyTo(left.colRange(0, 80));
        specimen.colRange(80, 160).copyTo(right.colRange(80, 160));
        PyramidFuser fuser;
        fuser.start(left);
        QVERIFY(fuser.add(right) > 0);
        cv::Mat out;
        fuser.compose(out);
        QVERIFY(cv::norm(out.colRange(0, 60), specimen.colRange(0, 60), cv::NORM_L1) / (60 * 120 * 3) < 0.5);
        QVERIFY(cv::norm(out.colRange(100, 160), specimen.colRange(100, 160), cv::NORM_L1) / (60 * 120 * 3) < 0.5);

        PyramidFuser masked;
        masked.start(left);
        cv::Mat valid(right.size(), CV_8U, cv::Scalar(255));
        valid.colRange(110, 160).setTo(0);
        masked.add(right, valid);
        masked.compose(out);
        // The right edge keeps the first frame's soft picture.
        QVERIFY(cv::norm(out.colRange(130, 160), left.colRange(130, 160), cv::NORM_L1) / (30 * 120 * 3) < 1.0);
        QCOMPARE(cv::countNonZero(masked.commonArea().colRange(110, 160)), 0);
    }

    // The crop keeps an upright rectangle that every frame covered.
    void commonRectIsCoveredByEveryFrame()
    {
        const cv::Mat frame = texturedSpecimen(200, 300, 3);
        PyramidFuser fuser;
        fuser.start(frame);
        cv::Mat valid(frame.size(), CV_8U, cv::Scalar(0));
        const cv::RotatedRect tilted(cv::Point2f(160, 95), cv::Size2f(260, 170), 4.0f);
        cv::Point2f corners[4];
        tilted.points(corners);
        std::vector<cv::Point> polygon(corners, corners + 4);
        cv::fillConvexPoly(valid, polygon, cv::Scalar(255));
        fuser.add(frame, valid);
        const cv::Rect r = fuser.commonRect();
        QVERIFY(r.area() > 0.6 * 260 * 170);
        QCOMPARE(cv::countNonZero(valid(r)), r.area());
    }
};
ZORVAT_TEST(TestPyramidFuser)
#include "tst_pyramidfuser.moc"
