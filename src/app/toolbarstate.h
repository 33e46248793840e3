#pragma once
// The toolbar follows the current page: the connection label, which commands
// a live page, a still page or none allows, the save command of each kind of
// page, and the side panels usable with a streaming camera. The tool buttons
// choose the drawing tool.
#include "app/toolbarwidgets.h"

#include <QObject>

class CameraPanelFlow;
class FocusSeries;
class MyCamera;
class PageTabs;
class ShowWidget;

class ToolbarState : public QObject
{
    Q_OBJECT
public:
    // A series needs a camera that can set its focus (`panelFlow` knows); a
    // running `series` keeps its panel usable on any page: its Stop is there.
    ToolbarState(const ToolbarWidgets &widgets, MyCamera *camera, CameraPanelFlow *panelFlow, FocusSeries *series,
                 PageTabs *pages, QObject *parent = nullptr);

    void refresh(ShowWidget *page);

signals:
    // A tool button was clicked: the drawing tool of that shape type.
    void toolChosen(int type);

private:
    void setButtons(bool live, bool drawing, bool canSave, bool canUndo, bool panels);
    // The page became current: a live page saves through its own button.
    void showSaveFor(ShowWidget *page);
    // A still page changed: it can be saved, its tab gets a star.
    void pageModified(ShowWidget *page);

    ToolbarWidgets ui;
    MyCamera *camera;
    CameraPanelFlow *panelFlow;
    FocusSeries *series;
    PageTabs *pages;
};
