// "合成图片…" in the real window: pictures chosen in the (answered) file dialog
// are fused in name order with the focus panel's alignment setting, a progress
// dialog follows and can cancel, and the result opens as a new modified page
// with the registration summary in the status row. Failures tell why and open
// nothing.
#include "stacking/alignmentsummary.h"
#include "stacking/stackflow.h"
#include "app/zorvatplatform.h"
#include "imaging/imageconvert.h"
#include "imaging/pictureio.h"
#include "page/showwidget.h"
#include "coutcapture.h"
#include "focusstack.h"
#include "pagehelpers.h"
#include "testregistry.h"
#include "testwait.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QtTest>

#include <memory>
#include <opencv2/imgproc.hpp>

namespace {
// Default size for writeFrame(), and the size the fused page must have in the end. The mixed-size
// case passes its own size instead.
const QSize pictureSize(320, 240);

QAction *stackAction(QWidget *w)
{
    // The entry is found by its object name, so the same lookup works in both languages.
    return child<QAction>(w, "actionstack");
}

QCheckBox *alignBox(QWidget *w)
{
    return child<QCheckBox>(child<QWidget>(w, "page_4"), "alignBox");
}
}  // namespace

class TestStackFlow : public QObject
{
    Q_OBJECT
    WorkDir work;
    // Held from init() to cleanup(), so output written during a test function goes to the capture
    // and not into the test log.
    std::unique_ptr<CoutCapture> quiet;  // the fusion's stage timings

    QString pic(const QString &name) const { return work.filePath("pics/" + name); }

    // A sharp textured picture, moved `index` x 3 pixels right and down (a
    // drifting stage), so the registration has something to follow.
    QString writeFrame(const QString &name, int index, const QSize &size = pictureSize)
    {
        // The specimen takes its height first and then its width, the reverse of QSize.
        const cv::Mat specimen = texturedSpecimen(size.height(), size.width(), 5);
        cv::Mat moved;
        // The matrix maps a source pixel (x, y) to (x + 3 * index, y + 3 * index), so index 2
        // shifts the picture by 6 pixels each way. The strip left open at the top and left is
        // filled by mirroring, which avoids a flat border that does not belong to the specimen.
        cv::warpAffine(specimen, moved, cv::Matx23d(1, 0, 3.0 * index, 0, 1, 3.0 * index), specimen.size(),
                       cv::INTER_LINEAR, cv::BORDER_REFLECT);
        QString error;
        // The function returns a value, so the QVERIFY macros, which return nothing, cannot be
        // used here. A frame that cannot be written ends the run with its name and the reason.
        if (!writePicture(matToImage(moved), pic(name), -1, &error))
            qFatal("cannot write %s: %s", qPrintable(name), qPrintable(error));
        return pic(name);
    }

    std::unique_ptr<TestWindow> window()
    {
        auto w = std::make_unique<TestWindow>();
        w->resize(1400, 800);
        w->show();
        return w;
    }

    // What became of each frame of the window's next stack.
    QList<FrameReport::Outcome> outcomes;
    // Call this before the stack is triggered, and once per window: a second call would connect
    // again and record each frame twice. The list is cleared because it is a member and would
    // otherwise still hold the frames of an earlier test function.
    void watch(TestWindow &w)
    {
        outcomes.clear();
        connect(w.stackFlow()->job(), &FileStack::frameDone, this,
                [this](int, const QString &, const FrameReport &r) { outcomes << r.outcome; });
    }

private slots:
    void init()
    {
        // The work folder has to be entered first, because pics is created beneath it and pic()
        // builds its paths from it.
        QVERIFY(work.enter());
        QVERIFY(QDir(work.path()).mkpath("pics"));
        quiet = std::make_unique<CoutCapture>();
    }
    void cleanup()
    {
        quiet.reset();
        work.leave();
    }

