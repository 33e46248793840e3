// The page's undo history from the window: Ctrl+Z undoes the last deletion,
// drag or item edit and no other measurement, Ctrl+Shift+Z and Ctrl+Y redo it,
// and the undo button follows the history.
#include "app/zorvatplatform.h"
#include "calibration/accountitem.h"
#include "calibration/calibratecombobox.h"
#include "calibration/calibrationstore.h"
#include "calibration/calibrationwidget.h"
#include "measure/base.h"
#include "measure/drawchangedialog.h"
#include "measure/graphicsconnect.h"
#include "measure/graphicspoint.h"
#include "measure/graphicstext.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "page/showwidget.h"
#include "pagehelpers.h"
#include "testregistry.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {
// Gives the window a grey still of 400 x 300. The scene coordinates used by the tests lie inside
// it. The state is refreshed last, once the page is in the tabs and has its picture.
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

// Handle positions in scene coordinates, so moving the whole shape shows in them as well as moving
// one handle. The list is a copy and keeps its values when the line is moved later.
QList<QPointF> handles(Base *b)
{
    QList<QPointF> at;
    for (GraphicsPoint *p : b->pointList())
        at.append(p->scenePos());
    return at;
}

// A copy of the result texts in list order, for comparing the list before and after an undo.
QStringList rows(ShowWidget *page)
{
    QStringList texts;
    for (int i = 0; i < list(page)->count(); ++i)
        texts << list(page)->item(i)->text();
    return texts;
}

// The key goes to the viewport of the view, as if the user were working on the picture. Window
// shortcuts need an active window, which window() asks for.
void key(ShowWidget *page, int k, Qt::KeyboardModifiers m)
{
    QTest::keyClick(page->graphicsView()->viewport(), Qt::Key(k), m);
}

void undoKey(ShowWidget *page)
{
    key(page, Qt::Key_Z, Qt::ControlModifier);
}
}  // namespace

class TestUndo : public QObject
{
    Q_OBJECT
    WorkDir work;

