#include "app/camerapanelflow.h"

#include "camera/camerasetwidget2.h"
#include "camera/mycamera.h"
#include "page/showwidget.h"

#include <opencv2/videoio.hpp>

CameraPanelFlow::CameraPanelFlow(CameraSetWidget2 *panel, MyCamera *camera, QObject *parent)
    : QObject(parent)
    , panel(panel)
    , camera(camera)
{
    connect(panel, &CameraSetWidget2::cameraInfoChange, camera, &MyCamera::setCameraInfo);
    panel->setReadBack([camera](int property) {
        switch (property) {
        case cv::CAP_PROP_FOCUS: return camera->getFocus();
        case cv::CAP_PROP_BRIGHTNESS: return camera->getBrightness();
        case cv::CAP_PROP_GAIN: return camera->getGain();
        case cv::CAP_PROP_EXPOSURE: return camera->getExposure();
        case cv::CAP_PROP_GAMMA: return camera->getGamma();
        case cv::CAP_PROP_ROLL: return camera->getRoll();
        case cv::CAP_PROP_IRIS: return camera->getIris();
        default: return -1;
        }
    });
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
    panel->setClickFocusChecked(false);
    showCameraValues();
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

void CameraPanelFlow::stepFocus(bool up)
{
    const CameraSettings settings = camera->currentSettings();
    // No camera: the panel is disabled and stays as it is.
    if (!settings.valid)
        return;
    // In manual focus the camera may not have applied the last notches yet
    // (they are written in passes); stepping from its value would lose them.
    const int focus = panel->isManualFocus() ? panel->focusValue() : settings.focus;
    panel->setFocusValue(up ? focus + 1 : focus - 1);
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

void CameraPanelFlow::showManualFocus(int focus)
{
    panel->showFocus(false, focus);
}
