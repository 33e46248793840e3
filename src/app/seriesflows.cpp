#include "app/seriesflows.h"

#include "app/camerapanelflow.h"
#include "app/resultpage.h"
#include "app/statusrow.h"
#include "camera/camerasetwidget2.h"
#include "camera/mycamera.h"
#include "page/pagefiles.h"
#include "page/pagetabs.h"
#include "page/showwidget.h"
#include "page/useranswers.h"
#include "measure/mainscene.h"
#include "settings/settingsstore.h"
#include "stacking/focusseries.h"
#include "stacking/fusionwidget.h"
#include "stacking/handfocusseries.h"
#include "stacking/handfocuswidget.h"
#include "stacking/picanalyse.h"
#include "stacking/stackflow.h"

#include <QApplication>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const char *const kInformation = "提醒";

QString seriesRunningText()
{
    return QCoreApplication::translate("FocusSeries", "景深合成进行中");
}
}  // namespace

SeriesFlows::SeriesFlows(MyCamera *theCamera, FusionWidget *theSeriesPanel, QStackedWidget *sidePanels,
                         CameraSetWidget2 *cameraPanel, CameraPanelFlow *thePanelFlow, PageTabs *thePages,
                         PageFiles *files, StatusRow *theStatusRow, UserAnswers *theAnswers, QWidget *theWindow)
    : QObject(theWindow),
      camera(theCamera),
      seriesPanel(theSeriesPanel),
      panelFlow(thePanelFlow),
      pages(thePages),
      statusRow(theStatusRow),
      answers(theAnswers),
      window(theWindow),
      picAnalyse(new PicAnalyse(this))
{
    setObjectName(QStringLiteral("seriesFlows"));
    // The live series' start wait; stacking from files does not pay it.
    picAnalyse->firstFrameWaitMs = 100;
    picAnalyse->saveFrames = readIsDebug();
    series = new FocusSeries(camera, picAnalyse, seriesPanel, this);
    seriesPage = new ResultPage(pages, this);
    seriesPage->follow(series);
    connect(seriesPage, &ResultPage::closed, series, &FocusSeries::resultPageClosed);
    connect(series, &FocusSeries::ended, this, &SeriesFlows::ended);
    // After the step's slot has returned: the box runs an event loop.
    // The summary is shown again once the box is closed: it would have timed out behind it.
    connect(
        series, &FocusSeries::completed, this,
        [this] {
            // A long series may end while the user works elsewhere: the window comes
            // up first, so that its box is not hidden behind it.
            QApplication::alert(window);
            window->raise();
            window->activateWindow();
            answers->information(kInformation, "融合完成");
            if (!series->summary().isEmpty())
                statusRow->notify(series->summary());
        },
        Qt::QueuedConnection);
    connect(seriesPanel, &FusionWidget::startFusion, this, &SeriesFlows::startFusion);
    connect(seriesPanel, &FusionWidget::stopFusion, series, &FocusSeries::stopByUser);
    // The panel outlives the flows: it reads the camera itself.
    seriesPanel->setFocusReader([reader = camera] { return reader->getFocus(); });
    // A running series owns the focus mode; afterwards the panel shows the camera's.
    QPointer<FocusSeries> gate = series;
    cameraPanel->setAutoFocusGate([gate] { return gate && gate->isHoldingFocus(); });
    connect(cameraPanel, &CameraSetWidget2::autoFocusRefused, series, &FocusSeries::autoFocusRefused);
    connect(series, &FocusSeries::ended, panelFlow, &CameraPanelFlow::showCameraFocus);
    connect(series, &FocusSeries::focusGivenBack, panelFlow, &CameraPanelFlow::showFocus);
    connect(series, &FocusSeries::focusGivenBack, this, &SeriesFlows::focusGivenBack);
    // First: what the lens had before the sliders move it is what a series gives back.
    connect(seriesPanel, &FusionWidget::changeFocus, series, &FocusSeries::focusAboutToMove);
    connect(seriesPanel, &FusionWidget::changeFocus, cameraPanel, &CameraSetWidget2::changeFocus);
    connect(seriesPanel, &FusionWidget::changeFocus, series, &FocusSeries::focusMoved);

    auto notify = [this](const QString &text) { statusRow->notify(text); };
    connect(series, &FocusSeries::notice, statusRow, notify);
    connect(seriesPanel, &FusionWidget::nextSeriesChanged, statusRow, notify);
    connect(seriesPanel, &FusionWidget::seriesRefused, statusRow, notify);
    addHandFocusSeries(sidePanels);
    addStacking(files);

    connect(pages, &PageTabs::pageClosing, this, [this](ShowWidget *page) {
        if (!page->isLive())
            return;
        series->livePageClosed();
        hand->livePageClosed();
    });
    // Esc stops a running series, else drops the shape half drawn on the page.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), window), &QShortcut::activated, this, &SeriesFlows::escape);
}

