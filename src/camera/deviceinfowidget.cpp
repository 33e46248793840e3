/*
 * Shows one camera as a selectable row and turns clicks into requests to its owner. A left click
 * on the row, or on its radio button, ends in on_radioButton_clicked(): an online row emits
 * cameraWork() with the index, name and path from setDevice(), an offline one emits cameraClose()
 * and deletes itself.
 */
#include "camera/deviceinfowidget.h"

#include "ui_deviceinfowidget.h"

#include <QMouseEvent>

DeviceInfoWidget::DeviceInfoWidget(QWidget *parent) : QWidget(parent), ui(new Ui::DeviceInfoWidget)
{
    ui->setupUi(this);
    ui->label_3->hide();
    setCursor(Qt::PointingHandCursor);
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
DeviceInfoWidget::~DeviceInfoWidget() = default;

void DeviceInfoWidget::setDevice(int number, int deviceIndex, const QString &name, const QString &path, bool isOnline)
{
    online = isOnline;
    index = deviceIndex;
    if (online) {
        ui->label->setText(QString::number(number));
    } else {
        // Fixed text: reads the same in both languages.
        ui->label->setText(QStringLiteral("离线"));
        setSelected(true);
    }
    ui->label_2->setText(name);
    devicePath = path;
    setToolTip(path);
}

void DeviceInfoWidget::setDetail(const QString &detail)
{
    ui->label_3->setText(detail);
    ui->label_3->setVisible(!detail.isEmpty());
}

QString DeviceInfoWidget::detail() const
{
    // isHidden() tells only whether the label itself was hidden; isVisible() would also be false
    // while the parent window isn't shown.
    return ui->label_3->isHidden() ? QString() : ui->label_3->text();
}

bool DeviceInfoWidget::isSelected() const
{
    return ui->radioButton->isChecked();
}

void DeviceInfoWidget::setSelected(bool selected)
{
    // An auto-exclusive radio button refuses to be unchecked directly.
    ui->radioButton->setAutoExclusive(false);
    ui->radioButton->setChecked(selected);
    // Turned on again so that choosing another row's button under the same parent unchecks this
    // one.
    ui->radioButton->setAutoExclusive(true);
}

QString DeviceInfoWidget::name() const
{
    return ui->label_2->text();
}

QString DeviceInfoWidget::path() const
{
    return devicePath;
}

int DeviceInfoWidget::deviceIndex() const
{
    return index;
}

bool DeviceInfoWidget::isOnline() const
{
    return online;
}

QString DeviceInfoWidget::numberText() const
{
    return ui->label->text();
}

void DeviceInfoWidget::retranslate()
{
    ui->radioButton->setText(QString());
}

void DeviceInfoWidget::on_radioButton_clicked()
{
    if (online) {
        setSelected(true);  // a click on the chosen row reopens it and keeps it chosen
        emit cameraWork(index, name(), path());
    } else {
        emit cameraClose(this);
        // Deferred because the row is still inside its own event or signal handler; receivers of
        // cameraClose() must not keep the pointer.
        deleteLater();
    }
}

// The labels pass their clicks on to the row; the radio button handles its own.
void DeviceInfoWidget::mousePressEvent(QMouseEvent *event)
{
    pressed = event->button() == Qt::LeftButton;
    event->setAccepted(pressed);
}

void DeviceInfoWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Press and release must both be left-button and the release inside the row, so dragging off
    // cancels the click.
    const bool click = pressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    pressed = false;
    if (!click) {
        event->ignore();
        return;
    }
    event->accept();
    on_radioButton_clicked();
}
