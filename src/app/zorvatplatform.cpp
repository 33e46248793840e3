#include "app/zorvatplatform.h"

#include "app/camerapanelflow.h"
#include "app/drawflow.h"
#include "stacking/focusseries.h"
#include "stacking/handfocusseries.h"
#include "app/languageswitch.h"
#include "app/livecontrols.h"
#include "app/measurestatus.h"
#include "app/picturedrop.h"
#include "app/recentfiles.h"
#include "app/recordflow.h"
#include "app/rememberedchoices.h"
#include "app/resultpage.h"
#include "app/sidepanel.h"
#include "stacking/stackflow.h"
#include "app/statusrow.h"
#include "app/toolbarstate.h"
#include "app/toolkeys.h"
#include "app/undocommands.h"
#include "app/zoomchoice.h"
#include "calibration/calibratecombobox.h"
#include "calibration/calibrationstore.h"
#include "calibration/calibrationwidget.h"
#include "camera/camerasetwidget2.h"
#include "camera/devicewidget.h"
#include "camera/mycamera.h"
#include "stacking/fusionwidget.h"
#include "stacking/handfocuswidget.h"
#include "stacking/picanalyse.h"
#include "measure/mainscene.h"
#include "measure/measuresettings.h"
#include "page/pagefiles.h"
#include "page/pagetabs.h"
#include "page/showwidget.h"
#include "settings/settingsstore.h"
#include "ui_zorvatplatform.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QCloseEvent>
#include <QInputDialog>
#include <QMenu>
#include <QPointer>
#include <QUndoStack>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

namespace {
const char *const kInformation = "提醒";

// The unit codes of the display unit selector's texts; 0 for any other text.
int displayUnitCode(const QString &text)
{
    return text == QLatin1String("pix") ? int(UnitPixel) : calibrationUnitCode(text);
}
// The box layout, `layout` or one nested in it, that holds `widget` itself.
QBoxLayout *layoutHolding(QLayout *layout, QWidget *widget)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(widget) >= 0)
        return qobject_cast<QBoxLayout *>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        if (QBoxLayout *found = layoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    }
    return nullptr;
}
}  // namespace

