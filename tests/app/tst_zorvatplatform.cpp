/*
 * Runs the main window through Qt Test. Each test builds its own TestWindow, adds still pages
 * through addStill() or a live page through openLive(), and drives the window by clicking,
 * triggering or emitting on children found by object name. It then checks labels, button states,
 * draw type, zoom and tab texts. Message boxes are answered from w.answer and logged in w.asked,
 * so the answer has to be set before the action that asks.
 */
#include "app/zorvatplatform.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "page/pushbutton.h"
#include "page/selectbutton.h"
#include "page/showwidget.h"
#include "pagehelpers.h"
#include "testregistry.h"
#include "testwait.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QRegularExpression>
#include <QtTest>

namespace {
// An empty title makes the window number the tab and treat the page as modified; a given title
// leaves it unmodified. The tabs own the page, and closing its tab deletes it, so callers must
// not.
ShowWidget *addStill(TestWindow &w, const QString &title = QString())
{
    auto *page = new ShowWidget(nullptr, false, tabs(&w));
    w.pageTabs()->add(page, title);
    // At 400x300 the picture is smaller than the windows the zoom tests show, which is why a
    // fitted page there has zoom 1.0 and not less.
    QPixmap picture(400, 300);
    picture.fill(Qt::gray);
    page->setPixmap(picture);
    // The tab was added while the page had no picture yet, so the window's state is refreshed once
    // the picture is in.
    w.refreshState();
    return page;
}

// Tools that are all off without a page and all on with a still page. "ver_circle" is left out
// because that button is expected to be hidden.
const char *const toolButtons[] = {"hand", "line",   "hline", "vline", "par",         "ver",        "angle", "rect",
                                   "arc",  "circle", "ring",  "poly",  "line_circle", "two_circle", "text",  "cali"};

// Every form text of the window's widgets and actions, by object name.
QMap<QString, QString> formTexts(QWidget *window)
{
    // Keys are the object name plus a suffix for the kind of text, for example "open.tip". Two
    // objects with the same name and kind share a key, and the one visited later wins.
    QMap<QString, QString> texts;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const QString name = w->objectName();
        // Qt gives its own internal child widgets names starting with "qt_"; their texts do not
        // come from the form.
        if (name.isEmpty() || name.startsWith("qt_"))
            continue;
        // A tool's tip ends with its key, "直线 (L)": the rest is the form's text.
        static const QRegularExpression toolKey(QStringLiteral(" \\([^()]+\\)$"));
        // Only the returned copy is cut, so the widget keeps its tip: "直线 (L)" is stored as "直线".
        // With the key left on, the catalogue lookup in languageRoundTrip() would find no match
        // and pass over the tip.
        texts[name + ".tip"] = w->toolTip().remove(toolKey);
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts[name + ".text"] = b->text();
        // A separate key keeps this caption from overwriting the ".text" entry should a widget
        // match both casts.
        if (auto *p = qobject_cast<PushButton *>(w))
            texts[name + ".caption"] = p->text();
        if (auto *l = qobject_cast<QLabel *>(w))
            texts[name + ".text"] = l->text();
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                texts[name + ".item" + QString::number(i)] = c->itemText(i);
        if (auto *m = qobject_cast<QMenu *>(w))
            texts[name + ".title"] = m->title();
    }
    // Actions are not widgets, so the loop above does not reach them.
    for (QAction *a : window->findChildren<QAction *>()) {
        if (a->objectName().isEmpty())
            continue;
        texts[a->objectName() + ".text"] = a->text();
        texts[a->objectName() + ".tip"] = a->toolTip();
        texts[a->objectName() + ".shortcut"] = a->shortcut().toString();
    }
    // findChildren() does not return the window itself, so its title is added by hand.
    texts["window.title"] = window->windowTitle();
    return texts;
}
}  // namespace

// Qt Test calls a slot once per row when a slot of the same name ending in "_data" supplies rows.
// A failed check returns from the slot at once, which also destroys that test's window.
class TestZorvatPlatform : public QObject
{
    Q_OBJECT
    WorkDir work;

private slots:
    void initTestCase()
    {
        registerCommonTypes();
        // A failure here makes Qt Test skip the test slots, so none of them runs outside the work
        // directory.
        QVERIFY(work.enter());
    }
    void cleanupTestCase() { work.leave(); }

