// Stacking picture files with the focus-series worker: the order the files are
// fused in, the refusals before any work (too few, unreadable, too large, mixed
// sizes), a file that changes during the run, and cancelling between steps.
#include "guidedfusion.h"
#include "imaging/imageconvert.h"
#include "stacking/filestack.h"
#include "imaging/pictureio.h"
#include "coutcapture.h"
#include "focusstack.h"
#include "testregistry.h"
#include "testwait.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <opencv2/imgproc.hpp>

namespace {
// Large enough that fusing clearly raises the worker's sharpness measure.
const QSize pictureSize(320, 240);

// What the job told on the way.
struct Seen {
    // Both lists grow together in watch, so the same position in each belongs to the same frame.
    QStringList paths;
    QList<FrameReport::Outcome> outcomes;
};

// Records the reports of a job in the order they arrive. The index must equal the number of
// reports recorded so far, so a skipped, repeated or reordered frame fails the test. Call it
// before start(), and empty `seen` before a second run, because the index then begins at 0 again.
void watch(FileStack &stack, Seen &seen)
{
    QObject::connect(&stack, &FileStack::frameDone, [&seen](int index, const QString &path, const FrameReport &r) {
        QCOMPARE(index, seen.paths.size());
        seen.paths << path;
        seen.outcomes << r.outcome;
    });
}

// A small JPEG whose frame header claims w x h.
QByteArray jpegClaiming(int w, int h)
{
    QByteArray b;
    QBuffer buffer(&b);
    buffer.open(QIODevice::WriteOnly);
    QImage grey(16, 16, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    grey.save(&buffer, "jpg");
    // FF C0 is the marker that opens a baseline JPEG frame header. The picture is really 16 x 16;
    // only the size it claims is patched.
    const int sof = b.indexOf("\xFF\xC0");
    // Marker (2 bytes), segment length (2) and sample precision (1) come first, so the height is
    // at offset 5 and the width at 7, high byte first. 9000 is 0x2328 and is stored as 23 28.
    b[sof + 5] = char((h >> 8) & 0xFF);
    b[sof + 6] = char(h & 0xFF);
    b[sof + 7] = char((w >> 8) & 0xFF);
    b[sof + 8] = char(w & 0xFF);
    return b;
}
}  // namespace

// Each test gets its own temporary directory and its own capture of cout from init, and cleanup
// drops both, also when a check ended the test early. The frames are written to disk because the
// job takes paths, not pictures.
class TestFileStack : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<CoutCapture> quiet;  // the fusion's stage timings

    // Only builds the full name; the file need not exist, which the missing-file row relies on.
    QString path(const QString &name) const { return dir->filePath(name); }

