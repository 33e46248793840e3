#include "measure/crossdialog.h"

#include "measure/mainscene.h"
#include "ui_crossdialog.h"

CrossDialog::CrossDialog(MainScene *scene, QWidget *parent) : QDialog(parent), ui(new Ui::CrossDialog), scene(scene)
{
    ui->setupUi(this);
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

void CrossDialog::on_spinBox_valueChanged(int n)
{
    if (scene)
        scene->setHorizontalCount(n);
}

void CrossDialog::on_spinBox_2_valueChanged(int n)
{
    if (scene)
        scene->setVerticalCount(n);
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
