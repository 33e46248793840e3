// What the window tells the user and how its dialogs answer: suffixes added to
// typed names, success notices in the status row instead of boxes, safe default
// answers, Qt's own texts in the interface language, texts that fit, and the fit
// modes of the toolbar on every page.
#include "app/zorvatplatform.h"
#include "calibration/calibrationwidget.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "imaging/pictureio.h"
#include "page/showwidget.h"
#include "pagehelpers.h"
#include "testregistry.h"
#include "testwait.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

namespace {
// A still page with a grey picture of the given size. The default empty title stands for a
// captured picture that has no file yet; a name such as "a.png" gives the tab that title.
// refreshState comes last, so that the toolbar and the status row reflect the picture just set.
ShowWidget *addStill(TestWindow &w, const QSize &size = {400, 300}, const QString &title = QString())
{
    auto *page = new ShowWidget(nullptr, false, tabs(&w));
    w.pageTabs()->add(page, title);
    page->setPixmap(QPixmap::fromImage(grey(size)));
    w.refreshState();
    return page;
}

// A titled still page with the two measurements of twoLines, so its list has two rows. The
// measurements go in after addStill has already refreshed the window, which is why refreshState
// runs a second time.
ShowWidget *addMeasuredStill(TestWindow &w)
{
    ShowWidget *page = addStill(w, {400, 300}, "a.png");
    page->measureScene()->fromJson(twoLines);
    w.refreshState();
    return page;
}

// The button's command as its click runs it, also while the button is disabled.
void press(QWidget *window, const char *button)
{
    // click() does nothing on a disabled button; emitting the signal skips that check and reaches
    // the connected slots directly.
    emit child(window, button)->clicked();
}

QComboBox *combo(QWidget *w, const char *name)
{
    return child<QComboBox>(w, name);
}
}  // namespace