ZorvatPlatform::ZorvatPlatform(QWidget *parent)
    : QMainWindow(parent), UserAnswers(this), ui(new Ui::ZorvatPlatformClass), itemMenu(new QMenu(this))
{
    ui->setupUi(this);
    // After the form: the pages in its tabs go before the settings they read.
    settings = new MeasureSettings(this);

    connect(itemMenu->addAction("删除"), &QAction::triggered, this, &ZorvatPlatform::delItem);
    connect(itemMenu->addAction("删除所有"), &QAction::triggered, this, &ZorvatPlatform::delAllItem);

    ui->ver_circle->hide();
    ui->freezeBtn->hide();
    ui->split->hide();
    ui->motorManager->hide();
    ui->comAndSplit->hide();

    // Starts polling the device list at once.
    camera = new MyCamera();
    connect(camera, &MyCamera::cameraStatusChange, this, &ZorvatPlatform::cameraStatusChange);
    connect(camera, &MyCamera::resolutionChange, ui->statusLabel2, &QLabel::setText);
    connect(camera, &MyCamera::resolutionChange, this, &ZorvatPlatform::updateWindow);
    connect(camera, &MyCamera::sendCameraFirmwareVersion, this, &ZorvatPlatform::cameraFirmwareVersionShow);
    connect(camera, &MyCamera::noFrames, this, [this] { showStatusBox(tr("相机没有画面")); });
    connect(camera, &MyCamera::cameraError, this, &ZorvatPlatform::showStatusBox);

    pageTabs = new PageTabs(ui->tabWidget, itemMenu, settings, camera, this, this);
    files = new PageFiles(this, this, pageTabs, this);

    picAnalyse = new PicAnalyse(this);
    // The live series' start wait; stacking from files does not pay it.
    picAnalyse->firstFrameWaitMs = 100;
    series = new FocusSeries(camera, picAnalyse, ui->page_4, this);
    seriesPage = new ResultPage(pageTabs, this);
    seriesPage->follow(series);
    connect(seriesPage, &ResultPage::closed, series, &FocusSeries::resultPageClosed);
    connect(series, &FocusSeries::ended, this, &ZorvatPlatform::refreshState);
    // After the step's slot has returned: the box runs an event loop.
    // The summary is shown again once the box is closed: it would have timed out behind it.
    connect(
        series, &FocusSeries::completed, this,
        [this] {
            // A long series may end while the user works elsewhere: the window comes
            // up first, so that its box is not hidden behind it.
            QApplication::alert(this);
            raise();
            activateWindow();
            information(kInformation, "融合完成");
            if (!series->summary().isEmpty())
                statusRow->notify(series->summary());
        },
        Qt::QueuedConnection);

    ui->comboBox->hide();
    zoomChoice = new ZoomChoice(ui->zoom, ui->comboBox, pageTabs, this);
    ui->save_2->hide();
    const QRect screenRect = screen() ? screen()->geometry() : QRect();
    screenWidth = screenRect.width();
    screenHeight = screenRect.height();
    baseTitle = windowTitle();

    settings->setDrawProperties(readDrawSettings());
    settings->setScaleBarStyle(readScaleBarStyle());
    picAnalyse->saveFrames = readIsDebug();

    connect(ui->calibrateCombo, &CaliBrateComboBox::calibrateChange, this, &ZorvatPlatform::calibrateChange);
    ui->calibrateCombo->setRemovalQuestion([this](const QString &name) {
        return question(kInformation, tr("删除标定“%1”？").arg(name), QMessageBox::No) == QMessageBox::Yes;
    });
    // Queued: the box runs its own loop, which must not run inside the selector's slot.
    connect(ui->calibrateCombo, &CaliBrateComboBox::storeFailed, files, &PageFiles::saveFailed, Qt::QueuedConnection);
    connect(camera, &MyCamera::detect, ui->page_1, &DeviceWidget::deviceChange);
    connect(camera, &MyCamera::devicesUnreadable, ui->page_1, &DeviceWidget::setDevicesUnreadable);
    connect(ui->page_1, &DeviceWidget::cameraWork, this, &ZorvatPlatform::cameraChange);
    connect(ui->page_1, &DeviceWidget::cameraClose, camera, &MyCamera::stopCamera);
    connect(ui->page_4, &FusionWidget::startFusion, this, &ZorvatPlatform::startFusion);
    connect(ui->page_4, &FusionWidget::stopFusion, series, &FocusSeries::stopByUser);
    ui->page_4->setFocusReader([this] { return camera->getFocus(); });
    panelFlow = new CameraPanelFlow(ui->page_2, camera, this);
    // A running series owns the focus mode; afterwards the panel shows the camera's.
    ui->page_2->setAutoFocusGate([this] { return series->isHoldingFocus(); });
    connect(ui->page_2, &CameraSetWidget2::autoFocusRefused, series, &FocusSeries::autoFocusRefused);
    connect(series, &FocusSeries::ended, panelFlow, &CameraPanelFlow::showCameraFocus);
    connect(series, &FocusSeries::focusGivenBack, panelFlow, &CameraPanelFlow::showFocus);
    connect(series, &FocusSeries::focusGivenBack, this, [this] { keepGivenFocus = true; });
    panelFlow->setFocusSeriesPanel(ui->page_4);
    toolbar = new ToolbarState(
        ui, [this] { return cameraOpen(); }, [this] { return panelFlow->cameraHasFocus(); }, this);
    toolbar->setToolChooser([this](int type) { selectTool(type); });
    toolbar->setSeriesRunning([this] { return series->isRunning(); });
    connect(ui->page_2, &CameraSetWidget2::showSuccess, this, [this] { information(kInformation, "保存成功"); });
    connect(this, &ZorvatPlatform::setFocusManual, ui->page_2, &CameraSetWidget2::setFocusManual);
    // First: what the lens had before the sliders move it is what a series gives back.
    connect(ui->page_4, &FusionWidget::changeFocus, series, &FocusSeries::focusAboutToMove);
    connect(ui->page_4, &FusionWidget::changeFocus, ui->page_2, &CameraSetWidget2::changeFocus);
    connect(ui->page_4, &FusionWidget::changeFocus, series, &FocusSeries::focusMoved);

    ui->cali->addAction(QIcon(":/pic/1.png"), "line", 16);
    ui->cali->addAction(QIcon(":/pic/10.png"), "circle", 17);
    connect(ui->cali, &SelectButton::selectChange, this, &ZorvatPlatform::caliChange);

    new SidePanel(ui, panelFlow, camera, this);
    new LiveControls(this, panelFlow, zoomChoice, pageTabs);

    statusRow = new StatusRow(ui->statusNotice, this);
    connect(files, &PageFiles::notice, statusRow, [this](const QString &text) { statusRow->notify(text); });
    connect(series, &FocusSeries::notice, statusRow, [this](const QString &text) { statusRow->notify(text); });
    connect(panelFlow, &CameraPanelFlow::notice, statusRow, [this](const QString &text) { statusRow->notify(text); });
    connect(camera, &MyCamera::resolutionDiffers, statusRow, [this](int, int, int width, int height) {
        statusRow->notify(tr("相机未提供该分辨率，实际为 %1*%2").arg(width).arg(height));
    });
    connect(ui->page_4, &FusionWidget::nextSeriesChanged, statusRow,
            [this](const QString &text) { statusRow->notify(text); });
    addHandFocusSeries();
    auto *recording = new RecordFlow(camera, this, settings, this);
    if (QBoxLayout *row = layoutHolding(ui->capture2Btn->parentWidget()->layout(), ui->capture2Btn))
        row->insertWidget(row->indexOf(ui->capture2Btn) + 1, recording->controls());
    connect(recording, &RecordFlow::notice, statusRow, [this](const QString &text) { statusRow->notify(text); });
    connect(ui->page_4, &FusionWidget::seriesRefused, statusRow,
            [this](const QString &text) { statusRow->notify(text); });
    // Esc stops a running series, else drops the shape half drawn on the page.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] {
        if (hand->isRunning())
            hand->stop();
        else if (series->isRunning())
            series->stopByUser();
        else if (ShowWidget *page = currentPage())
            page->measureScene()->cancelDrawing();
    });
    auto *hint = new QLabel(this);
    hint->setStyleSheet(ui->statusLabel1->styleSheet());
    ui->horizontalLayout_4->insertWidget(2, hint);
    measureStatus = new MeasureStatus(hint, this);

    choices = new RememberedChoices(ui->calibrateCombo, ui->comboBox_2,
                                    ui->page_2->findChild<QComboBox *>("comboBox_2"), ui->page_4, camera, this);
    // Queued: the box runs its own loop, which must not run inside a selector's slot.
    connect(choices, &RememberedChoices::writeFailed, files, &PageFiles::saveFailed, Qt::QueuedConnection);
    choices->restore();
    connect(ui->page_1, &DeviceWidget::choiceNotStored, choices, &RememberedChoices::choiceNotStored);
    connect(ui->page_4, &FusionWidget::choiceNotStored, choices, &RememberedChoices::choiceNotStored);

    stacking = new StackFlow(this, this);
    stacking->setFileAsker([this] { return files->askStackFiles(); });
    stacking->setAlignment([this] { return ui->page_4->alignFrames(); });
    stacking->setCropping([this] { return ui->page_4->cropToCommonArea(); });
    (new ResultPage(pageTabs, this))->follow(stacking);
    // Queued: the box runs its own loop, which must not run inside the job's slot.
    connect(
        stacking, &StackFlow::failed, this, [this](const QString &text) { information(kInformation, text); },
        Qt::QueuedConnection);
    connect(stacking, &StackFlow::stacked, this, [this](const QString &summary) { statusRow->notify(summary); });
    // The form's "redo" button undoes; its partner beside it redoes.
    redoButton = new QPushButton(tr("重做"), ui->redo->parentWidget());
    redoButton->setObjectName(QStringLiteral("redoButton"));
    redoButton->setMaximumSize(ui->redo->maximumSize());
    redoButton->setEnabled(false);
    if (QBoxLayout *row = layoutHolding(ui->redo->parentWidget()->layout(), ui->redo))
        row->insertWidget(row->indexOf(ui->redo) + 1, redoButton);
    auto *undo = new UndoCommands(this, ui->redo, redoButton, pageTabs);
    auto showUndoTips = [this] {
        ui->redo->setToolTip(tr("撤销 (Ctrl+Z)"));
        redoButton->setText(tr("重做"));
        redoButton->setToolTip(tr("重做 (Ctrl+Y)"));
    };
    showUndoTips();
    connect(undo, &UndoCommands::undone, this, &ZorvatPlatform::refreshState);

    // The selectors keep room for their longest entry in either language ("FitWindow", "mil").
    auto fitSelectors = [this] {
        for (QComboBox *box : {ui->zoom, ui->comboBox, ui->comboBox_2}) {
            box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            box->setMinimumWidth(0);
            box->setMinimumWidth(box->sizeHint().width());
        }
    };
    fitSelectors();
    auto *language = new LanguageSwitch(ui->actionchinese, ui->actionenglish, ui->tabWidget, this);
    connect(language, &LanguageSwitch::switched, this, [this, undo, showUndoTips, fitSelectors, recording] {
        ui->retranslateUi(this);
        zoomChoice->retranslate();
        undo->dropButtonShortcut();
        showUndoTips();
        fitSelectors();
        ui->page_1->retranslate();
        ui->page_2->retranslate();
        ui->page_4->retranslate();
        handPanel->retranslate();
        recording->retranslate();
        measureStatus->retranslate();
        refreshState();
    });

    addDesktopHabits(language);
    refreshState();

    drawFlow = new DrawFlow(this, this, pageTabs, this);
    connect(drawFlow, &DrawFlow::drawChange, this, &ZorvatPlatform::DrawChange);
    connect(drawFlow, &DrawFlow::scaleBarChange, settings, &MeasureSettings::setScaleBarStyle);
    connect(drawFlow, &DrawFlow::writeFailed, files, &PageFiles::saveFailed);
    connect(ui->cross, &QPushButton::clicked, drawFlow, &DrawFlow::runCrossDialog);
    connect(ui->settingBtn, &QPushButton::clicked, drawFlow, &DrawFlow::runSettings);

    connect(pageTabs, &PageTabs::pageAdded, this, &ZorvatPlatform::wirePage);
    connect(pageTabs, &PageTabs::currentPageChanged, this, &ZorvatPlatform::currentPageChanged);
    connect(pageTabs, &PageTabs::pageClosing, this, &ZorvatPlatform::pageClosing);
    connect(pageTabs, &PageTabs::pageClosed, this, &ZorvatPlatform::refreshState);
}

