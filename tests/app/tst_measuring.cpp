// What a user expects of measuring in the window: Ctrl+Z and Delete act on the
// measurements, and the status row says why a result cannot be trusted.
#include "app/zorvatplatform.h"
#include "calibration/accountitem.h"
#include "calibration/calibratecombobox.h"
#include "calibration/calibrationstore.h"
#include "measure/base.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "page/showwidget.h"
#include "pagehelpers.h"
#include "testregistry.h"
#include "testwait.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {
// Gives the window a still page without going through the open dialog. The page joins the page
// tabs before it gets its 400x300 grey picture, and refreshState comes last so that the window's
// controls match the new page.
ShowWidget *addStill(TestWindow &w)
{
    auto *page = new ShowWidget(nullptr, false, tabs(&w));
    w.pageTabs()->add(page, "a.png");
    page->setPixmap(QPixmap::fromImage(grey({400, 300})));
    w.refreshState();
    return page;
}

// The text of the status row, all labels in order.
QString statusRow(QWidget *w)
{
    QStringList parts;
    // The row is found by its layout name. If it is absent the loop does not run and the result is
    // an empty string, so a check that a text is absent would still pass.
    auto *row = w->findChild<QHBoxLayout *>("horizontalLayout_4");
    for (int i = 0; row && i < row->count(); ++i) {
        if (auto *l = qobject_cast<QLabel *>(row->itemAt(i)->widget()))
            parts << l->text();
    }
    return parts.join("|");
}

// Key events need an active window. QVERIFY returns only from this helper, so the calling test
// carries on after a failure here, although the failure is recorded.
void activate(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}
}  // namespace

// Each test builds its own TestWindow and drives it with synthetic mouse and key events, then
// reads the results from the page's list, its scene and the status row. The working folder is
// entered once for the whole class, so init removes calibration.ini before each test to keep
// stored calibrations from reaching the next one.
class TestMeasuring : public QObject
{
    Q_OBJECT
    WorkDir work;

private slots:
    void initTestCase()
    {
        registerCommonTypes();
        QVERIFY(work.enter());
    }
    void cleanupTestCase() { work.leave(); }
    void init() { QFile::remove("calibration.ini"); }