    void menuEntryStacksIntoModifiedPage()
    {
        // Chosen out of order on purpose, with shifts of 6, 0 and 3 pixels. The job must sort them
        // to f1, f2, f3, which the label of the first step and the final file list both check.
        const QStringList chosen{writeFrame("f3.png", 2), writeFrame("f1.png", 0), writeFrame("f2.png", 1)};
        auto w = window();
        watch(*w);
        // In the window's menu, above the languages.
        QMenu *menu = child<QMenu>(w.get(), "menu");
        QCOMPARE(menu->actions().first(), stackAction(w.get()));
        QCOMPARE(stackAction(w.get())->text(), QString("合成图片…"));
        QVERIFY(alignBox(w.get())->isChecked());

        // The answer must be queued before the trigger, because the file dialog is asked for and
        // answered inside trigger(). No event loop runs between the trigger and the progress
        // checks below, so they see the stack at its first step.
        w->openListAnswers << chosen;
        stackAction(w.get())->trigger();
        QCOMPARE(w->fileDialogs.size(), 1);
        // The window records a dialog as one string, with the title, the start folder and the
        // filters separated by bars.
        const QStringList dialog = w->fileDialogs.first().split('|');
        QCOMPARE(dialog.at(0), QString("合成图片"));
        QCOMPARE(dialog.at(2), QString("*.bmp *.jpg *.png"));  // the formats of Open

        // The progress dialog is up while the steps run, with its cancel button.
        QProgressDialog *progress = w->stackFlow()->progressDialog();
        QVERIFY(progress);
        // One step for each picture. The label names f1.png although f3.png was chosen first, so
        // the sorting happened before the first step.
        QCOMPARE(progress->maximum(), 3);
        QVERIFY(progress->labelText().contains("f1.png"));
        QCOMPARE(progress->findChild<QPushButton *>()->text(), QString("取消"));

        QTRY_COMPARE_WITH_TIMEOUT(tabs(w.get())->count(), 1, threadWaitMs);
        // The new tab and the end of the job are waited for separately, so the test depends on no
        // order between them.
        QTRY_VERIFY_WITH_TIMEOUT(!w->stackFlow()->isRunning(), threadWaitMs);
        QVERIFY(!w->stackFlow()->progressDialog());
        ShowWidget *page = w->pageTabs()->current();
        // The result is a still page with no file behind it yet: modified, without a path, and
        // starred in its tab.
        QVERIFY(page && !page->isLive());
        QVERIFY(page->isModified());
        QVERIFY(!page->hasFilePath());
        QVERIFY(tabs(w.get())->tabText(0).endsWith('*'));
        QCOMPARE(page->picture().size(), pictureSize);
        QCOMPARE(w->stackFlow()->job()->files(), (QStringList{pic("f1.png"), pic("f2.png"), pic("f3.png")}));

        QCOMPARE(outcomes.size(), 3);
        // One registered frame is enough here. How the rest divide between registered, predicted
        // and skipped is left open, so the expected notice is built from the job's own counts.
        QVERIFY(outcomes.contains(FrameReport::Outcome::Registered));  // "自动对齐" ticked
        const SeriesCounts counts = w->stackFlow()->job()->counts();
        QCOMPARE(w->statusNotice(), QString("对齐：%1 帧，预测 %2 帧，跳过 %3 帧")
                                        .arg(counts.registered)
                                        .arg(counts.predicted)
                                        .arg(counts.skipped));
        QVERIFY(w->told.isEmpty());

        // The next dialog starts in the folder of these pictures.
        stackAction(w.get())->trigger();  // cancelled
        // The single queued answer was used up by the first dialog, so this one yields no
        // pictures. Its second field is the start folder, and the tab count must stay at 1.
        QCOMPARE(w->fileDialogs.last().split('|').at(1), work.filePath("pics") + "/");
        QCOMPARE(tabs(w.get())->count(), 1);
    }

    void panelAlignmentUnticked()
    {
        const QStringList chosen{writeFrame("f1.png", 0), writeFrame("f2.png", 1), writeFrame("f3.png", 2)};
        auto w = window();
        watch(*w);
        // Unticked before the trigger, so that the stack starts with the panel's new setting.
        alignBox(w.get())->setChecked(false);
        w->openListAnswers << chosen;
        stackAction(w.get())->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(tabs(w.get())->count(), 1, threadWaitMs);
        // Without alignment the first picture is the reference and the other two are fused as they
        // are. No frame is registered, predicted or skipped, so the summary shows three zeros
        // although three pictures went in.
        QCOMPARE(outcomes, (QList<FrameReport::Outcome>{FrameReport::Outcome::Reference, FrameReport::Outcome::Fused,
                                                        FrameReport::Outcome::Fused}));
        QCOMPARE(w->statusNotice(), QString("对齐：0 帧，预测 0 帧，跳过 0 帧"));
    }

    void englishTexts()
    {
        const QStringList chosen{writeFrame("f1.png", 0), writeFrame("f2.png", 1)};
        auto w = window();
        child<QAction>(w.get(), "actionenglish")->trigger();
        // Puts the language back even when a failed check returns early. It is declared after the
        // window and so is destroyed before it, while the action it triggers still exists.
        auto chinese = qScopeGuard([&] { child<QAction>(w.get(), "actionchinese")->trigger(); });
        QCOMPARE(stackAction(w.get())->text(), QString("Stack pictures…"));
        w->openListAnswers << chosen;
        stackAction(w.get())->trigger();
        QProgressDialog *progress = w->stackFlow()->progressDialog();
        QVERIFY(progress);
        QCOMPARE(progress->findChild<QPushButton *>()->text(), QString("Cancel"));
        QVERIFY2(progress->labelText().startsWith("Stacking picture 1 of 2"), qPrintable(progress->labelText()));
        QTRY_COMPARE_WITH_TIMEOUT(tabs(w.get())->count(), 1, threadWaitMs);
        const SeriesCounts counts = w->stackFlow()->job()->counts();
        QCOMPARE(w->statusNotice(), QString("Aligned %1, predicted %2, skipped %3 frames")
                                        .arg(counts.registered)
                                        .arg(counts.predicted)
                                        .arg(counts.skipped));
        // Compared while the window is still in English; the guard switches back only when the
        // function ends.
        QCOMPARE(alignmentSummary(counts), w->statusNotice());
    }

