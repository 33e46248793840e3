/*
 * Drives the calibration selector with the mouse, wheel and key events a user would cause, and
 * checks the rows it holds, the text it shows and the calibration.ini on disk against each other.
 * Before each test a work directory is entered and the records A1, B and C are written there, so a
 * combo box built in a test starts from that file. Scale changes and failed saves are watched
 * through signal spies. The file name is relative, so the current directory decides which
 * calibration.ini is read and written.
 */
#include "calibration/accountitem.h"
#include "calibration/calibratecombobox.h"
#include "calibration/calibrationstore.h"
#include "calibrationfixture.h"
#include "testregistry.h"
#include "smalldisk.h"
#include "workdir.h"

#include <QDir>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QWheelEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Keeps list order, so comparing the result checks count, order and identity of the records in one
// go.
QStringList names(const QList<CalibrationRecord> &list)
{
    QStringList out;
    for (const CalibrationRecord &r : list)
        out << r.name;
    return out;
}

// A choice is a press followed by a release on the row widget itself. Both events are sent
// straight to it, so the pop-up need not be open.
void choose(AccountItem *item)
{
    QTest::mousePress(item, Qt::LeftButton);
    QTest::mouseRelease(item, Qt::LeftButton);
}
}  // namespace

// Qt Test runs the private slots as tests on one object, with init and cleanup around each, and
// feeds a test from the slot of the same name ending in _data. So work is shared by the tests and
// has to be entered and left in step.
class TestCaliBrateComboBox : public QObject
{
    Q_OBJECT
    WorkDir work;

private slots:
    void init()
    {
        // QVERIFY returns on failure, so nothing is written when the work directory could not be
        // entered.
        QVERIFY(work.enter());
        // The three scales differ, so the value carried by a signal tells which row it came from.
        writeCalibrations({record("A1", 100, UnitMillimetre, 5), record("B", 2, UnitMil, 0.254),
                           record("C", 500, UnitMicrometre, 2.5)});
    }
    void cleanup() { work.leave(); }