    // Ctrl+Z undoes one step, whether the undo button was used before or not.
    void controlZUndoesOnce()
    {
        TestWindow w;
        activate(&w);
        ShowWidget *page = addStill(w);
        drawLine(page, {20, 20}, {120, 20});
        drawLine(page, {20, 60}, {120, 60});
        QVERIFY(!child(&w, "redo")->isHidden());
        page->graphicsView()->setFocus();
        QTest::keyClick(page->graphicsView()->viewport(), Qt::Key_Z, Qt::ControlModifier);
        // The list and the scene are checked separately, because an undo has to take the
        // measurement out of both.
        QCOMPARE(list(page)->count(), 1);
        QCOMPARE(page->measureScene()->itemList().size(), 1);
        // The button's own shortcut never adds a second step.
        QTest::keyClick(page->graphicsView()->viewport(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(list(page)->count(), 0);
    }

    void deleteKeyDeletesTheSelectedMeasurement()
    {
        TestWindow w;
        activate(&w);
        ShowWidget *page = addStill(w);
        drawLine(page, {20, 20}, {120, 20});
        drawLine(page, {20, 60}, {120, 60});
        GraphicsView *view = page->graphicsView();
        view->viewport()->repaint();
        // Scene point (70, 20) is the middle of the first line, which runs from (20, 20) to (120,
        // 20), so the click selects that line and misses the one at y = 60.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(QPointF(70, 20)));
        view->setFocus();
        QTest::keyClick(view->viewport(), Qt::Key_Delete);
        QCOMPARE(page->measureScene()->itemList().size(), 1);
        QCOMPARE(list(page)->count(), 1);
        QVERIFY(list(page)->item(0)->text().startsWith("Line\n"));
        QVERIFY(tabs(&w)->tabText(tabs(&w)->indexOf(page)).endsWith("*"));
    }

    void physicalUnitWithoutCalibrationIsNamed()
    {
        // The calibration is stored but not chosen. Choosing um therefore still reports 未标定 until
        // the row is clicked below.
        writeCalibrations({{"A", 1, "mm", 5}});
        TestWindow w;
        w.show();
        auto *units = child<QComboBox>(&w, "comboBox_2");
        QVERIFY(!statusRow(&w).contains("未标定"));
        units->setCurrentText("um");
        QVERIFY2(statusRow(&w).contains("未标定"), qPrintable(statusRow(&w)));
        auto *calibrations = child<CaliBrateComboBox>(&w, "calibrateCombo");
        AccountItem *row = calibrations->accountAt(0);
        QTest::mousePress(row, Qt::LeftButton);
        QTest::mouseRelease(row, Qt::LeftButton);
        QVERIFY(!statusRow(&w).contains("未标定"));
        // Pixels need no calibration, and going on to mil shows that the chosen calibration
        // outlasts a change of unit.
        units->setCurrentText("pix");
        QVERIFY(!statusRow(&w).contains("未标定"));
        units->setCurrentText("mil");
        QVERIFY(!statusRow(&w).contains("未标定"));
        row->deleteButton()->click();
        // Deleting the chosen row brings the warning back while mil is still selected. The result
        // arrives through the event loop, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(statusRow(&w).contains("未标定"), threadWaitMs);
        // In English too.
        w.findChild<QAction *>("actionenglish")->trigger();
        QVERIFY2(statusRow(&w).contains("Not calibrated"), qPrintable(statusRow(&w)));
        w.findChild<QAction *>("actionchinese")->trigger();
        QVERIFY(statusRow(&w).contains("未标定"));
    }

    void collinearCirclePointsAreExplained()
    {
        TestWindow w;
        w.show();
        ShowWidget *page = addStill(w);
        const QString hint = QStringLiteral("三点共线，无法确定圆");
        w.setDrawType(ShapeCir);
        clickOn(page, {{50, 50}, {100, 100}});
        QVERIFY(!statusRow(&w).contains(hint));
        // Two points are clicked and the third is only hovered. (50, 50), (100, 100) and (150,
        // 150) lie on y = x, so no circle passes through them; moving to (150, 120) leaves that
        // line and clears the hint.
        QTest::mouseMove(page->graphicsView()->viewport(), page->graphicsView()->mapFromScene(QPointF(150, 150)));
        QVERIFY2(statusRow(&w).contains(hint), qPrintable(statusRow(&w)));
        QTest::mouseMove(page->graphicsView()->viewport(), page->graphicsView()->mapFromScene(QPointF(150, 120)));
        QVERIFY(!statusRow(&w).contains(hint));
    }

    // A calibration circle on collinear points: the calibration dialog's own
    // reminder says the shape has no usable length.
    void collinearCalibrationCircleIsRefused()
    {
        TestWindow w;
        w.show();
        ShowWidget *page = addStill(w);
        QString box;
        int dialogs = 0;
        w.onDialog = [&](QDialog *dialog) {
            ++dialogs;
            // The timer is queued before exec() because exec() blocks. It fires inside the nested
            // event loop, where the reminder is the active modal widget, stores its text and
            // closes it so that exec() can return.
            QTimer::singleShot(0, [&box] {
                if (auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    box = m->windowTitle() + "|" + m->text();
                    m->accept();
                }
            });
            QCOMPARE(dialog->exec(), int(QDialog::Rejected));
        };
        w.setDrawType(ShapeCCali);
        clickOn(page, {{50, 50}, {100, 100}, {150, 150}});
        // A single dialog attempt is expected, and the refusal must leave neither a calibration
        // nor a measurement behind.
        QCOMPARE(dialogs, 1);
        QCOMPARE(box, QStringLiteral("提醒|标定图形长度无效，请重新绘制"));
        QCOMPARE(child<CaliBrateComboBox>(&w, "calibrateCombo")->accountCount(), 0);
        QCOMPARE(list(page)->count(), 0);
    }
};

ZORVAT_TEST(TestMeasuring)
#include "tst_measuring.moc"
