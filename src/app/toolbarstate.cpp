#include "app/toolbarstate.h"

#include "app/camerapanelflow.h"
#include "camera/mycamera.h"
#include "common/types.h"
#include "page/pagetabs.h"
#include "stacking/focusseries.h"
#include "page/showwidget.h"
#include "ui_zorvatplatform.h"

ToolbarState::ToolbarState(Ui::ZorvatPlatformClass *theUi, MyCamera *theCamera, CameraPanelFlow *thePanelFlow,
                           FocusSeries *theSeries, PageTabs *pages, QObject *parent)
    : QObject(parent), ui(theUi), camera(theCamera), panelFlow(thePanelFlow), series(theSeries)
{
    connect(pages, &PageTabs::pageAdded, this,
            [this](ShowWidget *page) { connect(page, &ShowWidget::modified, this, &ToolbarState::pageModified); });
    connect(pages, &PageTabs::currentPageChanged, this, &ToolbarState::showSaveFor);
    const std::pair<QAbstractButton *, int> tools[] = {
        {theUi->hand, ShapeNone},        {theUi->line, ShapeLine},
        {theUi->hline, ShapeHLine},      {theUi->vline, ShapeVLine},
        {theUi->par, ShapePar},          {theUi->ver, ShapeVer},
        {theUi->angle, ShapeAng},        {theUi->rect, ShapeRect},
        {theUi->arc, ShapeArc},          {theUi->circle, ShapeCir},
        {theUi->ring, ShapeRing},        {theUi->poly, ShapePoly},
        {theUi->line_circle, ShapeLCir}, {theUi->ver_circle, ShapeVerCircle},
        {theUi->two_circle, ShapeTCir},  {theUi->text, ShapeLText},
    };
    for (const auto &tool : tools) {
        const int type = tool.second;
        connect(tool.first, &QAbstractButton::clicked, this, [this, type] { emit toolChosen(type); });
    }
    // The calibration button draws the shape its menu chose last.
    connect(theUi->cali, &QAbstractButton::clicked, this,
            [this, theUi] { emit toolChosen(theUi->cali->currentData().toInt()); });
}

void ToolbarState::refresh(ShowWidget *page)
{
    const bool open = camera->isCameraOpen();
    if (!page) {
        ui->statusLabel1->setText("断开连接");
        setButtons(false, false, false, false, false);
    } else if (page->isLive() && open) {
        ui->statusLabel1->setText("连接成功");
        setButtons(true, true, page->isModified(), page->canUndo(), true);
    } else if (page->isLive()) {
        ui->statusLabel1->setText("断开连接");
        setButtons(false, false, page->isModified(), page->canUndo(), false);
    } else {
        ui->statusLabel1->setText("显示图片");
        setButtons(false, true, page->isModified(), page->canUndo(), false);
    }
    // Saving a live frame waits for the next frame: only offered while they come.
    const bool liveSaving = page && page->isLive() && open && page->liveFramesArrive();
    ui->captureBtn->setEnabled(liveSaving);
    ui->save_2->setEnabled(liveSaving);
}

void ToolbarState::setButtons(bool live, bool drawing, bool canSave, bool canUndo, bool panels)
{
    ui->captureBtn->setEnabled(live);
    ui->configManager->setEnabled(live);
    ui->compose->setEnabled(live);

    ui->zoom->setVisible(!live);
    ui->comboBox->setVisible(live);

    ui->cross->setEnabled(drawing);
    for (QAbstractButton *button : ui->buttonGroup->buttons())
        button->setEnabled(drawing);
    ui->capture2Btn->setEnabled(drawing);

    ui->save->setEnabled(canSave);
    ui->redo->setEnabled(canUndo);

    ui->page_2->setEnabled(panels);
    // A lens focused by hand cannot be stepped through a series.
    ui->page_4->setEnabled((panels && panelFlow->cameraHasFocus()) || series->isRunning());
}

void ToolbarState::showSaveFor(ShowWidget *page)
{
    const bool live = page && page->isLive();
    ui->save->setVisible(!live);
    ui->save_2->setVisible(live);
}

void ToolbarState::pageModified(ShowWidget *page)
{
    if (!page || page->isLive())
        return;
    ui->save->setEnabled(true);
    ui->redo->setEnabled(page->canUndo());
    QTabWidget *tabs = ui->tabWidget;
    const int index = tabs->indexOf(page);
    if (index >= 0)
        tabs->setTabText(index, tabs->tabText(index) + "*");
}
