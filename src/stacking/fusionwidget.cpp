/*
 * Runs the panel where the user picks a focus series: two sliders for its ends, a step, a wait and
 * the alignment options. Slider handlers copy each value into a text field, ask for the lens to
 * move there and recompute the frame count from those fields. The start button either sends the
 * choice out as a FusionData or, during a series, asks for a stop. The series reports back through
 * setStartEnabled() and setProgress(), and the flag seriesRunning decides what the button and the
 * count do meanwhile.
 */
#include "stacking/fusionwidget.h"

#include "panels/panelcontrols.h"
#include "settings/settingsstore.h"
#include "ui_fusionwidget.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

FusionWidget::FusionWidget(QWidget *parent) : QWidget(parent), ui(new Ui::FusionWidget)
{
    ui->setupUi(this);
    styleSliders(this);
    wheelNeedsFocus(this);
    // Restored before toggled is connected, so loading the stored choice does not write it back.
    ui->alignBox->setChecked(readAlignFrames());
    connect(ui->alignBox, &QCheckBox::toggled, this, [this](bool on) {
        QString error;
        if (!writeAlignFrames(on, &error))
            emit choiceNotStored(error);
    });
    ui->cropBox->setChecked(readCropToCommonArea());
    connect(ui->cropBox, &QCheckBox::toggled, this, [this](bool on) {
        QString error;
        if (!writeCropToCommonArea(on, &error))
            emit choiceNotStored(error);
    });
}

FusionWidget::~FusionWidget() = default;

void FusionWidget::setFocusReader(std::function<int()> reader)
{
    focusReader = std::move(reader);
}

int FusionWidget::readFocus() const
{
    // Without a reader the answer is -1.
    return focusReader ? focusReader() : -1;
}

void FusionWidget::setSliders(int value)
{
    ui->horizontalSlider->setValue(value);
    ui->horizontalSlider_2->setValue(value);
}

void FusionWidget::setFocusRange(int minimum, int maximum, int step)
{
    // An empty or reversed range leaves the controls as they were.
    if (maximum <= minimum)
        return;
    step = std::max(1, step);
    {
        // Quietly: a range that moves a slider must not move the lens.
        const QSignalBlocker quietStart(ui->horizontalSlider), quietEnd(ui->horizontalSlider_2),
            quietStep(ui->spinBox_3);
        for (QSlider *slider : {ui->horizontalSlider, ui->horizontalSlider_2}) {
            slider->setRange(minimum, maximum);
            slider->setSingleStep(step);
        }
        ui->spinBox_3->setSingleStep(step);
        // The upper limit is the largest multiple of step within 99, but at least step itself: 7
        // gives 98, while 120 gives 0 from the division and so 120.
        ui->spinBox_3->setRange(step, std::max(step, 99 / step * step));
    }
    // The blocked signals kept the slider handlers from running, so the texts the count is read
    // from are refreshed here.
    ui->lineEdit_2->setText(QString::number(ui->horizontalSlider->value()));
    ui->lineEdit_3->setText(QString::number(ui->horizontalSlider_2->value()));
    updateCaptureCount();
}

void FusionWidget::setSeriesChoice(int start, int end, int step)
{
    const auto holds = [](const auto *control, int value) {
        return value >= control->minimum() && value <= control->maximum();
    };
    // All three are checked before any is set: a choice that does not fit the current ranges is
    // dropped whole, not clamped. The ranges must therefore be set first.
    if (!holds(ui->horizontalSlider, start) || !holds(ui->horizontalSlider_2, end) || !holds(ui->spinBox_3, step))
        return;
    ui->spinBox_3->setValue(step);
    ui->horizontalSlider->setValue(start);
    ui->horizontalSlider_2->setValue(end);
    // The series starts where it started before.
    lastMovedEnd = false;
}

int FusionWidget::startChoice() const
{
    return ui->horizontalSlider->value();
}

int FusionWidget::endChoice() const
{
    return ui->horizontalSlider_2->value();
}

