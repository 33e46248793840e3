#include "camera/devicewidget.h"

#include "camera/deviceinfowidget.h"
#include "ui_devicewidget.h"

#include <QLabel>

namespace {
const QString ourMake = QStringLiteral("Keltra_");
}

DeviceWidget::DeviceWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeviceWidget)
{
    ui->setupUi(this);
    ui->pushButton->hide();
    accessNotice = new QLabel(this);
    accessNotice->setObjectName(QStringLiteral("accessNotice"));
    accessNotice->setWordWrap(true);
    accessNotice->hide();
    ui->verticalLayout->insertWidget(0, accessNotice);
}

void DeviceWidget::setDevicesUnreadable(bool unreadable)
{
    accessNotice->setText(QStringLiteral("找到视频设备，但无权打开：请将当前用户加入 video 组后重新登录"));
    accessNotice->setVisible(unreadable);
}

DeviceWidget::~DeviceWidget() = default;

QList<DeviceInfoWidget *> DeviceWidget::deviceRows() const
{
    return rows;
}

void DeviceWidget::deviceChange(const QStringList &names, const QStringList &paths)
{
    QString chosenName, chosenPath;
    bool chosen = false;
    for (DeviceInfoWidget *row : qAsConst(rows)) {
        if (row->isSelected()) {
            chosenName = row->name();
            chosenPath = row->path();
            chosen = true;
        }
    }
    for (DeviceInfoWidget *row : qAsConst(rows)) {
        row->hide();
        row->deleteLater();
    }
    rows.clear();

    int number = 0;
    for (int i = 0; i < paths.size(); ++i) {
        const QString name = names.value(i);
        if (!name.startsWith(ourMake, Qt::CaseSensitive))
            continue;
        DeviceInfoWidget *row = addDevice(++number, i, name, paths.at(i), true);
        if (chosen && paths.at(i) == chosenPath) {
            emit cameraWork(i, name, paths.at(i));
            row->setSelected(true);
            chosen = false;
        }
    }
    if (chosen)  // the chosen camera has gone: keep it as an offline row
        addDevice(number, paths.size(), chosenName, chosenPath, false);
}

DeviceInfoWidget *DeviceWidget::addDevice(int number, int index, const QString &name,
                                          const QString &path, bool online)
{
    auto *row = new DeviceInfoWidget;
    connect(row, &DeviceInfoWidget::cameraWork, this, &DeviceWidget::onCameraWork);
    connect(row, &DeviceInfoWidget::cameraClose, this, &DeviceWidget::onCameraClose);
    row->setDevice(number, index, name, path, online);
    ui->verticalLayout->addWidget(row);
    rows.append(row);
    return row;
}

void DeviceWidget::onCameraWork(int index, const QString &name, const QString &path)
{
    for (DeviceInfoWidget *row : qAsConst(rows)) {
        if (row->deviceIndex() != index)
            row->setSelected(false);
    }
    emit cameraWork(index, name, path);
}

void DeviceWidget::onCameraClose(DeviceInfoWidget *row)
{
    rows.removeAll(row);
    emit cameraClose();
}

void DeviceWidget::closeSelected()
{
    for (DeviceInfoWidget *row : qAsConst(rows)) {
        if (row->isSelected()) {
            row->setSelected(false);
            emit cameraClose();
            return;
        }
    }
}

void DeviceWidget::retranslate()
{
    ui->retranslateUi(this);
    for (DeviceInfoWidget *row : qAsConst(rows))
        row->retranslate();
}
