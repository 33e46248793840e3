#pragma once
// Calibrating and the display unit: a line or circle drawn with the calibration
// tool becomes a stored calibration, the selector's choice is the scale every
// page measures with, and the unit selector and the status row say why results
// are in pixels.
#include <QObject>
#include <QVariant>

class CaliBrateComboBox;
class MeasureSettings;
class MeasureStatus;
class MyCamera;
class PageFiles;
class PageTabs;
class QComboBox;
class QWidget;
class SelectButton;
class ShowWidget;
class StatusRow;
class UserAnswers;

class CalibrationFlow : public QObject
{
    Q_OBJECT
public:
    // `tool` chooses the calibration shapes; `window` parents the dialog.
    CalibrationFlow(CaliBrateComboBox *calibrations, QComboBox *unit, SelectButton *tool, MyCamera *camera,
                    PageTabs *pages, PageFiles *files, MeasureStatus *status, StatusRow *statusRow,
                    UserAnswers *answers, QWidget *window);

    // The status row and the unit selector for `page`'s own picture.
    void showState(ShowWidget *page);

signals:
    // The scale or the unit in use changed.
    void changed();

private:
    void toolChosen(const QVariant &type);
    void shapeDrawn(double length);
    void calibrationChosen(double scale);
    void unitChosen(const QString &text);

    CaliBrateComboBox *calibrations;
    QComboBox *unit;
    SelectButton *tool;
    MyCamera *camera;
    PageTabs *pages;
    MeasureSettings *settings;
    MeasureStatus *status;
    StatusRow *statusRow;
    UserAnswers *answers;
    QWidget *window;
};
