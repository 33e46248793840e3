/*
 * Passes the line counts typed in two spin boxes to the page's grid as they change, after
 * bounded() has cut them to the maximum. The grid ignores counts while it is hidden, so the button
 * that shows it also applies both counts again. The grid is held by a QPointer that turns null
 * when the page goes, hence the test before each use.
 */
#include "measure/crossdialog.h"

#include "measure/crossgrid.h"
#include "ui_crossdialog.h"

#include <QGridLayout>
#include <QLabel>

CrossDialog::CrossDialog(CrossGrid *lines, QWidget *parent) : QDialog(parent), ui(new Ui::CrossDialog), grid(lines)
{
    ui->setupUi(this);
    // Larger counts can be typed, so that the dialog can say what the most is.
    ui->spinBox->setMaximum(999);
    ui->spinBox_2->setMaximum(999);
    hint = new QLabel(this);
    hint->setObjectName("maxHint");
    hint->hide();
    if (auto *form = qobject_cast<QGridLayout *>(layout()))
        form->addWidget(hint, form->rowCount(), 0, 1, form->columnCount());
    if (grid) {
        // Showing the counts is no change: a stored grid may hold more lines than offered.
        const QSignalBlocker blockHorizontal(ui->spinBox);
        const QSignalBlocker blockVertical(ui->spinBox_2);
        ui->spinBox->setValue(grid->horizontalCount());
        ui->spinBox_2->setValue(grid->verticalCount());
    }
}

CrossDialog::~CrossDialog()
{
    delete ui;
}

// Tests isHidden(), not isVisible(), so the text is also reported while the dialog itself is not
// on screen.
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
        // Typing 35 puts 20 back here. Unblocked, that would run this slot again with 20, and
        // bounded() would hide the hint it has just shown.
        const QSignalBlocker blocker(ui->spinBox);
        ui->spinBox->setValue(m);
    }
    if (grid)
        grid->setHorizontalCount(m);
}

void CrossDialog::on_spinBox_2_valueChanged(int n)
{
    const int m = bounded(n);
    if (m != n) {
        const QSignalBlocker blocker(ui->spinBox_2);
        ui->spinBox_2->setValue(m);
    }
    if (grid)
        grid->setVerticalCount(m);
}

void CrossDialog::on_pushButton_clicked()
{
    if (!grid)
        return;
    // Must come first: the grid drops any count set while it is not visible.
    grid->setVisible(true);
    grid->setHorizontalCount(ui->spinBox->value());
    grid->setVerticalCount(ui->spinBox_2->value());
}

void CrossDialog::on_pushButton_2_clicked()
{
    if (grid)
        grid->setVisible(false);
}
