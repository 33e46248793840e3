// Real focus stacks (reduced copies in tests/data) stacked from their files as
// the command line and the menu do, in name order and in its reverse, judged
// against a peer stacker's result of the same frames in one geometry: finest
// detail, detail at 1-2 px, halos at clean edges, doubled tiles.
#include "coutcapture.h"
#include "imaging/imageconvert.h"
#include "stacking/filestack.h"
#include "realstack.h"
#include "stackjudge.h"
#include "testregistry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <memory>

namespace {

QString dataDir(const QString &stack)
{
    return QStringLiteral(ZORVAT_TEST_DATA "/") + stack;
}

cv::Mat readMat(const QString &path)
{
    return imageToMat(convertedImage(QImage(path), QImage::Format_RGB888)).clone();
}

// The files of `pattern` in `dir`, in name order.
QStringList framesOf(const QString &dir, const QString &pattern)
{
    QStringList paths;
    for (const QString &name : QDir(dir).entryList({pattern}, QDir::Files, QDir::Name))
        paths << QDir(dir).filePath(name);
    return paths;
}

// The same files under names that sort the other way round.
QStringList reversedCopies(const QStringList &paths, const QTemporaryDir &dir)
{
    QStringList copies;
    for (int i = 0; i < paths.size(); ++i) {
        const QString to = dir.filePath(QStringLiteral("r%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        if (!QFile::copy(paths.at(paths.size() - 1 - i), to))
            return {};
        copies << to;
    }
    return copies;
}

struct Stacked {
    cv::Mat result;
    SeriesCounts counts;
};

Stacked stackFiles(const QStringList &paths)
{
    FileStack stack;
    QSignalSpy done(&stack, &FileStack::finished);
    Stacked s;
    if (!stack.start(paths, true) || !done.wait(120000) || !done.first().first().toBool())
        return s;
    s.result = imageToMat(convertedImage(stack.result(), QImage::Format_RGB888)).clone();
    s.counts = stack.counts();
    return s;
}

double meanDifference(const cv::Mat &a, const cv::Mat &b)
{
    if (a.size() != b.size())
        return 255;
    return cv::norm(a, b, cv::NORM_L1) / double(a.total() * a.channels());
}

}  // namespace

class TestRealStacks : public QObject
{
    Q_OBJECT
private slots:
    void init() { quiet = std::make_unique<CoutCapture>(); }
    void cleanup() { quiet.reset(); }

    // As sharp as the peer, without its halos, and the same in both orders.
    void asSharpAsThePeerInBothOrders_data()
    {
        QTest::addColumn<QString>("stack");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<double>("minLapE");
        // The beetle is soft and dark: few clean step edges to judge halos by.
        QTest::newRow("circuit board") << "pcb"
                                       << "pcb_*.jpg"
                                       << "expected.jpg" << 0.9;
        QTest::newRow("keyboard") << "keyboard"
                                  << "kb_*.jpg"
                                  << "peer.jpg" << 0.9;
        QTest::newRow("beetle") << "beetle"
                                << "DSC_*.jpg"
                                << "peer.jpg" << 0.9;
    }
    void asSharpAsThePeerInBothOrders()
    {
        QFETCH(QString, stack);
        QFETCH(QString, pattern);
        QFETCH(QString, peer);
        QFETCH(double, minLapE);
        const QStringList names = framesOf(dataDir(stack), pattern);
        QVERIFY(names.size() >= 7);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QStringList reversed = reversedCopies(names, dir);
        QCOMPARE(reversed.size(), names.size());

        const Stacked forward = stackFiles(names), backward = stackFiles(reversed);
        QVERIFY(!forward.result.empty() && !backward.result.empty());
        // Fused from the same end in the same geometry, whatever the names say.
        QVERIFY2(meanDifference(forward.result, backward.result) < 0.5,
                 qPrintable(QString::number(meanDifference(forward.result, backward.result))));

        const cv::Mat reference = readMat(QDir(dataDir(stack)).filePath(peer));
        const StackJudgement j = judgeStacks(reference, {forward.result, backward.result});
        qInfo("%s", j.text().c_str());
        QVERIFY(j.edges >= 10);
        for (const PictureMeasures &m : j.pictures) {
            QVERIFY(m.registered);
            QVERIFY2(m.lapE >= minLapE * j.peer.lapE, qPrintable(QString::number(m.lapE / j.peer.lapE)));
            QVERIFY2(m.hf >= 0.98 * j.peer.hf, qPrintable(QString::number(m.hf / j.peer.hf)));
            QVERIFY2(m.ov10 <= j.peer.ov10 + 0.05, qPrintable(QString::number(m.ov10)));
        }
        const DetailAgreement d = detailAgreement(forward.result, reference);
        qInfo("detail agreement with the peer %.3f (poorest tenth) / %.3f over %d tiles", d.low, d.median, d.tiles);
        QVERIFY(d.registered);
        QVERIFY2(d.low >= 0.7, qPrintable(QString::number(d.low)));
    }

    // More frames never give a worse picture: the keyboard's 41 frames (33 of
    // them sharp nowhere) against its 8 sharp ones, judged against the peer;
    // and the frames sharp nowhere do not change the brightness of flat areas.
    void moreFramesNeverWorse()
    {
        const QStringList all = framesOf(dataDir("keyboard"), "kb_*.jpg");
        QStringList sharp = framesOf(dataDir("keyboard"), "kb_0[1-4].jpg");
        sharp << framesOf(dataDir("keyboard"), "kb_1[3-6].jpg");
        QCOMPARE(all.size(), 41);
        QCOMPARE(sharp.size(), 8);
        const Stacked many = stackFiles(all), few = stackFiles(sharp);
        QVERIFY(!many.result.empty() && !few.result.empty());
        const cv::Mat reference = readMat(QDir(dataDir("keyboard")).filePath("peer.jpg"));
        const StackJudgement j = judgeStacks(reference, {many.result, few.result});
        qInfo("%s", j.text().c_str());
        const PictureMeasures &m = j.pictures[0], &f = j.pictures[1];
        QVERIFY(m.registered && f.registered);
        QVERIFY2(m.lapE >= 0.97 * f.lapE, qPrintable(QString::number(m.lapE / f.lapE)));
        QVERIFY2(m.hf >= 0.97 * f.hf, qPrintable(QString::number(m.hf / f.hf)));
        QVERIFY2(m.ov10 <= f.ov10 + 0.01, qPrintable(QString::number(m.ov10)));

        // Flat areas: where the eight-frame result, seen through its grain,
        // has no edge nearby; both in the peer's geometry (the two stacks
        // need not have the same end as their reference).
        QCOMPARE(j.greys.size(), size_t(3));
        const cv::Mat &a = j.greys[1], &b = j.greys[2];
        cv::Mat smooth, gx, gy, magnitude, flat;
        cv::GaussianBlur(b, smooth, cv::Size(0, 0), 3.0);
        cv::Sobel(smooth, gx, CV_32F, 1, 0, 3, 0.125);
        cv::Sobel(smooth, gy, CV_32F, 0, 1, 3, 0.125);
        cv::magnitude(gx, gy, magnitude);
        cv::dilate(magnitude, magnitude, cv::Mat(), cv::Point(-1, -1), 4);
        flat = (magnitude < 2.0) & j.common;
        cv::Mat change;
        cv::GaussianBlur(a - b, change, cv::Size(0, 0), 3.0);
        change = cv::abs(change);
        const double flatShare = double(cv::countNonZero(flat)) / double(cv::countNonZero(j.common));
        const double changed = double(cv::countNonZero((change > 2.0) & flat)) / double(cv::countNonZero(flat));
        qInfo("flat %.0f %% of the picture; of it %.2f %% changed by more than 2 grey levels", 100 * flatShare,
              100 * changed);
        QVERIFY(flatShare > 0.2);
        QVERIFY2(changed < 0.005, qPrintable(QString::number(changed)));
    }

private:
    std::unique_ptr<CoutCapture> quiet;
};
ZORVAT_TEST(TestRealStacks)
#include "tst_realstacks.moc"
