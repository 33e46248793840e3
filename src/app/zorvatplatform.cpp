/*
 * Builds the main window: it creates the flows that each handle one part of the program, hands
 * them the form's widgets and the objects they share, and connects their signals. The shared
 * objects are the camera, the page tabs and the measuring settings. Most signals that change what
 * the toolbar may offer end in refreshState(), which reads the state afresh from the current page,
 * the camera and the settings. The order of construction matters, because later flows take earlier
 * ones as arguments, and the destructor takes the series and the camera down before the rest.
 */
#include "app/zorvatplatform.h"

#include "app/calibrationflow.h"
#include "app/camerapanelflow.h"
#include "app/combowidth.h"
#include "app/drawflow.h"
#include "app/languageswitch.h"
#include "app/liveconnection.h"
#include "app/livecontrols.h"
#include "app/measurestatus.h"
#include "app/pagecommands.h"
#include "app/picturedrop.h"
#include "app/recentfiles.h"
#include "app/recordflow.h"
#include "app/rememberedchoices.h"
#include "app/seriesflows.h"
#include "app/sidepanel.h"
#include "app/statusrow.h"
#include "app/toolbarstate.h"
#include "app/toolbarwidgets.h"
#include "app/toolkeys.h"
#include "app/undocommands.h"
#include "app/zoomchoice.h"
#include "camera/camerasetwidget2.h"
#include "camera/devicewidget.h"
#include "camera/mycamera.h"
#include "measure/mainscene.h"
#include "measure/measuresettings.h"
#include "page/pagefiles.h"
#include "page/pagetabs.h"
#include "page/showwidget.h"
#include "settings/settingsstore.h"
#include "stacking/focusseries.h"
#include "stacking/stackflow.h"
#include "stacking/fusionwidget.h"
#include "ui_zorvatplatform.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QPushButton>

namespace {
const char *const kInformation = "提醒";

// The box layout, `layout` or one nested in it, that holds `widget` itself.
QBoxLayout *layoutHolding(QLayout *layout, QWidget *widget)
{
    // Items that are widgets or spacers have no layout of their own, so the recursion ends here
    // for them.
    if (!layout)
        return nullptr;
    // If the widget sits directly in a layout that is not a box, such as a grid, the cast gives
    // null and the caller finds no row.
    if (layout->indexOf(widget) >= 0)
        return qobject_cast<QBoxLayout *>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        if (QBoxLayout *found = layoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    }
    return nullptr;
}

// `added` goes into the row of `beside`, right after it.
void insertBeside(QWidget *beside, QWidget *added)
{
    // The search starts at the top layout of the parent, so `beside` must have a parent widget.
    // Without a box row around it, `added` is not placed at all.
    if (QBoxLayout *row = layoutHolding(beside->parentWidget()->layout(), beside))
        row->insertWidget(row->indexOf(beside) + 1, added);
}
}  // namespace

