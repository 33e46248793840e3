/*
 * Ties the camera, device list, side panels and pages together so that they follow the camera as
 * it opens and closes. Choosing a device opens the live page and then the camera, whose status
 * comes back through cameraState(); that updates panels, pages and series before it emits
 * stateChanged(). Closing the live page runs the other way: the device list closes its selection,
 * and its signal stops the camera. One flag, set by the first frames, decides whether a later
 * disconnection is announced.
 */
#include "app/liveconnection.h"

#include "app/camerapanelflow.h"
#include "app/rememberedchoices.h"
#include "app/seriesflows.h"
#include "app/statusrow.h"
#include "camera/camerasetwidget2.h"
#include "camera/devicewidget.h"
#include "camera/mycamera.h"
#include "page/pagetabs.h"
#include "page/showwidget.h"
#include "page/useranswers.h"
#include "stacking/fusionwidget.h"

#include <QLabel>
#include <QScreen>

LiveConnection::LiveConnection(MyCamera *theCamera, const Panels &thePanels, PageTabs *thePages,
                               CameraPanelFlow *thePanelFlow, RememberedChoices *theChoices, SeriesFlows *theSeries,
                               StatusRow *statusRow, UserAnswers *theAnswers, QWidget *theWindow)
    : QObject(theWindow),
      camera(theCamera),
      panels(thePanels),
      pages(thePages),
      panelFlow(thePanelFlow),
      choices(theChoices),
      series(theSeries),
      answers(theAnswers),
      window(theWindow),
      baseTitle(theWindow->windowTitle())
{
    setObjectName(QStringLiteral("liveConnection"));
    if (QScreen *screen = window->screen())
        screenSize = screen->geometry().size();
    connect(camera, &MyCamera::detect, panels.devices, &DeviceWidget::deviceChange);
    connect(camera, &MyCamera::devicesUnreadable, panels.devices, &DeviceWidget::setDevicesUnreadable);
    connect(panels.devices, &DeviceWidget::cameraWork, this, &LiveConnection::cameraChosen);
    connect(panels.devices, &DeviceWidget::cameraClose, camera, &MyCamera::stopCamera);
    connect(camera, &MyCamera::cameraStatusChange, this, &LiveConnection::cameraState);
    // Connected ahead of resolutionChanged(), so the label has its new text when the window is
    // adjusted.
    connect(camera, &MyCamera::resolutionChange, panels.resolution, &QLabel::setText);
    connect(camera, &MyCamera::resolutionChange, this, &LiveConnection::resolutionChanged);
    connect(camera, &MyCamera::sendCameraFirmwareVersion, this, &LiveConnection::firmwareVersion);
    connect(camera, &MyCamera::noFrames, this, [this] { answers->showStatusBox(tr("相机没有画面")); });
    connect(camera, &MyCamera::cameraError, this, [this](const QString &text) { answers->showStatusBox(text); });
    // Only the last two sizes, the actual width and height, are shown, and in the status row
    // instead of a box.
    connect(camera, &MyCamera::resolutionDiffers, statusRow, [statusRow](int, int, int width, int height) {
        statusRow->notify(tr("相机未提供该分辨率，实际为 %1*%2").arg(width).arg(height));
    });
    connect(pages, &PageTabs::pageAdded, this, [this](ShowWidget *page) {
        if (!page->isLive())
            return;
        panelFlow->attachLivePage(page);
        connect(page, &ShowWidget::blinkArea, panelFlow, &CameraPanelFlow::focusAreaPicked);
        connect(page, &ShowWidget::framesArriving, this, [this] {
            // Lets cameraState() announce the end of this connection later.
            connectionTold = true;
            emit framesArrived();
            answers->showStatusBox("连接成功");
        });
    });
    // The device list stops the camera.
    connect(pages, &PageTabs::pageClosing, this, [this](ShowWidget *page) {
        if (page->isLive())
            panels.devices->closeSelected();
    });
}

void LiveConnection::cameraChosen(int index, const QString &name, const QString &path)
{
    // The page has to exist before the camera opens: cameraState(true) looks up the live page to
    // make it expect frames.
    pages->openLive(name);
    camera->cameraChange(index, path);
}

void LiveConnection::cameraState(bool open)
{
    panels.camera->setEnabled(open);
    panels.series->setEnabled(open);
    // Saving waits for frames of this opening; a frozen last frame is not live.
    // The connection is announced with its first frame, so an opening that
    // delivers nothing announces neither a connection nor its end.
    const bool announced = connectionTold;
    // Cleared before the pages and panels react, so the next opening starts unannounced; the copy
    // keeps the old value for the box at the end.
    connectionTold = false;
    if (ShowWidget *live = pages->live())
        open ? live->expectFrames() : live->setLiveStopped();
    if (open) {
        // All pages are laid out again on opening, not just the live one.
        for (ShowWidget *page : pages->pages())
            page->relayout();
        panelFlow->cameraOpened();
        choices->applyResolution();
    } else {
        series->cameraClosed();
    }
    emit stateChanged(open);
    if (!open && announced)
        answers->showStatusBox("断开连接");
}

void LiveConnection::resolutionChanged()
{
    // The live page is laid out at the size the camera delivers.
    if (ShowWidget *live = pages->live())
        live->relayout();
    window->adjustSize();
    // Overrides the size adjustSize() chose with the screen size read at construction.
    window->resize(screenSize);
}

void LiveConnection::firmwareVersion(double v)
{
    // Built from the stored base title, so a second report replaces the first instead of adding to
    // it. A v of 2 gives 82 * 0.01 + 1.09 = 1.91; a v of 11 shows as 2, since the 'g' format drops
    // trailing zeros.
    window->setWindowTitle(baseTitle + "    固件：" + QString::number((80 + v) * 0.01 + 1.09, 'g', 6));
}