ZorvatPlatform::~ZorvatPlatform()
{
    // No step may report to a window half destroyed.
    series->stop();
    disconnect(picAnalyse, nullptr, series, nullptr);
    picAnalyse->wait();
    delete hand;  // waits for its step in flight
    hand = nullptr;
    // Waits for a stacking step in flight.
    delete stacking;
    stacking = nullptr;
    // The capture thread goes first: nothing may reach the window half destroyed.
    camera->requestStop();
    camera->wait();
    delete camera;
    delete ui;
}

ShowWidget *ZorvatPlatform::currentPage() const
{
    return pageTabs->current();
}

QList<ShowWidget *> ZorvatPlatform::pages() const
{
    return pageTabs->pages();
}

ShowWidget *ZorvatPlatform::openLivePage(const QString &name)
{
    return pageTabs->openLive(name);
}

void ZorvatPlatform::cameraChange(int index, const QString &name, const QString &path)
{
    openLivePage(name);
    camera->cameraChange(index, path);
}

void ZorvatPlatform::cameraStatusChange(bool open)
{
    ui->page_2->setEnabled(open);
    ui->page_4->setEnabled(open);
    // Saving waits for frames of this opening; a frozen last frame is not live.
    // The connection is announced with its first frame, so an opening that
    // delivers nothing announces neither a connection nor its end.
    const bool announced = connectionTold;
    connectionTold = false;
    if (pageTabs->live() && open)
        pageTabs->live()->expectFrames();
    else if (pageTabs->live())
        pageTabs->live()->setLiveStopped();
    keepGivenFocus = false;
    if (open) {
        for (ShowWidget *page : pages())
            page->relayout();
        panelFlow->cameraOpened();
        choices->applyResolution();
        drawFlow->rebuild();
    } else {
        series->cameraClosed();
        hand->cameraClosed();
        emit setFocusManual();
        setDrawType(ShapeNone);
        ui->hand->setChecked(true);
        drawFlow->rebuild();
        if (announced)
            showStatusBox("断开连接");
    }
    refreshState();
}

