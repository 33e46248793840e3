#include "calibration/addcalibrationcommand.h"

#include "calibration/accountitem.h"
#include "calibration/calibratecombobox.h"

#include <memory>

AddCalibrationCommand::AddCalibrationCommand(CaliBrateComboBox *box, const CalibrationRecord &added,
                                             QUndoStack *history)
    : QUndoCommand(QStringLiteral("calibration")), selector(box), stack(history), record(added)
{
}

void AddCalibrationCommand::keepHistoryWhereItWas(bool undoing)
{
    if (!stack)
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(stack, &QUndoStack::indexChanged, stack, [history = stack, connection, undoing] {
        QObject::disconnect(*connection);
        if (!history)
            return;
        if (undoing)
            history->redo();
        else
            history->undo();
    });
}

int AddCalibrationCommand::rowOf(const CaliBrateComboBox *selector, const CalibrationRecord &r)
{
    // From the end: the row added last is the one this step made.
    for (int row = selector->accountCount() - 1; row >= 0; --row) {
        const AccountItem *account = selector->accountAt(row);
        if (!account)
            continue;
        const CalibrationRecord a = account->record();
        if (a.name == r.name && a.length == r.length && a.unit == r.unit && a.real == r.real && a.width == r.width)
            return row;
    }
    return -1;
}

void AddCalibrationCommand::undo()
{
    if (!selector || state != Stored)
        return;
    // Deleted by hand meanwhile: nothing to take back, and nothing to bring back.
    const int row = rowOf(selector, record);
    if (row < 0) {
        state = Gone;
        return;
    }
    selector->removeAccount(selector->accountAt(row));
    // A file that could not be written keeps the row (the selector reported it).
    if (rowOf(selector, record) < 0)
        state = TakenBack;
    else
        keepHistoryWhereItWas(true);
}

void AddCalibrationCommand::redo()
{
    if (first) {
        first = false;  // stored before the step was pushed
        return;
    }
    if (!selector || state != TakenBack)
        return;
    if (selector->addAccount(record, true))
        state = Stored;
    else
        keepHistoryWhereItWas(false);
}
