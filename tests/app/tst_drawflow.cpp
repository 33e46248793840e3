// The window's drawing dialogs and the live page's crosshair file: the settings
// button, the crosshair button, double clicks on items and lines, the 1000 ms
// check that stores the grid, and the grid the live page loads.
#include "app/drawflow.h"
#include "app/zorvatplatform.h"
#include "measure/base.h"
#include "measure/crossdialog.h"
#include "measure/crossstore.h"
#include "measure/drawchangedialog.h"
#include "measure/graphicsconnect.h"
#include "measure/graphicscross.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "page/showwidget.h"
#include "pagehelpers.h"
#include "settings/drawsettingdialog.h"
#include "settings/settingsstore.h"
#include "testregistry.h"
#include "testwait.h"
#include "unprivileged.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {
// Shows the window at a fixed size and waits until it is on screen, so that later clicks meet a
// finished layout. It ends the run with qFatal because a failed QVERIFY would only return from
// this helper and let the test go on with a window that never appeared.
void showWindow(TestWindow &w)
{
    w.resize(1400, 800);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        qFatal("window not exposed");
}

// The live page without a camera: 1920x1080 frames shown at half size.
ShowWidget *livePage(TestWindow &w)
{
    ShowWidget *live = w.pageTabs()->openLive("cam");
    live->setFrameSize({1920, 1080});
    live->findChild<QWidget *>("widget")->setFixedSize(960, 800);
    live->layout()->activate();
    live->relayout();
    return live;
}

ShowWidget *addStill(TestWindow &w)
{
    auto *page = new ShowWidget(nullptr, false, tabs(&w));
    w.pageTabs()->add(page, "a.png");
    QPixmap picture(400, 300);
    picture.fill(Qt::gray);
    page->setPixmap(picture);
    w.refreshState();
    return page;
}

// Shows the grid with these counts through the crosshair button.
void showGrid(TestWindow &w, int horizontal, int vertical)
{
    // The handler plays the user: it runs while the dialog is up, inside the click below. A failed
    // QVERIFY in it leaves only the lambda, which keeps a null dialog from being used and still
    // marks the test as failed.
    w.onDialog = [&](QDialog *d) {
        auto *dialog = qobject_cast<CrossDialog *>(d);
        QVERIFY(dialog);
        dialog->findChild<QSpinBox *>("spinBox")->setValue(horizontal);
        dialog->findChild<QSpinBox *>("spinBox_2")->setValue(vertical);
        dialog->findChild<QPushButton *>("pushButton")->click();
    };
    child(&w, "cross")->click();
    // The handler refers to this function's parameters, so it must not stay set after the return.
    w.onDialog = nullptr;
}

// The window's 1000 ms crosshair check, stopped by tests that run it themselves.
QTimer *crossTimer(QWidget &w)
{
    auto *timer = w.findChild<QTimer *>("crossTimer");
    // Callers use the result at once, so a timer that cannot be found by its object name ends the
    // run here instead of crashing later.
    if (!timer)
        qFatal("no crosshair timer");
    return timer;
}

// The live page's grid as the crosshair dialog makes it (its button needs a
// streaming camera); new lines report themselves as moved.
void liveGrid(ShowWidget *live, int horizontal, int vertical)
{
    MainScene *scene = live->measureScene();
    scene->crossGrid()->setVisible(true);
    scene->crossGrid()->setHorizontalCount(horizontal);
    scene->crossGrid()->setVerticalCount(vertical);
}

// Turns a scene position into whole viewport pixels. The result depends on the view's current zoom
// and scroll position, so it is worked out for each click and not kept.
QPoint viewPoint(ShowWidget *page, const QPointF &scenePos)
{
    return page->graphicsView()->mapFromScene(scenePos);
}

// Sends a plain click before the double click at the same point, so the item under the pointer
// gets the single click it would also get from a user.
void doubleClick(ShowWidget *page, const QPointF &scenePos)
{
    QWidget *viewport = page->graphicsView()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, viewPoint(page, scenePos));
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, viewPoint(page, scenePos));
}
}  // namespace

