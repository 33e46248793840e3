/*
 * Keeps one row widget per listed camera and passes the rows' signals on as cameraWork() and
 * cameraClose(). deviceChange() stores the device set, and rebuild() replaces all rows from it;
 * ticking the box or changing the language rebuilds from the same stored set. The choice lives
 * only in the rows, so rebuild() reads it from the old ones before dropping them and carries it
 * over by device path.
 */
#include "camera/devicewidget.h"

#include "camera/deviceinfowidget.h"
#include "ui_devicewidget.h"

#include "settings/settingsstore.h"

#include <QCheckBox>
#include <QEvent>
#include <QRegularExpression>

#include <QLabel>

namespace {
const QString ourMake = QStringLiteral("Keltra_");
// Only marked for translation here; tr() looks it up at each use, so its context must stay the
// class name.
const char *const accessText =
    QT_TRANSLATE_NOOP("DeviceWidget", "找到视频设备，但无权打开：请将当前用户加入 video 组后重新登录");
}  // namespace

DeviceWidget::DeviceWidget(QWidget *parent) : QWidget(parent), ui(new Ui::DeviceWidget)
{
    ui->setupUi(this);
    ui->pushButton->hide();
    accessNotice = new QLabel(this);
    accessNotice->setObjectName(QStringLiteral("accessNotice"));
    accessNotice->setWordWrap(true);
    accessNotice->hide();
    ui->verticalLayout->insertWidget(0, accessNotice);

    // Under the rows: cameras of other makes on request.
    showAll = new QCheckBox(this);
    showAll->setObjectName(QStringLiteral("showAllCameras"));
    // Set before toggled is connected, so restoring the stored choice neither writes it back nor
    // rebuilds.
    showAll->setChecked(readShowAllCameras());
    othersNotice = new QLabel(this);
    othersNotice->setObjectName(QStringLiteral("otherCameras"));
    othersNotice->setWordWrap(true);
    othersNotice->hide();
    ui->verticalLayout_2->insertWidget(2, showAll);
    ui->verticalLayout_2->insertWidget(3, othersNotice);
    connect(showAll, &QCheckBox::toggled, this, &DeviceWidget::showAllToggled);
    retranslate();
}

void DeviceWidget::showAllToggled(bool on)
{
    QString error;
    // A failed write is only reported: the rows still follow the box.
    if (!writeShowAllCameras(on, &error))
        emit choiceNotStored(error);
    rebuild(false);
}

void DeviceWidget::setDevicesUnreadable(bool unreadable)
{
    accessNotice->setText(tr(accessText));
    accessNotice->setVisible(unreadable);
}

// Defined here, where Ui::DeviceWidget is complete, as the unique_ptr needs to delete it.
DeviceWidget::~DeviceWidget() = default;

// The list is a copy, but its pointers last only until the next rebuild deletes the rows.
QList<DeviceInfoWidget *> DeviceWidget::deviceRows() const
{
    return rows;
}

// The lists run in parallel: entry i of each describes device i, and that i is the index sent with
// cameraWork().
void DeviceWidget::deviceChange(const QStringList &names, const QStringList &paths)
{
    deviceNames = names;
    devicePaths = paths;
    rebuild(true);
}

