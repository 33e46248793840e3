/*
 * Keeps two zoom selectors and the current page in step, in both directions. A choice in a combo
 * goes to the page through zoomChosen() or fitChosen(); showFitChoice() brings the page's state
 * back, with the combo's signals blocked so that it does not return as a new choice. The still
 * pages' combo holds zoom steps first and fit modes after them, and zoomSteps marks the border.
 */
#include "app/zoomchoice.h"

#include "app/combowidth.h"
#include "page/pagetabs.h"
#include "page/showwidget.h"

#include <QComboBox>
#include <QEvent>
#include <QPointer>

namespace {
// A fit mode is the index of its entry in the fit combo, 0 to 2.
constexpr int fitModes = 3;
}

ZoomChoice::ZoomChoice(QComboBox *theZoom, QComboBox *theFit, PageTabs *thePages, QObject *parent)
    : QObject(parent), zoom(theZoom), fit(theFit), pages(thePages)
{
    // Must be counted before the fit modes are appended, or they would pass for zoom steps.
    zoomSteps = theZoom->count();
    for (int mode = 0; mode < fitModes; ++mode)
        theZoom->addItem(theFit->itemText(mode), mode);
    connect(theZoom, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ZoomChoice::zoomChosen);
    connect(theFit, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ZoomChoice::fitChosen);
    // Choosing the entry already shown applies it again (a fit after zooming).
    connect(theZoom, QOverload<int>::of(&QComboBox::activated), this, &ZoomChoice::zoomChosen);
    connect(theFit, QOverload<int>::of(&QComboBox::activated), this, &ZoomChoice::fitChosen);
    connect(pages, &PageTabs::pageAdded, this, &ZoomChoice::attach);
    connect(pages, &PageTabs::currentPageChanged, this, &ZoomChoice::showFitChoice);
    zoom->installEventFilter(this);
    fitToEntries();
}

void ZoomChoice::attach(ShowWidget *page)
{
    // Guards the lambda against a page that is already deleted.
    QPointer<ShowWidget> source = page;
    // The live page zooms with Ctrl and the wheel, not through the combo.
    connect(page, &ShowWidget::wheelAdd, this, [this, source](bool down) {
        if (source && !source->isLive())
            wheelStep(down);
    });
}

void ZoomChoice::zoomChosen(int index)
{
    if (index < 0)
        return;
    ShowWidget *page = pages->current();
    // Only the fit entries were given data, their mode; an entry without data is read as a
    // percentage.
    const QVariant mode = zoom->itemData(index);
    if (mode.isValid()) {
        if (page && !page->isLive())
            page->setFitMode(mode.toInt());
        return;
    }
    if (page && !page->isLive()) {
        // The text must be a bare number: "150" gives 1.5.
        page->setZoomLevel(zoom->itemText(index).toDouble() / 100);
        showFitChoice();
    }
}

void ZoomChoice::fitChosen(int index)
{
    if (ShowWidget *page = pages->current())
        page->setFitMode(index);
}

void ZoomChoice::showFitChoice()
{
    ShowWidget *page = pages->current();
    if (!page)
        return;
    if (page->isLive()) {
        const QSignalBlocker blocker(fit);
        const int mode = page->fitChoice();
        // With -1 no entry is selected, and the placeholder shows instead.
        fit->setCurrentIndex(mode >= 0 && mode < fitModes ? mode : -1);
        // A zoom of its own names its percentage instead of going blank.
        fit->setPlaceholderText(QString::number(qRound(page->liveZoom() * 100)) + QLatin1Char('%'));
        return;
    }
    // The page already shows what the combo then names.
    const QSignalBlocker blocker(zoom);
    const int mode = page->fitChoice();
    if (mode >= 0 && mode < fitModes)
        zoom->setCurrentIndex(zoom->findData(mode));
    else
        zoom->setCurrentText(QString::number(page->zoomLevel() * 100, 'g', 6));
}

void ZoomChoice::wheelStep(bool down)
{
    // From one step to its neighbour; at either end nothing happens. Setting the index runs
    // zoomChosen(), which zooms the page.
    const int index = zoom->currentIndex();
    if (index >= 0 && index < zoomSteps) {
        if (down && index > 0)
            zoom->setCurrentIndex(index - 1);
        else if (!down && index < zoomSteps - 1)
            zoom->setCurrentIndex(index + 1);
        return;
    }
    ShowWidget *page = pages->current();
    const double shown = page ? page->zoomLevel() * 100 : 100;
    // The steps must rise. With 50, 100 and 200 and a picture shown at 120, down keeps the last
    // smaller step, 100, and up stops at the first larger one, 200.
    int next = down ? 0 : zoomSteps - 1;
    for (int i = 0; i < zoomSteps; ++i) {
        const double step = zoom->itemText(i).toDouble();
        // The margin absorbs rounding: 1.1 * 100 comes out slightly above 110 and must not count
        // 110 as a smaller step.
        if (down && step < shown - 1e-9)
            next = i;
        if (!down && step > shown + 1e-9) {
            next = i;
            break;
        }
    }
    zoom->setCurrentIndex(next);
}

void ZoomChoice::retranslate()
{
    // Copies the fit combo's texts, which must be in the new language already. The modes in the
    // item data stay.
    for (int mode = 0; mode < fitModes; ++mode)
        zoom->setItemText(zoomSteps + mode, fit->itemText(mode));
    fitToEntries();
}

void ZoomChoice::fitToEntries()
{
    fitToLongestEntry(zoom);
    fitToLongestEntry(fit);
}

bool ZoomChoice::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}