class TestDrawFlow : public QObject
{
    Q_OBJECT
    WorkDir work;

private slots:
    void initTestCase() { registerCommonTypes(); }
    // Qt Test runs init() and cleanup() around every test function and, for tests with data,
    // around every row. Each row therefore enters and leaves the work directory by itself.
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    // Changes the line width and antialiasing in one dialog, then looks for them in three places:
    // the page already open, the stored settings and a page added later.
    void settingsButtonChangesPagesAndDefaults()
    {
        TestWindow w;
        showWindow(w);
        ShowWidget *page = addStill(w);
        drawLine(page, QPointF(10, 10), QPointF(200, 10));
        // A marker that is neither null nor a real widget. If the handler never ran, the
        // comparison with nullptr below would fail instead of passing by accident. The pointer is
        // only compared, never followed.
        QWidget *parent = reinterpret_cast<QWidget *>(1);
        w.onDialog = [&](QDialog *d) {
            auto *dialog = qobject_cast<DrawSettingDialog *>(d);
            QVERIFY(dialog);
            parent = dialog->parentWidget();
            dialog->findChild<QSpinBox *>("spinBox_2")->setValue(3);
            // click() toggles the box, so the antialiasing checks below rely on it starting
            // unticked.
            dialog->findChild<QCheckBox *>("checkBox")->click();
        };
        child(&w, "settingBtn")->click();
        QCOMPARE(parent, nullptr);
        Base *line = page->measureScene()->itemList().first();
        QCOMPARE(line->graphicsItem()->pen().width(), 3);
        QVERIFY(page->graphicsView()->renderHints() & QPainter::Antialiasing);
        QCOMPARE(readDrawSettings().value(LineWidth).toInt(), 3);
        // A new page starts with the new defaults.
        ShowWidget *second = addStill(w);
        QVERIFY(second->graphicsView()->renderHints() & QPainter::Antialiasing);
        QCOMPARE(second->measureScene()->drawProperties().value(LineWidth), QVariant(3));
    }

    void crossButtonDrivesTheCurrentPage()
    {
        TestWindow w;
        showWindow(w);
        ShowWidget *page = addStill(w);
        QVERIFY(!w.isCrossChanged());
        showGrid(w, 2, 1);
        QCOMPARE(page->measureScene()->crossGrid()->horizontalCount(), 2);
        QCOMPARE(page->measureScene()->crossGrid()->verticalCount(), 1);
        QVERIFY(w.isCrossChanged());
        // Without a live page there is nothing to store, and the change waits.
        w.drawingFlow()->flush();
        QVERIFY(w.isCrossChanged());
        QVERIFY(!QFile::exists("corss.ini"));
    }

    void liveGridIsStoredByThePeriodicCheck()
    {
        TestWindow w;
        showWindow(w);
        liveGrid(livePage(w), 3, 2);
        QVERIFY(w.isCrossChanged());
        // The window's own 1000 ms timer stores it.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists("corss.ini"), threadWaitMs);
        QVERIFY(!w.isCrossChanged());
        const QList<CrossLineRecord> records = readCrossLines();
        QCOMPARE(records.size(), 5);
        QCOMPARE(records.first().direct, 2);
        QCOMPARE(records.last().direct, 1);
        QVERIFY(w.told.isEmpty());
    }