void ZorvatPlatform::addPage(ShowWidget *page, QString title)
{
    pageTabs->add(page, std::move(title));
}

void ZorvatPlatform::wirePage(ShowWidget *page)
{
    connect(page, &ShowWidget::caliOver, this, &ZorvatPlatform::caliOver);
    connect(page, &ShowWidget::modified, toolbar, &ToolbarState::pageModified);
    connect(page, &ShowWidget::saveFailed, files, &PageFiles::saveFailed);
    connect(page, &ShowWidget::frameSaved, files, &PageFiles::frameSaved);
    connect(page, &ShowWidget::ltextEdit, this, &ZorvatPlatform::ltextEdit);
    connect(page, &ShowWidget::clearDrawType, ui->hand, &QPushButton::click);
    connect(page, &ShowWidget::collinearPoints, measureStatus, &MeasureStatus::setCollinear);
    // The undo button follows the page's history.
    connect(page, &ShowWidget::undoAvailable, this, &ZorvatPlatform::refreshState);
    connect(page->measureScene(), &MainScene::calibrationStateChanged, this, [this, page] {
        if (page == currentPage())
            showCalibrationState(page);
    });
    connect(page, &ShowWidget::drawProgress, this, [this, page](int type, int clicks) {
        if (page == currentPage())
            measureStatus->setDrawProgress(type, clicks);
    });
    if (!page->isLive())
        return;
    panelFlow->attachLivePage(page);
    connect(page, &ShowWidget::blinkArea, panelFlow, &CameraPanelFlow::focusAreaPicked);
    connect(page, &ShowWidget::framesArriving, this, [this] {
        connectionTold = true;
        refreshState();
        showStatusBox("连接成功");
    });
}

