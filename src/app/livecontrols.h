#pragma once
// The wheel and the middle button over the window. While the live page is
// current the wheel steps the camera's focus (Shift: a tenth of its range) or,
// with Ctrl held, zooms the live picture; the middle button switches between
// manual and automatic focus on any page. On the simulated microscope
// focused by hand, the wheel turns its focus knob.
#include <QObject>
#include <functional>

class CameraPanelFlow;
class PageTabs;
class ZoomChoice;

class LiveControls : public QObject
{
    Q_OBJECT
public:
    // Filters the events `window` receives, its children's unhandled ones too.
    LiveControls(QWidget *window, CameraPanelFlow *panelFlow, ZoomChoice *zoomChoice, PageTabs *pages);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool wheel(class QWheelEvent *event);
    // Focus units of a notch on the simulated focus knob (Shift: ten notches).
    static constexpr double knobNotch = 4;
    static bool turnSimulatedKnob(int delta, bool coarse);

    CameraPanelFlow *panelFlow;
    ZoomChoice *zoomChoice;
    PageTabs *pages;
    bool ctrlPressed = false;
};