// `reportChosen`: the device set changed, so the chosen camera, when listed, is
// chosen again (its index may have moved); a change of the box only redraws.
void DeviceWidget::rebuild(bool reportChosen)
{
    const QStringList &names = deviceNames;
    const QStringList &paths = devicePaths;
    QString chosenName, chosenPath;
    bool chosen = false, chosenWasOnline = false;
    for (DeviceInfoWidget *row : qAsConst(rows)) {
        if (row->isSelected()) {
            chosenName = row->name();
            chosenPath = row->path();
            chosen = true;
            chosenWasOnline = row->isOnline();
        }
    }
    for (DeviceInfoWidget *row : qAsConst(rows)) {
        // deleteLater() frees a row only once the event loop runs again; hidden now, it does not
        // show beside its replacement.
        row->hide();
        row->deleteLater();
    }
    rows.clear();

    // Ours first, then (when asked for) the others, each in device order. The
    // camera in use stays listed whatever its make.
    const bool everyMake = showAll->isChecked();
    // Device indexes in display order. With devices X, Keltra_A, Y, Keltra_B it becomes 1, 3, 0, 2
    // when every make is shown; otherwise 1, 3, with 2 counted in `others`.
    QList<int> order;
    int others = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < paths.size(); ++i) {
            const bool ours = names.value(i).startsWith(ourMake, Qt::CaseSensitive);
            if (pass == 0 && ours)
                order << i;
            else if (pass == 1 && !ours) {
                if (everyMake || (chosen && paths.at(i) == chosenPath))
                    order << i;
                else
                    ++others;
            }
        }
    }
    int number = 0;
    for (int i : qAsConst(order)) {
        const QString name = names.value(i);
        number = numberOf(paths.at(i));
        DeviceInfoWidget *row = addDevice(number, i, name, paths.at(i), true);
        // Identical cameras: a second line tells them apart.
        if (names.count(name) > 1)
            row->setDetail(detailOf(paths.at(i)));
        if (chosen && paths.at(i) == chosenPath) {
            // Only a camera that comes back is opened again: the one in use
            // streams on, whatever its index has become (it is opened by path).
            if (reportChosen && !chosenWasOnline)
                emit cameraWork(i, name, paths.at(i));
            row->setSelected(true);
            // Cleared once matched, so a flag still set after the loop means that the chosen path
            // is not in the device set.
            chosen = false;
        }
    }
    if (chosen) {  // the chosen camera has gone: keep it as an offline row
        // paths.size() is one past the last device index, so onCameraWork() cannot confuse this
        // row with an online one.
        DeviceInfoWidget *row = addDevice(number, paths.size(), chosenName, chosenPath, false);
        if (names.contains(chosenName))
            row->setDetail(detailOf(chosenPath));
    }

    hiddenOthers = others;
    updateOthersNotice();
}

// A new path gets the next number and entries are never removed: the first three paths get 1, 2,
// 3, and a fourth gets 4 even if the second is unplugged.
int DeviceWidget::numberOf(const QString &path)
{
    auto it = numbers.find(path);
    if (it == numbers.end())
        it = numbers.insert(path, numbers.size() + 1);
    return it.value();
}

QString DeviceWidget::detailOf(const QString &path)
{
    const QString file = path.section(QLatin1Char('/'), -1);
    if (path.contains(QLatin1String("/by-path/"))) {
        // ...-usb-0:1.2:1.0-video-index0: the camera sits on port 1.2
        static const QRegularExpression port(QStringLiteral("usb-\\d+:([0-9.]+):\\d+\\.\\d+"));
        const QRegularExpressionMatch m = port.match(file);
        if (m.hasMatch())
            return tr("USB 端口 %1").arg(m.captured(1));
    } else if (path.contains(QLatin1String("/by-id/"))) {
        // usb-<vendor>_<model>_<serial>-video-index0
        QString id = file;
        id.remove(QRegularExpression(QStringLiteral("-video-index\\d+$")));
        // With fewer than two underscores the last part may not be a serial, so the file name is
        // used. usb-Keltra_Cam_A12-video-index0 gives A12.
        if (id.count(QLatin1Char('_')) >= 2)
            return tr("序列号 %1").arg(id.section(QLatin1Char('_'), -1));
    }
    return file;
}

void DeviceWidget::updateOthersNotice()
{
    othersNotice->setText(tr("发现 %1 个其他相机，勾选“显示所有相机”即可使用").arg(hiddenOthers));
    othersNotice->setVisible(hiddenOthers > 0);
}

// The row is created without a parent and gets one from the layout. Both layout and list append,
// so the order of calls is the display order.
DeviceInfoWidget *DeviceWidget::addDevice(int number, int index, const QString &name, const QString &path, bool online)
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
        // Rows are told apart by device index, and the sender's own row is left as it is.
        if (row->deviceIndex() != index)
            row->setSelected(false);
    }
    emit cameraWork(index, name, path);
}

void DeviceWidget::onCameraClose(DeviceInfoWidget *row)
{
    // Once out of the list, the row's choice is no longer carried over by rebuild().
    rows.removeAll(row);
    emit cameraClose();
}

// Stops at the first selected row, so cameraClose() is sent at most once, and not at all when
// nothing is chosen.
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

// Also called at the end of the constructor, when there are no rows yet and nothing is rebuilt.
// Later it rebuilds with false, so a language change does not open a camera.
void DeviceWidget::retranslate()
{
    ui->retranslateUi(this);
    showAll->setText(tr("显示所有相机"));
    accessNotice->setText(tr(accessText));
    updateOthersNotice();
    for (DeviceInfoWidget *row : qAsConst(rows))
        row->retranslate();
    // The second lines are built in code.
    if (!rows.isEmpty())
        rebuild(false);
}

void DeviceWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