// Each test builds its own TestWindow, which stands in for the user. saveAnswers, openAnswers,
// answer and onDialog hold the replies and are filled before the command that asks for them; told,
// asked and askedDefaults record what the window said, as "title|text" for the messages. An empty
// told therefore means that no message box came up.
class TestFeedback : public QObject
{
    Q_OBJECT
    WorkDir work;
    QString file(const QString &name) const { return work.filePath(name); }

private slots:
    void initTestCase() { registerCommonTypes(); }
    // Runs before every test function and every data row, so files written by one row cannot
    // satisfy the checks of the next. A failure here skips the test function.
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    // Each row gives the command, the name typed in the dialog and the one file expected on disk.
    // Pictures default to .jpg and measurement lists to .csv.
    void typedNamesGetTheirFormatsSuffix_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("save without suffix") << "save"
                                             << "shot"
                                             << "shot.jpg";
        QTest::newRow("save as png") << "save"
                                     << "shot.png"
                                     << "shot.png";
        // The trailing dot is completed, not doubled: "shot." becomes "shot.jpg" and not
        // "shot..jpg".
        QTest::newRow("save with a trailing dot") << "save"
                                                  << "shot."
                                                  << "shot.jpg";
        // A dot alone does not make a suffix. "2026" is no picture format, so .jpg is appended and
        // the name stays whole.
        QTest::newRow("save with a dotted name") << "save"
                                                 << "run.2026"
                                                 << "run.2026.jpg";
        QTest::newRow("screenshot") << "screenshot"
                                    << "view"
                                    << "view.jpg";
        QTest::newRow("live save") << "live"
                                   << "live"
                                   << "live.jpg";
        QTest::newRow("export") << "export"
                                << "list"
                                << "list.csv";
        // Unlike a picture name, an export name keeps whatever suffix was typed, here .txt.
        QTest::newRow("export under another suffix") << "export"
                                                     << "list.txt"
                                                     << "list.txt";
    }
    void typedNamesGetTheirFormatsSuffix()
    {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        TestWindow w;
        w.resize(1400, 800);
        w.show();
        w.saveAnswers << file(typed);
        // A live save has two steps: the button only notes the path as pending, and the file is
        // written once cappix hands over a frame. The pending path must already carry the suffix.
        if (command == "live") {
            ShowWidget *live = w.pageTabs()->openLive("Keltra_A");
            press(&w, "save_2");
            QCOMPARE(live->pendingSave(), file(written));
            live->cappix(grey({640, 480}));
        } else if (command == "save") {
            addStill(w);
            child(&w, "save")->click();
        } else if (command == "screenshot") {
            addStill(w);
            child(&w, "capture2Btn")->click();
        } else {
            addMeasuredStill(w);
            child(&w, "export_2")->click();
        }
        QVERIFY2(w.told.isEmpty(), qPrintable(w.told.join("; ")));
        // The pattern matches any file whose name contains the typed text, so a stray "shot" or
        // "shot.jpg.jpg" beside the expected file fails the comparison as surely as a missing one.
        QCOMPARE(QDir(work.path()).entryList({"*" + typed + "*"}, QDir::Files), QStringList{written});
        // An export is text; for the other commands the file must also decode as a picture, not
        // merely exist.
        if (command != "export")
            QVERIFY(!QImage(file(written)).isNull());
    }

    void successIsNoticedInTheStatusRow()
    {
        TestWindow w;
        w.resize(1400, 800);
        w.show();
        ShowWidget *page = addMeasuredStill(w);
        // Reads the notice afresh on each call. Every step below uses another file name, so a
        // notice left over from an earlier step cannot pass for the new one.
        const auto noticed = [&](const QString &name) {
            return w.statusNotice().contains(QDir::toNativeSeparators(file(name)));
        };
        QVERIFY(w.statusNotice().isEmpty());

        w.saveAnswers << file("list.csv");
        child(&w, "export_2")->click();
        QVERIFY2(noticed("list.csv"), qPrintable(w.statusNotice()));
        QVERIFY(child<QLabel>(&w, "statusNotice")->isVisible());

        w.saveAnswers << file("view.jpg");
        child(&w, "capture2Btn")->click();
        QVERIFY(noticed("view.jpg"));

        ShowWidget *captured = addStill(w);
        w.saveAnswers << file("shot.jpg");
        child(&w, "save")->click();
        QVERIFY(!captured->isModified());
        QVERIFY(noticed("shot.jpg"));

        ShowWidget *live = w.pageTabs()->openLive("Keltra_A");
        // quickSave is given its path directly, so no dialog answer is queued. The notice is due
        // only after cappix has delivered the frame.
        live->quickSave(file("live.jpg"));
        live->cappix(grey({640, 480}));
        QVERIFY(noticed("live.jpg"));

        tabs(&w)->setCurrentWidget(page);
        // Fills in the calibration dialog and presses its button. It has to be set before caliOver
        // is emitted, because the dialog is answered while that signal is being handled.
        w.onDialog = [](QDialog *dialog) {
            dialog->findChild<QLineEdit *>("lineEdit")->setText("A");
            dialog->findChild<QLineEdit *>("lineEdit_2")->setText("1");
            dialog->findChild<QPushButton *>("pushButton")->click();
        };
        emit page->caliOver(200);
        QVERIFY2(w.statusNotice().contains("：A"), qPrintable(w.statusNotice()));

        // No box on top of the notices.
        QVERIFY2(w.told.isEmpty(), qPrintable(w.told.join("; ")));
        // The row still shows the page's state beside the notice.
        QCOMPARE(child<QLabel>(&w, "statusLabel1")->text(), QString("显示图片"));
    }

    // A calibration or a folder that could not be stored is reported, and no
    // notice claims otherwise; the folder's failure is told once.
    void settingsThatCannotBeStoredAreNotAnnounced()
    {
        // Neither file can be replaced while a folder stands in its place.
        QVERIFY(QDir().mkdir("calibration.ini"));
        // Both names are relative, so the folders land in the working directory that init entered.
        QVERIFY(QDir().mkdir("config.ini"));
        TestWindow w;
        ShowWidget *page = addStill(w);
        w.onDialog = [](QDialog *dialog) {
            dialog->findChild<QLineEdit *>("lineEdit")->setText("A");
            dialog->findChild<QLineEdit *>("lineEdit_2")->setText("1");
            dialog->findChild<QPushButton *>("pushButton")->click();
        };
        emit page->caliOver(200);
        QTRY_COMPARE_WITH_TIMEOUT(w.told.size(), 1, threadWaitMs);  // the box comes from the event loop
        QVERIFY2(w.told.first().startsWith(QString::fromUtf8("提醒|保存失败：")), qPrintable(w.told.first()));
        QVERIFY2(w.told.first().contains("calibration.ini"), qPrintable(w.told.first()));
        QVERIFY2(!w.statusNotice().contains(QString::fromUtf8("已保存标定")), qPrintable(w.statusNotice()));
        // A calibration that was not stored is not offered for use either.
        QCOMPARE(child<QComboBox>(&w, "calibrateCombo")->count(), 0);

        QString error;
        QVERIFY2(writePicture(grey({300, 200}), file("a.png"), 100, &error), qPrintable(error));
        // One answer for each of the two clicks. Opening the same picture twice gives two pages,
        // which with the still page above makes three tabs, while told grows only from one to two.
        w.openAnswers << file("a.png") << file("a.png");
        child(&w, "open")->click();
        child(&w, "open")->click();
        QCOMPARE(tabs(&w)->count(), 3);
        QCOMPARE(w.told.size(), 2);
        QVERIFY2(w.told.last().startsWith(QString::fromUtf8("提醒|保存失败：")), qPrintable(w.told.last()));
        QVERIFY2(w.told.last().contains("config.ini"), qPrintable(w.told.last()));
    }

    void questionsThatDiscardWorkDefaultToNo()
    {
        TestWindow w;
        // Every question in this test is answered No, so nothing may be deleted or closed, and
        // each step finds the page still there for the next.
        w.answer = QMessageBox::No;
        ShowWidget *page = addMeasuredStill(w);
        list(page)->setCurrentRow(0);
        w.delItem();
        w.delAllItem();
        page->setModified(true);
        // Asks to close the tab as its close button would. The page was marked modified just
        // before, so that closing it would discard work.
        QMetaObject::invokeMethod(tabs(&w), "tabCloseRequested", Q_ARG(int, 0));
        w.close();
        // One question each for deleting the row, deleting all rows, closing the tab and closing
        // the window.
        QCOMPARE(w.asked.size(), 4);
        QCOMPARE(w.askedDefaults, (QList<QMessageBox::StandardButton>{QMessageBox::No, QMessageBox::No, QMessageBox::No,
                                                                      QMessageBox::No}));
        QCOMPARE(list(page)->count(), 2);  // every No kept the work

        // Quitting with nothing unsaved loses nothing: Yes stays the default there.
        page->setModified(false);
        w.close();
        QCOMPARE(w.asked.last(), QString("提醒|是否确定要退出?"));
        QCOMPARE(w.askedDefaults.last(), QMessageBox::Yes);
    }

    void qtsOwnTextsFollowTheLanguage()
    {
        const QString yes = "&Yes";
        // Looks the text up anew on each call, so it follows a language switch. translate returns
        // its source text when no catalogue has an entry, hence "&Yes" means untranslated.
        const auto shown = [&] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
        TestWindow w;
        if (!QFile::exists(QLibraryInfo::location(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm"))
            QSKIP("Qt's Chinese catalogue is not installed (qttranslations5-l10n)");
        QVERIFY2(shown() != yes, qPrintable(shown()));  // Chinese from the start
        w.findChild<QAction *>("actionenglish")->trigger();
        QCOMPARE(shown(), yes);
        w.findChild<QAction *>("actionchinese")->trigger();
        QVERIFY(shown() != yes);
    }

    void comboTextsAreNotClipped_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("Chinese") << false;
        QTest::newRow("English") << true;
    }
    void comboTextsAreNotClipped()
    {
        QFETCH(bool, english);
        TestWindow w;
        w.resize(1600, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        addStill(w);
        if (english)
            w.findChild<QAction *>("actionenglish")->trigger();
        for (const char *name : {"comboBox", "comboBox_2", "zoom"}) {
            QComboBox *c = combo(&w, name);
            // The new sizes may take effect only when the event loop runs after the language
            // switch, so the width is polled.
            QTRY_VERIFY2(c->width() >= c->sizeHint().width(),
                         qPrintable(QString("%1: %2 < %3").arg(name).arg(c->width()).arg(c->sizeHint().width())));
            // Checks the hint itself: a combo as wide as its hint would still clip if the hint
            // were narrower than its longest entry.
            for (int i = 0; i < c->count(); ++i)
                QVERIFY(c->sizeHint().width() > c->fontMetrics().horizontalAdvance(c->itemText(i)));
        }
        if (english)
            w.findChild<QAction *>("actionchinese")->trigger();
    }

    // Still pages have one combo, its zoom steps and fit modes together, and open
    // fitted to the window; the live page has the fit combo.
    void fitModesServeStillPagesAndApplyAgain()
    {
        TestWindow w;
        w.resize(1400, 800);
        w.show();
        // Far larger than the window, so fitting has to shrink it and the zoom must come out below
        // 1.
        ShowWidget *page = addStill(w, {4000, 3000}, "big.png");
        QComboBox *fit = combo(&w, "comboBox");
        QComboBox *zoom = combo(&w, "zoom");
        QVERIFY(!fit->isVisible());
        QVERIFY(zoom->isVisible());
        QCOMPARE(zoom->currentText(), QString("适合窗口"));
        const double fitted = page->zoomLevel();
        QVERIFY(fitted > 0 && fitted < 1);
        QCOMPARE(page->graphicsView()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(page->graphicsView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        // A fitted picture stays fitted as the window changes.
        w.resize(1000, 700);
        QTRY_VERIFY_WITH_TIMEOUT(page->zoomLevel() < fitted, threadWaitMs);
        // The fitted zoom at the new window size, which choosing the fit mode again must reproduce
        // exactly.
        const double smaller = page->zoomLevel();
        QCOMPARE(page->graphicsView()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(page->graphicsView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        zoom->setCurrentText("200");
        QCOMPARE(page->zoomLevel(), 2.0);
        QCOMPARE(zoom->currentText(), QString("200"));
        zoom->setCurrentText("适合窗口");  // as a user picks it
        // Setting the text from code does not emit activated, which Qt reserves for a user's
        // choice. It is also the only signal when the current entry is chosen again, since the
        // index then stays the same.
        emit zoom->activated(zoom->currentIndex());
        QCOMPARE(page->zoomLevel(), smaller);
        emit zoom->activated(zoom->currentIndex());  // the same entry chosen again
        QCOMPARE(page->zoomLevel(), smaller);
        QCOMPARE(zoom->currentText(), QString("适合窗口"));

        // The wheel steps from the fitted zoom to the next step below it.
        emit page->wheelAdd(true);
        // wheelAdd(true) steps down and wheelAdd(false) steps up. The combo shows percent, so a
        // step of "75" means a zoom level of 0.75.
        QVERIFY(zoom->currentText().toDouble() < smaller * 100);
        QCOMPARE(page->zoomLevel(), zoom->currentText().toDouble() / 100);
        zoom->setCurrentText("适合宽度");
        QCOMPARE(page->fitChoice(), 1);
        const double wide = page->zoomLevel();
        emit page->wheelAdd(false);
        QVERIFY(zoom->currentText().toDouble() > wide * 100);
        QCOMPARE(page->zoomLevel(), zoom->currentText().toDouble() / 100);
        zoom->setCurrentText("适合高度");
        QCOMPARE(page->fitChoice(), 2);

        // The live page after zooming in.
        ShowWidget *live = w.pageTabs()->openLive("Keltra_A");
        live->setFrameSize({1920, 1080});
        QVERIFY(live->liveZoom() < 1);
        const double liveFit = live->fitScale();
        // Here true zooms in, the opposite of wheelAdd(true) above.
        live->zoomStep(true);
        live->zoomStep(true);
        QVERIFY(live->liveZoom() > liveFit);
        // Entry 0 may already be the current one, so activated is emitted directly; it must still
        // bring the zoom back to the fit scale.
        emit fit->activated(0);
        QCOMPARE(live->liveZoom(), liveFit);
        QCOMPARE(fit->currentIndex(), 0);
        tabs(&w)->setCurrentWidget(page);  // each page shows its own mode
        QCOMPARE(zoom->currentText(), QString("适合高度"));
        QCOMPARE(page->fitChoice(), 2);
    }

    void sidewaysSwipeDoesNotZoom()
    {
        TestWindow w;
        w.resize(1400, 800);
        w.show();
        ShowWidget *page = addStill(w);
        QComboBox *zoom = combo(&w, "zoom");
        QCOMPARE(zoom->currentText(), QString("适合窗口"));
        // The 400x300 picture has room to spare in the window, and fitting stops at 100%.
        QCOMPARE(page->zoomLevel(), 1.0);  // a small picture is not enlarged
        QWidget *viewport = page->graphicsView()->viewport();
        swipeSideways(viewport, 120);
        swipeSideways(viewport, -120);
        QCOMPARE(zoom->currentText(), QString("适合窗口"));
        // An ordinary wheel notch on the same viewport does zoom, from the fitted 100% to the next
        // step, 75. This shows that wheel events arrive there and that the swipes were ignored for
        // their direction.
        turnWheel(viewport, -120);
        QCOMPARE(zoom->currentText(), QString("75"));
    }
};
ZORVAT_TEST(TestFeedback)
#include "tst_feedback.moc"
