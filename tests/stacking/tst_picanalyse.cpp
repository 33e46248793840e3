#include "coutcapture.h"
#include "focusstack.h"
#include "guidedfusion.h"
#include "imaging/imageconvert.h"
#include "stacking/picanalyse.h"
#include "platform/defaultdirs.h"
#include "testregistry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <memory>
#include <mutex>

namespace {

// A worker whose fusion is recorded instead of computed: the tag (blue value
// of the first pixel) of every frame fused; when `wins` is set, the frame
// wins and becomes the result.
class ScriptedWorker : public PicAnalyse
{
public:
    bool wins = false;
    std::vector<int> fusedFrames() const
    {
        std::lock_guard<std::mutex> lock(fusedLock);
        return fused;
    }

protected:
    int64 fuseFrame(const cv::Mat &frame, const cv::Mat &) override
    {
        if (current.empty()) {
            current = frame.clone();
            return 1;
        }
        {
            // Written in the worker's thread, read in the test's.
            std::lock_guard<std::mutex> lock(fusedLock);
            fused.push_back(frame.at<cv::Vec3b>(0, 0)[0]);
        }
        if (wins)
            current = frame.clone();
        return wins ? 1 : 0;
    }
    void composeResult(cv::Mat &out) override { out = current.clone(); }

private:
    cv::Mat current;
    mutable std::mutex fusedLock;
    std::vector<int> fused;
};

QImage taggedFrame(int sharpness)
{
    cv::Mat m(8, 8, CV_8UC3, cv::Scalar(0, 0, 0));
    m.at<cv::Vec3b>(0, 0)[0] = uchar(sharpness);
    return matToImage(m);
}

int tagOf(const QImage &image)
{
    return imageToMat(image).at<cv::Vec3b>(0, 0)[0];
}

// Share of the pixels that differ.
double changedShare(const cv::Mat &a, const cv::Mat &b)
{
    cv::Mat d, grey;
    cv::absdiff(a, b, d);
    cv::cvtColor(d, grey, cv::COLOR_BGR2GRAY);
    return double(cv::countNonZero(grey)) / double(grey.total());
}

bool runStep(PicAnalyse &worker, const QImage &frame)
{
    worker.setInput(frame);
    // Not a spy on finished(): it would record from the worker's thread.
    return worker.wait(30000);
}

}  // namespace

class TestPicAnalyse : public QObject
{
    Q_OBJECT
private slots:
    void init() { quiet = std::make_unique<CoutCapture>(); }
    void cleanup() { quiet.reset(); }

    void firstFrameBecomesResult()
    {
        PicAnalyse worker;
        QVERIFY(worker.result().isNull());
        const cv::Mat specimen = texturedSpecimen(48, 64, 1);
        const QImage frame = matToImage(focusFrame(specimen, 0));
        QVERIFY(runStep(worker, frame));
        QCOMPARE(worker.result(), frame);
    }

    void identicalFrameKeepsResult()
    {
        PicAnalyse worker;
        const QImage frame = matToImage(texturedSpecimen(48, 64, 2));
        QVERIFY(runStep(worker, frame));
        QVERIFY(runStep(worker, frame.copy()));
        QCOMPARE(worker.result(), frame);
    }

