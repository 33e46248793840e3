// The property dialog of one measurement item or one crosshair line.
#include "measure/drawchangedialog.h"
#include "measure/graphicsconnect.h"
#include "measure/graphicscross.h"
#include "measure/graphicstext.h"
#include "measurefixture.h"
#include "testregistry.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {
// Answers the dialog's two questions from fields, so that no modal window blocks a test. The
// defaults refuse both, with an invalid colour and No; a test sets its answer before the click and
// reads the records afterwards.
class AnsweredDialog : public DrawChangeDialog
{
public:
    using DrawChangeDialog::DrawChangeDialog;
    QColor colorAnswer;  // invalid: cancelled
    QMessageBox::StandardButton deleteAnswer = QMessageBox::No;
    int deleteAsked = 0;
    QList<QColor> colorsOffered;

protected:
    QColor askColor(const QColor &current) override
    {
        colorsOffered << current;
        return colorAnswer;
    }
    QMessageBox::StandardButton askDelete() override
    {
        ++deleteAsked;
        return deleteAnswer;
    }
};

// Gives a visible grid with a single vertical line. Width and colour are set before the line is
// created so that it starts with them. The line belongs to the grid and must not be used once it
// is deleted or the grid is rebuilt.
GraphicsCross *oneLine(SceneView &sv)
{
    sv.scene.settings()->setDrawProperty(DrawCrossWidth, 2);
    sv.scene.settings()->setDrawProperty(DrawCrossColor, QColor(Qt::green));
    sv.scene.crossGrid()->setVisible(true);
    sv.scene.crossGrid()->setVerticalCount(1);
    return sv.scene.crossGrid()->lines().first();
}
}  // namespace

// Tests open the dialog on one target and find its controls by object name: spinBox_2 sets the
// width, pushButton_2 the colour, checkBox the lock, and pushButton deletes a crosshair line. The
// second constructor argument tells the kind of target, 0 for a measurement item and 1 for a
// crosshair line. Changes reach the target at once, with no confirming step.
class TestDrawChangeDialog : public QObject
{
    Q_OBJECT
private slots:
    void measurementItemWidthColourAndLock()
    {
        SceneView sv;
        sv.scene.settings()->setDrawProperty(LineWidth, 2);
        sv.scene.settings()->setDrawProperty(LineColor, QColor(Qt::red));
        sv.draw(1, {{100, 100}, {300, 100}});
        sv.scene.settings()->setTool(0);
        Base *b = sv.scene.itemList().first();
        GraphicsConnect *item = b->graphicsItem();
        AnsweredDialog d(item, 0);
        QCOMPARE(d.windowTitle(), QString("属性"));
        // The dialog is not shown here, so isVisible would be false for its children whatever
        // their state; isHidden is true just for a widget hidden on purpose.
        QVERIFY(d.findChild<QPushButton *>("pushButton")->isHidden());
        QCOMPARE(d.findChild<QSpinBox *>("spinBox_2")->value(), 2);
        QCOMPARE(d.findChild<QPushButton *>("pushButton_2")->styleSheet(),
                 QString("border: none; background-color: rgb(255,0,0)"));
        QVERIFY(!d.findChild<QCheckBox *>("checkBox")->isChecked());

        d.findChild<QSpinBox *>("spinBox_2")->setValue(3);
        QCOMPARE(item->pen().width(), 3);
        d.colorAnswer = QColor(0, 0, 255);
        d.findChild<QPushButton *>("pushButton_2")->click();
        QCOMPARE(item->pen().color(), QColor(0, 0, 255));
        // The colour dialog opens on the item's colour, then on the one chosen.
        d.findChild<QPushButton *>("pushButton_2")->click();
        QCOMPARE(d.colorsOffered, (QList<QColor>{QColor(Qt::red), QColor(0, 0, 255)}));

        d.findChild<QCheckBox *>("checkBox")->click();
        QVERIFY(!item->isMovable());
        // Neither a handle nor the label can be dragged any more.
        GraphicsPoint *handle = b->pointList().first();
        sv.press(QPointF(100, 100));
        sv.drag(QPointF(120, 140));
        sv.release(QPointF(120, 140));
        QCOMPARE(handle->pos(), QPointF(100, 100));
        QVERIFY(!(b->textItem()->flags() & QGraphicsItem::ItemIsMovable));
        for (GraphicsPoint *p : b->pointList())
            QVERIFY(!(p->flags() & QGraphicsItem::ItemIsMovable));
        // Unlocking gives all of them back.
        d.findChild<QCheckBox *>("checkBox")->click();
        QVERIFY(item->isMovable());
        QVERIFY(b->textItem()->flags() & QGraphicsItem::ItemIsMovable);
    }

