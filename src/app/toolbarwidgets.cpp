/*
 * Matches the form's own widget names to the roles the toolbar flows ask for, and returns them as
 * borrowed pointers that are set only once the form's setupUi() has run.
 */
#include "app/toolbarwidgets.h"

#include "common/types.h"
#include "ui_zorvatplatform.h"

ToolbarWidgets toolbarWidgetsOf(Ui::ZorvatPlatformClass *ui)
{
    ToolbarWidgets w;
    // The calibration button appears twice, once for each calibration shape, so a search by shape
    // type finds one button while a search by button finds two types.
    w.tools = {
        {ShapeNone, ui->hand},        {ShapeLine, ui->line},
        {ShapeHLine, ui->hline},      {ShapeVLine, ui->vline},
        {ShapePar, ui->par},          {ShapeVer, ui->ver},
        {ShapeAng, ui->angle},        {ShapeRect, ui->rect},
        {ShapeArc, ui->arc},          {ShapeCir, ui->circle},
        {ShapeRing, ui->ring},        {ShapePoly, ui->poly},
        {ShapeLCir, ui->line_circle}, {ShapeVerCircle, ui->ver_circle},
        {ShapeTCir, ui->two_circle},  {ShapeLText, ui->text},
        {ShapeLCali, ui->cali},       {ShapeCCali, ui->cali},
    };
    w.toolGroup = ui->buttonGroup;
    w.calibration = ui->cali;
    w.cross = ui->cross;
    w.connection = ui->statusLabel1;
    w.capture = ui->captureBtn;
    w.screenshot = ui->capture2Btn;
    w.save = ui->save;
    w.saveLive = ui->save_2;
    // The form's "redo" button is the one that undoes.
    w.undo = ui->redo;
    w.cameraSettings = ui->configManager;
    w.fusion = ui->compose;
    w.zoom = ui->zoom;
    w.liveZoom = ui->comboBox;
    w.cameraPanel = ui->page_2;
    w.fusionPanel = ui->page_4;
    return w;
}