    void startsWithoutCamera()
    {
        TestWindow w;
        QCOMPARE(tabs(&w)->count(), 0);
        QCOMPARE(w.windowTitle(), QString("Keltra相机    190715"));
        QCOMPARE(child<QLabel>(&w, "statusLabel1")->text(), QString("断开连接"));
        QCOMPARE(child<QLabel>(&w, "statusLabel2")->text(), QString("0x0"));

        for (const char *name : toolButtons)
            QVERIFY2(!child(&w, name)->isEnabled(), name);
        for (const char *name : {"cross", "captureBtn", "capture2Btn", "save", "configManager", "compose"})
            QVERIFY2(!child(&w, name)->isEnabled(), name);
        for (const char *name : {"open", "export_2", "settingBtn", "deviceManager"})
            QVERIFY2(child(&w, name)->isEnabled(), name);
        // The window is never shown in this test, so isVisible() would be false for every child.
        // isHidden() is true only for those hidden explicitly.
        for (const char *name : {"ver_circle", "freezeBtn", "split", "motorManager", "comAndSplit", "save_2"})
            QVERIFY2(child(&w, name)->isHidden(), name);
        // Undo and redo have buttons, off while there is nothing to undo or redo.
        for (const char *name : {"redo", "redoButton"})
            QVERIFY2(!child(&w, name)->isHidden() && !child(&w, name)->isEnabled(), name);
        QVERIFY(child<QComboBox>(&w, "comboBox")->isHidden());
        QVERIFY(!child<QComboBox>(&w, "zoom")->isHidden());
        QCOMPARE(child<QComboBox>(&w, "zoom")->currentText(), QString("100"));
        QCOMPARE(child<QComboBox>(&w, "comboBox_2")->currentText(), QString("pix"));

        QVERIFY(child(&w, "hand")->isChecked());
        // The calibration button already holds type 17 while the hand is the active tool, so a
        // first click on it selects 17.
        QCOMPARE(child<SelectButton>(&w, "cali")->currentData().toInt(), 17);
        auto *panel = child<QStackedWidget>(&w, "stackedWidget");
        QVERIFY(panel->isHidden());
        QCOMPARE(panel->currentIndex(), 0);
        QVERIFY(w.findChild<QAction *>("actionchinese")->isChecked());
        QVERIFY(!w.findChild<QAction *>("actionenglish")->isChecked());
    }

    void untitledPagesAreNumbered()
    {
        TestWindow w;
        ShowWidget *first = addStill(w);
        ShowWidget *second = addStill(w);
        // The star is part of the expected title because an untitled page starts out modified. The
        // number is captured, not assumed to be 1, so the test holds wherever the count starts.
        const QRegularExpression pattern("^Tab(\\d+)\\*$");
        const auto m1 = pattern.match(tabs(&w)->tabText(0));
        const auto m2 = pattern.match(tabs(&w)->tabText(1));
        QVERIFY2(m1.hasMatch(), qPrintable(tabs(&w)->tabText(0)));
        QVERIFY(m2.hasMatch());
        const int n = m1.captured(1).toInt();
        QCOMPARE(m2.captured(1).toInt(), n + 1);
        QVERIFY(first->isModified());
        QVERIFY(second->isModified());

        // Numbers are not reused after a tab is closed.
        w.answer = QMessageBox::Yes;
        // Emitting the tab widget's signal by name stands in for a click on the close button. The
        // page is modified, so the Yes set above is what lets it close.
        QMetaObject::invokeMethod(tabs(&w), "tabCloseRequested", Q_ARG(int, 1));
        addStill(w);
        // With n = 1 the tabs were Tab1 and Tab2; after Tab2 is closed the next one is Tab3, at
        // index 1 again.
        QCOMPARE(tabs(&w)->tabText(1), QString("Tab%1*").arg(n + 2));

        ShowWidget *named = addStill(w, "a.png");
        QCOMPARE(tabs(&w)->tabText(2), QString("a.png"));
        QVERIFY(!named->isModified());
    }

    void modifiedMarksTheTabOncePerTransition()
    {
        TestWindow w;
        ShowWidget *page = addStill(w, "a.png");
        QVERIFY(!child(&w, "save")->isEnabled());
        page->setModified(true);
        // The repeated call changes nothing, so the title must not become "a.png**".
        page->setModified(true);
        QCOMPARE(tabs(&w)->tabText(0), QString("a.png*"));
        QVERIFY(child(&w, "save")->isEnabled());

        page->setModified(false);
        // The test takes the star off itself, so the last check sees only what the new change to
        // modified adds.
        tabs(&w)->setTabText(0, "a.png");
        page->setModified(true);
        QCOMPARE(tabs(&w)->tabText(0), QString("a.png*"));
    }

