#include "app/calibrationflow.h"

#include "app/measurestatus.h"
#include "app/statusrow.h"
#include "calibration/calibratecombobox.h"
#include "calibration/calibrationstore.h"
#include "calibration/calibrationwidget.h"
#include "camera/mycamera.h"
#include "measure/mainscene.h"
#include "measure/measuresettings.h"
#include "page/pagefiles.h"
#include "page/pagetabs.h"
#include "page/selectbutton.h"
#include "page/showwidget.h"
#include "page/useranswers.h"

#include <QComboBox>

namespace {
// The unit codes of the display unit selector's texts; 0 for any other text.
int displayUnitCode(const QString &text)
{
    return text == QLatin1String("pix") ? int(UnitPixel) : calibrationUnitCode(text);
}
}  // namespace

CalibrationFlow::CalibrationFlow(CaliBrateComboBox *theCalibrations, QComboBox *theUnit, SelectButton *theTool,
                                 MyCamera *theCamera, PageTabs *thePages, PageFiles *files, MeasureStatus *theStatus,
                                 StatusRow *theStatusRow, UserAnswers *theAnswers, QWidget *theWindow)
    : QObject(theWindow),
      calibrations(theCalibrations),
      unit(theUnit),
      tool(theTool),
      camera(theCamera),
      pages(thePages),
      settings(thePages->measureSettings()),
      status(theStatus),
      statusRow(theStatusRow),
      answers(theAnswers),
      window(theWindow)
{
    setObjectName(QStringLiteral("calibrationFlow"));
    tool->addAction(QIcon(":/pic/1.png"), "line", 16);
    tool->addAction(QIcon(":/pic/10.png"), "circle", 17);
    connect(tool, &SelectButton::selectChange, this, &CalibrationFlow::toolChosen);
    connect(calibrations, &CaliBrateComboBox::calibrateChange, this, &CalibrationFlow::calibrationChosen);
    calibrations->setRemovalQuestion([this](const QString &name) {
        return answers->question("提醒", tr("删除标定“%1”？").arg(name), QMessageBox::No) == QMessageBox::Yes;
    });
    // Queued: the box runs its own loop, which must not run inside the selector's slot.
    connect(calibrations, &CaliBrateComboBox::storeFailed, files, &PageFiles::saveFailed, Qt::QueuedConnection);
    connect(unit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { unitChosen(unit->itemText(index)); });
    connect(pages, &PageTabs::pageAdded, this, [this](ShowWidget *page) {
        connect(page, &ShowWidget::caliOver, this, &CalibrationFlow::shapeDrawn);
        connect(page->measureScene(), &MainScene::calibrationStateChanged, this, [this, page] {
            if (page == pages->current())
                showState(page);
        });
    });
}

void CalibrationFlow::showState(ShowWidget *page)
{
    // The page's own picture decides: a calibration holds at one aspect ratio only.
    QSize refusedAt;
    if (page && page->measureScene()->calibrationRefused())
        refusedAt = QSize(settings->calibrationWidth(), settings->calibrationHeight());
    const int code = settings->unit();
    status->setCalibrationState(code, settings->isCalibrated(), refusedAt);
    const bool physical = code == UnitMillimetre || code == UnitMicrometre || code == UnitMil;
    QString why;
    if (physical && !settings->isCalibrated())
        why = tr("未标定");
    else if (physical && refusedAt.isValid())
        why = MeasureStatus::refusedText(refusedAt);
    unit->setToolTip(why);
}

void CalibrationFlow::toolChosen(const QVariant &type)
{
    if (tool->isChecked())
        settings->setTool(type.toInt());
}

void CalibrationFlow::shapeDrawn(double length)
{
    ShowWidget *page = pages->current();
    // On the live page the shape was drawn in display pixels.
    if (page && page->isLive())
        length = cameraPixelLength(length, page->frameSize().width(), page->displayWidth());
    // The scale holds at the size of the picture it was drawn on.
    const QSize drawnSize = page ? (page->isLive() ? page->frameSize() : page->picture().size()) : QSize();
    CalibrationWidget dialog(length, calibrations->accounts(), window);
    if (answers->runDialog(&dialog) == QDialog::Accepted) {
        CalibrationRecord record = dialog.calibration();
        record.width = qMax(0, drawnSize.width());
        record.height = qMax(0, drawnSize.height());
        // A calibration that could not be stored has been reported, not saved.
        // It is no step of the page's history: only the selector's bin deletes it.
        if (calibrations->addAccount(record, true))
            statusRow->notify(tr("已保存标定：%1").arg(dialog.calibration().name));
    }
}

void CalibrationFlow::calibrationChosen(double scale)
{
    const AccountItem *chosen = calibrations->accountInUse();
    if (!chosen || chosen->scale() != scale) {
        settings->clearCalibration();
        emit changed();
        return;
    }
    const CalibrationRecord record = chosen->record();
    int width = record.width;
    int height = record.height;
    // Stored without a size: taken as made at the resolution in use now.
    if (width <= 0 && camera->isCameraOpen()) {
        width = camera->frameWidth();
        height = camera->frameHeight();
    }
    settings->setCalibration(scale, width, record.name, height, calibrationUnitCode(record.unit));
    emit changed();
}

void CalibrationFlow::unitChosen(const QString &text)
{
    const int code = displayUnitCode(text);
    if (code == UnitNone)
        return;
    settings->setUnit(code);
    emit changed();
}
