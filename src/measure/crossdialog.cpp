#include "measure/crossdialog.h"

#include "measure/mainscene.h"
#include "ui_crossdialog.h"

#include <QGridLayout>
#include <QLabel>

CrossDialog::CrossDialog(MainScene *page, QWidget *parent) : QDialog(parent), ui(new Ui::CrossDialog), scene(page)
{
    ui->setupUi(this);
    // Larger counts can be typed, so that the dialog can say what the most is.
    ui->spinBox->setMaximum(999);
    ui->spinBox_2->setMaximum(999);
    hint = new QLabel(this);
    hint->setObjectName("maxHint");
    hint->hide();
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(hint, grid->rowCount(), 0, 1, grid->columnCount());
    if (scene) {
        // Showing the counts is no change: a stored grid may hold more lines than offered.
        const QSignalBlocker blockHorizontal(ui->spinBox);
        const QSignalBlocker blockVertical(ui->spinBox_2);
        ui->spinBox->setValue(scene->horizontalCount());
        ui->spinBox_2->setValue(scene->verticalCount());
    }
}

CrossDialog::~CrossDialog()
{
    delete ui;
}

QString CrossDialog::hintText() const
{
    return hint->isHidden() ? QString() : hint->text();
}

int CrossDialog::bounded(int n)
{
    if (n <= maxLines) {
        hint->hide();
        return n;
    }
    hint->setText(tr("最多 %1 条").arg(maxLines));
    hint->show();
    return maxLines;
}

void CrossDialog::on_spinBox_valueChanged(int n)
{
    const int m = bounded(n);
    if (m != n) {
        const QSignalBlocker blocker(ui->spinBox);
        ui->spinBox->setValue(m);
    }
    if (scene)
        scene->setHorizontalCount(m);
}

void CrossDialog::on_spinBox_2_valueChanged(int n)
{
    const int m = bounded(n);
    if (m != n) {
        const QSignalBlocker blocker(ui->spinBox_2);
        ui->spinBox_2->setValue(m);
    }
    if (scene)
        scene->setVerticalCount(m);
}

void CrossDialog::on_pushButton_clicked()
{
    if (!scene)
        return;
    scene->setCrossVisible(true);
    scene->setHorizontalCount(ui->spinBox->value());
    scene->setVerticalCount(ui->spinBox_2->value());
}

void CrossDialog::on_pushButton_2_clicked()
{
    if (scene)
        scene->setCrossVisible(false);
}