    void livePageIsSingleAndNeverStarred()
    {
        TestWindow w;
        addStill(w, "a.png");
        ShowWidget *live = w.pageTabs()->openLive("Keltra_A");
        // A second camera name reuses the open live page and only renames its tab.
        QCOMPARE(w.pageTabs()->openLive("Keltra_B"), live);
        QCOMPARE(tabs(&w)->count(), 2);
        QCOMPARE(tabs(&w)->currentWidget(), live);
        QCOMPARE(tabs(&w)->tabText(1), QString("Keltra_B"));

        // The live page accepts the modified flag, but its tab title gets no star.
        live->setModified(true);
        QCOMPARE(tabs(&w)->tabText(1), QString("Keltra_B"));
    }

    void tabChangeFollowsThePage()
    {
        TestWindow w;
        ShowWidget *still = addStill(w, "a.png");
        QCOMPARE(child<QLabel>(&w, "statusLabel1")->text(), QString("显示图片"));
        for (const char *name : toolButtons)
            QVERIFY2(child(&w, name)->isEnabled(), name);
        QVERIFY(child(&w, "cross")->isEnabled());
        QVERIFY(child(&w, "capture2Btn")->isEnabled());
        QVERIFY(!child(&w, "captureBtn")->isEnabled());

        // A tool other than the hand is chosen so that the switch to the live page has something
        // to reset.
        child(&w, "ring")->click();
        QCOMPARE(w.currentDrawType(), int(ShapeRing));

        // The spy is created after the click on "ring" because a tool click emits setFocusManual
        // too; created earlier, it would count 2.
        QSignalSpy manual(&w, &ZorvatPlatform::setFocusManual);
        ShowWidget *live = w.pageTabs()->openLive("Keltra_A");
        QCOMPARE(manual.count(), 1);
        QVERIFY(child(&w, "hand")->isChecked());
        QCOMPARE(w.currentDrawType(), 0);
        QCOMPARE(live->measureScene()->currentDrawType(), 0);
        // The reset reaches the still page's scene as well, though that page is no longer the
        // current one.
        QCOMPARE(still->measureScene()->currentDrawType(), 0);
        // The two save buttons take turns: "save" shows for a still page and "save_2" for the live
        // page.
        QVERIFY(child(&w, "save")->isHidden());
        QVERIFY(!child(&w, "save_2")->isHidden());
        // Without an open camera the live page offers no drawing.
        QCOMPARE(child<QLabel>(&w, "statusLabel1")->text(), QString("断开连接"));
        QVERIFY(!child(&w, "line")->isEnabled());

        tabs(&w)->setCurrentIndex(0);
        QVERIFY(!child(&w, "save")->isHidden());
        QVERIFY(child(&w, "save_2")->isHidden());
        QCOMPARE(child<QLabel>(&w, "statusLabel1")->text(), QString("显示图片"));
    }

