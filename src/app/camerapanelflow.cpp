#include "app/camerapanelflow.h"

#include "camera/camerasetwidget2.h"
#include "camera/mycamera.h"
#include "page/showwidget.h"
#include "stacking/fusionwidget.h"

#include <QWidget>

CameraPanelFlow::CameraPanelFlow(CameraSetWidget2 *thePanel, MyCamera *theCamera, QObject *parent)
    : QObject(parent), panel(thePanel), camera(theCamera)
{
    connect(thePanel, &CameraSetWidget2::cameraInfoChange, theCamera, &MyCamera::setCameraInfo);
    // Read-backs answer from what the camera last reported: they never wait.
    panel->setReadBack([theCamera](CameraControl control) { return theCamera->control(control); });
    // The lens moves by itself after a click-to-focus and in automatic focus.
    lensWatch.setInterval(150);
    connect(&lensWatch, &QTimer::timeout, this, &CameraPanelFlow::followLens);
    connect(&lensWatch, &QTimer::timeout, this, &CameraPanelFlow::followCamera);
    lensWatch.start();
    connect(theCamera, &MyCamera::settingRefused, this, &CameraPanelFlow::settingRefused);
    connect(theCamera, &MyCamera::settingApplied, this, &CameraPanelFlow::settingApplied);
}

bool CameraPanelFlow::writePending(int type) const
{
    return camera->pendingSetting(type, nullptr);
}

void CameraPanelFlow::settingRefused(int type, int, int control)
{
    if (!camera->isCameraOpen())
        return;
    // The panel shows what the camera has, not what was asked.
    QList<CameraControl> shown;
    if (control >= 0 && control < cameraControlCount) {
        shown << CameraControl(control);
    } else {
        for (const auto &row : cameraControlTable)
            if (row.type == type)
                shown << row.control;
    }
    for (const CameraControl c : qAsConst(shown))
        panel->showControl(c, camera->control(c));
    if (type == TypeFocus || type == TypeFocusMode)
        showCameraFocus();
    if (control < 0 || refusalTold.contains(control))
        return;
    refusalTold.insert(control);
    emit notice(tr("相机拒绝了设置：%1").arg(panel->controlName(CameraControl(control))));
}

void CameraPanelFlow::settingApplied(int type, int)
{
    for (const auto &row : cameraControlTable)
        if (row.type == type || (type == TypeFocus && row.control == CameraControl::AutoFocus))
            refusalTold.remove(int(row.control));
    if (type == TypeModeFlags || type == TypeFocusMode)
        showDependents();
}

void CameraPanelFlow::showDependents()
{
    // Our firmware's panel sent its values with the switch.
    if (panel->isOwnFirmware() || !camera->isCameraOpen())
        return;
    for (const auto &row : cameraControlTable) {
        if (row.mode == row.control || !isModeControl(row.mode) || panel->isAutomatic(row.mode))
            continue;
        // A value the user set meanwhile is on its way to the camera.
        if (writePending(row.type) || !panel->hasControl(row.control))
            continue;
        panel->showControl(row.control, camera->control(row.control));
    }
}

void CameraPanelFlow::followCamera()
{
    if (!camera->isCameraOpen()) {
        camera->setControlRefresh(false);
        return;
    }
    // The camera's own changes are read while someone looks: the panel, or
    // the wheel stepping from an automatic focus.
    // Moving by itself: a value of an automatic mode, or one the camera
    // changes anyway (a zoom on the camera's own buttons).
    const auto moving = [this](const CameraControlRow &row) {
        if (row.mode != row.control)
            return panel->isAutomatic(row.mode);
        return panel->controls()[int(row.control)].changesByItself;
    };
    bool any = false;
    for (const auto &row : cameraControlTable)
        any = any || (panel->hasControl(row.control) && moving(row));
    camera->setControlRefresh(any && (panel->isVisible() || panel->isAutomatic(CameraControl::AutoFocus)));
    // Our firmware's read-backs ask the camera each time; its panel keeps its own ways.
    if (!panel->isVisible() || panel->isOwnFirmware())
        return;
    for (const auto &row : cameraControlTable) {
        // The focus follows the lens on its own (followLens).
        if (row.control == CameraControl::Focus || isModeControl(row.control) || !moving(row))
            continue;
        if (!panel->hasControl(row.control) || writePending(row.type))
            continue;
        panel->showControl(row.control, camera->control(row.control));
    }
}

void CameraPanelFlow::followLens()
{
    if (panel->isManualFocus() || !camera->isCameraOpen() || !cameraHasFocus())
        return;
    panel->showLensFocus(camera->control(CameraControl::Focus));
}

void CameraPanelFlow::attachLivePage(ShowWidget *page)
{
    connect(panel, &CameraSetWidget2::blinkChange, page, &ShowWidget::blinkChange);
}

void CameraPanelFlow::showCameraValues()
{
    panel->setSettings(camera->currentSettings());
}

void CameraPanelFlow::cameraOpened()
{
    refusalTold.clear();
    panel->setControls(camera->controls());
    panel->setClickFocusChecked(false);
    showCameraValues();
    if (seriesPanel) {
        const bool focus = cameraHasFocus();
        seriesPanel->setEnabled(focus);
        seriesPanel->setToolTip(focus ? QString() : tr("此相机没有对焦控制，无法进行景深合成"));
        // The series steps the lens over the camera's own focus travel.
        const ControlInfo &range = panel->controls()[int(CameraControl::Focus)];
        if (auto *series = qobject_cast<FusionWidget *>(seriesPanel); series && focus)
            series->setFocusRange(range.minimum, range.maximum, range.step);
    }
}

void CameraPanelFlow::setFocusSeriesPanel(QWidget *widget)
{
    seriesPanel = widget;
}

bool CameraPanelFlow::cameraHasFocus() const
{
    return panel->hasControl(CameraControl::Focus);
}

void CameraPanelFlow::focusAreaPicked(int column, int row)
{
    // Refused as a whole: the cell counts only for automatic focus.
    if (!panel->isAutoFocusAllowed()) {
        panel->setAutoFocus();  // tells why
        return;
    }
    camera->blinkArea(column, row);
    panel->setAutoFocus();
    panel->setFocusArea(column, row);
}

void CameraPanelFlow::stepFocus(bool up, bool coarse)
{
    const CameraSettings settings = camera->currentSettings();
    // No camera, or a lens focused by hand: the panel stays as it is.
    if (!settings.valid || !cameraHasFocus())
        return;
    // In manual focus the camera may not have applied the last notches yet
    // (they are written in passes); stepping from its value would lose them.
    const int focus = panel->isManualFocus() ? panel->focusValue() : settings.focus;
    const int step = coarse ? panel->focusCoarseStep() : panel->focusStep();
    panel->setFocusValue(up ? focus + step : focus - step);
}

void CameraPanelFlow::toggleFocusMode()
{
    panel->toggleFocusMode();
}

void CameraPanelFlow::showCameraFocus()
{
    const CameraSettings settings = camera->currentSettings();
    if (!settings.valid)
        return;
    int focus = settings.focus;
    const bool focusPending = camera->pendingSetting(TypeFocus, &focus);
    int mode = settings.autoFocus;
    // A focus position write switches automatic focus off first.
    if (!camera->pendingSetting(TypeFocusMode, &mode) && focusPending)
        mode = 0;
    panel->showFocus(mode == 1, focus);
}

void CameraPanelFlow::showFocus(bool automatic, int focus)
{
    panel->showFocus(automatic, focus);
}

void CameraPanelFlow::showManualFocus(int focus)
{
    panel->showFocus(false, focus);
}
