#pragma once
#include "common/types.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class FusionWidget;
}

// The focus-series panel: start and end focus, step, wait, the expected frame
// count and the progress of the running series. The sliders move the camera's
// focus (changeFocus) so the user sees each end of the range; the series starts
// at the slider moved last, so the lens does not have to travel first.
class FusionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FusionWidget(QWidget *parent = nullptr);
    ~FusionWidget() override;

    // Where "设置起点" and "设置终点" read the camera's focus (-1 when closed).
    void setFocusReader(std::function<int()> reader);

    void setSliders(int value);
    // The camera's focus travel and step: the sliders cover it, the step is a
    // whole number of the camera's steps.
    void setFocusRange(int minimum, int maximum, int step);
    // Start, end and step of a series chosen before; values the controls cannot
    // hold change nothing.
    void setSeriesChoice(int start, int end, int step);
    // The start and end sliders and the step as they stand.
    int startChoice() const;
    int endChoice() const;
    int stepChoice() const;
    // Start button on (idle) or, while a series runs, "停止" (stopFusion); the
    // progress reads "0". While a series runs the count field keeps that series'
    // count: changes apply to the next series, and say so (nextSeriesChanged).
    void setStartEnabled(bool on);
    void setProgress(int n);
    // "自动对齐": whether the series registers its frames; remembered in the settings.
    bool alignFrames() const;
    // "裁剪到共同区域": whether a registered series' result keeps only the area
    // every frame covered; remembered in the settings.
    bool cropToCommonArea() const;
    void updateCaptureCount();
    void retranslate();

signals:
    void startFusion(FusionData data);
    // "自动对齐" could not be stored; `reason` is the file's error.
    void choiceNotStored(const QString &reason);
    // "停止" pressed during a series.
    void stopFusion();
    // Start pressed on a range the series cannot run: a note for the status row.
    void seriesRefused(const QString &note);
    void changeFocus(int value);
    // The range or step changed during a series: a note for the status row.
    void nextSeriesChanged(const QString &note);

protected:
    // Texts built in code follow the interface language.
    void changeEvent(QEvent *event) override;

private slots:
    void on_horizontalSlider_valueChanged(int value);
    void on_horizontalSlider_2_valueChanged(int value);
    void on_spinBox_3_valueChanged(int value);
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_clicked();

private:
    int readFocus() const;

    std::unique_ptr<Ui::FusionWidget> ui;
    bool lastMovedEnd = false;
    bool seriesRunning = false;
    std::function<int()> focusReader;
};