    void toolButtonsSetTheirShapeType_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("type");
        // Types 13 and 16 have no row. Type 16 is reached through the calibration button's menu,
        // in calibrationEntryAppliesOnlyWhileChecked().
        const QList<QPair<const char *, int>> rows = {
            {"hand", 0},         {"line", 1},        {"hline", 2}, {"vline", 3},  {"par", 4},   {"ver", 5},
            {"angle", 6},        {"rect", 7},        {"arc", 8},   {"circle", 9}, {"ring", 10}, {"poly", 11},
            {"line_circle", 12}, {"two_circle", 14}, {"text", 15}, {"cali", 17}};
        for (const auto &row : rows)
            QTest::newRow(row.first) << QString(row.first) << row.second;
    }
    void toolButtonsSetTheirShapeType()
    {
        QFETCH(QString, button);
        QFETCH(int, type);
        TestWindow w;
        ShowWidget *page = addStill(w, "a.png");
        // The hand is already checked in a new window, so another tool is picked first to make the
        // return to type 0 a real change. This click comes before the spy and is not counted.
        if (button == "hand")
            child(&w, "line")->click();
        QSignalSpy manual(&w, &ZorvatPlatform::setFocusManual);
        child(&w, qPrintable(button))->click();
        QCOMPARE(manual.count(), 1);
        QCOMPARE(w.currentDrawType(), type);
        QCOMPARE(page->measureScene()->currentDrawType(), type);
        // A page opened later starts with the same tool.
        QCOMPARE(addStill(w, "b.png")->measureScene()->currentDrawType(), type);
    }

    void calibrationEntryAppliesOnlyWhileChecked()
    {
        TestWindow w;
        addStill(w, "a.png");
        auto *cali = child<SelectButton>(&w, "cali");
        // The order of the menu entries matters here: the first stands for type 16, the second for
        // 17.
        QList<QAction *> entries = cali->findChild<QMenu *>()->actions();
        entries.at(0)->trigger();  // "line", not checked: tool unchanged
        QCOMPARE(w.currentDrawType(), 0);
        // The entry chosen while the button was off was remembered: the click gives 16, not the
        // initial 17.
        cali->click();
        QCOMPARE(w.currentDrawType(), 16);
        // The button is now checked, so the choice applies at once without another click.
        entries.at(1)->trigger();
        QCOMPARE(w.currentDrawType(), 17);
    }

    void wheelStepsTheZoomWithinItsRange_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("end");
        QTest::addColumn<double>("zoom");
        // A delta of 120 is one wheel notch, and it moves to the neighbouring combo entry, not by
        // a fixed amount: 100 goes down to 75 but up to 150. At 10 and 400 the wheel has no
        // further entry to go to.
        QTest::newRow("down from 100") << "100" << -120 << "75" << 0.75;
        QTest::newRow("up from 100") << "100" << 120 << "150" << 1.5;
        QTest::newRow("down at 10 stays") << "10" << -120 << "10" << 0.1;
        QTest::newRow("up at 400 stays") << "400" << 120 << "400" << 4.0;
    }
    void wheelStepsTheZoomWithinItsRange()
    {
        QFETCH(QString, start);
        QFETCH(int, delta);
        QFETCH(QString, end);
        QFETCH(double, zoom);
        TestWindow w;
        ShowWidget *page = addStill(w, "a.png");
        w.resize(1200, 800);
        w.show();
        auto *combo = child<QComboBox>(&w, "zoom");
        combo->setCurrentText(start);
        turnWheel(page->graphicsView()->viewport(), delta);
        QCOMPARE(combo->currentText(), end);
        // QCOMPARE compares doubles with a small tolerance, so values such as 0.1 need not match
        // bit for bit.
        QCOMPARE(page->zoomLevel(), zoom);
    }

    void tabChangeShowsThePageZoom()
    {
        TestWindow w;
        w.resize(1400, 800);
        w.show();
        ShowWidget *a = addStill(w, "a.png");
        // Each page keeps its own zoom. The 25 set here must survive the opening of the second tab
        // and come back when the first is selected again.
        child<QComboBox>(&w, "zoom")->setCurrentText("25");
        QCOMPARE(a->zoomLevel(), 0.25);
        // A new tab opens fitted; a small picture is not enlarged.
        ShowWidget *b = addStill(w, "b.png");
        QCOMPARE(child<QComboBox>(&w, "zoom")->currentText(), QString("适合窗口"));
        QCOMPARE(b->zoomLevel(), 1.0);
        tabs(&w)->setCurrentIndex(0);
        QCOMPARE(child<QComboBox>(&w, "zoom")->currentText(), QString("25"));
        QCOMPARE(a->zoomLevel(), 0.25);
    }

    void controlWheelZoomsTheLivePage()
    {
        TestWindow w;
        w.resize(1400, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ShowWidget *live = w.pageTabs()->openLive("Keltra_A");
        // The fitted zoom settles only after the page is laid out, so it is polled. It must be
        // read after that, since the later checks are relative to it.
        QTRY_VERIFY_WITH_TIMEOUT(live->liveZoom() > 0 && live->liveZoom() < 1, threadWaitMs);
        const double fit = live->liveZoom();
        QWidget *viewport = live->graphicsView()->viewport();

        turnWheel(viewport, 120);  // without Control the wheel is the focus's
        QCOMPARE(live->liveZoom(), fit);
        // The key goes to the window while the wheel goes to the viewport, so the page has to
        // learn of Control from the window's key events.
        QTest::keyPress(&w, Qt::Key_Control);
        turnWheel(viewport, 120);
        QCOMPARE(live->liveZoom(), fit + 0.03);
        // One step up and two down end at the fitted zoom, which is the lower limit. With a fit of
        // 0.50 the steps give 0.53, 0.50 and 0.50 again, not 0.47.
        turnWheel(viewport, -120);
        turnWheel(viewport, -120);
        QCOMPARE(live->liveZoom(), fit);
        QTest::keyRelease(&w, Qt::Key_Control);
        turnWheel(viewport, 120);
        QCOMPARE(live->liveZoom(), fit);
    }

    void fitComboDrivesTheLivePage()
    {
        TestWindow w;
        w.resize(1400, 800);
        w.show();
        ShowWidget *live = w.pageTabs()->openLive("Keltra_A");
        child<QComboBox>(&w, "comboBox")->setCurrentIndex(3);
        QCOMPARE(live->liveZoom(), 1.0);
        child<QComboBox>(&w, "comboBox")->setCurrentIndex(0);
        // The fitted value depends on the size of the viewport, so it is compared with fitScale()
        // and not with a constant.
        QCOMPARE(live->liveZoom(), live->fitScale());
    }

    void closingAModifiedTabAsksFirst()
    {
        TestWindow w;
        ShowWidget *page = addStill(w);
        w.answer = QMessageBox::No;
        QMetaObject::invokeMethod(tabs(&w), "tabCloseRequested", Q_ARG(int, 0));
        // Each entry in w.asked is the box's title and text joined by "|". Comparing the whole
        // list also proves that only one question was asked.
        QCOMPARE(w.asked, QStringList{"提醒|修改尚未保存，确定要退出吗？"});
        QCOMPARE(tabs(&w)->count(), 1);

        w.answer = QMessageBox::Yes;
        // QPointer turns null when the page is destroyed. That may happen after the tab has gone,
        // so the check below waits for it.
        QPointer<ShowWidget> guard(page);
        QMetaObject::invokeMethod(tabs(&w), "tabCloseRequested", Q_ARG(int, 0));
        QCOMPARE(tabs(&w)->count(), 0);
        QCOMPARE(child<QLabel>(&w, "statusLabel1")->text(), QString("断开连接"));
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), threadWaitMs);
    }

    void closingTheLiveTab()
    {
        TestWindow w;
        w.pageTabs()->openLive("Keltra_A");
        QMetaObject::invokeMethod(tabs(&w), "tabCloseRequested", Q_ARG(int, 0));
        // A live page closes without a question, and live() must then be null so that no one keeps
        // using the closed page.
        QVERIFY(w.asked.isEmpty());
        QCOMPARE(w.pageTabs()->live(), nullptr);
        // A new camera choice makes a new live page.
        QVERIFY(w.pageTabs()->openLive("Keltra_A"));
        QCOMPARE(tabs(&w)->count(), 1);
    }

    void closeConfirmation_data()
    {
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // Unsaved pages change only the wording of the question; the answer alone decides whether
        // the window closes.
        QTest::newRow("nothing unsaved, yes") << false << int(QMessageBox::Yes) << "是否确定要退出?" << true;
        QTest::newRow("nothing unsaved, no") << false << int(QMessageBox::No) << "是否确定要退出?" << false;
        QTest::newRow("unsaved, yes") << true << int(QMessageBox::Yes) << "信息尚未保存，是否确定退出?" << true;
        QTest::newRow("unsaved, no") << true << int(QMessageBox::No) << "信息尚未保存，是否确定退出?" << false;
    }
    void closeConfirmation()
    {
        QFETCH(bool, unsaved);
        QFETCH(int, answer);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        TestWindow w;
        addStill(w, "a.png");
        // An untitled page counts as modified from the start, which is enough to make the window
        // unsaved.
        if (unsaved)
            addStill(w);
        w.answer = QMessageBox::StandardButton(answer);
        // The event is sent directly so that its flag can be read afterwards. A QCloseEvent starts
        // out accepted, so the rows answered No pass only if the window ignores it.
        QCloseEvent event;
        QApplication::sendEvent(&w, &event);
        QCOMPARE(w.asked, QStringList{"提醒|" + text});
        QCOMPARE(event.isAccepted(), accepted);
    }

    void deletingAsksFirst()
    {
        TestWindow w;
        w.answer = QMessageBox::No;
        // Both calls ask even with no page open, and their boxes have an empty title.
        w.delItem();
        w.delAllItem();
        QCOMPARE(w.asked, (QStringList{"|确认要删除吗", "|确认要删除所有吗"}));
    }

    void firmwareVersionInTitle()
    {
        TestWindow w;
        // The number is not shown as passed: 12 appears as 2.01, appended to the title the window
        // starts with.
        w.cameraFirmwareVersionShow(12);
        QCOMPARE(w.windowTitle(), QString("Keltra相机    190715    固件：2.01"));
    }

    void sidePanel()
    {
        TestWindow w;
        auto *panel = child<QStackedWidget>(&w, "stackedWidget");
        // The panel starts hidden, so the first click shows it and the second hides it. The device
        // button is then pressed with the panel hidden, to check that it opens it.
        child(&w, "leftHide")->click();
        QVERIFY(!panel->isHidden());
        child(&w, "leftHide")->click();
        QVERIFY(panel->isHidden());
        child(&w, "deviceManager")->click();
        QVERIFY(!panel->isHidden());
        QCOMPARE(panel->currentIndex(), 0);
    }

    void languageRoundTrip()
    {
        TestWindow w;
        ShowWidget *page = addStill(w, "a.png");
        // Taken before any switch, this map supplies both the source texts for the lookup and the
        // reference for the way back.
        const QMap<QString, QString> chinese = formTexts(&w);
        const QString status = child<QLabel>(&w, "statusLabel1")->text();

        w.findChild<QAction *>("actionenglish")->trigger();
        // Every form text the catalogue has an English text for shows it.
        const QMap<QString, QString> english = formTexts(&w);
        int translated = 0;
        for (auto it = chinese.cbegin(); it != chinese.cend(); ++it) {
            const QByteArray source = it.value().toUtf8();
            // translate() runs after the switch, so it answers from the English catalogue. It
            // returns the source unchanged when there is no entry, and such texts are skipped.
            const QString text = QCoreApplication::translate("ZorvatPlatformClass", source.constData());
            if (text == it.value())
                continue;
            ++translated;
            QCOMPARE(english.value(it.key()), text);
        }
        // Without this count the loop would pass with no catalogue loaded, since every text would
        // come back unchanged and be skipped.
        QVERIFY(translated > 30);  // the tool tips, captions, combo items and menu
        QCOMPARE(child(&w, "open")->toolTip(), QString("Open"));
        QCOMPARE(child(&w, "hand")->toolTip(), QString("Mouse (M)"));
        QCOMPARE(child(&w, "circle")->toolTip(), QString("Circle (C)"));
        QCOMPARE(child(&w, "cross")->toolTip(), QString("Crosshair"));
        QCOMPARE(child<PushButton>(&w, "deviceManager")->text(), QString("Device"));
        QCOMPARE(child<PushButton>(&w, "comAndSplit")->text(), QString("Split+Fusion"));
        QCOMPARE(child<QComboBox>(&w, "comboBox")->itemText(0), QString("FitWindow"));
        QCOMPARE(child<QMenu>(&w, "menu")->title(), QString("Menu"));
        // A page that was already open must change language too, not only the window around it.
        QCOMPARE(page->findChild<QLabel *>("label_2")->text(), QString("List"));
        QCOMPARE(child<QComboBox>(&w, "zoom")->itemText(6), QString("100"));
        // Texts built in code stay Chinese; the title is not translated.
        QCOMPARE(child<QLabel>(&w, "statusLabel1")->text(), status);
        QCOMPARE(w.windowTitle(), chinese["window.title"]);
        QVERIFY(w.findChild<QAction *>("actionenglish")->isChecked());

        w.findChild<QAction *>("actionchinese")->trigger();
        const QMap<QString, QString> back = formTexts(&w);
        // A key that has vanished yields an empty string, so a lost text fails here as well,
        // unless it was empty to begin with.
        for (auto it = chinese.cbegin(); it != chinese.cend(); ++it)
            QCOMPARE(back.value(it.key()), it.value());
        QCOMPARE(page->findChild<QLabel *>("label_2")->text(), QString("列表"));
    }
};
// The .moc file included below holds the meta-object code for the class. It has to follow the
// class definition, because a Q_OBJECT class defined in a .cpp file has no header for moc's output
// to include.
ZORVAT_TEST(TestZorvatPlatform)
#include "tst_zorvatplatform.moc"