    // Frame `index` of the synthetic focus series (a third of it sharp), as a PNG.
    // `shift` moves the picture by that many pixels per frame, right and down,
    // and keeps it sharp all over, so that the registration has corners to follow.
    QString writeFrame(const QString &name, int index, const QSize &size = pictureSize, double shift = 0)
    {
        const cv::Mat specimen = texturedSpecimen(size.height(), size.width(), 7);
        cv::Mat m = shift == 0 ? focusFrame(specimen, index) : specimen.clone();
        if (shift != 0) {
            // A pure translation: with shift 3, frame 0 stays put, frame 1 moves by 3 pixels and
            // frame 2 by 6, on both axes. The reflecting border fills the uncovered strip with
            // mirrored texture, so no flat black edge appears there.
            const cv::Matx23d move(1, 0, shift * index, 0, 1, shift * index);
            cv::Mat moved;
            cv::warpAffine(m, moved, move, m.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
            m = moved;
        }
        const QImage frame = matToImage(m);
        QString error;
        // QVERIFY cannot be used here, since it returns without a value and this helper returns a
        // QString. A frame that cannot be written therefore ends the whole run.
        if (!writePicture(frame, path(name), -1, &error))
            qFatal("cannot write %s: %s", qPrintable(name), qPrintable(error));
        return path(name);
    }

    // The length check catches a short write, which would otherwise leave a different kind of
    // damaged file than the test means to use.
    void writeBytes(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        quiet = std::make_unique<CoutCapture>();
    }
    void cleanup()
    {
        quiet.reset();
        dir.reset();
    }

    // Only strings are sorted here, so none of the named files has to exist.
    void nameOrder_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("shuffled") << QStringList{"c.png", "a.png", "b.png"} << QStringList{"a.png", "b.png", "c.png"};
        // Plain sorting: digits are characters, not numbers.
        QTest::newRow("not natural") << QStringList{"img2.jpg", "img10.jpg", "img1.jpg"}
                                     << QStringList{"img1.jpg", "img10.jpg", "img2.jpg"};
        // With leading zeros, plain order and number order agree: 002 sorts before 010 at the
        // second digit.
        QTest::newRow("zero padded") << QStringList{"pcb_010.jpg", "pcb_002.jpg", "pcb_001.jpg"}
                                     << QStringList{"pcb_001.jpg", "pcb_002.jpg", "pcb_010.jpg"};
        // The file name decides, not the folder it is in.
        QTest::newRow("folders") << QStringList{"/a/z.png", "/b/y.png", "/c/x.png"}
                                 << QStringList{"/c/x.png", "/b/y.png", "/a/z.png"};
        // When the names tie, the whole path decides, so the result does not depend on the order
        // the files were given in.
        QTest::newRow("equal names") << QStringList{"/b/x.png", "/a/x.png"} << QStringList{"/a/x.png", "/b/x.png"};
    }
    void nameOrder()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, expected);
        QCOMPARE(FileStack::nameOrder(given), expected);
    }

    void fusesInNameOrder()
    {
        // Given out of order, the sharp left third last in the list.
        const QStringList given{writeFrame("frame_c.png", 2), writeFrame("frame_b.png", 1),
                                writeFrame("frame_a.png", 0)};
        FileStack stack;
        Seen seen;
        watch(stack, seen);
        // The spy and the watch are both connected before start(), so no report can be missed.
        QSignalSpy finished(&stack, &FileStack::finished);
        QVERIFY(stack.start(given, false));
        // The job is still running when start() returns; its end is awaited below, where the event
        // loop turns.
        QVERIFY(stack.isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, threadWaitMs);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!stack.isRunning());

        const QStringList expected{path("frame_a.png"), path("frame_b.png"), path("frame_c.png")};
        QCOMPARE(stack.files(), expected);
        QCOMPARE(seen.paths, expected);
        // The first file in name order is the reference for the others, not the first one given.
        QCOMPARE(seen.outcomes.first(), FrameReport::Outcome::Reference);
        QVERIFY(!seen.outcomes.contains(FrameReport::Outcome::Registered));  // alignment off

        // Taking the result empties the job, so the size is checked on the taken picture. With
        // alignment off it has the full size of the frames.
        const QImage result = stack.takeResult();
        QCOMPARE(result.size(), pictureSize);
        QVERIFY(stack.result().isNull());  // handed over
        QCOMPARE(stack.failure(), FileStack::Failure::None);
        QVERIFY(stack.errorText().isEmpty());
        // The fused picture is sharper than any single frame.
        const double fused = imageSharpness(imageToMat(convertedImage(result, QImage::Format_RGB32)));
        // Each frame is sharp in only a third of its area, so a fusion that merely copied one of
        // them would fail for that frame.
        for (const QString &p : expected) {
            PictureFile file;
            QVERIFY(readPictureFile(p, &file));
            // The same RGB32 conversion as for the fused picture, so both measures are taken from
            // the same pixel layout.
            const double one = imageSharpness(imageToMat(convertedImage(file.picture, QImage::Format_RGB32)));
            QVERIFY2(fused > one, qPrintable(QString("%1 against %2 of %3").arg(fused).arg(one).arg(p)));
        }
    }

    // The same drifting series runs with alignment on and off; only the flag passed to start()
    // differs.
    void registersOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("align");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void registersOnlyWhenAsked()
    {
        QFETCH(bool, align);
        // A stage drifting 3 pixels a frame.
        const QStringList given{writeFrame("1.png", 0, pictureSize, 3), writeFrame("2.png", 1, pictureSize, 3),
                                writeFrame("3.png", 2, pictureSize, 3)};
        FileStack stack;
        Seen seen;
        watch(stack, seen);
        QSignalSpy finished(&stack, &FileStack::finished);
        QVERIFY(stack.start(given, align));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, threadWaitMs);
        QVERIFY(finished.first().first().toBool());
        QCOMPARE(seen.outcomes.size(), 3);
        const SeriesCounts c = stack.counts();
        // With alignment on, no frame may be fused unregistered, and at least one must really be
        // registered. The rest may end in another outcome, so no exact count is asked for.
        if (align) {
            QVERIFY(seen.outcomes.contains(FrameReport::Outcome::Registered));
            QVERIFY(!seen.outcomes.contains(FrameReport::Outcome::Fused));
            QVERIFY(c.registered > 0);
        } else {
            // mid(1) leaves out the reference frame; the two after it must be fused as they are.
            QCOMPARE(seen.outcomes.mid(1),
                     (QList<FrameReport::Outcome>{FrameReport::Outcome::Fused, FrameReport::Outcome::Fused}));
            QCOMPARE(c.registered + c.predicted + c.skipped, 0);
        }
    }

    // Two files are the least the job accepts, so both counts below that are tried: an empty list
    // and a single good picture.
    void refusesTooFew_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
    }
    void refusesTooFew()
    {
        QFETCH(int, count);
        QStringList given;
        for (int i = 0; i < count; ++i)
            given << writeFrame(QString("%1.png").arg(i), i);
        FileStack stack;
        QSignalSpy finished(&stack, &FileStack::finished);
        QVERIFY(!stack.start(given, true));
        // The refusal must be readable right after start() returned false, without waiting for a
        // signal.
        QCOMPARE(stack.failure(), FileStack::Failure::TooFew);
        QVERIFY(!stack.isRunning());
        QVERIFY(!stack.errorText().isEmpty());
        // Gives a queued signal time to arrive. A refused start reports through its return value
        // only, so finished must stay silent.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 0);
    }

    void refusesUnreadable_data()
    {
        QTest::addColumn<QString>("bad");
        QTest::newRow("missing") << "b_missing.png";
        QTest::newRow("not a picture") << "b_text.png";
        QTest::newRow("folder") << "b_folder.png";
        // The file is small, but its header claims 9000 x 9000, which is 81 million pixels.
        QTest::newRow("over the pixel limit") << "b_huge.jpg";
        QTest::newRow("broken") << "b_broken.png";
    }
    void refusesUnreadable()
    {
        QFETCH(QString, bad);
        // The damaged files are written for each row, and the row picks the one that enters the
        // list. b_missing.png is never created.
        writeBytes("b_text.png", "just some text, not a picture");
        QVERIFY(QDir(dir->path()).mkdir("b_folder.png"));
        writeBytes("b_huge.jpg", jpegClaiming(9000, 9000));
        {
            // A PNG header with its data cut off: the header passes, decoding fails.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            matToImage(texturedSpecimen(pictureSize.height(), pictureSize.width(), 3)).save(&buffer, "png");
            writeBytes("b_broken.png", png.left(png.size() / 3));
        }
        // The bad file sits in the middle of the name order.
        const QStringList given{writeFrame("a.png", 0), path(bad), writeFrame("c.png", 2)};
        FileStack stack;
        Seen seen;
        watch(stack, seen);
        QSignalSpy finished(&stack, &FileStack::finished);
        const bool started = stack.start(given, true);
        // Two ways to fail share this test: a bad file found by the checks in start(), and one
        // that fails only when decoded during the run. The first sends no signal, the second sends
        // finished(false).
        if (started) {
            // Only a file whose header reads well gets this far; it fails when
            // its turn comes, and nothing is left as a result.
            QCOMPARE(bad, QString("b_broken.png"));
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, threadWaitMs);
            QCOMPARE(finished.first().first().toBool(), false);
            // The good frame before the bad one was reported; the bad one itself and c.png were
            // not.
            QCOMPARE(seen.paths, QStringList{path("a.png")});
        } else {
            QVERIFY(seen.paths.isEmpty());
            QTest::qWait(50);
            QCOMPARE(finished.count(), 0);
        }
        // From here on both ways must look alike to the caller: same failure, same file, a reason,
        // and no picture.
        QCOMPARE(stack.failure(), FileStack::Failure::Unreadable);
        QCOMPARE(stack.failedFile(), path(bad));
        QVERIFY(!stack.reason().isEmpty());
        // The message shows the path with the platform's separators, so the expected path is
        // converted before the search.
        QVERIFY2(stack.errorText().contains(QDir::toNativeSeparators(path(bad))), qPrintable(stack.errorText()));
        QVERIFY(stack.result().isNull());
        QVERIFY(!stack.isRunning());
    }

    void refusesMixedSizes()
    {
        const QStringList given{writeFrame("a.png", 0), writeFrame("b.png", 1), writeFrame("c.png", 2, {200, 100})};
        FileStack stack;
        Seen seen;
        watch(stack, seen);
        QSignalSpy finished(&stack, &FileStack::finished);
        QVERIFY(!stack.start(given, true));
        QCOMPARE(stack.failure(), FileStack::Failure::MixedSizes);
        // The third file is the one that differs, so the job names it and keeps 320 x 240 as the
        // size of the series.
        QCOMPARE(stack.failedFile(), path("c.png"));
        QCOMPARE(stack.failedSize(), QSize(200, 100));
        QCOMPARE(stack.pictureSize(), pictureSize);
        const QString text = stack.errorText();
        // The user needs both sides of the mismatch: the odd file with its size, and the first
        // file with the size it sets. The sizes are joined by a multiplication sign, not the
        // letter x.
        QVERIFY2(text.contains(QDir::toNativeSeparators(path("c.png"))) && text.contains("200×100")
                     && text.contains("a.png") && text.contains("320×240"),
                 qPrintable(text));
        QVERIFY(seen.paths.isEmpty());
        QTest::qWait(50);
        QCOMPARE(finished.count(), 0);
    }

    void fileReplacedDuringRun()
    {
        const QStringList given{writeFrame("a.png", 0), writeFrame("b.png", 1), writeFrame("c.png", 2),
                                writeFrame("d.png", 0)};
        FileStack stack;
        Seen seen;
        watch(stack, seen);
        QSignalSpy finished(&stack, &FileStack::finished);
        QVERIFY(stack.start(given, false));
        // Checked at the start, opened only when its turn comes.
        writeFrame("c.png", 2, {200, 100});
        // The event loop turns here for the first time since start(), after c.png has been
        // rewritten in the smaller size.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, threadWaitMs);
        QCOMPARE(finished.first().first().toBool(), false);
        // The same failure as when the check in start() finds the mismatch, so callers need not
        // tell the two moments apart.
        QCOMPARE(stack.failure(), FileStack::Failure::MixedSizes);
        QCOMPARE(stack.failedFile(), path("c.png"));
        // The run ends at c.png: d.png has the right size but is not reached.
        QCOMPARE(seen.paths, (QStringList{path("a.png"), path("b.png")}));
        QVERIFY(stack.result().isNull());
    }

    void cancelBetweenSteps()
    {
        const QStringList given{writeFrame("a.png", 0), writeFrame("b.png", 1), writeFrame("c.png", 2),
                                writeFrame("d.png", 1)};
        FileStack stack;
        Seen seen;
        watch(stack, seen);
        QSignalSpy finished(&stack, &FileStack::finished);
        stack.cancel();  // nothing runs: nothing to cancel
        // The early cancel must leave no mark, or this run would stop before its second frame.
        QVERIFY(stack.start(given, true));
        // Cancels from inside the report of the second frame, index 1. Qt calls slots in the order
        // they were connected, so watch has already recorded that frame.
        const auto canceller = connect(&stack, &FileStack::frameDone, &stack, [&stack](int index) {
            if (index == 1)
                stack.cancel();
        });
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, threadWaitMs);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(stack.failure(), FileStack::Failure::Cancelled);
        // The step in flight when cancelled ended, and no other one started.
        QCOMPARE(seen.paths.size(), 2);
        QVERIFY(stack.result().isNull());
        QVERIFY(!stack.isRunning());

        // The job can run again afterwards, from the start.
        seen = Seen();
        // Without this the second run would be cancelled at index 1 too. The record was emptied
        // above because watch expects the index to match its length.
        disconnect(canceller);
        QVERIFY(stack.start(given, false));
        // The spy keeps the signal of the cancelled run, so the count to wait for is 2, and last()
        // is the new one.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, threadWaitMs);
        QCOMPARE(finished.last().first().toBool(), true);
        QCOMPARE(seen.paths.size(), 4);
        QCOMPARE(seen.outcomes.first(), FrameReport::Outcome::Reference);
        QCOMPARE(stack.result().size(), pictureSize);
    }

    void destroyedWhileRunning()
    {
        const QStringList given{writeFrame("a.png", 0), writeFrame("b.png", 1)};
        auto stack = std::make_unique<FileStack>();
        QVERIFY(stack->start(given, true));
        stack.reset();  // waits for the step in flight
        // Keeps the event loop turning after the job is gone, so a late delivery to the destroyed
        // object would show up here and not in a later test.
        QTest::qWait(150);
    }
};

// The moc file is included below because a class with Q_OBJECT is defined in this source file and
// not in a header.
ZORVAT_TEST(TestFileStack)
#include "tst_filestack.moc"