ZorvatPlatform::ZorvatPlatform(QWidget *parent)
    : QMainWindow(parent), UserAnswers(this), ui(new Ui::ZorvatPlatformClass)
{
    ui->setupUi(this);
    // After the form: the pages in its tabs go before the settings they read.
    settings = new MeasureSettings(this);
    settings->setDrawProperties(readDrawSettings());
    settings->setScaleBarStyle(readScaleBarStyle());
    // Hidden but still in use: ZoomChoice takes its fit modes from comboBox, and PageCommands
    // receives save_2.
    const std::initializer_list<QWidget *> unused = {ui->ver_circle,  ui->freezeBtn, ui->split, ui->motorManager,
                                                     ui->comAndSplit, ui->comboBox,  ui->save_2};
    for (QWidget *widget : unused)
        widget->hide();

    // Starts polling the device list at once; stopped and deleted by hand, first
    // thing after the series.
    camera = new MyCamera(this);
    camera->setObjectName(QStringLiteral("camera"));
    auto *itemMenu = new QMenu(this);
    pages = new PageTabs(ui->tabWidget, itemMenu, settings, camera, this, this);
    auto *files = new PageFiles(this, this, pages, this);
    files->setObjectName(QStringLiteral("pageFiles"));
    auto *statusRow = new StatusRow(ui->statusNotice, this);
    statusRow->setObjectName(QStringLiteral("statusRow"));
    // Creates measureStatus and redoButton. The lines below need the first at once, and
    // refreshState() needs both.
    addToolbarPieces();
    measureStatus->follow(pages);
    auto *zoomChoice = new ZoomChoice(ui->zoom, ui->comboBox, pages, this);
    auto *panelFlow = new CameraPanelFlow(ui->page_2, camera, this);
    panelFlow->setFocusSeriesPanel(ui->page_4);
    // Takes the panel flow and the files, and must itself exist before the toolbar, which asks it
    // for the focus series.
    series = new SeriesFlows(camera, ui->page_4, ui->stackedWidget, ui->page_2, panelFlow, pages, files, statusRow,
                             this, this);
    toolbar = new ToolbarState(toolbarWidgetsOf(ui), camera, panelFlow, series->focusSeries(), pages, this);
    connect(toolbar, &ToolbarState::toolChosen, this, &ZorvatPlatform::selectTool);
    new SidePanel(ui->stackedWidget, {ui->deviceManager, ui->configManager, ui->compose, ui->leftHide}, panelFlow,
                  pages, this);
    new LiveControls(this, panelFlow, zoomChoice, pages);
    auto *choices = new RememberedChoices(ui->calibrateCombo, ui->comboBox_2,
                                          ui->page_2->findChild<QComboBox *>("comboBox_2"), ui->page_4, camera, this);
    auto *live = new LiveConnection(camera, {ui->page_1, ui->page_2, ui->page_4, ui->statusLabel2}, pages, panelFlow,
                                    choices, series, statusRow, this, this);
    calibration = new CalibrationFlow(ui->calibrateCombo, ui->comboBox_2, ui->cali, camera, pages, files, measureStatus,
                                      statusRow, this, this);
    auto *commands = new PageCommands({ui->open, ui->save, ui->save_2, ui->captureBtn, ui->capture2Btn, ui->export_2,
                                       ui->actionexportannotated, ui->actionresults},
                                      itemMenu, pages, files, this, this);
    drawFlow = new DrawFlow(this, this, pages, this);
    auto *recent = new RecentFiles(ui->menu, ui->actionshortcuts, this, this);
    recent->setObjectName(QStringLiteral("recentFiles"));
    auto *drop = new PictureDrop(this, this, files, this);

    auto *recording = new RecordFlow(camera, this, settings, this);
    recording->setObjectName(QStringLiteral("recordFlow"));
    insertBeside(ui->capture2Btn, recording->controls());

    // Copies the pointer, since the lambda outlives this constructor. The connections below name
    // statusRow as receiver, so they end with it.
    auto notify = [statusRow](const QString &text) { statusRow->notify(text); };
    connect(files, &PageFiles::notice, statusRow, notify);
    connect(panelFlow, &CameraPanelFlow::notice, statusRow, notify);
    connect(recording, &RecordFlow::notice, statusRow, notify);
    connect(live, &LiveConnection::stateChanged, this, &ZorvatPlatform::cameraStateChanged);
    connect(live, &LiveConnection::framesArrived, this, &ZorvatPlatform::refreshState);
    connect(series, &SeriesFlows::ended, this, &ZorvatPlatform::refreshState);
    // Remembered until a tool is chosen or the camera opens or closes; currentPageChanged() reads
    // it.
    connect(series, &SeriesFlows::focusGivenBack, this, [this] { keepGivenFocus = true; });
    connect(calibration, &CalibrationFlow::changed, this, &ZorvatPlatform::refreshState);
    connect(commands, &PageCommands::done, this, &ZorvatPlatform::refreshState);
    connect(drop, &PictureDrop::opened, this, &ZorvatPlatform::refreshState);
    connect(ui->actionstack, &QAction::triggered, series->stackFlow(), &StackFlow::run);
    connect(this, &ZorvatPlatform::setFocusManual, ui->page_2, &CameraSetWidget2::setFocusManual);
    connect(ui->page_2, &CameraSetWidget2::showSuccess, this, [this] { information(kInformation, "保存成功"); });
    // Queued: the boxes run their own loops, which must not run inside the senders' slots.
    connect(choices, &RememberedChoices::writeFailed, files, &PageFiles::saveFailed, Qt::QueuedConnection);
    connect(recent, &RecentFiles::writeFailed, files, &PageFiles::saveFailed, Qt::QueuedConnection);
    connect(drawFlow, &DrawFlow::writeFailed, files, &PageFiles::saveFailed);
    connect(ui->page_1, &DeviceWidget::choiceNotStored, choices, &RememberedChoices::choiceNotStored);
    connect(ui->page_4, &FusionWidget::choiceNotStored, choices, &RememberedChoices::choiceNotStored);
    connect(files, &PageFiles::opened, recent, &RecentFiles::add);
    connect(recent, &RecentFiles::openRequested, this, [this, files](const QString &path) {
        if (files->openFile(path))
            refreshState();
    });
    connect(drawFlow, &DrawFlow::drawChange, settings, &MeasureSettings::setDrawProperty);
    connect(drawFlow, &DrawFlow::scaleBarChange, settings, &MeasureSettings::setScaleBarStyle);
    // Of the drawing properties only the two ring distances matter to refreshState(), which
    // reports whether either is set.
    connect(settings, &MeasureSettings::drawPropertyChanged, this, [this](DrawProperty key) {
        if (key == RingDistance1 || key == RingDistance2)
            refreshState();
    });
    connect(ui->cross, &QPushButton::clicked, drawFlow, &DrawFlow::runCrossDialog);
    connect(ui->settingBtn, &QPushButton::clicked, drawFlow, &DrawFlow::runSettings);

    connect(pages, &PageTabs::pageAdded, this, [this](ShowWidget *page) {
        // Clicking the hand button, instead of setting the tool directly, keeps the checked button
        // and the chosen tool together.
        connect(page, &ShowWidget::clearDrawType, ui->hand, &QPushButton::click);
        // The undo button follows the page's history.
        connect(page, &ShowWidget::undoAvailable, this, &ZorvatPlatform::refreshState);
    });
    connect(pages, &PageTabs::currentPageChanged, this, &ZorvatPlatform::currentPageChanged);
    connect(pages, &PageTabs::pageClosed, this, &ZorvatPlatform::refreshState);
    // Runs after the connections are made, so whatever the restored choices change or report finds
    // its listeners.
    choices->restore();
    addLanguages();
    // Safe only from here on: it uses the toolbar, series, calibration, measureStatus and
    // redoButton without checking them.
    refreshState();
}

