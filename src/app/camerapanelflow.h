#pragma once
#include <QObject>
#include <QSet>
#include <QTimer>

class CameraSetWidget2;
class MyCamera;
class QWidget;
class ShowWidget;

// Keeps the camera settings panel, the camera and the live page in step: the
// panel's changes go to the camera, the camera's values come back into the
// panel, and the live page's focus frame follows the panel's focus-area options.
//
// The panel shows what the camera did: a write the camera refused puts the
// camera's own value back and is told once (notice()); values the camera
// changes by itself in an automatic mode follow it a few times a second, and
// a switch to manual shows where the camera was.
class CameraPanelFlow : public QObject
{
    Q_OBJECT
public:
    CameraPanelFlow(CameraSetWidget2 *panel, MyCamera *camera, QObject *parent = nullptr);

    // A new live page: it draws the panel's focus frame and reports its clicks
    // to the camera.
    void attachLivePage(ShowWidget *page);
    // The settings page is shown, or the camera has opened: the panel shows the
    // camera's current values.
    void showCameraValues();
    void cameraOpened();
    // A focus-area click on the live page: automatic focus on that cell.
    void focusAreaPicked(int column, int row);
    // The wheel over the live page moves the focus one step from the camera's,
    // a tenth of the focus range when `coarse`.
    void stepFocus(bool up, bool coarse = false);
    // In automatic focus the panel's focus slider follows the lens.
    void followLens();
    void toggleFocusMode();
    // The focus section shows the mode and focus the camera has, or is about to
    // have once the property thread wrote what is pending; nothing is sent.
    void showCameraFocus();
    // The same for a focus the caller has just asked for in manual focus.
    void showManualFocus(int focus);
    void showFocus(bool automatic, int focus);

    // The focus-series panel: usable only on a camera with a focus control.
    void setFocusSeriesPanel(QWidget *panel);
    // Whether the open camera can set its focus (a series needs it).
    bool cameraHasFocus() const;

signals:
    // A note for the status row.
    void notice(const QString &text);

private:
    void settingRefused(int type, int value, int control);
    void settingApplied(int type, int value);
    void followCamera();
    // Shows the values that depend on a mode now manual (where automatic left them).
    void showDependents();
    bool writePending(int type) const;

    CameraSetWidget2 *panel;
    QSet<int> refusalTold;  // controls told refused since their last good write
    MyCamera *camera;
    QWidget *seriesPanel = nullptr;
    QTimer lensWatch;
};
