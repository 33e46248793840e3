#include "app/livecontrols.h"

#include "app/camerapanelflow.h"
#include "app/zoomchoice.h"
#include "page/pagetabs.h"
#include "page/showwidget.h"
#include "platform/cameracapture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

LiveControls::LiveControls(QWidget *window, CameraPanelFlow *thePanelFlow, ZoomChoice *theZoomChoice,
                           PageTabs *thePages)
    : QObject(window), panelFlow(thePanelFlow), zoomChoice(theZoomChoice), pages(thePages)
{
    window->installEventFilter(this);
}

bool LiveControls::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel: return wheel(static_cast<QWheelEvent *>(event));
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton)
            panelFlow->toggleFocusMode();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Control)
            ctrlPressed = event->type() == QEvent::KeyPress;
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

// The simulated microscope focused by hand: the wheel is the hand on its knob.
bool LiveControls::turnSimulatedKnob(int delta, bool coarse)
{
    const auto simulated = cameraCapture.simulatedCamera();
    if (!simulated || !simulated->isOpened() || simulated->handFocus() != SimulatedCamera::HandFocus::Knob)
        return false;
    const double notch = coarse ? 10 * knobNotch : knobNotch;
    simulated->turnKnob(notch * delta / 120.0);
    return true;
}

bool LiveControls::wheel(QWheelEvent *event)
{
    ShowWidget *page = pages->current();
    if (!page || !page->isLive())
        return false;
    // Only the wheel over the live picture: a side panel's wheel that was not
    // taken there must not move the lens.
    if (!page->rect().contains(page->mapFromGlobal(event->globalPosition().toPoint())))
        return false;
    // A sideways swipe neither zooms nor focuses.
    // Shift steps the focus by a tenth of its range; some systems turn a
    // Shift+wheel into a sideways one.
    const bool coarse = event->modifiers() & Qt::ShiftModifier;
    int delta = event->angleDelta().y();
    if (delta == 0 && coarse)
        delta = event->angleDelta().x();
    if (delta != 0 && ctrlPressed) {
        page->zoomStep(delta > 0);
        zoomChoice->showFitChoice();
    } else if (delta != 0 && !turnSimulatedKnob(delta, coarse)) {
        panelFlow->stepFocus(delta > 0, coarse);
    }
    event->accept();
    return true;
}
