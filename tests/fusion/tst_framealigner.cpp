// Registration of focus-series frames, on the simulated microscope's frames:
// with breathing (scale and drift per focus step) and without.
#include "breathingseries.h"
#include "coutcapture.h"
#include "fusion/imageconvert.h"
#include "fusion/picanalyse.h"
#include "testregistry.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <memory>

Q_DECLARE_METATYPE(cv::Size)

namespace {

const cv::Size frameSize(640, 480);

void runStep(PicAnalyse &worker, const cv::Mat &frame)
{
    worker.setInput(matToImage(frame));
    worker.wait();
}

} // namespace

class TestFrameAligner : public QObject
{
    Q_OBJECT
private slots:
    void init() { quiet = std::make_unique<CoutCapture>(); }
    void cleanup() { quiet.reset(); }

    // With breathing, the aligned series has no doubled edges: it and its fine
    // detail are closer to the specimen as the first frame shows it; every
    // registered frame lands near its true geometry while the motion grows to
    // 18 pixels.
    void alignedSeriesBeatsUnaligned()
    {
        const SeriesQuality q = compareBreathingSeries(frameSize);
        qInfo("%s", q.text().c_str());
        QVERIFY(q.registered >= q.frames - 3);
        QVERIFY(q.allApplied);
        QVERIFY2(q.worstError < 1.0, qPrintable(QString::number(q.worstError)));
        QVERIFY(q.largestMotion > 15);
        QVERIFY(q.correlation[0] > q.correlation[1] + 0.2);
        QVERIFY(q.detail[0] > q.detail[1] + 0.2);
    }

    // Frames that already line up (no breathing) are fused exactly as without
    // alignment: each is estimated, and none is warped.
    void registeredSeriesIsUnchanged_data()
    {
        QTest::addColumn<cv::Size>("size");
        QTest::newRow("640x480") << frameSize;
        QTest::newRow("1280x720") << cv::Size(1280, 720);
    }
    void registeredSeriesIsUnchanged()
    {
        QFETCH(cv::Size, size);
        Microscope scope(false, size), again(false, size);
        const Series aligned = fuseSeries(scope, true);
        const Series unaligned = fuseSeries(again, false);
        QVERIFY(!aligned.result.empty());
        int estimated = 0;
        for (const FrameAlignment &a : aligned.alignments) {
            QVERIFY2(!a.applied, qPrintable(QString("shift %1, motion %2, scatter %3").arg(a.shift).arg(a.motion).arg(a.scatter)));
            estimated += a.found;
        }
        QVERIFY(estimated >= int(aligned.alignments.size()) - 3);
        QCOMPARE(cv::norm(aligned.result, unaligned.result, cv::NORM_INF), 0.0);
    }

    // A frame that cannot be registered is fused as it came, says why, and the
    // series goes on: the next good frame is registered again.
    void unusableFrameKeepsSeriesGoing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pure noise") << "noise" << "";
        QTest::newRow("blank") << "blank" << "too little detail";
        QTest::newRow("zoomed 15 %") << "zoomed" << "";
    }
    void unusableFrameKeepsSeriesGoing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Microscope scope(true, frameSize);
        PicAnalyse worker;
        worker.alignFrames = true;
        for (int f : {100, 120, 140})
            runStep(worker, scope.frame(f));
        QVERIFY(worker.lastAlignment().found);

        cv::Mat bad = scope.frame(160);
        if (kind == "noise") {
            cv::randu(bad, cv::Scalar::all(0), cv::Scalar::all(256));
        } else if (kind == "blank") {
            bad.setTo(cv::Scalar(90, 120, 100));
        } else {
            const cv::Mat zoom = cv::getRotationMatrix2D(cv::Point2f(bad.cols / 2.f, bad.rows / 2.f), 0, 1.15);
            cv::warpAffine(scope.frame(160), bad, zoom, bad.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        }
        runStep(worker, bad);
        const FrameAlignment a = worker.lastAlignment();
        QVERIFY(!a.found);
        qInfo("%s", a.reason.c_str());
        QVERIFY2(QString::fromStdString(a.reason).contains(reason), a.reason.c_str());
        QVERIFY(!worker.result().isNull());

        if (kind != "noise") {  // noise may take over the result: nothing to register to
            runStep(worker, scope.frame(180));
            QVERIFY2(worker.lastAlignment().found, worker.lastAlignment().reason.c_str());
        }
    }

    // Frames too small to register anything are fused as they came.
    void tinyFramesKeepSeriesGoing()
    {
        PicAnalyse worker;
        worker.alignFrames = true;
        for (int i = 0; i < 3; ++i) {
            cv::Mat frame(2, 3, CV_8UC3);
            cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(256));
            runStep(worker, frame);
        }
        QVERIFY(!worker.lastAlignment().found);
        QCOMPARE(worker.result().size(), QSize(3, 2));
    }

    // A transform beyond the sane bounds (scale 0.9...1.1, a tenth of the frame)
    // is not used, however well it fits.
    void transformOutOfBoundsIsRefused_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("dx");
        QTest::addColumn<bool>("found");
        QTest::newRow("scale 1.05") << 1.05 << 0.0 << true;
        QTest::newRow("scale 1.12") << 1.12 << 0.0 << false;
        QTest::newRow("scale 0.88") << 0.88 << 0.0 << false;
        QTest::newRow("shift 8 %") << 1.0 << 0.08 << true;
        QTest::newRow("shift 12 %") << 1.0 << 0.12 << false;
    }
    void transformOutOfBoundsIsRefused()
    {
        QFETCH(double, scale);
        QFETCH(double, dx);
        QFETCH(bool, found);
        Microscope scope(false, frameSize);
        const cv::Mat frame = scope.frame(200);
        cv::Mat zoom = cv::getRotationMatrix2D(cv::Point2f(frame.cols / 2.f, frame.rows / 2.f), 0, scale);
        zoom.at<double>(0, 2) += dx * frame.cols;
        cv::Mat moved;
        cv::warpAffine(frame, moved, zoom, frame.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        FrameAligner aligner;
        aligner.setReference(frame);
        const FrameAlignment a = aligner.estimate(moved);
        qInfo("scale %.4f shift %.1f: %s", a.scale, a.shift, a.reason.c_str());
        QCOMPARE(a.found, found);
    }

    // The border a warp leaves uncovered keeps the fill; the rest is the frame
    // moved by the warp.
    void warpFillsUncoveredBorderFromResult()
    {
        cv::Mat frame(40, 60, CV_8UC3);
        cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(256));
        const cv::Mat fill(frame.size(), CV_8UC3, cv::Scalar(7, 8, 9));
        cv::Mat out;
        // Reference pixel x comes from frame pixel x + 5: the right 5 columns are
        // uncovered (and the last row, whose interpolation would reach beyond).
        FrameAligner::apply(frame, cv::Matx23d(1, 0, 5, 0, 1, 0), fill, out);
        QCOMPARE(cv::norm(out(cv::Rect(0, 0, 54, 39)), frame(cv::Rect(5, 0, 54, 39)), cv::NORM_INF), 0.0);
        QCOMPARE(cv::norm(out.colRange(55, 60), fill.colRange(55, 60), cv::NORM_INF), 0.0);
    }

private:
    std::unique_ptr<CoutCapture> quiet;
};
ZORVAT_TEST(TestFrameAligner)
#include "tst_framealigner.moc"