    void displayText_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("text");
        QTest::newRow("mm") << 100.0 << int(UnitMillimetre) << "A1, 100mm";
        QTest::newRow("mil") << 2.0 << int(UnitMil) << "A1, 2mil";
        // Six significant digits turn 1234567 into 1.23457e+06, while 100 and 2 print without a
        // decimal point.
        QTest::newRow("precision 6") << 1234567.0 << int(UnitMicrometre) << "A1, 1.23457e+06um";
    }
    void displayText()
    {
        QFETCH(double, length);
        QFETCH(int, unit);
        QFETCH(QString, text);
        // The scale, 1 in each case, is no part of the expected text, which is made of name,
        // length and unit.
        AccountItem item(record("A1", length, unit, 1));
        QCOMPARE(item.text(), text);
        QCOMPARE(item.findChild<QLabel *>()->text(), text);
        // The "click beside a row" case below clicks at x = 124 and relies on this width to miss
        // the item.
        QCOMPARE(item.width(), 120);
        QCOMPARE(item.deleteButton()->iconSize(), QSize(16, 16));
        QVERIFY(!item.deleteButton()->icon().isNull());
    }

    // The rows come up in file order, but the text stays empty until one is chosen.
    void startUpLoadsFileWithoutChoosing()
    {
        CaliBrateComboBox combo;
        QCOMPARE(combo.accountCount(), 3);
        QCOMPARE(names(combo.accounts()), QStringList({"A1", "B", "C"}));
        QCOMPARE(combo.accounts().at(1).real, 0.254);
        QCOMPARE(combo.selectedText(), QString());
        // If the field could be edited, a user could type a name that does not belong to the scale
        // in use.
        QVERIFY(combo.lineEdit()->isReadOnly());
    }

    void emptyWithoutFile()
    {
        QFile::remove("calibration.ini");
        CaliBrateComboBox combo;
        QCOMPARE(combo.accountCount(), 0);
        // Reading a missing file must not create one as a side effect.
        QVERIFY(!QFile::exists("calibration.ini"));
    }

    // Each choice emits one signal carrying the record's scale, not its index: row 1 gives 0.254
    // and row 2 gives 2.5. The text has to follow along.
    void choosingAnnouncesScale()
    {
        CaliBrateComboBox combo;
        QSignalSpy spy(&combo, &CaliBrateComboBox::calibrateChange);
        choose(combo.accountAt(1));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toDouble(), 0.254);
        QCOMPARE(combo.selectedText(), QStringLiteral("B, 2mil"));
        choose(combo.accountAt(2));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toDouble(), 2.5);
        QCOMPARE(combo.selectedText(), QStringLiteral("C, 500um"));
    }

    // A left release without its press, and a full press and release of the right button, must
    // both leave the scale alone.
    void releaseWithoutPressDoesNothing()
    {
        CaliBrateComboBox combo;
        QSignalSpy spy(&combo, &CaliBrateComboBox::calibrateChange);
        QTest::mouseRelease(combo.accountAt(0), Qt::LeftButton);
        QTest::mousePress(combo.accountAt(0), Qt::RightButton);
        QTest::mouseRelease(combo.accountAt(0), Qt::RightButton);
        QCOMPARE(spy.count(), 0);
    }

    // D is added without saving, so it is a row while the file still has three records. Saving E
    // writes the whole list and does not just append one record, which is how D reaches the file
    // as well.
    void addingSavesOnlyWithFlag()
    {
        CaliBrateComboBox combo;
        choose(combo.accountAt(0));
        combo.addAccount(record("D", 3, UnitMillimetre, 7.5), false);
        QCOMPARE(combo.accountCount(), 4);
        QCOMPARE(readCalibrations().size(), 3);
        combo.addAccount(record("E", 4, UnitMillimetre, 10), true);
        QCOMPARE(names(readCalibrations()), QStringList({"A1", "B", "C", "D", "E"}));
        // A new calibration is not chosen by being added.
        QCOMPARE(combo.selectedText(), QStringLiteral("A1, 100mm"));
    }

    // Only deleting the calibration in use changes the scale; deleting another
    // one leaves every result and the selector's text as they are.
    void deletingFallsBackAndRewrites_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<bool>("fallsBack");
        QTest::addColumn<QString>("shown");
        // Both indexes refer to the rows written by init: choosing 1 and removing 1 takes away B
        // and leaves A1 and C. A chosen index of -1 means that no row is chosen first.
        QTest::newRow("the chosen one") << 1 << 1 << QStringList({"A1", "C"}) << true << QString();
        QTest::newRow("another one") << 0 << 2 << QStringList({"A1", "B"}) << false << "A1, 100mm";
        QTest::newRow("none chosen") << -1 << 0 << QStringList({"B", "C"}) << false << QString();
    }
    void deletingFallsBackAndRewrites()
    {
        QFETCH(int, chosen);
        QFETCH(int, removed);
        QFETCH(QStringList, left);
        QFETCH(bool, fallsBack);
        QFETCH(QString, shown);
        CaliBrateComboBox combo;
        QStringList asked;
        // Answering from a callback keeps the test from waiting for a user, and asked records
        // which name the question was about.
        combo.setRemovalQuestion([&asked](const QString &name) {
            asked << name;
            return true;
        });
        if (chosen >= 0)
            choose(combo.accountAt(chosen));
        // Attached after the first choice, so that choice's own signal is not counted.
        QSignalSpy spy(&combo, &CaliBrateComboBox::calibrateChange);
        // QPointer turns null when the row is destroyed, so the end of the row can be watched
        // without touching freed memory. The name is copied now because the row may be gone after
        // the click.
        QPointer<AccountItem> gone = combo.accountAt(removed);
        const QString name = gone->record().name;
        QTest::mouseClick(gone->deleteButton(), Qt::LeftButton);
        // Runs the event loop until the question has come, so it need not be asked within the
        // click itself.
        QTRY_COMPARE(asked, QStringList{name});
        QCOMPARE(spy.count(), fallsBack ? 1 : 0);
        // Falling back means a scale of 1.0, announced once.
        if (fallsBack)
            QCOMPARE(spy.at(0).at(0).toDouble(), 1.0);
        QCOMPARE(combo.selectedText(), shown);
        QCOMPARE(names(combo.accounts()), left);
        QCOMPARE(names(readCalibrations()), left);
        // The row widget may outlive its entry in the list for a while, so its destruction is
        // waited for.
        QTRY_VERIFY(gone.isNull());
    }

    // Whatever the combo box does with its rows, its text names the calibration
    // whose scale is in use, and nothing when none is.
    void selectorNamesTheCalibrationInUse_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shown");
        // Three actions with two starting states give six cases. newRow copies its tag, so the
        // temporary string may end with the statement.
        for (const char *action : {"wheel", "click beside a row", "Enter in the pop-up"}) {
            QTest::newRow(qPrintable(QStringLiteral("B chosen, %1").arg(action))) << 1 << action << "B, 2mil";
            QTest::newRow(qPrintable(QStringLiteral("none chosen, %1").arg(action))) << -1 << action << "";
        }
    }
    void selectorNamesTheCalibrationInUse()
    {
        QFETCH(int, chosen);
        QFETCH(QString, action);
        QFETCH(QString, shown);
        CaliBrateComboBox combo;
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        if (chosen >= 0)
            choose(combo.accountAt(chosen));
        QSignalSpy spy(&combo, &CaliBrateComboBox::calibrateChange);
        // view() is typed as the abstract item view; the row rectangles used below need the
        // QListWidget behind it.
        auto *list = qobject_cast<QListWidget *>(combo.view());
        QVERIFY(list);
        if (action == "wheel") {
            // One wheel notch is 120 units, so this is two notches down and one up. An ordinary
            // combo box would normally move its current row, and its text, with them.
            for (int turn : {-120, -120, 120}) {
                const QPoint c = combo.rect().center();
                QWheelEvent wheel(c, combo.mapToGlobal(c), QPoint(), QPoint(0, turn), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(&combo, &wheel);
            }
        } else if (action == "click beside a row") {
            combo.showPopup();
            QTRY_VERIFY(list->isVisible());
            // Row 2 is C. The item is 120 pixels wide, so x = 124 lies beside it but still inside
            // the list's row, and the click reaches the viewport instead of the AccountItem.
            const QRect row = list->visualItemRect(list->item(2));
            QVERIFY(row.width() > 124);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(124, row.center().y()));
        } else {
            combo.showPopup();
            QTRY_VERIFY(list->isVisible());
            // In an ordinary combo box these keys pick a row without any mouse press on it.
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        }
        QCOMPARE(combo.selectedText(), shown);
        // None of the actions counts as a choice, whichever row the view made current.
        QCOMPARE(spy.count(), 0);
    }

    // The stranger is not one of the combo box's rows, so no scale changes. The file deleted just
    // before comes back with the three records held in memory, which proves that the removal wrote
    // it.
    void removingUnknownRowStillWrites()
    {
        CaliBrateComboBox combo;
        QFile::remove("calibration.ini");
        AccountItem stranger(record("X", 1, UnitMillimetre, 5));
        QSignalSpy spy(&combo, &CaliBrateComboBox::calibrateChange);
        combo.removeAccount(&stranger);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(names(readCalibrations()), QStringList({"A1", "B", "C"}));
    }

    // A click on the text opens the list, as a click on the arrow does.
    void textFieldOpensTheList()
    {
        QWidget window;
        auto *combo = new CaliBrateComboBox(&window);
        combo->setGeometry(10, 10, 160, 24);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The view sits in a top-level widget of its own, whose visibility tells whether the list
        // is open.
        QWidget *popup = combo->view()->window();
        QVERIFY(!popup->isVisible());
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        QTRY_VERIFY(popup->isVisible());
        // Gives a late close time to take effect before the second look.
        QTest::qWait(50);
        QVERIFY(popup->isVisible());  // the release does not close it again
        combo->hidePopup();
    }

    // The bin asks first; No keeps the row, the file and the calibration in use.
    void binAsksFirst()
    {
        CaliBrateComboBox combo;
        QVERIFY(combo.accountCount() >= 2);
        choose(combo.accountAt(0));
        const QString shown = combo.selectedText();
        const QList<CalibrationRecord> stored = readCalibrations();
        QStringList asked;
        bool yes = false;
        // The callback reads yes by reference, so it answers No to the first click and Yes to the
        // second.
        combo.setRemovalQuestion([&](const QString &name) {
            asked << name;
            return yes;
        });
        QSignalSpy spy(&combo, &CaliBrateComboBox::calibrateChange);
        QTest::mouseClick(combo.accountAt(0)->deleteButton(), Qt::LeftButton);
        // After No nothing changes that could be waited for, so the wait is for the question
        // itself.
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(asked.first(), stored.first().name);
        QCOMPARE(combo.accountCount(), stored.size());
        QCOMPARE(names(readCalibrations()), names(stored));
        QCOMPARE(combo.selectedText(), shown);
        QCOMPARE(spy.count(), 0);
        yes = true;
        QTest::mouseClick(combo.accountAt(0)->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(combo.accountCount(), stored.size() - 1);
        QCOMPARE(readCalibrations().size(), stored.size() - 1);
    }

    // An empty list has to be stored too. If the last deletion left the file alone, the second
    // combo box would bring the last row back.
    void deletingEverythingLeavesEmptyFile()
    {
        {
            CaliBrateComboBox combo;
            combo.setRemovalQuestion([](const QString &) { return true; });
            while (combo.accountCount() > 0) {
                const int before = combo.accountCount();
                QTest::mouseClick(combo.accountAt(0)->deleteButton(), Qt::LeftButton);
                // Waits until the row has left the list; otherwise the next accountAt(0) could
                // still be the row just deleted.
                QTRY_COMPARE(combo.accountCount(), before - 1);
            }
        }
        QVERIFY(readCalibrations().isEmpty());
        CaliBrateComboBox again;
        QCOMPARE(again.accountCount(), 0);
    }

    // When the disk is full, adding and removing both have to put the rows back and report once,
    // so that memory and file agree again.
    void failedStoreIsUndoneAndReported()
    {
        SmallDisk disk;
        // Skipped, not failed, on a machine where the small disk cannot be mounted.
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        // From here on calibration.ini means the file on the small disk. The two records have to
        // be stored before fill(), while there is still room.
        QVERIFY(QDir::setCurrent(disk.path()));
        QVERIFY(writeCalibrations({record("A1", 100, UnitMillimetre, 5), record("B", 2, UnitMil, 0.254)}));
        CaliBrateComboBox combo;
        QCOMPARE(combo.accountCount(), 2);
        QSignalSpy failed(&combo, &CaliBrateComboBox::storeFailed);
        QSignalSpy scale(&combo, &CaliBrateComboBox::calibrateChange);
        QVERIFY(disk.fill());

        combo.addAccount(record("New", 5, UnitMicrometre, 1), true);
        QCOMPARE(failed.count(), 1);
        QVERIFY2(failed.at(0).at(1).toString().contains("space", Qt::CaseInsensitive),
                 qPrintable(failed.at(0).at(1).toString()));
        QCOMPARE(names(combo.accounts()), QStringList({"A1", "B"}));

        // Even a list that gets shorter fails to store here. The call goes past the bin, so no
        // question has to be answered.
        combo.removeAccount(combo.accountAt(0));
        QCOMPARE(failed.count(), 2);
        QCOMPARE(names(combo.accounts()), QStringList({"A1", "B"}));
        QCOMPARE(scale.count(), 0);
        QCOMPARE(names(readCalibrations()), QStringList({"A1", "B"}));
        // Moves out of the small disk before it is destroyed, since a current directory inside a
        // mount can keep it busy.
        QVERIFY(QDir::setCurrent(work.path()));
    }
};
ZORVAT_TEST(TestCaliBrateComboBox)
#include "tst_calibratecombobox.moc"
