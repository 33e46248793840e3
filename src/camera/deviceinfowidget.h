#pragma once
#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class DeviceInfoWidget;
}

// One camera in the device list: row number, name and a radio button to choose
// it. A click anywhere on the row chooses it, as the radio button does. An
// offline row stands for the chosen camera while it is unplugged.
class DeviceInfoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceInfoWidget(QWidget *parent = nullptr);
    ~DeviceInfoWidget() override;

    void setDevice(int number, int index, const QString &name, const QString &path, bool online);
    // A second line that tells this camera from others of the same name (its
    // serial number or USB port); empty hides it. The path is the tooltip.
    void setDetail(const QString &detail);
    QString detail() const;
    bool isSelected() const;
    void setSelected(bool selected);
    QString name() const;
    QString path() const;
    int deviceIndex() const;
    bool isOnline() const;
    QString numberText() const;
    // Clears the radio button's text after a language change.
    void retranslate();

signals:
    void cameraWork(int index, QString name, QString path);
    void cameraClose(DeviceInfoWidget *row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void on_radioButton_clicked();

private:
    std::unique_ptr<Ui::DeviceInfoWidget> ui;
    bool online = false;
    int index = 0;
    QString devicePath;
    bool pressed = false;
};
