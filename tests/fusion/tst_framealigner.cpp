// Registration of focus-series frames, on the simulated microscope's frames:
// with breathing (scale and drift per focus step) and without.
#include "coutcapture.h"
#include "fusion/framealigner.h"
#include "fusion/fusion.h"
#include "fusion/imageconvert.h"
#include "fusion/picanalyse.h"
#include "platform/simulatedcamera.h"
#include "testregistry.h"

#include <QSignalSpy>
#include <QtTest>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <memory>

namespace {

const cv::Size frameSize(640, 480);
constexpr int firstFocus = 40, lastFocus = 380, focusStep = 20;

// Frames of the simulated camera at chosen focus positions, at once.
struct Microscope {
    SimulatedCamera sim;
    explicit Microscope(bool breathing)
    {
        sim.setFrameIntervalMs(0);
        sim.setLensSpeed(0);
        sim.setBreathing(breathing);
        sim.open(0, SimulatedCamera::devicePath());
        sim.set(cv::CAP_PROP_FRAME_WIDTH, frameSize.width);
        sim.set(cv::CAP_PROP_FRAME_HEIGHT, frameSize.height);
        sim.set(cv::CAP_PROP_AUTOFOCUS, 0);
    }
    cv::Mat frame(int focus)
    {
        sim.set(cv::CAP_PROP_FOCUS, focus);
        cv::Mat m;
        sim.read(m);
        return m;
    }
};

// Reference pixel -> frame pixel for the breathing simulator.
cv::Matx23d trueWarp(int referenceFocus, int focus)
{
    auto m3 = [](const cv::Matx23d &m) {
        return cv::Matx33d(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), 0, 0, 1);
    };
    const cv::Matx33d w = m3(SimulatedCamera::breathingWarp(focus, frameSize)).inv()
                          * m3(SimulatedCamera::breathingWarp(referenceFocus, frameSize));
    return cv::Matx23d(w(0, 0), w(0, 1), w(0, 2), w(1, 0), w(1, 1), w(1, 2));
}

// Largest distance between where two warps take a frame corner.
double cornerError(const cv::Matx23d &a, const cv::Matx23d &b)
{
    double worst = 0;
    for (const cv::Point2d p : {cv::Point2d(0, 0), cv::Point2d(frameSize.width - 1, 0),
                                cv::Point2d(0, frameSize.height - 1),
                                cv::Point2d(frameSize.width - 1, frameSize.height - 1)}) {
        const cv::Vec3d h(p.x, p.y, 1);
        worst = std::max(worst, cv::norm(a * h - b * h));
    }
    return worst;
}

bool runStep(PicAnalyse &worker, const cv::Mat &frame)
{
    QSignalSpy finished(&worker, &QThread::finished);
    worker.setInput(matToImage(frame));
    return finished.wait(60000);
}

// Pearson correlation of the grey pictures inside a margin of a tenth.
double correlation(const cv::Mat &a, const cv::Mat &b)
{
    const cv::Rect inner(a.cols / 10, a.rows / 10, a.cols * 8 / 10, a.rows * 8 / 10);
    cv::Mat ga, gb;
    cv::cvtColor(a(inner), ga, cv::COLOR_BGR2GRAY);
    cv::cvtColor(b(inner), gb, cv::COLOR_BGR2GRAY);
    ga.convertTo(ga, CV_64F);
    gb.convertTo(gb, CV_64F);
    cv::Scalar ma, sa, mb, sb;
    cv::meanStdDev(ga, ma, sa);
    cv::meanStdDev(gb, mb, sb);
    return cv::mean((ga - ma[0]).mul(gb - mb[0]))[0] / (sa[0] * sb[0]);
}

// The same for the fine detail (Laplacian) alone: a doubled edge adds detail
// that the specimen does not have, and loses the detail it has.
double detailCorrelation(const cv::Mat &a, const cv::Mat &b)
{
    auto detail = [](const cv::Mat &m) {
        cv::Mat grey, out;
        cv::cvtColor(m, grey, cv::COLOR_BGR2GRAY);
        cv::Laplacian(grey, out, CV_32F, 3);
        cv::Mat bgr;
        cv::normalize(out, out, 0, 255, cv::NORM_MINMAX);
        out.convertTo(out, CV_8U);
        cv::cvtColor(out, bgr, cv::COLOR_GRAY2BGR);
        return bgr;
    };
    return correlation(detail(a), detail(b));
}

