#pragma once
// The side panel beside the pages: the device list, the camera settings or the
// focus series, shown by their toolbar buttons and hidden or shown again by its
// own. The pages lay themselves out again when it comes or goes.
#include <QObject>

class CameraPanelFlow;
class PageTabs;
class QAbstractButton;
class QStackedWidget;

class SidePanel : public QObject
{
    Q_OBJECT
public:
    // The buttons of the panels in their order in `panels`, then the one that hides them.
    struct Buttons {
        QAbstractButton *devices, *camera, *series, *hide;
    };
    SidePanel(QStackedWidget *panels, const Buttons &buttons, CameraPanelFlow *panelFlow, PageTabs *pages,
              QObject *parent = nullptr);

private:
    void show(int index);
    void toggle();

    QStackedWidget *panels;
    PageTabs *pages;
};
