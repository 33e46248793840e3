/*
 * Edits the pen width, colour and movement lock of one measurement item or one crosshair line, and
 * can delete the latter; changes reach the target at once. The target is held as a plain pointer
 * and may vanish while the dialog is open, so the slots get it through itemTarget() or
 * crossTarget(), which first ask the page whether it still holds it. If the target is gone, an
 * edit changes only what the dialog shows.
 */
#include "measure/drawchangedialog.h"

#include "measure/graphicsconnect.h"
#include "measure/graphicscross.h"
#include "measure/measurecontext.h"
#include "ui_drawchangedialog.h"

#include <QColorDialog>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QPushButton>

DrawChangeDialog::DrawChangeDialog(QGraphicsItem *target, int kind, QWidget *parent)
    : QDialog(parent), ui(new Ui::DrawChangeDialog)
{
    ui->setupUi(this);
    auto *close = new QPushButton(tr("关闭"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);  // Return confirms a typed value, it does not close
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // rowCount() is one past the last row, so the button gets a row of its own; the span of -1
    // stretches it to the right edge.
    ui->gridLayout->addWidget(close, ui->gridLayout->rowCount(), 0, 1, -1, Qt::AlignRight);
    if (target)
        scene = target->scene();
    QPen pen;
    bool locked = false;
    // The type() test is what makes the static_cast valid. If kind and type disagree, no target is
    // taken and the dialog shows a default pen, black and 1 wide.
    if (kind == MeasurementItem && target && target->type() == GraphicsConnect::Type) {
        item = static_cast<GraphicsConnect *>(target);
        pen = item->pen();
        locked = !item->isMovable();
        ui->pushButton->hide();
    } else if (kind == CrossLine && target && target->type() == GraphicsCross::Type) {
        cross = static_cast<GraphicsCross *>(target);
        pen = cross->pen();
        locked = !cross->isMovable();
    }
    // Showing the current pen is no change to it.
    const QSignalBlocker blocker(ui->spinBox_2);
    ui->spinBox_2->setValue(pen.width());
    showColor(pen.color());
    ui->checkBox->setChecked(locked);
}

DrawChangeDialog::~DrawChangeDialog()
{
    delete ui;
}

GraphicsConnect *DrawChangeDialog::itemTarget() const
{
    return targetAlive() ? item : nullptr;
}

GraphicsCross *DrawChangeDialog::crossTarget() const
{
    return targetAlive() ? cross : nullptr;
}

// The scene itself is the page, reached by a cast to its MeasureContext side; a null scene fails
// the cast and counts as no target. The pointers are only handed to holds(), not dereferenced
// here.
bool DrawChangeDialog::targetAlive() const
{
    const auto *page = dynamic_cast<const MeasureContext *>(scene.data());
    if (!page)
        return false;
    if (item)
        return page->holds(item);
    if (cross)
        return page->holds(cross);
    return false;
}

// The colour is also kept as the starting point for the next askColor(). An invalid colour has
// zero components and shows as black.
void DrawChangeDialog::showColor(const QColor &color)
{
    shownColor = color;
    ui->pushButton_2->setStyleSheet(
        QString("border: none; background-color: rgb(%1,%2,%3)").arg(color.red()).arg(color.green()).arg(color.blue()));
}

void DrawChangeDialog::on_spinBox_2_valueChanged(int value)
{
    if (GraphicsConnect *i = itemTarget())
        i->setPenWidth(value);
    else if (GraphicsCross *c = crossTarget())
        c->setPenWidth(value);
}

void DrawChangeDialog::on_pushButton_2_clicked()
{
    const QColor color = askColor(shownColor);
    // Cancelling the colour dialog returns an invalid colour, which leaves both the button and the
    // target as they were.
    if (!color.isValid())
        return;
    showColor(color);
    // The colour dialog ran the event loop: look the target up again.
    if (GraphicsConnect *i = itemTarget())
        i->setPenColor(color);
    else if (GraphicsCross *c = crossTarget())
        c->setPenColor(color);
}

// Bound to clicked, which setChecked() does not emit, so showing the lock state in the constructor
// does not write it back. Checked means locked, hence the negation.
void DrawChangeDialog::on_checkBox_clicked(bool checked)
{
    if (GraphicsConnect *i = itemTarget())
        i->setMovable(!checked);
    else if (GraphicsCross *c = crossTarget())
        c->setFlag(QGraphicsItem::ItemIsMovable, !checked);
}

void DrawChangeDialog::on_pushButton_clicked()
{
    if (!crossTarget())
        return;
    if (askDelete() == QMessageBox::No)
        return;
    // Looked up again because the question ran the event loop and the line may have gone
    // meanwhile; the dialog closes in either case.
    if (GraphicsCross *c = crossTarget())
        c->remove();
    cross = nullptr;
    accept();
}

QColor DrawChangeDialog::askColor(const QColor &current)
{
    return QColorDialog::getColor(current.isValid() ? current : QColor(Qt::white), this, QString());
}

QMessageBox::StandardButton DrawChangeDialog::askDelete()
{
    return QMessageBox::question(this, QString(), "确认要删除吗", QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::NoButton);
}
