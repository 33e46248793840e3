#pragma once
// A calibration made from a calibration shape, as a step of the page's undo
// history: undo takes it out of the selector and its file, redo stores it again.
#include "common/types.h"

#include <QPointer>
#include <QUndoCommand>

class CaliBrateComboBox;

class AddCalibrationCommand : public QUndoCommand
{
public:
    // Pushed once `record` has been stored.
    AddCalibrationCommand(CaliBrateComboBox *selector, const CalibrationRecord &record);
    void undo() override;
    void redo() override;

    // The selector's row holding `record`, -1 when there is none.
    static int rowOf(const CaliBrateComboBox *selector, const CalibrationRecord &record);

private:
    enum State { Stored, TakenBack, Gone };
    QPointer<CaliBrateComboBox> selector;
    CalibrationRecord record;
    State state = Stored;
    bool first = true;
};
