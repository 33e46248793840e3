// A calibration made from a calibration shape, taken back and brought back
// through an undo history.
#include "calibration/accountitem.h"
#include "calibration/addcalibrationcommand.h"
#include "calibration/calibratecombobox.h"
#include "calibration/calibrationstore.h"
#include "calibrationfixture.h"
#include "smalldisk.h"
#include "testregistry.h"
#include "workdir.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

namespace {
QStringList names(const QList<CalibrationRecord> &list)
{
    QStringList out;
    for (const CalibrationRecord &r : list)
        out << r.name;
    return out;
}

// As the window does it: stored first, then pushed.
void addMade(QUndoStack &undo, CaliBrateComboBox &combo, const CalibrationRecord &made)
{
    QVERIFY(combo.addAccount(made, true));
    undo.push(new AddCalibrationCommand(&combo, made, &undo));
}
}  // namespace

class TestAddCalibrationCommand : public QObject
{
    Q_OBJECT
    WorkDir work;

private slots:
    void init()
    {
        QVERIFY(work.enter());
        writeCalibrations({record("A1", 100, UnitMillimetre, 5)});
    }
    void cleanup() { work.leave(); }

    void undoTakesItOutOfSelectorAndFile()
    {
        CaliBrateComboBox combo;
        QUndoStack undo;
        CalibrationRecord made = record("N", 0.5, UnitMillimetre, 2.5);
        made.width = 1920;
        addMade(undo, combo, made);
        QCOMPARE(names(readCalibrations()), QStringList({"A1", "N"}));
        undo.undo();
        QCOMPARE(names(combo.accounts()), QStringList({"A1"}));
        QCOMPARE(names(readCalibrations()), QStringList({"A1"}));
        undo.redo();
        QCOMPARE(names(combo.accounts()), QStringList({"A1", "N"}));
        const QList<CalibrationRecord> stored = readCalibrations();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.last().width, 1920);
        QCOMPARE(stored.last().length, 0.5);
    }

    // Undone while in use, it takes its scale with it, as deleting it does.
    void undoInUseFallsBack()
    {
        CaliBrateComboBox combo;
        QUndoStack undo;
        addMade(undo, combo, record("N", 3, UnitMillimetre, 7.5));
        combo.showAccount(combo.accountAt(1));
        QSignalSpy scale(&combo, &CaliBrateComboBox::calibrateChange);
        undo.undo();
        QCOMPARE(scale.count(), 1);
        QCOMPARE(scale.first().first().toDouble(), 1.0);
        QVERIFY(!combo.accountInUse());
    }

    // A calibration deleted by hand meanwhile is neither deleted again (an equal
    // one made later stays) nor brought back.
    void deletedByHandStaysDeleted()
    {
        CaliBrateComboBox combo;
        QUndoStack undo;
        const CalibrationRecord made = record("N", 3, UnitMillimetre, 7.5);
        addMade(undo, combo, made);
        combo.removeAccount(combo.accountAt(1));
        undo.undo();
        QCOMPARE(names(combo.accounts()), QStringList({"A1"}));
        undo.redo();
        QCOMPARE(names(combo.accounts()), QStringList({"A1"}));
        QCOMPARE(names(readCalibrations()), QStringList({"A1"}));
    }

    // Two calibrations made one after the other go back in reverse order.
    void stepsGoBackInOrder()
    {
        CaliBrateComboBox combo;
        QUndoStack undo;
        addMade(undo, combo, record("N1", 1, UnitMillimetre, 1));
        addMade(undo, combo, record("N2", 2, UnitMillimetre, 2));
        undo.undo();
        QCOMPARE(names(combo.accounts()), QStringList({"A1", "N1"}));
        undo.undo();
        QCOMPARE(names(combo.accounts()), QStringList({"A1"}));
        undo.redo();
        undo.redo();
        QCOMPARE(names(readCalibrations()), QStringList({"A1", "N1", "N2"}));
    }

    // A store that fails (a full disk) leaves the calibration and the history
    // as they were, and is reported: the step can be taken again once there is
    // room, in either direction.
    void failedStoreKeepsTheHistory_data()
    {
        QTest::addColumn<bool>("undoing");
        QTest::newRow("undo") << true;
        QTest::newRow("redo") << false;
    }
    void failedStoreKeepsTheHistory()
    {
        QFETCH(bool, undoing);
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        QVERIFY(QDir::setCurrent(disk.path()));
        QVERIFY(writeCalibrations({record("A1", 100, UnitMillimetre, 5)}));
        CaliBrateComboBox combo;
        QUndoStack undo;
        addMade(undo, combo, record("N", 3, UnitMillimetre, 7.5));
        if (!undoing)
            undo.undo();
        const QStringList before = names(combo.accounts());
        const int index = undo.index();
        QSignalSpy failed(&combo, &CaliBrateComboBox::storeFailed);
        QVERIFY(disk.fill());

        if (undoing)
            undo.undo();
        else
            undo.redo();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(names(combo.accounts()), before);
        QCOMPARE(names(readCalibrations()), before);
        QCOMPARE(undo.index(), index);
        QCOMPARE(undo.canUndo(), undoing);
        QCOMPARE(undo.canRedo(), !undoing);

        QVERIFY(QFile::remove(disk.filePath("filler")));
        if (undoing)
            undo.undo();
        else
            undo.redo();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(names(combo.accounts()), undoing ? QStringList({"A1"}) : QStringList({"A1", "N"}));
        QCOMPARE(names(readCalibrations()), names(combo.accounts()));
        QCOMPARE(undo.index(), undoing ? 0 : 1);
        QVERIFY(QDir::setCurrent(work.path()));
    }
};
ZORVAT_TEST(TestAddCalibrationCommand)
#include "tst_addcalibrationcommand.moc"
