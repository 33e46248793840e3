// Registration of focus-series frames: on a real focus stack taken through a
// real lens, and on the simulated microscope with breathing (scale and drift
// per focus step, blurred detail shifted with the focus) and without.
#include "breathingseries.h"
#include "coutcapture.h"
#include "imaging/imageconvert.h"
#include "stacking/picanalyse.h"
#include "realstack.h"
#include "testregistry.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <memory>

Q_DECLARE_METATYPE(cv::Size)

namespace {

const cv::Size frameSize(640, 480);

void runStep(PicAnalyse &worker, const cv::Mat &frame)
{
    worker.setInput(matToImage(frame));
    worker.wait();
}

const char *kindName(FrameAlignment::Kind k)
{
    switch (k) {
    case FrameAlignment::Kind::None: return "none";
    case FrameAlignment::Kind::Registered: return "registered";
    case FrameAlignment::Kind::Predicted: return "predicted";
    case FrameAlignment::Kind::Skipped: return "skipped";
    }
    return "?";
}

QString pcbDir()
{
    return QStringLiteral(ZORVAT_TEST_DATA "/pcb");
}

}  // namespace

class TestFrameAligner : public QObject
{
    Q_OBJECT
private slots:
    void init() { quiet = std::make_unique<CoutCapture>(); }
    void cleanup() { quiet.reset(); }