struct Series {
    cv::Mat result;
    std::vector<FrameAlignment> alignments;  // one per frame after the first
    std::vector<int> focus;
};

Series fuseSeries(Microscope &scope, bool align)
{
    Series s;
    PicAnalyse worker;
    worker.alignFrames = align;
    for (int f = firstFocus; f <= lastFocus; f += focusStep) {
        if (!runStep(worker, scope.frame(f)))
            return Series();
        if (f != firstFocus) {
            s.alignments.push_back(worker.lastAlignment());
            s.focus.push_back(f);
        }
    }
    s.result = imageToMat(worker.result()).clone();
    return s;
}

} // namespace

class TestFrameAligner : public QObject
{
    Q_OBJECT
private slots:
    void init() { quiet = std::make_unique<CoutCapture>(); }
    void cleanup() { quiet.reset(); }

    // With breathing, the aligned series has no doubled edges: it is sharper and
    // closer to the specimen as the first frame shows it; every registered frame
    // lands near its true geometry while the motion grows to 18 pixels.
    void alignedSeriesBeatsUnaligned()
    {
        Microscope scope(true), again(true);
        const Series aligned = fuseSeries(scope, true);
        const Series unaligned = fuseSeries(again, false);
        QVERIFY(!aligned.result.empty() && !unaligned.result.empty());

        int registered = 0;
        double worst = 0, largestMotion = 0;
        for (size_t i = 0; i < aligned.alignments.size(); ++i) {
            const FrameAlignment &a = aligned.alignments[i];
            const cv::Matx23d truth = trueWarp(firstFocus, aligned.focus[i]);
            largestMotion = std::max(largestMotion, cornerError(cv::Matx23d(1, 0, 0, 0, 1, 0), truth));
            if (!a.found)
                continue;
            QVERIFY(a.applied);
            ++registered;
            worst = std::max(worst, cornerError(a.warp, truth));
        }
        const cv::Mat truth = scope.sim.sharpView(firstFocus, frameSize);
        const double ca = correlation(aligned.result, truth), cu = correlation(unaligned.result, truth);
        const double da = detailCorrelation(aligned.result, truth);
        const double du = detailCorrelation(unaligned.result, truth);
        qInfo("%d of %zu frames registered, worst %.2f px off while the motion reached %.1f px; "
              "correlation with the sharp specimen aligned %.3f unaligned %.3f, of the fine detail "
              "%.3f and %.3f; sharpness aligned %.2f unaligned %.2f, truth %.2f",
              registered, aligned.alignments.size(), worst, largestMotion, ca, cu, da, du,
              imageSharpness(aligned.result), imageSharpness(unaligned.result), imageSharpness(truth));
        QVERIFY(registered >= int(aligned.alignments.size()) - 3);
        QVERIFY2(worst < 1.0, qPrintable(QString::number(worst)));
        QVERIFY(ca > cu + 0.2);
        QVERIFY(da > du + 0.2);
    }

    // Frames that already line up (no breathing) are fused exactly as without
    // alignment: no estimate is taken for motion.
    void registeredSeriesIsUnchanged()
    {
        Microscope scope(false), again(false);
        const Series aligned = fuseSeries(scope, true);
        const Series unaligned = fuseSeries(again, false);
        QVERIFY(!aligned.result.empty());
        int estimated = 0;
        for (const FrameAlignment &a : aligned.alignments) {
            QVERIFY2(!a.applied, qPrintable(QString("shift %1 ± %2").arg(a.shift).arg(a.spread)));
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
        Microscope scope(true);
        PicAnalyse worker;
        worker.alignFrames = true;
        for (int f : {100, 120, 140})
            QVERIFY(runStep(worker, scope.frame(f)));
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
        QVERIFY(runStep(worker, bad));
        const FrameAlignment a = worker.lastAlignment();
        QVERIFY(!a.found);
        QVERIFY2(QString::fromStdString(a.reason).contains(reason), a.reason.c_str());
        QVERIFY(!worker.result().isNull());

        if (kind != "noise") {  // noise may take over the result: nothing to register to
            QVERIFY(runStep(worker, scope.frame(180)));
            QVERIFY2(worker.lastAlignment().found, worker.lastAlignment().reason.c_str());
        }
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