    void closeButtonClosesTheDialog()
    {
        SceneView sv;
        GraphicsCross *line = oneLine(sv);
        AnsweredDialog d(line, 1);
        d.show();
        auto *close = d.findChild<QPushButton *>("closeButton");
        QVERIFY(close && close->isVisible());
        QCOMPARE(close->text(), QString("关闭"));
        close->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(sv.scene.crossGrid()->lines().size(), 1);  // closing deletes nothing
    }

    // With colorAnswer left invalid, the click asks once, offering the line's green, and neither
    // the pen nor the button's swatch may change.
    void cancelledColourChangesNothing()
    {
        SceneView sv;
        GraphicsCross *line = oneLine(sv);
        AnsweredDialog d(line, 1);
        const QString swatch = d.findChild<QPushButton *>("pushButton_2")->styleSheet();
        d.findChild<QPushButton *>("pushButton_2")->click();
        QCOMPARE(d.colorsOffered, (QList<QColor>{QColor(Qt::green)}));
        QCOMPARE(line->pen().color(), QColor(Qt::green));
        QCOMPARE(d.findChild<QPushButton *>("pushButton_2")->styleSheet(), swatch);
    }

    void crossLineWidthColourLock()
    {
        SceneView sv;
        GraphicsCross *line = oneLine(sv);
        AnsweredDialog d(line, 1);
        QVERIFY(!d.findChild<QPushButton *>("pushButton")->isHidden());
        QCOMPARE(d.findChild<QSpinBox *>("spinBox_2")->value(), 2);
        d.findChild<QSpinBox *>("spinBox_2")->setValue(1);
        QCOMPARE(line->pen().width(), 1);
        d.colorAnswer = QColor(9, 8, 7);
        d.findChild<QPushButton *>("pushButton_2")->click();
        QCOMPARE(line->pen().color(), QColor(9, 8, 7));
        QCOMPARE(d.findChild<QPushButton *>("pushButton_2")->styleSheet(),
                 QString("border: none; background-color: rgb(9,8,7)"));
        d.findChild<QCheckBox *>("checkBox")->click();
        QVERIFY(!line->isMovable());
    }

    // Filling the controls from the target must not write back to it: a pen of width 0 has to stay
    // 0 while the dialog is built.
    void openingChangesNothing()
    {
        SceneView sv;
        sv.scene.settings()->setDrawProperty(DrawCrossColor, QColor(Qt::green));  // width 0: cosmetic
        sv.scene.crossGrid()->setVisible(true);
        sv.scene.crossGrid()->setVerticalCount(1);
        GraphicsCross *line = sv.scene.crossGrid()->lines().first();
        AnsweredDialog d(line, 1);
        QCOMPARE(line->pen().width(), 0);
        // A crosshair line passed as kind 0 fits neither target, so both stay null and the width
        // change that follows has nothing to act on.
        AnsweredDialog wrongKind(line, 0);
        QCOMPARE(wrongKind.itemTarget(), nullptr);
        QCOMPARE(wrongKind.crossTarget(), nullptr);
        wrongKind.findChild<QSpinBox *>("spinBox_2")->setValue(3);
        QCOMPARE(line->pen().width(), 0);
    }

