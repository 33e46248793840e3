/*
 * Derives what the toolbar offers from the page, the camera and the running series. refresh()
 * sorts the page into one of four cases and passes flags to setButtons(), then narrows the live
 * saving buttons. Between refreshes, page signals swap the two save buttons and mark edited
 * pictures, and tool clicks leave as toolChosen() with the shape's type.
 */
#include "app/toolbarstate.h"

#include "app/camerapanelflow.h"
#include "camera/mycamera.h"
#include "common/types.h"
#include "page/pagetabs.h"
#include "stacking/focusseries.h"
#include "page/showwidget.h"
#include "page/selectbutton.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

ToolbarState::ToolbarState(const ToolbarWidgets &widgets, MyCamera *theCamera, CameraPanelFlow *thePanelFlow,
                           FocusSeries *theSeries, PageTabs *thePages, QObject *parent)
    : QObject(parent), ui(widgets), camera(theCamera), panelFlow(thePanelFlow), series(theSeries), pages(thePages)
{
    // Only pages added from here on are followed, so this object must exist before the first page
    // is added.
    connect(pages, &PageTabs::pageAdded, this,
            [this](ShowWidget *page) { connect(page, &ShowWidget::modified, this, &ToolbarState::pageModified); });
    connect(pages, &PageTabs::currentPageChanged, this, &ToolbarState::showSaveFor);
    for (const auto &tool : ui.tools) {
        // Its type is read at click time below; a second connection with a fixed type would emit
        // toolChosen() twice.
        if (tool.second == ui.calibration)
            continue;
        const int type = tool.first;
        connect(tool.second, &QAbstractButton::clicked, this, [this, type] { emit toolChosen(type); });
    }
    // The calibration button draws the shape its menu chose last.
    connect(ui.calibration, &QAbstractButton::clicked, this,
            [this] { emit toolChosen(ui.calibration->currentData().toInt()); });
}

void ToolbarState::refresh(ShowWidget *page)
{
    const bool open = camera->isCameraOpen();
    if (!page) {
        ui.connection->setText("断开连接");
        setButtons(false, false, false, false, false);
    } else if (page->isLive() && open) {
        ui.connection->setText("连接成功");
        setButtons(true, true, page->isModified(), page->canUndo(), true);
    } else if (page->isLive()) {
        ui.connection->setText("断开连接");
        setButtons(false, false, page->isModified(), page->canUndo(), false);
    } else {
        ui.connection->setText("显示图片");
        setButtons(false, true, page->isModified(), page->canUndo(), false);
    }
    // Saving a live frame waits for the next frame: only offered while they come.
    const bool liveSaving = page && page->isLive() && open && page->liveFramesArrive();
    // Must follow setButtons(), which enables capture for any live page with an open camera;
    // without arriving frames this turns it off again.
    ui.capture->setEnabled(liveSaving);
    ui.saveLive->setEnabled(liveSaving);
}

void ToolbarState::setButtons(bool live, bool drawing, bool canSave, bool canUndo, bool panels)
{
    ui.capture->setEnabled(live);
    ui.cameraSettings->setEnabled(live);
    ui.fusion->setEnabled(live);

    ui.zoom->setVisible(!live);
    ui.liveZoom->setVisible(live);

    ui.cross->setEnabled(drawing);
    for (QAbstractButton *button : ui.toolGroup->buttons())
        button->setEnabled(drawing);
    ui.screenshot->setEnabled(drawing);

    ui.save->setEnabled(canSave);
    ui.undo->setEnabled(canUndo);

    ui.cameraPanel->setEnabled(panels);
    // A lens focused by hand cannot be stepped through a series.
    ui.fusionPanel->setEnabled((panels && panelFlow->cameraHasFocus()) || series->isRunning());
}

void ToolbarState::showSaveFor(ShowWidget *page)
{
    // Depends on the page alone: a live page keeps its own save button when the camera is closed,
    // though refresh() disables it.
    const bool live = page && page->isLive();
    ui.save->setVisible(!live);
    ui.saveLive->setVisible(live);
}

void ToolbarState::pageModified(ShowWidget *page)
{
    // A live page's save and undo buttons change only through refresh(), and its tab gets no star.
    if (!page || page->isLive())
        return;
    ui.save->setEnabled(true);
    ui.undo->setEnabled(page->canUndo());
    QTabWidget *tabs = pages->tabWidget();
    const int index = tabs->indexOf(page);
    if (index >= 0)
        tabs->setTabText(index, tabs->tabText(index) + "*");
}
