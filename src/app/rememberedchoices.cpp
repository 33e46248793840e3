/*
 * Stores the user's selections as they are made and puts them back on request. The constructor
 * connects the selectors to store(), which writes one key at a time. restore() sets the selectors
 * from the stored values with a flag raised, so the signals it causes are not written again. The
 * resolution reaches the camera separately, through applyResolution(), which needs an open one.
 */
#include "app/rememberedchoices.h"

#include "calibration/calibratecombobox.h"
#include "camera/mycamera.h"
#include "stacking/fusionwidget.h"
#include "platform/cameracontrols.h"
#include "settings/settingsstore.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {
// These are the names in the settings file: after renaming one, the value saved under the old name
// is no longer found.
const QString calibrationKey = QStringLiteral("calibration");
const QString unitKey = QStringLiteral("unit");
const QString resolutionKey = QStringLiteral("resolution");
const QString startKey = QStringLiteral("fusionStart");
const QString endKey = QStringLiteral("fusionEnd");
const QString stepKey = QStringLiteral("fusionStep");
}  // namespace

RememberedChoices::RememberedChoices(CaliBrateComboBox *theCalibrations, QComboBox *theUnit, QComboBox *theResolution,
                                     FusionWidget *theSeries, MyCamera *theCamera, QObject *parent)
    : QObject(parent),
      calibrations(theCalibrations),
      unit(theUnit),
      resolution(theResolution),
      series(theSeries),
      camera(theCamera)
{
    connect(theCalibrations, &CaliBrateComboBox::calibrateChange, this, [this] {
        // With no calibration in use an empty name is stored, which restore() skips.
        const AccountItem *inUse = this->calibrations->accountInUse();
        store(calibrationKey, inUse ? inUse->text() : QString());
    });
    connect(theUnit, &QComboBox::currentTextChanged, this, [this](const QString &text) { store(unitKey, text); });
    // The index is -1 when the list is emptied; ignoring it keeps the stored choice.
    connect(theResolution, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0)
            store(resolutionKey, index);
    });
    connect(theSeries, &FusionWidget::startFusion, this, &RememberedChoices::storeSeries);
}

void RememberedChoices::restore()
{
    restoring = true;
    const QString name = readRememberedText(calibrationKey);
    for (int row = 0; !name.isEmpty() && row < calibrations->accountCount(); ++row) {
        // The first calibration of that name wins. If none has it, the selection stays as it is.
        if (AccountItem *account = calibrations->accountAt(row); account && account->text() == name) {
            calibrations->showAccount(account);
            break;
        }
    }
    const int unitIndex = unit->findText(readRememberedText(unitKey));
    if (unitIndex >= 0)
        unit->setCurrentIndex(unitIndex);
    const int index = readRememberedInt(resolutionKey, 0, resolution->count() - 1, -1);
    if (index >= 0) {
        // Only shown: sending it now would go to no camera.
        const QSignalBlocker blocker(resolution);
        resolution->setCurrentIndex(index);
    }
    // All three values are needed: with one of them missing (-1), the series keeps its present
    // settings.
    const int start = readRememberedInt(startKey, 0, 1 << 20, -1);
    const int end = readRememberedInt(endKey, 0, 1 << 20, -1);
    const int step = readRememberedInt(stepKey, 1, 1 << 20, -1);
    if (start >= 0 && end >= 0 && step > 0) {
        // The sliders would move a lens there is none of yet.
        const QSignalBlocker blocker(series);
        series->setSeriesChoice(start, end, step);
    }
    restoring = false;
}

void RememberedChoices::applyResolution()
{
    const int index = resolution->currentIndex();
    // "1920*1080" splits into two parts; an entry of another form is not sent.
    const QStringList size = resolution->currentText().split(QLatin1Char('*'));
    if (index < 0 || size.size() != 2)
        return;
    // Asked for already: a camera that gives another size is not asked again.
    if (QSize(size.at(0).toInt(), size.at(1).toInt()) == camera->requestedFrameSize())
        return;
    camera->setCameraInfo(TypeResolution, index);
}

void RememberedChoices::store(const QString &key, const QVariant &value)
{
    // Putting back what is stored writes nothing.
    if (restoring)
        return;
    QString error;
    if (writeRemembered(key, value, &error)) {
        failureTold = false;
        return;
    }
    choiceNotStored(error);
}

void RememberedChoices::choiceNotStored(const QString &reason)
{
    if (failureTold)
        return;
    // Set before the signal, so a further failure while it is being handled is not announced
    // again.
    failureTold = true;
    emit writeFailed(settingsFilePath(), reason);
}

// Three separate writes; if all of them fail, failureTold holds the messages to one at most.
void RememberedChoices::storeSeries()
{
    // The sliders as they stand, not the series' direction.
    store(startKey, series->startChoice());
    store(endKey, series->endChoice());
    store(stepKey, series->stepChoice());
}
