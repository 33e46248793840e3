#pragma once
// The zoom selectors of the toolbar: on still pages one combo with the zoom
// steps and then the fit modes, on the live page a combo of fit modes only.
// Each names what the current page shows; the wheel over a still picture steps
// through the zoom steps.
#include <QObject>
#include <functional>

class QComboBox;
class PageTabs;
class ShowWidget;

class ZoomChoice : public QObject
{
    Q_OBJECT
public:
    // `zoom` holds the zoom steps; the fit modes of `fit` are appended to it.
    ZoomChoice(QComboBox *zoom, QComboBox *fit, PageTabs *pages, QObject *parent = nullptr);

    // The combo of the current page names its fit mode, or its zoom after a zoom.
    void showFitChoice();
    // One zoom step down or up; a fitted picture steps to the next step below or
    // above its zoom.
    void wheelStep(bool down);

protected:
    // The texts it built follow the interface language.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A new page: its wheel steps the zoom while it is current and still.
    void attach(ShowWidget *page);
    void zoomChosen(int index);
    // The fit modes' texts after a language switch.
    void retranslate();
    // The selectors keep room for their longest entry in either language ("FitWindow").
    void fitToEntries();
    void fitChosen(int index);

    QComboBox *zoom;
    QComboBox *fit;
    PageTabs *pages;
    int zoomSteps = 0;  // zoom combo entries before its fit modes
};