void ZorvatPlatform::setDrawType(int t)
{
    settings->setTool(t);
}

int ZorvatPlatform::currentDrawType() const
{
    return settings->tool();
}

bool ZorvatPlatform::cameraOpen() const
{
    return camera->isCameraOpen();
}

void ZorvatPlatform::refreshState()
{
    ShowWidget *page = currentPage();
    toolbar->refresh(page);
    handPanel->setStartAllowed(page && page->isLive() && cameraOpen());
    // The drawing hints are the current page's.
    if (page)
        measureStatus->setDrawProgress(page->measureScene()->currentDrawType(), page->measureScene()->clicksLeft());
    measureStatus->setRingDistancesSet(settings->drawProperty(RingDistance1).toDouble() > 0
                                       || settings->drawProperty(RingDistance2).toDouble() > 0);
    showCalibrationState(page);
    if (redoButton)
        redoButton->setEnabled(page && page->canRedo());
}

void ZorvatPlatform::showCalibrationState(ShowWidget *page)
{
    // The page's own picture decides: a calibration holds at one aspect ratio only.
    QSize refusedAt;
    if (page && page->measureScene()->calibrationRefused())
        refusedAt = QSize(settings->calibrationWidth(), settings->calibrationHeight());
    const int unit = settings->unit();
    measureStatus->setCalibrationState(unit, settings->isCalibrated(), refusedAt);
    const bool physical = unit == UnitMillimetre || unit == UnitMicrometre || unit == UnitMil;
    QString why;
    if (physical && !settings->isCalibrated())
        why = tr("未标定");
    else if (physical && refusedAt.isValid())
        why = MeasureStatus::refusedText(refusedAt);
    ui->comboBox_2->setToolTip(why);
}

