#include "calibration/calibrationwidget.h"

#include "calibration/calibrationstore.h"
#include "ui_calibrationwidget.h"

#include <QIntValidator>
#include <QMessageBox>

namespace {
const char *const invalidShapeText = "标定图形长度无效，请重新绘制";
const char *const invalidLengthText = "长度应在1到100000之间";
}

CalibrationWidget::CalibrationWidget(double pixelLength, const QList<CalibrationRecord> &existing,
                                     QWidget *parent)
    : QDialog(parent), pixelLength(pixelLength), existing(existing), ui(new Ui::CalibrationWidget)
{
    ui->setupUi(this);
    // Digits only: a group separator would be accepted by the locale but not by
    // the conversion of the text to a length.
    auto *validator = new QIntValidator(0, 100000, this);
    QLocale digits = QLocale::c();
    digits.setNumberOptions(QLocale::RejectGroupSeparator);
    validator->setLocale(digits);
    ui->lineEdit_2->setValidator(validator);
    ui->label_6->setText(QString::number(pixelLength, 'g', 6) + QStringLiteral(" pixel"));
    ui->label_8->hide();
    updatePreview();
}

CalibrationWidget::~CalibrationWidget()
{
    delete ui;
}

CalibrationRecord CalibrationWidget::calibration() const
{
    CalibrationRecord r;
    r.name = ui->lineEdit->text();
    r.length = ui->lineEdit_2->text().toDouble();
    r.unit = ui->comboBox->currentText();
    if (isUsablePixelLength(pixelLength))
        r.real = calibrationScale(r.length, pixelLength, r.unit);
    return r;
}

int CalibrationWidget::exec()
{
    if (!isUsablePixelLength(pixelLength)) {
        QMessageBox::information(parentWidget(), QStringLiteral("提醒"),
                                 QString::fromUtf8(invalidShapeText), QMessageBox::Ok);
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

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
    // No length typed yet: no preview, rather than "0 mm/pixel".
    if (ui->lineEdit_2->text().isEmpty()) {
        ui->label_7->clear();
        return;
    }
    const double value = ui->lineEdit_2->text().toDouble() / pixelLength;
    ui->label_7->setText(QString::number(value, 'g', 6) + QLatin1Char(' ') + unit + QStringLiteral("/pixel"));
}

void CalibrationWidget::showError(const QString &message)
{
    ui->label_8->setText(message);
    ui->label_8->show();
}

void CalibrationWidget::on_pushButton_clicked()
{
    const QString name = ui->lineEdit->text();
    const double length = ui->lineEdit_2->text().toDouble();
    const QString unit = ui->comboBox->currentText();
    if (!isUsablePixelLength(pixelLength)) {
        showError(QString::fromUtf8(invalidShapeText));
        return;
    }
    if (name.isEmpty() || length == 0) {
        showError(QStringLiteral("标定参数不能为空"));
        return;
    }
    // A length the field would not take as complete (over 100000, say) is no length.
    if (!ui->lineEdit_2->hasAcceptableInput()) {
        showError(QString::fromUtf8(invalidLengthText));
        return;
    }
    for (const CalibrationRecord &r : qAsConst(existing)) {
        if (r.name == name && r.length == length && r.unit == unit) {
            showError(QStringLiteral("该标定已存在"));
            return;
        }
    }
    accept();
}