SeriesFlows::~SeriesFlows()
{
    series->stop();
    disconnect(picAnalyse, nullptr, series, nullptr);
    picAnalyse->wait();
    delete hand;  // waits for its step in flight
    hand = nullptr;
    // Waits for a stacking step in flight.
    delete stacking;
    stacking = nullptr;
}

ShowWidget *SeriesFlows::focusSeriesPage() const
{
    return seriesPage->current();
}

ShowWidget *SeriesFlows::handFocusPage() const
{
    return handPage->current();
}

void SeriesFlows::setHandStartAllowed(bool allowed)
{
    handPanel->setStartAllowed(allowed);
}

void SeriesFlows::cameraClosed()
{
    series->cameraClosed();
    hand->cameraClosed();
}

void SeriesFlows::stop()
{
    series->stop();
    hand->stop();
}

void SeriesFlows::escape()
{
    if (hand->isRunning())
        hand->stop();
    else if (series->isRunning())
        series->stopByUser();
    else if (ShowWidget *page = pages->current())
        page->measureScene()->cancelDrawing();
}

void SeriesFlows::startFusion(const FusionData &d)
{
    // A lens focused by hand cannot be stepped.
    if (!panelFlow->cameraHasFocus())
        return;
    if (hand->isRunning()) {
        statusRow->notify(seriesRunningText());
        return;
    }
    series->start(d);
    if (series->isRunning())
        panelFlow->showManualFocus(d.start);
}

void SeriesFlows::addHandFocusSeries(QStackedWidget *sidePanels)
{
    hand = new HandFocusSeries(camera, window);
    handPage = new ResultPage(pages, this);
    handPage->follow(hand);
    hand->setPanel(seriesPanel);
    // Its panel above the motor series, and usable where the camera has no focus control.
    handPanel = new HandFocusWidget;
    auto *panels = new QWidget;
    auto *layout = new QVBoxLayout(panels);
    layout->setContentsMargins(0, 0, 0, 0);
    const int index = sidePanels->indexOf(seriesPanel);
    sidePanels->removeWidget(seriesPanel);
    layout->addWidget(handPanel);
    layout->addWidget(seriesPanel, 1);
    seriesPanel->show();  // the stack had hidden it as a page not shown
    sidePanels->insertWidget(index, panels);
    connect(handPanel, &HandFocusWidget::startRequested, this, [this] {
        if (series->isRunning()) {
            statusRow->notify(seriesRunningText());
            return;
        }
        hand->start(handPanel->autoStopSeconds());
    });
    connect(handPanel, &HandFocusWidget::stopRequested, hand, &HandFocusSeries::stop);
    connect(hand, &HandFocusSeries::started, handPanel, [this] { handPanel->setRunning(true); });
    connect(hand, &HandFocusSeries::ended, handPanel, [this] {
        handPanel->setRunning(false);
        emit ended();
    });
    // The counts stay in the status row while the series runs.
    auto notify = [this](const QString &text) { statusRow->notify(text); };
    connect(hand, &HandFocusSeries::progress, statusRow, notify);
    connect(hand, &HandFocusSeries::notice, statusRow, notify);
}

void SeriesFlows::addStacking(PageFiles *files)
{
    stacking = new StackFlow(window, this);
    stacking->setFileAsker([files] { return files->askStackFiles(); });
    stacking->setPanel(seriesPanel);
    (new ResultPage(pages, this))->follow(stacking);
    // Queued: the box runs its own loop, which must not run inside the job's slot.
    connect(
        stacking, &StackFlow::failed, this, [this](const QString &text) { answers->information(kInformation, text); },
        Qt::QueuedConnection);
    connect(stacking, &StackFlow::stacked, statusRow, [this](const QString &summary) { statusRow->notify(summary); });
}