    // A No leaves the line in place and the dialog open; a Yes removes the line, takes the
    // vertical count from 1 to 0 and closes the dialog as accepted.
    void deleteAsksFirst()
    {
        SceneView sv;
        GraphicsCross *line = oneLine(sv);
        AnsweredDialog d(line, 1);
        d.show();
        d.findChild<QPushButton *>("pushButton")->click();
        QCOMPARE(d.deleteAsked, 1);
        QCOMPARE(sv.scene.crossGrid()->lines().size(), 1);
        QVERIFY(d.isVisible());
        d.deleteAnswer = QMessageBox::Yes;
        d.findChild<QPushButton *>("pushButton")->click();
        QVERIFY(sv.scene.crossGrid()->lines().isEmpty());
        QCOMPARE(sv.scene.crossGrid()->verticalCount(), 0);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
    }

    void lineGoneWhileOpen()
    {
        // A camera reconnect rebuilds the live grid while the dialog runs.
        SceneView sv;
        GraphicsCross *line = oneLine(sv);
        AnsweredDialog d(line, 1);
        // An empty record list takes the dialog's line away. From here on `line` must not be used,
        // and the dialog's target has to read as null, so that its controls do nothing and the
        // delete button does not even ask.
        sv.scene.crossGrid()->setRecords({});
        d.findChild<QSpinBox *>("spinBox_2")->setValue(3);
        d.colorAnswer = Qt::red;
        d.findChild<QPushButton *>("pushButton_2")->click();
        d.findChild<QCheckBox *>("checkBox")->click();
        d.findChild<QPushButton *>("pushButton")->click();
        QCOMPARE(d.deleteAsked, 0);
        QCOMPARE(d.crossTarget(), nullptr);
    }

    void keyboardFollowsDialogConventions()
    {
        SceneView sv;
        GraphicsCross *line = oneLine(sv);
        AnsweredDialog d(line, 1);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *spin = d.findChild<QSpinBox *>("spinBox_2");
        spin->setFocus();
        // The spin box passes Return on to the dialog, where Qt clicks a default or auto-default
        // button. That must neither delete the line nor close the dialog; Escape must close it as
        // rejected.
        QTest::keyClick(spin, Qt::Key_Return);
        QCOMPARE(d.deleteAsked, 0);
        QVERIFY(d.isVisible());
        QTest::keyClick(spin, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(sv.scene.crossGrid()->lines().size(), 1);
    }

    void doubleClickAsksForTheDialog()
    {
        SceneView sv(640, 480);
        sv.draw(1, {{100, 100}, {300, 100}});
        GraphicsCross *line = oneLine(sv);
        sv.scene.settings()->setTool(0);
        QSignalSpy items(&sv.scene, &MainScene::changeProperty);
        QSignalSpy lines(&sv.scene, &MainScene::crossStatusChanged);
        sv.doubleClick(QPointF(200, 100));
        QCOMPARE(items.count(), 1);
        // The signal carries the item as void *, which must be turned back into the pointer type
        // it was made from. Both sides are compared as QGraphicsItem *, because a class with
        // several bases can have that part at another address.
        QCOMPARE(static_cast<QGraphicsItem *>(items.first().first().value<void *>()),
                 static_cast<QGraphicsItem *>(sv.scene.itemList().first()->graphicsItem()));
        sv.scene.clearSelection();
        // The single vertical line stands in the middle of the 640 wide scene, at x = 320, and y =
        // 300 is clear of the measurement at y = 100.
        sv.doubleClick(QPointF(320, 300));
        // The signal may come more than once for a double click, so the last one is checked.
        QVERIFY(lines.count() > 0);
        QCOMPARE(static_cast<QGraphicsItem *>(lines.last().first().value<void *>()),
                 static_cast<QGraphicsItem *>(line));
    }
};

ZORVAT_TEST(TestDrawChangeDialog)
#include "tst_drawchangedialog.moc"
