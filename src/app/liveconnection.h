#pragma once
// The camera's connection as the window shows it: the device list opens the
// live page and the camera, the side panels are usable while it is open, the
// state is told in one box ("连接成功" with the first frame, "断开连接" after
// it), and the title and the resolution label follow the camera.
#include <QObject>
#include <QSize>
#include <QString>

class CameraPanelFlow;
class CameraSetWidget2;
class DeviceWidget;
class FusionWidget;
class MyCamera;
class PageTabs;
class QLabel;
class RememberedChoices;
class SeriesFlows;
class StatusRow;
class UserAnswers;
class QWidget;

class LiveConnection : public QObject
{
    Q_OBJECT
public:
    struct Panels {
        DeviceWidget *devices;
        CameraSetWidget2 *camera;
        FusionWidget *series;
        QLabel *resolution;
    };
    LiveConnection(MyCamera *camera, const Panels &panels, PageTabs *pages, CameraPanelFlow *panelFlow,
                   RememberedChoices *choices, SeriesFlows *series, StatusRow *statusRow, UserAnswers *answers,
                   QWidget *window);

signals:
    // After the panels and pages followed the camera's state.
    void stateChanged(bool open);
    void framesArrived();

private:
    void cameraChosen(int index, const QString &name, const QString &path);
    void cameraState(bool open);
    void resolutionChanged();
    void firmwareVersion(double v);

    MyCamera *camera;
    Panels panels;
    PageTabs *pages;
    CameraPanelFlow *panelFlow;
    RememberedChoices *choices;
    SeriesFlows *series;
    UserAnswers *answers;
    QWidget *window;
    QString baseTitle;
    QSize screenSize;
    bool connectionTold = false;  // "连接成功" was shown for this opening
};
