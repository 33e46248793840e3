#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class DeviceInfoWidget;
class QCheckBox;
class QLabel;
namespace Ui {
class DeviceWidget;
}

// The device list: one row per camera of our make, in device order; with
// "显示所有相机" ticked (remembered in config.ini) every camera, ours first. Keeps
// the user's choice across changes of the device set (by device path): a chosen
// camera that goes away stays as an offline row, and is chosen again when it
// comes back. While other cameras are hidden, a notice says how many there are.
class DeviceWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceWidget(QWidget *parent = nullptr);
    ~DeviceWidget() override;

    // Deselects the chosen row and reports cameraClose() (the live page closed).
    void closeSelected();
    void retranslate();
    // Rows shown, in display order.
    QList<DeviceInfoWidget *> deviceRows() const;
    // The notice shown while video devices cannot be opened (hidden otherwise).
    QLabel *accessNoticeLabel() const { return accessNotice; }
    QCheckBox *showAllBox() const { return showAll; }
    QLabel *otherCamerasLabel() const { return othersNotice; }

public slots:
    void deviceChange(const QStringList &names, const QStringList &paths);
    void onCameraWork(int index, const QString &name, const QString &path);
    void onCameraClose(DeviceInfoWidget *row);
    // Video devices exist, but this user may not open any of them.
    void setDevicesUnreadable(bool unreadable);

signals:
    void cameraWork(int index, QString name, QString path);
    void cameraClose();
    // "显示所有相机" could not be stored; `reason` is the file's error.
    void choiceNotStored(const QString &reason);

protected:
    // Texts built in code follow the interface language.
    void changeEvent(QEvent *event) override;

private:
    void rebuild(bool reportChosen);
    void showAllToggled(bool on);
    void updateOthersNotice();
    int numberOf(const QString &path);

public:
    // What tells a camera from others of its name: the serial number in its
    // by-id path, or the USB port in its by-path one.
    static QString detailOf(const QString &path);

private:
    DeviceInfoWidget *addDevice(int number, int index, const QString &name, const QString &path, bool online);

    std::unique_ptr<Ui::DeviceWidget> ui;
    QList<DeviceInfoWidget *> rows;
    QLabel *accessNotice = nullptr;
    QCheckBox *showAll = nullptr;
    QLabel *othersNotice = nullptr;
    QStringList deviceNames, devicePaths;  // the last device set
    int hiddenOthers = 0;
    // Row numbers by device path, kept for the session: a camera keeps its
    // number when others are unplugged.
    QHash<QString, int> numbers;
};
