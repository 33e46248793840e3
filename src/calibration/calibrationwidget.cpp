/*
 * Asks for the name, real length and unit of a drawn shape whose pixel length is already measured.
 * Edits refresh the preview and hide the last message; OK runs the checks and accepts only when
 * all pass. The caller then takes the result from calibration(), as the dialog stores nothing
 * itself.
 */
#include "calibration/calibrationwidget.h"

#include "calibration/calibrationstore.h"
#include "ui_calibrationwidget.h"

#include <QMessageBox>

namespace {
// QT_TRANSLATE_NOOP only marks the text for translation; tr() looks it up at the moment it is
// shown.
const char *const invalidShapeText = QT_TRANSLATE_NOOP("CalibrationWidget", "标定图形长度无效，请重新绘制");
const char *const invalidLengthText = QT_TRANSLATE_NOOP("CalibrationWidget", "长度应在0.001到100000之间");

double typedLength(const QString &text)
{
    double value = 0;
    parseCalibrationLength(text, &value);
    return value;
}
}  // namespace

CalibrationWidget::CalibrationWidget(double measured, const QList<CalibrationRecord> &saved, QWidget *parent)
    : QDialog(parent), pixelLength(measured), existing(saved), ui(new Ui::CalibrationWidget)
{
    ui->setupUi(this);
    // No validator: a refused key would vanish unseen and leave another number.
    ui->lineEdit_2->setMaxLength(32);
    // A message is about what was there when OK was pressed; any edit ends it.
    connect(ui->lineEdit, &QLineEdit::textChanged, this, &CalibrationWidget::clearError);
    connect(ui->lineEdit_2, &QLineEdit::textChanged, this, &CalibrationWidget::clearError);
    connect(ui->comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CalibrationWidget::clearError);
    ui->label_6->setText(QString::number(pixelLength, 'g', 6) + QStringLiteral(" pixel"));
    ui->label_8->hide();
    updatePreview();
}

CalibrationWidget::~CalibrationWidget()
{
    delete ui;
}

// Reads the fields as they are, without checking them: an incomplete length gives 0, and so a
// scale of 0 that isValidCalibration() refuses.
CalibrationRecord CalibrationWidget::calibration() const
{
    CalibrationRecord r;
    r.name = ui->lineEdit->text();
    r.length = typedLength(ui->lineEdit_2->text());
    r.unit = ui->comboBox->currentText();
    if (isUsablePixelLength(pixelLength))
        r.real = calibrationScale(r.length, pixelLength, r.unit);
    return r;
}

int CalibrationWidget::exec()
{
    if (!isUsablePixelLength(pixelLength)) {
        QMessageBox::information(parentWidget(), tr("提醒"), tr(invalidShapeText), QMessageBox::Ok);
        // Sets the stored result too, so result() agrees with the returned value although the
        // dialog never opened.
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

// setupUi() connects this slot by its name, as it does the other on_ slots; renaming it or the
// widget ends the connection without a compile error.
void CalibrationWidget::on_lineEdit_2_textChanged(const QString &)
{
    updatePreview();
}

void CalibrationWidget::on_comboBox_currentIndexChanged(const QString &)
{
    updatePreview();
}

void CalibrationWidget::updatePreview()
{
    const QString unit = ui->comboBox->currentText();
    if (calibrationUnitCode(unit) == UnitNone || !isUsablePixelLength(pixelLength)) {
        ui->label_7->clear();
        return;
    }
    // No length (yet): no preview, rather than "0 mm/pixel".
    if (parseCalibrationLength(ui->lineEdit_2->text()) != LengthText::Complete) {
        ui->label_7->clear();
        return;
    }
    // In the chosen unit, unlike the stored scale: 10 mm over 400 pixels shows "0.025 mm/pixel",
    // while calibration() gives 25 micrometres per pixel.
    const double value = typedLength(ui->lineEdit_2->text()) / pixelLength;
    ui->label_7->setText(QString::number(value, 'g', 6) + QLatin1Char(' ') + unit + QStringLiteral("/pixel"));
}

void CalibrationWidget::showError(const QString &message)
{
    ui->label_8->setText(message);
    ui->label_8->show();
}

void CalibrationWidget::clearError()
{
    ui->label_8->hide();
}

void CalibrationWidget::on_pushButton_clicked()
{
    const QString name = ui->lineEdit->text();
    double length = 0;
    const LengthText lengthText = parseCalibrationLength(ui->lineEdit_2->text(), &length);
    const QString unit = ui->comboBox->currentText();
    if (!isUsablePixelLength(pixelLength)) {
        showError(tr(invalidShapeText));
        return;
    }
    // Runs before the length check so that an empty field gets its own message; a field of blanks
    // is not empty and gets the length message.
    if (name.isEmpty() || ui->lineEdit_2->text().isEmpty()) {
        showError(tr("标定参数不能为空"));
        return;
    }
    // 0, "0.0001" or text that got past the field (over 100000, say) is no length.
    if (lengthText != LengthText::Complete) {
        showError(tr(invalidLengthText));
        return;
    }
    for (const CalibrationRecord &r : qAsConst(existing)) {
        // Lengths are compared as numbers, so "1" and "1.0" are the same. The scale is left out:
        // the same name, length and unit drawn over another pixel length is still a duplicate.
        if (r.name == name && r.length == length && r.unit == unit) {
            showError(tr("该标定已存在"));
            return;
        }
    }
    accept();
}