ZorvatPlatform::~ZorvatPlatform()
{
    // No step may report to a window half destroyed.
    delete series;
    // The capture thread goes first: nothing may reach the window half destroyed.
    camera->requestStop();
    // The thread must have ended before the object is deleted, because destroying a running
    // QThread aborts the program. Left to the window's base class, the camera would go only after
    // the window's own members.
    camera->wait();
    delete camera;
    // Frees only the struct of pointers. The widgets are children of the window and go with its
    // base class.
    delete ui;
}

void ZorvatPlatform::addToolbarPieces()
{
    // The hint copies the look of the connection label so that the two match in the row.
    auto *hint = new QLabel(this);
    hint->setStyleSheet(ui->statusLabel1->styleSheet());
    ui->horizontalLayout_4->insertWidget(2, hint);
    measureStatus = new MeasureStatus(hint, this);
    measureStatus->setObjectName(QStringLiteral("measureStatus"));
    // The form's "redo" button undoes; its partner beside it redoes.
    redoButton = new QPushButton(ui->redo->parentWidget());
    redoButton->setObjectName(QStringLiteral("redoButton"));
    redoButton->setMaximumSize(ui->redo->maximumSize());
    // Disabled until refreshState() finds a page with a step to redo.
    redoButton->setEnabled(false);
    insertBeside(ui->redo, redoButton);
}

// Needs redoButton and pages. LanguageSwitch comes last, so that a language change it sets off
// finds the undo commands and the tool keys already in place.
void ZorvatPlatform::addLanguages()
{
    undo = new UndoCommands(this, ui->redo, redoButton, pages);
    connect(undo, &UndoCommands::undone, this, &ZorvatPlatform::refreshState);
    showCodeTexts();
    auto *keys = new ToolKeys(toolbarWidgetsOf(ui), this, this, this);
    keys->setObjectName(QStringLiteral("toolKeys"));
    connect(ui->actionshortcuts, &QAction::triggered, keys, &ToolKeys::showList);
    new LanguageSwitch(ui->actionchinese, ui->actionenglish, this);
}

