#pragma once
// A calibration made from a calibration shape, as a step of the page's undo
// history: undo takes it out of the selector and its file, redo stores it again.
// When that store fails (full or read-only disk; the selector reports it) the
// calibration stays as it was, and so does the history: the step can be undone,
// or redone, again.
#include "common/types.h"

#include <QPointer>
#include <QUndoCommand>
#include <QUndoStack>

class CaliBrateComboBox;

class AddCalibrationCommand : public QUndoCommand
{
public:
    // Pushed onto `stack` once `record` has been stored.
    AddCalibrationCommand(CaliBrateComboBox *selector, const CalibrationRecord &record, QUndoStack *stack);
    void undo() override;
    void redo() override;

    // The selector's row holding `record`, -1 when there is none.
    static int rowOf(const CaliBrateComboBox *selector, const CalibrationRecord &record);

private:
    // QUndoStack moves its index once undo() or redo() returns, whatever they
    // did: a failed store moves it back, with the other direction, which does
    // nothing in the state the step is still in.
    void keepHistoryWhereItWas(bool undoing);

    enum State { Stored, TakenBack, Gone };
    QPointer<CaliBrateComboBox> selector;
    QPointer<QUndoStack> stack;
    CalibrationRecord record;
    State state = Stored;
    bool first = true;
};