void ZorvatPlatform::updateWindow()
{
    // The live page is laid out at the size the camera delivers.
    if (pageTabs->live())
        pageTabs->live()->relayout();
    adjustSize();
    resize(screenWidth, screenHeight);
}

void ZorvatPlatform::cameraFirmwareVersionShow(double v)
{
    setWindowTitle(baseTitle + "    固件：" + QString::number((80 + v) * 0.01 + 1.09, 'g', 6));
}

void ZorvatPlatform::delItem()
{
    if (question(QString(), "确认要删除吗", QMessageBox::No) != QMessageBox::Yes)
        return;
    if (ShowWidget *page = currentPage())
        page->delItem();
}

void ZorvatPlatform::delAllItem()
{
    if (question(QString(), "确认要删除所有吗", QMessageBox::No) != QMessageBox::Yes)
        return;
    if (ShowWidget *page = currentPage())
        page->delAllItem();
}

void ZorvatPlatform::DrawChange(DrawProperty key, QVariant value)
{
    settings->setDrawProperty(key, value);
    if (key == RingDistance1 || key == RingDistance2)
        refreshState();
}

void ZorvatPlatform::ltextEdit()
{
    const QString text = askText();
    ShowWidget *page = currentPage();
    if (!text.isEmpty() && page)
        page->setLastText(text);
}

void ZorvatPlatform::caliChange(QVariant v)
{
    if (ui->cali->isChecked())
        setDrawType(v.toInt());
}

void ZorvatPlatform::caliOver(double length)
{
    ShowWidget *page = currentPage();
    // On the live page the shape was drawn in display pixels.
    if (page && page->isLive())
        length = cameraPixelLength(length, page->frameSize().width(), page->displayWidth());
    // The scale holds at the size of the picture it was drawn on.
    const QSize drawnSize = page ? (page->isLive() ? page->frameSize() : page->picture().size()) : QSize();
    CalibrationWidget dialog(length, ui->calibrateCombo->accounts(), this);
    if (runDialog(&dialog) == QDialog::Accepted) {
        CalibrationRecord record = dialog.calibration();
        record.width = qMax(0, drawnSize.width());
        record.height = qMax(0, drawnSize.height());
        // A calibration that could not be stored has been reported, not saved.
        // It is no step of the page's history: only the selector's bin deletes it.
        if (ui->calibrateCombo->addAccount(record, true))
            statusRow->notify(tr("已保存标定：%1").arg(dialog.calibration().name));
    }
}

void ZorvatPlatform::calibrateChange(double scale)
{
    const AccountItem *chosen = ui->calibrateCombo->accountInUse();
    if (!chosen || chosen->scale() != scale) {
        settings->clearCalibration();
        refreshState();
        return;
    }
    const CalibrationRecord record = chosen->record();
    int width = record.width;
    int height = record.height;
    // Stored without a size: taken as made at the resolution in use now.
    if (width <= 0 && cameraOpen()) {
        width = camera->frameWidth();
        height = camera->frameHeight();
    }
    settings->setCalibration(scale, width, record.name, height, calibrationUnitCode(record.unit));
    refreshState();
}

