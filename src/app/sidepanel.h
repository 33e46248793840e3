#pragma once
// The side panel beside the pages: the device list, the camera settings or the
// focus series, shown by their toolbar buttons and hidden or shown again by its
// own. The pages lay themselves out again when it comes or goes.
#include <QObject>

class CameraPanelFlow;
class MyCamera;

namespace Ui {
class ZorvatPlatformClass;
}

class SidePanel : public QObject
{
    Q_OBJECT
public:
    SidePanel(Ui::ZorvatPlatformClass *ui, CameraPanelFlow *panelFlow, MyCamera *camera, QObject *parent = nullptr);

private:
    void show(int index);
    void toggle();

    Ui::ZorvatPlatformClass *ui;
    CameraPanelFlow *panelFlow;
    MyCamera *camera;
};
