/*
 * Checks two kinds of button through the child widgets they create: one has a triangular arrow in
 * its lower-right corner and a menu of entries, the other a caption label along its foot. The
 * tests reach the arrow, the menu and the label with findChild, so these must stay children of
 * their button. The menu tests add entries first, then open the list or trigger its actions.
 * Geometry is read after resize and show, and its expected values come from the data rows.
 */
#include "page/pushbutton.h"
#include "page/selectbutton.h"
#include "testregistry.h"

#include <QLabel>
#include <QMenu>
#include <QtTest>

class TestButtons : public QObject
{
    Q_OBJECT
private slots:
    void selectButtonTriangle_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("triangle");
        // Half the button's smaller side: a 6x6 corner was too small to hit.
        QTest::newRow("24x24") << QSize(24, 24) << QRect(11, 11, 12, 12);
        // The smaller side decides: 24 / 2 = 12. The square starts at x = 40 - 12 - 1 = 27 and y =
        // 24 - 12 - 1 = 11, which leaves one pixel free at the right and bottom edges.
        QTest::newRow("wide 40x24") << QSize(40, 24) << QRect(27, 11, 12, 12);
        QTest::newRow("32x32") << QSize(32, 32) << QRect(15, 15, 16, 16);
    }
    void selectButtonTriangle()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, triangle);
        SelectButton button;
        button.resize(size);
        button.show();
        auto *arrow = button.findChild<QPushButton *>();
        QVERIFY(arrow);
        QCOMPARE(arrow->geometry(), triangle);
        const int s = triangle.width();
        // Only the lower-right half of the corner square is clickable.
        QVERIFY(arrow->mask().contains(QPoint(s - 2, s - 2)));
        // Mask points count from the arrow's own corner, not the button's; (1, 1) is in the
        // upper-left half that is cut away.
        QVERIFY(!arrow->mask().contains(QPoint(1, 1)));
    }

    // The list opens from the triangle and from a right click anywhere on the button.
    void listOpensWithoutALoopOfItsOwn_data()
    {
        QTest::addColumn<bool>("rightClick");
        QTest::newRow("triangle") << false;
        QTest::newRow("right click") << true;
    }
    void listOpensWithoutALoopOfItsOwn()
    {
        QFETCH(bool, rightClick);
        SelectButton button;
        button.resize(32, 32);
        button.addAction(QIcon(), "line", 16);
        button.addAction(QIcon(), "circle", 17);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // On a 32x32 button the arrow starts at (15, 15), so (4, 4) is well outside it. (14, 14)
        // is in the arrow's own coordinates: s - 2 for its side of 16, inside the mask.
        if (rightClick)
            QTest::mouseClick(&button, Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
        else
            QTest::mouseClick(button.findChild<QPushButton *>(), Qt::LeftButton, Qt::NoModifier, QPoint(14, 14));
        auto *menu = button.findChild<QMenu *>();
        QTRY_VERIFY(menu->isVisible());  // this line runs while it is open
        menu->hide();
    }

    void newestEntryIsCurrent()
    {
        SelectButton button;
        // Without entries the data is a null QVariant, which differs from an entry whose data is
        // 0.
        QVERIFY(button.currentData().isNull());
        button.addAction(QIcon(), "line", 16);
        button.addAction(QIcon(), "circle", 17);
        QCOMPARE(button.currentData().toInt(), 17);
    }

    void pickingAnEntryAnnouncesIt()
    {
        SelectButton button;
        QPixmap red(8, 8);
        red.fill(Qt::red);
        button.addAction(QIcon(red), "line", 16);
        button.addAction(QIcon(), "circle", 17);
        QSignalSpy spy(&button, &SelectButton::selectChange);
        QList<QAction *> entries = button.findChild<QMenu *>()->actions();
        QCOMPARE(entries.size(), 2);

        entries.at(1)->trigger();  // already current: still announced
        entries.at(0)->trigger();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toInt(), 17);
        QCOMPARE(spy.at(1).at(0).toInt(), 16);
        QCOMPARE(button.currentData().toInt(), 16);
        // QIcon has no equality operator. Copies of one icon share a cache key, and the null icon
        // of "circle" has key 0, so the red pixmap tells the two entries apart.
        QCOMPARE(button.icon().cacheKey(), entries.at(0)->icon().cacheKey());
    }

    void captionBand_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("band");
        // The band is a third of the height, rounded down: 80 / 3 = 26 and 80 - 26 = 54; for 100
        // it is 33, from 67.
        QTest::newRow("60x80") << QSize(60, 80) << QRect(0, 54, 60, 26);
        QTest::newRow("90x100") << QSize(90, 100) << QRect(0, 67, 90, 33);
    }
    void captionBand()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, band);
        PushButton button;
        button.setText("设备管理");
        button.resize(size);
        button.show();
        auto *caption = button.findChild<QLabel *>();
        QVERIFY(caption);
        QCOMPARE(caption->geometry(), band);
        QCOMPARE(caption->geometry().bottom(), size.height() - 1);
        QCOMPARE(caption->text(), QString("设备管理"));
        QVERIFY(caption->wordWrap());
        // text() is not virtual, so the cast reads what the base class holds. Were it not empty,
        // the button could paint the caption a second time.
        QVERIFY(static_cast<QAbstractButton &>(button).text().isEmpty());
    }
};
ZORVAT_TEST(TestButtons)
#include "tst_buttons.moc"