bool ZorvatPlatform::isCapturePending() const
{
    return pageTabs->live() && pageTabs->live()->isCapturePending();
}

bool ZorvatPlatform::liveFramesArrive() const
{
    return pageTabs->live() && pageTabs->live()->liveFramesArrive();
}

QString ZorvatPlatform::statusNotice() const
{
    return statusRow->notice();
}

void ZorvatPlatform::on_actionstack_triggered()
{
    stacking->run();
}

void ZorvatPlatform::on_actionexportannotated_triggered()
{
    files->exportAnnotated(currentPage());
}

void ZorvatPlatform::on_actionresults_triggered()
{
    if (ShowWidget *page = currentPage())
        page->showResults(this);
}

ShowWidget *ZorvatPlatform::livePageShown() const
{
    return pageTabs->live();
}

ShowWidget *ZorvatPlatform::focusSeriesPage() const
{
    return seriesPage->current();
}

ShowWidget *ZorvatPlatform::handFocusPage() const
{
    return handPage->current();
}

void ZorvatPlatform::on_open_clicked()
{
    if (files->open())
        refreshState();
}

void ZorvatPlatform::on_save_clicked()
{
    if (ui->save->isHidden() || !files->save(currentPage()))
        return;
    ui->save->setEnabled(false);
    refreshState();
}

void ZorvatPlatform::on_save_2_clicked()
{
    if (!ui->save_2->isHidden())
        files->saveLive(currentPage());
}

void ZorvatPlatform::on_captureBtn_clicked()
{
    files->quickSave(currentPage());
}

void ZorvatPlatform::on_capture2Btn_clicked()
{
    files->capture(currentPage());
}

void ZorvatPlatform::on_export_2_clicked()
{
    files->exportCsv(currentPage());
}

void ZorvatPlatform::on_comboBox_2_currentIndexChanged(const QString &text)
{
    const int code = displayUnitCode(text);
    if (code == UnitNone)
        return;
    settings->setUnit(code);
    refreshState();
}

void ZorvatPlatform::showStatusBox(const QString &text)
{
    if (!statusBox) {
        statusBox = new QMessageBox(QMessageBox::Information, kInformation, QString(), QMessageBox::Ok, this);
        statusBox->setWindowModality(Qt::NonModal);
    }
    statusBox->setText(text);
    statusBox->show();
    statusBox->raise();
}

QString ZorvatPlatform::askText()
{
    return QInputDialog::getText(this, tr("文字"), tr("要显示的文字："), QLineEdit::Normal, QString());
}

void ZorvatPlatform::selectTool(int type)
{
    keepGivenFocus = false;
    emit setFocusManual();
    setDrawType(type);
}

void ZorvatPlatform::startFusion(FusionData d)
{
    // A lens focused by hand cannot be stepped.
    if (!panelFlow->cameraHasFocus())
        return;
    if (hand->isRunning()) {
        statusRow->notify(QCoreApplication::translate("FocusSeries", "景深合成进行中"));
        return;
    }
    series->start(d);
    if (series->isRunning())
        panelFlow->showManualFocus(d.start);
}