    // Seven frames of a circuit board through a real lens (1024 x 768 copies;
    // the picture shrinks to about 0.964 over the series and drifts). In either
    // order every frame is registered, and the result's fine detail follows a
    // clean reference made by another focus stacker, tile by tile, at least as
    // well as align_image_stack + enfuse do on the same copies (0.931 in the
    // poorest tenth of the tiles, 0.958 in the median). Measured here: 0.948 /
    // 0.987 near to far, 0.950 / 0.987 far to near; without registration
    // 0.067 / 0.557 (letters and pad edges doubled).
    void realStackIsRegistered_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::newRow("near to far") << false;
        QTest::newRow("far to near") << true;
    }
    void realStackIsRegistered()
    {
        QFETCH(bool, reverse);
        std::vector<cv::Mat> frames = loadStack(pcbDir(), QStringLiteral("pcb_*.jpg"));
        QCOMPARE(int(frames.size()), 7);
        const std::vector<cv::Mat> reference = loadStack(pcbDir(), QStringLiteral("expected.jpg"));
        QCOMPARE(int(reference.size()), 1);
        if (reverse)
            std::reverse(frames.begin(), frames.end());

        const StackRun aligned = runStack(frames, true);
        qInfo("%s", describeRun(aligned).c_str());
        QCOMPARE(aligned.counts.skipped, 0);
        QCOMPARE(aligned.counts.registered + aligned.counts.predicted, 6);
        const DetailAgreement d = detailAgreement(aligned.result, reference[0]);
        qInfo("aligned: %.3f / %.3f over %d tiles", d.low, d.median, d.tiles);
        QVERIFY(d.registered);
        QVERIFY2(d.low >= 0.931 && d.median >= 0.958, qPrintable(QString::number(d.low)));

        const DetailAgreement u = detailAgreement(runStack(frames, false).result, reference[0]);
        qInfo("unaligned: %.3f / %.3f", u.low, u.median);
        QVERIFY(u.low < 0.5);
    }

    // With breathing, the aligned series has no doubled edges: every region's
    // edges follow the specimen closely, as the unaligned ones do not; every
    // frame is registered or predicted, at its true scale, while the motion
    // grows large.
    void alignedSeriesBeatsUnaligned()
    {
        const SeriesQuality q = compareBreathingSeries(frameSize);
        qInfo("%s", q.text().c_str());
        for (const std::string &r : q.reasons)
            qInfo("%s", r.c_str());
        QCOMPARE(q.registered + q.predicted, q.frames);
        QVERIFY(q.registered >= q.frames - 3);
        QVERIFY(q.allApplied);
        QVERIFY2(q.worstScaleError < 0.005, qPrintable(QString::number(q.worstScaleError)));
        QVERIFY(q.largestMotion > 15);
        QVERIFY(q.poorestRegion[0] > 0.85);
        QVERIFY(q.poorestRegion[0] > q.poorestRegion[1] + 0.2);
    }

    // Frames that already line up (no breathing) are fused exactly as without
    // alignment: each is registered, and none is warped.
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
        for (const FrameAlignment &a : aligned.alignments) {
            QVERIFY2(!a.applied, qPrintable(QString("shift %1, scale %2").arg(a.shift).arg(a.scale)));
            QVERIFY(a.found);
        }
        QCOMPARE(cv::norm(aligned.result, unaligned.result, cv::NORM_INF), 0.0);
    }

    // More frames never give a worse picture: over the whole focus travel, a
    // series at step 2 (201 frames) is as sharp in every region as one at step
    // 20, in both orders, and no region is doubled; with breathing, the 200
    // composed steps do not drift.
    void denseSeriesIsNotWorse_data()
    {
        QTest::addColumn<bool>("breathing");
        QTest::addColumn<bool>("reverse");
        QTest::newRow("still, near to far") << false << false;
        QTest::newRow("still, far to near") << false << true;
        QTest::newRow("breathing, near to far") << true << false;
        QTest::newRow("breathing, far to near") << true << true;
    }
    void denseSeriesIsNotWorse()
    {
        QFETCH(bool, breathing);
        QFETCH(bool, reverse);
        const cv::Size size = frameSize;
        const int first = reverse ? 400 : 0, last = reverse ? 0 : 400, sign = reverse ? -1 : 1;
        Microscope dense(breathing, size), coarse(breathing, size);
        const Series a = fuseSeries(dense, true, first, last, 2 * sign);
        const Series b = fuseSeries(coarse, true, first, last, 20 * sign);
        const cv::Mat truth = dense.sim.sharpView(first, size);
        const RegionDetail da = regionDetail(a.result, truth), db = regionDetail(b.result, truth);
        int skipped = 0;
        for (const FrameAlignment &f : a.alignments)
            skipped += f.kind == FrameAlignment::Kind::Skipped;
        QCOMPARE(skipped, 0);
        for (int i = 0; i < 16; ++i) {
            qInfo("region %2d: detail %.2f against %.2f, correlation with the specimen %.3f against %.3f", i,
                  da.deviation[i], db.deviation[i], da.correlation[i], db.correlation[i]);
            QVERIFY2(da.deviation[i] >= 0.9 * db.deviation[i], qPrintable(QString::number(i)));
            QVERIFY2(da.correlation[i] >= db.correlation[i] - 0.1, qPrintable(QString::number(i)));
        }
    }

    // A frame that cannot be registered is predicted or skipped, never fused
    // as it came, and the frames after it register again.
    void unusableFrameIsNeverFusedUnaligned_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pure noise") << "noise";
        QTest::newRow("blank") << "blank";
        QTest::newRow("zoomed 15 %") << "zoomed";
    }
    void unusableFrameIsNeverFusedUnaligned()
    {
        QFETCH(QString, kind);
        Microscope scope(true, frameSize);
        PicAnalyse worker;
        worker.alignFrames = true;
        for (int f : {100, 120, 140})
            runStep(worker, scope.frame(f));
        QCOMPARE(worker.lastAlignment().kind, FrameAlignment::Kind::Registered);
        const cv::Mat before = imageToMat(worker.result()).clone();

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
        qInfo("%s: %s", kindName(a.kind), a.reason.c_str());
        QVERIFY(a.kind == FrameAlignment::Kind::Predicted || a.kind == FrameAlignment::Kind::Skipped);
        if (kind == "noise")  // noise would win every pixel
            QCOMPARE(a.kind, FrameAlignment::Kind::Skipped);
        if (a.kind == FrameAlignment::Kind::Skipped)
            QCOMPARE(cv::norm(imageToMat(worker.result()), before, cv::NORM_INF), 0.0);

        for (int f : {180, 200}) {
            runStep(worker, scope.frame(f));
            QVERIFY2(worker.lastAlignment().kind == FrameAlignment::Kind::Registered,
                     worker.lastAlignment().reason.c_str());
        }
        QCOMPARE(worker.counts().registered, 4);
    }

    // A frame that cannot be matched (drowned in sensor noise) is predicted
    // from the trend of the measured steps, as a breathing lens keeps
    // scaling, not as "no motion"; the frames after it register again.
    void predictionFollowsTheTrend()
    {
        Microscope scope(true, frameSize);
        PicAnalyse worker;
        worker.alignFrames = true;
        for (int f : {100, 120, 140, 160})
            runStep(worker, scope.frame(f));
        QCOMPARE(worker.counts().registered, 3);
        const double measured = worker.lastAlignment().scale;
        cv::Mat noisy = scope.frame(180), noise(noisy.size(), CV_16SC3);
        cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(110));
        cv::Mat n16;
        noisy.convertTo(n16, CV_16SC3);
        n16 += noise;
        n16.convertTo(noisy, CV_8UC3);
        runStep(worker, noisy);
        const FrameAlignment a = worker.lastAlignment();
        qInfo("%s: scale %.4f (%s)", kindName(a.kind), a.scale, a.reason.c_str());
        const cv::Matx23d truth = trueWarp(frameSize, 100, 180);
        const double trueScale = std::hypot(truth(0, 0), truth(1, 0));
        QCOMPARE(a.kind, FrameAlignment::Kind::Predicted);
        QVERIFY(std::abs(a.scale - measured) > 0.005);
        QVERIFY2(std::abs(a.scale - trueScale) < 0.003, qPrintable(QString::number(a.scale - trueScale)));
        for (int f : {200, 220}) {
            runStep(worker, scope.frame(f));
            const FrameAlignment next = worker.lastAlignment();
            QVERIFY2(next.kind == FrameAlignment::Kind::Registered, next.reason.c_str());
            const cv::Matx23d t = trueWarp(frameSize, 100, f);
            QVERIFY(std::abs(next.scale - std::hypot(t(0, 0), t(1, 0))) < 0.005);
        }
    }

    // Frames too small to register anything never break the series.
    void tinyFramesKeepSeriesGoing()
    {
        PicAnalyse worker;
        worker.alignFrames = true;
        for (int i = 0; i < 3; ++i) {
            cv::Mat frame(2, 3, CV_8UC3);
            cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(256));
            runStep(worker, frame);
        }
        QVERIFY(worker.lastAlignment().kind != FrameAlignment::Kind::Registered);
        QCOMPARE(worker.result().size(), QSize(3, 2));
    }

    // A step beyond the bounds of one focus step (scale 0.95...1.05, a
    // twentieth of the frame) is not used, however well it fits; the same
    // pair estimated again gives the same step.
    void stepOutOfBoundsIsRefused_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("dx");
        QTest::addColumn<bool>("found");
        QTest::newRow("scale 1.04") << 1.04 << 0.0 << true;
        QTest::newRow("scale 1.07") << 1.07 << 0.0 << false;
        QTest::newRow("scale 0.93") << 0.93 << 0.0 << false;
        QTest::newRow("shift 4 %") << 1.0 << 0.04 << true;
        QTest::newRow("shift 7 %") << 1.0 << 0.07 << false;
    }
    void stepOutOfBoundsIsRefused()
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
        const FrameAligner aligner;
        const FrameFeatures from = aligner.describe(frame), to = aligner.describe(moved);
        const FrameAlignment a = aligner.estimate(from, to);
        qInfo("scale %.4f shift %.1f: %s", a.scale, a.shift, a.reason.c_str());
        QCOMPARE(a.found, found);
        if (found)
            QVERIFY(std::abs(a.scale - scale) < 0.002);
        const FrameAlignment again = aligner.estimate(from, to);
        QCOMPARE(again.found, a.found);
        QCOMPARE(cv::norm(cv::Mat(again.warp), cv::Mat(a.warp), cv::NORM_INF), 0.0);
    }

    // A whole-pixel shift moves the frame exactly; the border it leaves
    // uncovered repeats the frame's edge column, never a mirrored copy of the
    // picture. The coverage says which is which, with a margin.
    void warpRepeatsTheEdgeWhereUncovered()
    {
        cv::Mat frame(40, 60, CV_8UC3);
        cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(256));
        cv::Mat out;
        // Reference pixel x comes from frame pixel x + 5: the right 5 columns are uncovered.
        const cv::Matx23d warp(1, 0, 5, 0, 1, 0);
        FrameAligner::apply(frame, warp, out);
        QCOMPARE(cv::norm(out(cv::Rect(0, 0, 55, 40)), frame(cv::Rect(5, 0, 55, 40)), cv::NORM_INF), 0.0);
        for (int x = 55; x < 60; ++x)
            QCOMPARE(cv::norm(out.col(x), frame.col(59), cv::NORM_INF), 0.0);
        const cv::Mat inside = FrameAligner::coverage(warp, frame.size(), 3);
        QCOMPARE(cv::countNonZero(inside.colRange(0, 52)), 52 * 40);
        QCOMPARE(cv::countNonZero(inside.colRange(52, 60)), 0);
    }

    // A half-pixel shift keeps most of the finest detail: a bilinear warp
    // would halve it.
    void halfPixelShiftKeepsFineDetail()
    {
        cv::Mat frame(64, 64, CV_8UC3);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                frame.at<cv::Vec3b>(y, x) = cv::Vec3b::all(uchar(128 + 60 * std::sin(x * 1.8) * std::sin(y * 1.8)));
        cv::Mat out;
        FrameAligner::apply(frame, cv::Matx23d(1, 0, 0.5, 0, 1, 0.5), out);
        const auto detail = [](const cv::Mat &m) {
            cv::Mat g, l;
            cv::cvtColor(m(cv::Rect(8, 8, 48, 48)), g, cv::COLOR_BGR2GRAY);
            cv::Laplacian(g, l, CV_32F);
            return cv::norm(l);
        };
        QVERIFY2(detail(out) > 0.6 * detail(frame), qPrintable(QString::number(detail(out) / detail(frame))));
    }

private:
    std::unique_ptr<CoutCapture> quiet;
};
ZORVAT_TEST(TestFrameAligner)
#include "tst_framealigner.moc"