    // Every frame after the first is fused, however its sharpness runs: a
    // frame less sharp overall may still be the sharpest somewhere.
    void everyFrameIsFused()
    {
        ScriptedWorker worker;
        for (int s : {10, 9, 8, 7, 6, 5, 4, 3, 6})
            QVERIFY(runStep(worker, taggedFrame(s)));
        QCOMPARE(worker.fusedFrames(), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 6}));
        QCOMPARE(tagOf(worker.result()), 10);
        worker.wins = true;
        QVERIFY(runStep(worker, taggedFrame(2)));
        QCOMPARE(tagOf(worker.result()), 2);
        QCOMPARE(worker.lastReport().outcome, FrameReport::Outcome::Fused);
    }

    // The result changes only where a frame is sharper than every frame
    // before it: a frame blurred everywhere changes nothing (but a stray
    // pixel where the sharp frame is flat), however often it comes, and a
    // frame sharp on one side changes that side alone.
    void resultChangesOnlyWhereFrameIsSharpest()
    {
        PicAnalyse worker;
        const cv::Mat specimen = texturedSpecimen(120, 160, 6);
        cv::Mat soft;
        cv::GaussianBlur(specimen, soft, cv::Size(0, 0), 3.0);
        cv::Mat leftSharp = soft.clone(), rightSharp = soft.clone();
        specimen.colRange(0, 80).copyTo(leftSharp.colRange(0, 80));
        specimen.colRange(80, 160).copyTo(rightSharp.colRange(80, 160));
        cv::Mat softer;
        cv::GaussianBlur(specimen, softer, cv::Size(0, 0), 1.5);

        QVERIFY(runStep(worker, matToImage(leftSharp)));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(runStep(worker, matToImage(softer)));
            QVERIFY(changedShare(imageToMat(worker.result()).colRange(0, 60), leftSharp.colRange(0, 60)) < 0.002);
        }
        QVERIFY(runStep(worker, matToImage(rightSharp)));
        const cv::Mat result = imageToMat(worker.result());
        QVERIFY(changedShare(result.colRange(0, 60), leftSharp.colRange(0, 60)) < 0.002);
        QVERIFY(changedShare(result.colRange(100, 160), rightSharp.colRange(100, 160)) < 0.002);
        QCOMPARE(worker.lastReport().outcome, FrameReport::Outcome::Fused);
    }

    void resetStartsNewSeries()
    {
        ScriptedWorker worker;
        for (int s : {10, 9, 8})
            QVERIFY(runStep(worker, taggedFrame(s)));
        worker.reset();
        QVERIFY(worker.result().isNull());
        QVERIFY(runStep(worker, taggedFrame(3)));
        QCOMPARE(tagOf(worker.result()), 3);
        QCOMPARE(worker.lastReport().outcome, FrameReport::Outcome::Reference);
        QVERIFY(runStep(worker, taggedFrame(2)));
        QCOMPARE(worker.fusedFrames().back(), 2);
    }

    void savesEveryFrame()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        PicAnalyse worker;
        QCOMPARE(worker.frameDir, platformDefaultDir(QStringLiteral("d:/")));
        worker.frameDir = dir.path() + QLatin1Char('/');
        worker.saveFrames = true;
        const cv::Mat specimen = texturedSpecimen(40, 60, 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(runStep(worker, matToImage(focusFrame(specimen, i))));
        for (const char *name : {"0.jpg", "1.jpg", "2.jpg"})
            QVERIFY2(QImage(dir.filePath(QLatin1String(name))).size() == QSize(60, 40), name);
        worker.reset();
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("0.jpg"))));
        QVERIFY(runStep(worker, matToImage(specimen)));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("0.jpg"))));
        QVERIFY(worker.saveFrames);
    }

    void focusSeriesGetsSharper()
    {
        PicAnalyse worker;
        const cv::Mat specimen = texturedSpecimen(180, 270, 4);
        const std::vector<cv::Mat> series = focusSeries(specimen);
        for (const cv::Mat &frame : series)
            QVERIFY(runStep(worker, matToImage(frame)));
        const double result = imageSharpness(imageToMat(worker.result()));
        for (const cv::Mat &frame : series)
            QVERIFY(result > imageSharpness(frame));
    }

    // Frames in formats without a matrix counterpart are fused as RGB32; a
    // frame of another size leaves the result alone.
    void oddFramesDoNotBreakSeries()
    {
        PicAnalyse worker;
        const QImage first = matToImage(texturedSpecimen(40, 60, 5));
        QVERIFY(runStep(worker, first));
        QVERIFY(runStep(worker, convertedImage(first, QImage::Format_RGB16)));
        QVERIFY(runStep(worker, QImage(30, 30, QImage::Format_RGB32)));
        QCOMPARE(worker.result().size(), QSize(60, 40));
    }

    void destroyingWaitsForStep()
    {
        auto *worker = new PicAnalyse;
        worker->setInput(taggedFrame(1));
        delete worker;  // must not crash while the step sleeps
    }

private:
    std::unique_ptr<CoutCapture> quiet;
};
ZORVAT_TEST(TestPicAnalyse)
#include "tst_picanalyse.moc"