// Sets the texts that the form does not know or words differently. It must run again after each
// retranslateUi(), which writes the form's own texts over them.
void ZorvatPlatform::showCodeTexts()
{
    ui->redo->setToolTip(tr("撤销 (Ctrl+Z)"));
    redoButton->setText(tr("重做"));
    redoButton->setToolTip(tr("重做 (Ctrl+Y)"));
    fitToLongestEntry(ui->comboBox_2);
}

void ZorvatPlatform::changeEvent(QEvent *event)
{
    // First the form's texts: the children's own texts follow when the event reaches them.
    if (event->type() == QEvent::LanguageChange && undo) {
        // The order counts: ZoomChoice copies its fit modes from comboBox, and ToolKeys adds its
        // keys to the tips the form has set, so both need the form's new texts first.
        ui->retranslateUi(this);
        undo->dropButtonShortcut();
        showCodeTexts();
        refreshState();
    }
    QMainWindow::changeEvent(event);
}

// Can be called at any time after construction, and without a page: the toolbar and the
// calibration are then given null, and redo is disabled. The drawing hints keep their last values
// in that case.
void ZorvatPlatform::refreshState()
{
    ShowWidget *page = pages->current();
    toolbar->refresh(page);
    // A series can be started by hand only while the live page is in front and its camera is open.
    series->setHandStartAllowed(page && page->isLive() && camera->isCameraOpen());
    // The drawing hints are the current page's.
    if (page)
        measureStatus->setDrawProgress(page->measureScene()->currentDrawType(), page->measureScene()->clicksLeft());
    // One distance above 0 is enough. An unset or unreadable value converts to 0 and counts as not
    // set.
    measureStatus->setRingDistancesSet(settings->drawProperty(RingDistance1).toDouble() > 0
                                       || settings->drawProperty(RingDistance2).toDouble() > 0);
    calibration->showState(page);
    redoButton->setEnabled(page && page->canRedo());
}

// A live page always starts with the hand tool, while a still page keeps the tool in use.
void ZorvatPlatform::currentPageChanged(ShowWidget *page)
{
    if (page && page->isLive()) {
        // setChecked() does not emit clicked, so selectTool() does not run. The tool is therefore
        // set separately below, and the focus can be left alone.
        ui->hand->setChecked(true);
        // After a series has given the focus back, returning to the live page must not switch it
        // to manual.
        if (!keepGivenFocus)
            emit setFocusManual();
        settings->setTool(ShapeNone);
    }
    refreshState();
}

void ZorvatPlatform::cameraStateChanged(bool open)
{
    // A focus given back counts only for the camera session it came from, so opening and closing
    // both end it.
    keepGivenFocus = false;
    if (!open) {
        emit setFocusManual();
        settings->setTool(ShapeNone);
        ui->hand->setChecked(true);
    }
    drawFlow->rebuild();
    refreshState();
}

// Any tool, the hand included, ends the given focus and asks for manual focus before the tool is
// set.
void ZorvatPlatform::selectTool(int type)
{
    keepGivenFocus = false;
    emit setFocusManual();
    settings->setTool(type);
}

// With unsaved work, a No leaves everything as it was. Without unsaved work the drawing settings
// are flushed even if the answer is No.
void ZorvatPlatform::closeEvent(QCloseEvent *event)
{
    bool unsaved = false;
    // One modified page is enough to change both the question and its default answer.
    for (ShowWidget *page : pages->pages())
        unsaved = unsaved || page->isModified();
    const QString text = unsaved ? "信息尚未保存，是否确定退出?" : "是否确定要退出?";
    // Only unsaved work makes No the safe answer.
    const bool yes = question(kInformation, text, unsaved ? QMessageBox::No : QMessageBox::Yes) == QMessageBox::Yes;
    // A plain close stores the grid either way; an accepted close must not lose it.
    if (!unsaved || yes)
        drawFlow->flush();
    if (yes) {
        // Stopped only once the close is certain, so a refused close does not end a running
        // series.
        series->stop();
        event->accept();
    } else
        event->ignore();
}