    void cancelOpensNothing()
    {
        const QStringList chosen{writeFrame("f1.png", 0), writeFrame("f2.png", 1), writeFrame("f3.png", 2)};
        auto w = window();
        w->openListAnswers << chosen;
        stackAction(w.get())->trigger();
        // The first step is still in flight (it takes 100 ms at least).
        QProgressDialog *progress = w->stackFlow()->progressDialog();
        QVERIFY(progress);
        QVERIFY(w->stackFlow()->isRunning());
        // The click may take the dialog away, so the pointer is not used after this line. The last
        // check asks the flow for its dialog again.
        progress->findChild<QPushButton *>()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w->stackFlow()->isRunning(), threadWaitMs);
        QCOMPARE(w->stackFlow()->job()->failure(), FileStack::Failure::Cancelled);
        // Gives late events a chance to arrive. Without the pause, the checks that no page,
        // message or notice appeared could pass before one had time to.
        QTest::qWait(50);
        QCOMPARE(tabs(w.get())->count(), 0);
        QVERIFY(w->told.isEmpty());
        QVERIFY(w->statusNotice().isEmpty());
        QVERIFY(!w->stackFlow()->progressDialog());
    }

    // The column bad names the faulty file and also selects how it is made; it is empty for the
    // single picture. The column says is the start of the message, as title and text separated by
    // a bar.
    void failuresTellWhyAndOpenNothing_data()
    {
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("says");
        QTest::newRow("mixed sizes") << "f2.png"
                                     << "提醒|图片尺寸不同：";
        QTest::newRow("unreadable") << "f2_missing.png"
                                    << "提醒|无法打开图片：";
        QTest::newRow("undecodable") << "f2_broken.png"
                                     << "提醒|无法打开图片：";
        QTest::newRow("one picture") << QString() << "提醒|请至少选择两张图片";
    }
    void failuresTellWhyAndOpenNothing()
    {
        QFETCH(QString, bad);
        QFETCH(QString, says);
        // The first picture is good in every row, so in the three-picture rows the fault comes
        // second, with a good picture after it.
        QStringList chosen{writeFrame("f1.png", 0)};
        if (bad == "f2.png") {
            // 200 x 100 against the 320 x 240 of its neighbours.
            chosen << writeFrame("f2.png", 1, {200, 100}) << writeFrame("f3.png", 2);
        } else if (bad == "f2_missing.png") {
            chosen << pic(bad) << writeFrame("f3.png", 2);
        } else if (bad == "f2_broken.png") {
            // Its header reads well; the data ends early, found when its turn comes.
            const QByteArray whole = readAll(writeFrame("f2_broken.png", 1));
            // The whole picture was written to this same path and read back, so truncating it
            // leaves the first third of a real file.
            QFile f(pic(bad));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(whole.left(whole.size() / 3));
            f.close();
            chosen << pic(bad) << writeFrame("f3.png", 2);
        }
        auto w = window();
        w->openListAnswers << chosen;
        stackAction(w.get())->trigger();
        // Waits for the message, since a fault found while the job runs is told later than one
        // found at the start.
        QTRY_COMPARE_WITH_TIMEOUT(w->told.size(), 1, threadWaitMs);
        QVERIFY2(w->told.first().startsWith(says), qPrintable(w->told.first()));
        // The message shows the path with the platform's separators, so the expected path is
        // converted too. The single picture has no faulty file to name.
        if (!bad.isEmpty())
            QVERIFY2(w->told.first().contains(QDir::toNativeSeparators(pic(bad))), qPrintable(w->told.first()));
        QVERIFY(!w->stackFlow()->isRunning());
        QVERIFY(!w->stackFlow()->progressDialog());
        QCOMPARE(tabs(w.get())->count(), 0);
        QVERIFY(w->statusNotice().isEmpty());
    }
};

// The class is declared in a .cpp file, so the moc output has to be included at the end for its
// Q_OBJECT code to be compiled.
ZORVAT_TEST(TestStackFlow)
#include "tst_stackflow.moc"
