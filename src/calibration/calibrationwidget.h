#pragma once
#include "common/types.h"

#include <QDialog>
#include <QList>

namespace Ui {
class CalibrationWidget;
}

// Asks for the name, real length and unit of a drawn calibration shape and shows
// the resulting scale. Run modally; accepted only with a complete, new calibration.
class CalibrationWidget : public QDialog
{
    Q_OBJECT
public:
    CalibrationWidget(double pixelLength, const QList<CalibrationRecord> &existing, QWidget *parent = nullptr);
    ~CalibrationWidget() override;

    CalibrationRecord calibration() const;

    // A shape without a usable length (a degenerate circle, say) cannot calibrate
    // anything: it is refused with a message box before the form is shown.
    int exec() override;

private slots:
    void on_lineEdit_2_textChanged(const QString &text);
    void on_comboBox_currentIndexChanged(const QString &text);
    void on_pushButton_clicked();
    void clearError();

private:
    void updatePreview();
    void showError(const QString &message);

    double pixelLength;
    QList<CalibrationRecord> existing;
    Ui::CalibrationWidget *ui;
};
