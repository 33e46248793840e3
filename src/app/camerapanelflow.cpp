#include "app/camerapanelflow.h"

#include "camera/camerasetwidget2.h"
#include "camera/mycamera.h"
#include "page/showwidget.h"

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
    lensWatch.start();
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
    panel->setControls(camera->controls());
    panel->setClickFocusChecked(false);
    showCameraValues();
    if (seriesPanel) {
        const bool focus = cameraHasFocus();
        seriesPanel->setEnabled(focus);
        seriesPanel->setToolTip(focus ? QString() : tr("此相机没有对焦控制，无法进行景深合成"));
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
    const bool focusPending = camera->pendingSetting(16, &focus);
    int mode = settings.autoFocus;
    // A focus position write switches automatic focus off first.
    if (!camera->pendingSetting(32, &mode) && focusPending)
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