void ZorvatPlatform::addHandFocusSeries()
{
    hand = new HandFocusSeries(camera, this);
    handPage = new ResultPage(pageTabs, this);
    handPage->follow(hand);
    hand->setCropping([this] { return ui->page_4->cropToCommonArea(); });
    // Its panel above the motor series, and usable where the camera has no focus control.
    handPanel = new HandFocusWidget;
    auto *panels = new QWidget;
    auto *layout = new QVBoxLayout(panels);
    layout->setContentsMargins(0, 0, 0, 0);
    const int index = ui->stackedWidget->indexOf(ui->page_4);
    ui->stackedWidget->removeWidget(ui->page_4);
    layout->addWidget(handPanel);
    layout->addWidget(ui->page_4, 1);
    ui->page_4->show();  // the stack had hidden it as a page not shown
    ui->stackedWidget->insertWidget(index, panels);
    connect(handPanel, &HandFocusWidget::startRequested, this, [this] {
        if (series->isRunning()) {
            statusRow->notify(QCoreApplication::translate("FocusSeries", "景深合成进行中"));
            return;
        }
        hand->start(handPanel->autoStopSeconds());
    });
    connect(handPanel, &HandFocusWidget::stopRequested, hand, &HandFocusSeries::stop);
    connect(hand, &HandFocusSeries::started, handPanel, [this] { handPanel->setRunning(true); });
    connect(hand, &HandFocusSeries::ended, handPanel, [this] {
        handPanel->setRunning(false);
        refreshState();
    });
    // The counts stay in the status row while the series runs.
    connect(hand, &HandFocusSeries::progress, statusRow, [this](const QString &text) { statusRow->notify(text); });
    connect(hand, &HandFocusSeries::notice, statusRow, [this](const QString &text) { statusRow->notify(text); });
}

void ZorvatPlatform::addDesktopHabits(LanguageSwitch *language)
{
    recent = new RecentFiles(ui->menu, ui->actionshortcuts, this, this);
    connect(files, &PageFiles::opened, recent, &RecentFiles::add);
    connect(recent, &RecentFiles::openRequested, this, [this](const QString &path) {
        if (files->openFile(path))
            refreshState();
    });
    // Queued: the box runs its own loop, which must not run inside the list's slot.
    connect(recent, &RecentFiles::writeFailed, files, &PageFiles::saveFailed, Qt::QueuedConnection);
    auto *drop = new PictureDrop(this, this, files, this);
    connect(drop, &PictureDrop::opened, this, &ZorvatPlatform::refreshState);
    keys = new ToolKeys(ui, this, this, this);
    connect(ui->actionshortcuts, &QAction::triggered, keys, &ToolKeys::showList);
    connect(language, &LanguageSwitch::switched, this, [this] {
        keys->showInToolTips();
        recent->retranslate();
    });
}

void ZorvatPlatform::pageClosing(ShowWidget *page)
{
    if (page != pageTabs->live())
        return;
    series->livePageClosed();
    hand->livePageClosed();
    // The device list stops the camera.
    ui->page_1->closeSelected();
}

void ZorvatPlatform::currentPageChanged(ShowWidget *page)
{
    if (page && page->isLive()) {
        ui->hand->setChecked(true);
        if (!keepGivenFocus)
            emit setFocusManual();
        setDrawType(ShapeNone);
    }
    toolbar->showSaveFor(page);
    zoomChoice->showFitChoice();
    refreshState();
}

void ZorvatPlatform::closeEvent(QCloseEvent *event)
{
    bool unsaved = false;
    for (ShowWidget *page : pages())
        unsaved = unsaved || page->isModified();
    const QString text = unsaved ? "信息尚未保存，是否确定退出?" : "是否确定要退出?";
    // Only unsaved work makes No the safe answer.
    const bool yes = question(kInformation, text, unsaved ? QMessageBox::No : QMessageBox::Yes) == QMessageBox::Yes;
    // A plain close stores the grid either way; an accepted close must not lose it.
    if (!unsaved || yes)
        drawFlow->flush();
    if (yes) {
        series->stop();
        hand->stop();
        event->accept();
    } else
        event->ignore();
}

bool ZorvatPlatform::isCrossChanged() const
{
    return drawFlow->isCrossChanged();
}

void ZorvatPlatform::drawChangeProperty(void *item)
{
    drawFlow->editItem(item);
}