    std::unique_ptr<TestWindow> window()
    {
        auto w = std::make_unique<TestWindow>();
        w->resize(1400, 800);
        w->show();
        QApplication::setActiveWindow(w.get());
        // An inactive window is only warned about and the test goes on. If the key presses then
        // have no effect, this line in the log says why.
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("window not active");
        return w;
    }

private slots:
    void initTestCase() { registerCommonTypes(); }
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    // Undo after a deletion brings back what was deleted, in its rows, and
    // takes no other measurement; redo deletes it again.
    void undoRedoAfterDelete_data()
    {
        // The column how picks the way of deleting and redoKey the shortcut, so the three rows
        // cover both redo keys between them.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("redoKey");
        QTest::newRow("删除, Ctrl+Shift+Z") << "menu"
                                            << "shift";
        QTest::newRow("Delete key, Ctrl+Y") << "key"
                                            << "y";
        QTest::newRow("删除所有, Ctrl+Y") << "all"
                                          << "y";
    }
    void undoRedoAfterDelete()
    {
        QFETCH(QString, how);
        QFETCH(QString, redoKey);
        auto w = window();
        ShowWidget *page = addStill(*w);
        MainScene *scene = page->measureScene();
        // Horizontal lines of length y: 40, 120 and 200 pixels. The lengths differ, so a line that
        // came back in the wrong row would show in the texts.
        for (int y : {40, 120, 200})
            drawLine(page, QPointF(20, y), QPointF(20 + y, y));
        const QList<Base *> drawn = scene->itemList();
        const QStringList listed = rows(page);
        QCOMPARE(drawn.size(), 3);
        // The button with this object name follows undo: it is on after drawing and goes off below
        // once everything has been undone.
        QVERIFY(child(w.get(), "redo")->isEnabled());

        // The middle line is selected, so undo has to put it back between the two others and not
        // at the end.
        list(page)->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        if (how == "menu") {
            for (QAction *a : w->findChildren<QAction *>()) {
                // The text is compared whole, because the entry that deletes everything begins
                // with the same characters.
                if (a->text() == "删除")
                    a->trigger();
            }
        } else if (how == "key") {
            page->graphicsView()->setFocus();
            key(page, Qt::Key_Delete, Qt::NoModifier);
        } else {
            for (QAction *a : w->findChildren<QAction *>()) {
                if (a->text() == "删除所有")
                    a->trigger();
            }
        }
        // These are pointers, so the comparisons below ask for the same objects in the same order.
        // Undo must bring the deleted measurement itself back and not a copy.
        const QList<Base *> left = how == "all" ? QList<Base *>() : QList<Base *>{drawn[0], drawn[2]};
        QCOMPARE(scene->itemList(), left);
        QCOMPARE(list(page)->count(), left.size());

        undoKey(page);
        QCOMPARE(scene->itemList(), drawn);
        QCOMPARE(rows(page), listed);
        QVERIFY(page->isModified());

        if (redoKey == "shift")
            key(page, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        else
            key(page, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(scene->itemList(), left);
        QCOMPARE(list(page)->count(), left.size());

        // Back through the deletion and the three drawings: the button goes off.
        for (int i = 0; i < 4; ++i)
            undoKey(page);
        // Four undos: one for the deletion, which is a single step even when it took all three
        // lines, and one for each drawing.
        QVERIFY(scene->itemList().isEmpty());
        QVERIFY(!child(w.get(), "redo")->isEnabled());
        undoKey(page);  // nothing left: nothing happens
        QVERIFY(scene->itemList().isEmpty());
        key(page, Qt::Key_Y, Qt::ControlModifier);
        // One redo brings back one drawing, the first, and with it there is something to undo
        // again.
        QCOMPARE(scene->itemList(), QList<Base *>{drawn[0]});
        QVERIFY(child(w.get(), "redo")->isEnabled());
    }

    // A drag of a whole shape or of one handle is one step back.
    void undoRedoAfterMove_data()
    {
        // The line runs from (50, 100) to (250, 100). Grabbed at its middle and dragged 60 down,
        // both ends move to y = 160. Grabbed at its right end, only that end follows, to (300,
        // 200).
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPointF>("firstAfter");
        QTest::addColumn<QPointF>("secondAfter");
        QTest::newRow("shape") << QPointF(150, 100) << QPointF(150, 160) << QPointF(50, 160) << QPointF(250, 160);
        QTest::newRow("handle") << QPointF(250, 100) << QPointF(300, 200) << QPointF(50, 100) << QPointF(300, 200);
    }
    void undoRedoAfterMove()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QPointF, firstAfter);
        QFETCH(QPointF, secondAfter);
        auto w = window();
        ShowWidget *page = addStill(*w);
        MainScene *scene = page->measureScene();
        // A second measurement, drawn first and left alone. It makes the dragged line number 1 in
        // the list and shows whether undo reaches past the drag.
        drawLine(page, QPointF(20, 20), QPointF(20, 80));
        drawLine(page, QPointF(50, 100), QPointF(250, 100));
        Base *line = scene->itemList().at(1);
        const QList<QPointF> before = handles(line);
        const QStringList listedBefore = rows(page);

        dragOn(page, from, to);
        const QList<QPointF> after{firstAfter, secondAfter};
        QCOMPARE(handles(line), after);
        // repaint() paints at once, so the rows are read after the line has been drawn at its new
        // place.
        page->graphicsView()->viewport()->repaint();
        const QStringList listedAfter = rows(page);

        undoKey(page);
        QCOMPARE(handles(line), before);
        QCOMPARE(scene->itemList().size(), 2);
        // Moving the whole shape keeps its 200 pixels, but the handle drag makes the line about
        // 269 pixels long (250 across, 100 down). There the row has to return to the old result
        // along with the handles.
        QCOMPARE(rows(page), listedBefore);
        key(page, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(handles(line), after);
        QCOMPARE(rows(page), listedAfter);
        // The next undo steps take the move back and then the second line.
        undoKey(page);
        // The first undo takes back the redone move and this one the drawing of the line, so the
        // untouched first line remains.
        undoKey(page);
        QCOMPARE(scene->itemList().size(), 1);
    }

    // The item dialog's changes (pen and lock) are one step back.
    void undoRedoAfterEdit()
    {
        auto w = window();
        ShowWidget *page = addStill(*w);
        MainScene *scene = page->measureScene();
        drawLine(page, QPointF(50, 100), QPointF(250, 100));
        GraphicsConnect *item = scene->itemList().first()->graphicsItem();
        const int width = item->pen().width();
        // If the pen were 3 wide already, setting it to 3 in the dialog would prove nothing.
        QVERIFY(width != 3);
        // Must be in place before the double click, because it is the dialog's only user here: it
        // sets the pen width and clicks the lock box. A failed QVERIFY inside returns from this
        // lambda alone, but still marks the test as failed.
        w->onDialog = [](QDialog *d) {
            auto *dialog = qobject_cast<DrawChangeDialog *>(d);
            QVERIFY(dialog);
            dialog->findChild<QSpinBox *>("spinBox_2")->setValue(3);
            dialog->findChild<QCheckBox *>("checkBox")->click();
        };
        QWidget *viewport = page->graphicsView()->viewport();
        // Mouse events take viewport pixels, so the middle of the line is mapped through the view
        // first.
        const QPoint at = page->graphicsView()->mapFromScene(QPointF(150, 100));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        w->onDialog = nullptr;
        QCOMPARE(item->pen().width(), 3);
        QVERIFY(!item->isMovable());

        // One undo must restore the width and the lock together, which shows that the dialog
        // leaves a single step behind.
        undoKey(page);
        QCOMPARE(item->pen().width(), width);
        QVERIFY(item->isMovable());
        QCOMPARE(scene->itemList().size(), 1);
        key(page, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(item->pen().width(), 3);
        QVERIFY(!item->isMovable());
    }

    // A calibration made from a calibration line stays stored whatever undo and
    // redo do around it: they take measurements away and back, never the
    // calibration, the choice of it, or what the other results read.
    void undoRedoNeverTouchCalibrations_data()
    {
        // Two ordinary lines stand before the keys are played, and lines is how many must be left.
        // The third undo of "zzz" finds no measurement to take, and must not turn to the
        // calibration instead.
        QTest::addColumn<QString>("keys");  // z undo, y redo
        QTest::addColumn<int>("lines");
        QTest::newRow("undo") << "z" << 1;
        QTest::newRow("undo twice") << "zz" << 0;
        QTest::newRow("undo three times") << "zzz" << 0;
        QTest::newRow("undo twice, redo twice") << "zzyy" << 2;
        QTest::newRow("undo, redo") << "zy" << 2;
    }
    void undoRedoNeverTouchCalibrations()
    {
        QFETCH(QString, keys);
        QFETCH(int, lines);
        auto w = window();
        ShowWidget *page = addStill(*w);
        MainScene *scene = page->measureScene();
        drawLine(page, QPointF(50, 100), QPointF(250, 100));
        // Fills in a calibration named E that says the drawn line is 1 mm long.
        w->onDialog = [](QDialog *dialog) {
            QVERIFY(qobject_cast<CalibrationWidget *>(dialog));
            dialog->findChild<QLineEdit *>("lineEdit")->setText("E");
            dialog->findChild<QLineEdit *>("lineEdit_2")->setText("1");
            dialog->findChild<QComboBox *>("comboBox")->setCurrentText("mm");
            dialog->findChild<QPushButton *>("pushButton")->click();
        };
        w->setDrawType(ShapeLCali);
        // Two clicks draw a calibration line of 200 pixels and bring up the dialog. 1 mm over 200
        // pixels gives 5 um per pixel, the value checked at the end.
        clickOn(page, {QPointF(100, 200), QPointF(300, 200)});
        w->setDrawType(ShapeNone);
        w->onDialog = nullptr;
        auto *selector = child<CaliBrateComboBox>(w.get(), "calibrateCombo");
        QCOMPARE(selector->accountCount(), 1);
        AccountItem *row = selector->accountAt(0);
        // Chooses the new calibration by clicking its row; with the unit set to mm below, results
        // are read in it.
        QTest::mousePress(row, Qt::LeftButton);
        QTest::mouseRelease(row, Qt::LeftButton);
        child<QComboBox>(w.get(), "comboBox_2")->setCurrentText("mm");
        drawLine(page, QPointF(50, 250), QPointF(250, 250));
        // Two ordinary lines were drawn. The calibration line is not among the scene's items, so
        // it does not count.
        QCOMPARE(scene->itemList().size(), 2);
        const QString first = scene->itemList().first()->plainText();
        QCOMPARE(first, QString("Len = 1mm"));  // 200 pixels at 5 um per pixel
        const QString shown = selector->selectedText();

        for (const QChar k : keys) {
            if (k == 'z')
                undoKey(page);
            else
                key(page, Qt::Key_Y, Qt::ControlModifier);
        }
        QCOMPARE(scene->itemList().size(), lines);
        QCOMPARE(selector->accountCount(), 1);
        // The stored calibrations are checked as well as the selector, so a calibration lost in
        // only one of the two places is noticed.
        QCOMPARE(readCalibrations().size(), 1);
        QCOMPARE(readCalibrations().first().name, QString("E"));
        QCOMPARE(selector->selectedText(), shown);
        QCOMPARE(scene->calibration(), 5.0);
        // With every line undone there is no first item to read.
        if (lines > 0)
            QCOMPARE(scene->itemList().first()->plainText(), first);
    }

    // A result label moved by the mouse goes back with one undo.
    void undoRedoLabelDrag()
    {
        auto w = window();
        ShowWidget *page = addStill(*w);
        MainScene *scene = page->measureScene();
        drawLine(page, QPointF(50, 100), QPointF(250, 100));
        // The label's place is read after a paint, here and after each undo and redo, so the
        // positions compared were all taken in the same state.
        page->graphicsView()->viewport()->repaint();
        GraphicsText *label = scene->itemList().first()->textItem();
        const QPointF before = label->pos();
        // The grip is the middle of the label in scene coordinates, which dragOn() expects.
        const QPointF grip = label->sceneBoundingRect().center();
        dragOn(page, grip, grip + QPointF(40, 60));
        const QPointF after = label->pos();
        // Makes sure the drag caught the label. If it had missed, the undo check below could pass
        // without a move.
        QVERIFY(after != before);
        undoKey(page);
        page->graphicsView()->viewport()->repaint();
        QCOMPARE(label->pos(), before);
        // The line is still there, so the undo took back the drag and not the drawing.
        QCOMPARE(scene->itemList().size(), 1);
        key(page, Qt::Key_Y, Qt::ControlModifier);
        page->graphicsView()->viewport()->repaint();
        QCOMPARE(label->pos(), after);
    }
};

ZORVAT_TEST(TestUndo)
#include "tst_undo.moc"