int FusionWidget::stepChoice() const
{
    return ui->spinBox_3->value();
}

void FusionWidget::setStartEnabled(bool on)
{
    // A click on stop disabled the button; both the start and the end of a series make it usable
    // again.
    ui->pushButton->setEnabled(true);
    // Taken before the flag is overwritten. The flag must then be false before the count is
    // updated, or the count would not be written.
    const bool ended = on && seriesRunning;
    seriesRunning = !on;
    if (ended)
        updateCaptureCount();
    ui->pushButton->setText(on ? tr("开始") : tr("停止"));
    ui->lineEdit_4->setText(QStringLiteral("0"));
}

void FusionWidget::setProgress(int n)
{
    // FocusSeries sends 0 as the first frame goes to the worker, then the number of finished
    // steps.
    ui->lineEdit_4->setText(QString::number(n));
}

bool FusionWidget::alignFrames() const
{
    return ui->alignBox->isChecked();
}

bool FusionWidget::cropToCommonArea() const
{
    return ui->alignBox->isChecked() && ui->cropBox->isChecked();
}

void FusionWidget::updateCaptureCount()
{
    // toInt() gives 0 for an empty or non-numeric text.
    int a = ui->lineEdit_2->text().toInt();
    const int b = ui->lineEdit_3->text().toInt();
    const int d = ui->spinBox_3->value();
    // One frame at the start plus one per step, a short last step included: 0 to 10 by 4 passes 4,
    // 8 and 12, giving 4.
    int count = 1;
    if (d > 0) {
        if (a < b) {
            do {
                ++count;
                a += d;
            } while (a < b);
        } else if (a > b) {
            do {
                ++count;
                a -= d;
            } while (a > b);
        }
    }
    // The shown count belongs to the running series, so it stays; setStartEnabled() recomputes it
    // at the end.
    if (seriesRunning) {
        emit nextSeriesChanged(tr("下次合成生效"));
        return;
    }
    ui->lineEdit->setText(QString::number(count));
}

void FusionWidget::retranslate()
{
    // The form puts the count back to "1", and the button to "开始".
    ui->retranslateUi(this);
    if (seriesRunning)
        ui->pushButton->setText(tr("停止"));
}

void FusionWidget::on_horizontalSlider_valueChanged(int value)
{
    // Remembers which end the lens was last sent to, since the next series starts from there.
    lastMovedEnd = false;
    ui->lineEdit_2->setText(QString::number(value));
    emit changeFocus(value);
    updateCaptureCount();
}

void FusionWidget::on_horizontalSlider_2_valueChanged(int value)
{
    lastMovedEnd = true;
    ui->lineEdit_3->setText(QString::number(value));
    emit changeFocus(value);
    updateCaptureCount();
}

void FusionWidget::on_spinBox_3_valueChanged(int)
{
    updateCaptureCount();
}

void FusionWidget::on_pushButton_2_clicked()
{
    // The slider clamps the -1 of a closed camera to 0.
    ui->horizontalSlider->setValue(readFocus());
}

void FusionWidget::on_pushButton_3_clicked()
{
    ui->horizontalSlider_2->setValue(readFocus());
}

void FusionWidget::on_pushButton_clicked()
{
    if (seriesRunning) {
        // The step in flight still reports; one stop is enough.
        ui->pushButton->setEnabled(false);
        emit stopFusion();
        return;
    }
    FusionData request;
    const int first = ui->horizontalSlider->value();
    const int second = ui->horizontalSlider_2->value();
    if (first == second) {
        emit seriesRefused(tr("起点与终点相同"));
        return;
    }
    // Starting at the slider moved last spares the lens a trip across the range. With sliders at
    // 10 and 50, step 5 and the second moved last, the series runs from 50 to 10 with step -5.
    request.start = lastMovedEnd ? second : first;
    request.end = lastMovedEnd ? first : second;
    request.step = ui->spinBox_3->value();
    if (request.start > request.end)
        request.step = -request.step;
    request.waitMs = ui->spinBox_4->value();
    emit startFusion(request);
}

void FusionWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