    // A crosshair width or colour chosen in the drawing settings is what the
    // stored grid has at the next start.
    void crossPenFromTheSettingsIsStored_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("width") << "width";
        QTest::newRow("colour") << "colour";
    }
    void crossPenFromTheSettingsIsStored()
    {
        QFETCH(QString, change);
        TestWindow w;
        showWindow(w);
        ShowWidget *live = livePage(w);
        liveGrid(live, 1, 1);
        w.drawingFlow()->flush();
        QCOMPARE(readCrossLines().size(), 2);
        QCOMPARE(readCrossLines().first().width, 0);  // nothing set yet
        QVERIFY(!w.isCrossChanged());

        w.onDialog = [&](QDialog *d) {
            auto *dialog = qobject_cast<DrawSettingDialog *>(d);
            QVERIFY(dialog);
            if (change == "width") {
                dialog->findChild<QSpinBox *>("spinBox_4")->setValue(2);
                return;
            }
            // The colour dialog is answered once it is up.
            QTimer answer;
            answer.setInterval(10);
            connect(&answer, &QTimer::timeout, [&] {
                if (auto *colors = qobject_cast<QColorDialog *>(QApplication::activeModalWidget())) {
                    answer.stop();
                    colors->setCurrentColor(Qt::magenta);
                    colors->accept();
                }
            });
            answer.start();
            dialog->findChild<QPushButton *>("pushButton_5")->click();
        };
        child(&w, "settingBtn")->click();
        w.onDialog = nullptr;
        QVERIFY(w.isCrossChanged());
        QTRY_VERIFY_WITH_TIMEOUT(!w.isCrossChanged(), threadWaitMs);  // the window's own 1000 ms check
        for (const CrossLineRecord &r : readCrossLines()) {
            if (change == "width")
                QCOMPARE(r.width, 2);
            else
                QCOMPARE(r.color, QColor(Qt::magenta));
        }
        MainScene again;
        again.setSceneRect(0, 0, 960, 540);
        again.crossGrid()->load();
        QCOMPARE(again.crossGrid()->lines().size(), 2);
        for (GraphicsCross *line : again.crossGrid()->lines()) {
            if (change == "width")
                QCOMPARE(line->pen().width(), 2);
            else
                QCOMPARE(line->pen().color(), QColor(Qt::magenta));
        }
    }

    void doubleClicksOpenThePropertyDialog()
    {
        TestWindow w;
        showWindow(w);
        ShowWidget *live = livePage(w);
        liveGrid(live, 0, 1);
        w.drawingFlow()->flush();
        QVERIFY(!w.isCrossChanged());
        GraphicsCross *line = live->measureScene()->crossGrid()->lines().first();
        const double x = line->pos().x();

        int kind = -1;
        w.onDialog = [&](QDialog *d) {
            auto *dialog = qobject_cast<DrawChangeDialog *>(d);
            QVERIFY(dialog);
            QCOMPARE(dialog->parentWidget(), static_cast<QWidget *>(&w));
            kind = dialog->crossTarget() ? 1 : dialog->itemTarget() ? 0 : -1;
            dialog->findChild<QCheckBox *>("checkBox")->click();
        };
        doubleClick(live, QPointF(x, 100));
        QCOMPARE(kind, 1);
        QVERIFY(!line->isMovable());
        QVERIFY(w.isCrossChanged());

        // A measurement on a still page gets the same dialog for its item.
        ShowWidget *still = addStill(w);
        drawLine(still, QPointF(50, 50), QPointF(250, 50));
        kind = -1;
        doubleClick(still, QPointF(150, 50));
        QCOMPARE(kind, 0);
        QVERIFY(!still->measureScene()->itemList().first()->graphicsItem()->isMovable());
    }

    void livePageLoadsTheStoredGrid()
    {
        CrossLineRecord horizontal;
        horizontal.direct = 2;
        horizontal.width = 2;
        horizontal.color = Qt::yellow;
        horizontal.pos = QPointF(0, 100);
        horizontal.visible = true;
        CrossLineRecord vertical = horizontal;
        vertical.direct = 1;
        vertical.pos = QPointF(300, 0);
        vertical.lock = true;
        QVERIFY(writeCrossLines({horizontal, vertical}));

        TestWindow w;
        showWindow(w);
        ShowWidget *live = livePage(w);
        QVERIFY(live->measureScene()->crossGrid()->lines().isEmpty());
        // A camera that reports itself open (or closed) makes the live page rebuild its grid.
        w.cameraStatusChange(true);
        const QList<GraphicsCross *> lines = live->measureScene()->crossGrid()->lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0]->pos(), QPointF(0, 100));
        QCOMPARE(lines[0]->pen().color(), QColor(Qt::yellow));
        QCOMPARE(lines[1]->pos(), QPointF(300, 0));
        QVERIFY(!lines[1]->isMovable());
        QVERIFY(live->measureScene()->crossGrid()->isVisible());
    }

    void closingTheLiveTabStoresPendingChanges()
    {
        TestWindow w;
        showWindow(w);
        liveGrid(livePage(w), 1, 1);
        // Before the periodic check has run.
        crossTimer(w)->stop();
        QVERIFY(w.isCrossChanged());
        w.onDialog = nullptr;
        // Raises the tab widget's close request for index 0 through its meta-object, so no tab
        // button has to be found and clicked.
        QMetaObject::invokeMethod(tabs(&w), "tabCloseRequested", Q_ARG(int, 0));
        // One horizontal and one vertical line make 2 records. With the timer stopped, only
        // closing the tab can have written them.
        QCOMPARE(readCrossLines().size(), 2);
        QVERIFY(!w.isCrossChanged());
    }

    void closingTheWindowStoresPendingChanges_data()
    {
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stored");
        QTest::newRow("plain close, yes") << false << int(QMessageBox::Yes) << true;
        QTest::newRow("plain close, no") << false << int(QMessageBox::No) << true;
        QTest::newRow("unsaved pages, yes") << true << int(QMessageBox::Yes) << true;
        // The answer matters only when there are unsaved pages: No then leaves the grid unstored
        // and the change pending.
        QTest::newRow("unsaved pages, no") << true << int(QMessageBox::No) << false;
    }
    void closingTheWindowStoresPendingChanges()
    {
        QFETCH(bool, unsaved);
        QFETCH(int, answer);
        QFETCH(bool, stored);
        TestWindow w;
        showWindow(w);
        // Without the timer, a file found after close() must have been written by closing.
        crossTimer(w)->stop();
        if (unsaved) {
            ShowWidget *still = addStill(w);
            drawLine(still, QPointF(50, 50), QPointF(250, 50));
            QVERIFY(still->isModified());
        }
        liveGrid(livePage(w), 2, 2);
        // Has to be in place before close(), which may ask its question before it returns.
        w.answer = QMessageBox::StandardButton(answer);
        w.close();
        QCOMPARE(QFile::exists("corss.ini"), stored);
        // File and flag go together: either the grid is stored and the flag cleared, or neither
        // happened.
        QCOMPARE(w.isCrossChanged(), !stored);
    }

    void failedStoreIsToldOnceAndKeepsTheFile()
    {
        QVERIFY(writeCrossLines({CrossLineRecord()}));
        const QByteArray before = readAll("corss.ini");
        TestWindow w;
        showWindow(w);
        crossTimer(w)->stop();
        liveGrid(livePage(w), 2, 0);
        QVERIFY(QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::ExeOwner));
        {
            Unprivileged guard;
            if (!guard.isActive()) {
                QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("cannot give up the permission override of this user");
            }
            w.drawingFlow()->flush();
            w.drawingFlow()->flush();
        }
        QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(w.told.size(), 1);
        QVERIFY2(w.told.first().startsWith("提醒|保存失败：./corss.ini\n"), qPrintable(w.told.first()));
        QCOMPARE(readAll("corss.ini"), before);
    }

    void dialogsInEnglish()
    {
        TestWindow w;
        showWindow(w);
        ShowWidget *page = addStill(w);
        drawLine(page, QPointF(50, 50), QPointF(250, 50));
        w.findChild<QAction *>("actionenglish")->trigger();
        QStringList titles;
        QStringList texts;
        w.onDialog = [&](QDialog *d) {
            titles << d->windowTitle();
            for (QLabel *label : d->findChildren<QLabel *>())
                texts << label->text();
            for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
                texts << b->text();
        };
        child(&w, "settingBtn")->click();
        child(&w, "cross")->click();
        doubleClick(page, QPointF(150, 50));
        w.findChild<QAction *>("actionchinese")->trigger();
        QCOMPARE(titles, QStringList({"DrawSetting", "Corss", "Property"}));
        for (const char *text :
             {"DrawingLineConfiguration", "PointWidth:", "FontColor:", "CrossLineConfig", "CrossColor", "QuickSavePath",
              "Antialiasing", "HorNum:", "VerNum:", "Show", "Hide", "Width", "Color", "Lock", "Delete"})
            QVERIFY2(texts.contains(text), text);
        // The spacing texts have English too.
        QVERIFY(texts.contains("Concentric circle spacing"));
        QVERIFY(!texts.contains("同心圆间距配置"));
    }
};

// The Q_OBJECT class is declared in a source file, so its moc code is included below, once the
// class is complete.
ZORVAT_TEST(TestDrawFlow)
#include "tst_drawflow.moc"
