/*
 * Keeps the list of pages in the tab widget itself and adds only a guarded pointer to the live
 * page and a counter for untitled names. openStill() and openLive() both end in add(), which
 * announces the page, inserts its tab and hands it the settings. close() runs the other way:
 * question, pageClosing, removal, pageClosed, deferred deletion. Slots can run in the middle of
 * either, so the order of the steps matters.
 */
#include "page/pagetabs.h"

#include "page/showwidget.h"
#include "page/useranswers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

PageTabs::PageTabs(QTabWidget *theTabs, QMenu *theItemMenu, MeasureSettings *theSettings, MyCamera *theCamera,
                   UserAnswers *theAnswers, QObject *parent)
    : QObject(parent),
      tabs(theTabs),
      itemMenu(theItemMenu),
      settings(theSettings),
      camera(theCamera),
      answers(theAnswers)
{
    setObjectName(QStringLiteral("pageTabs"));
    // After the last tab is removed the index is -1, pageAt() finds no widget, and listeners
    // receive a null page.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) { emit currentPageChanged(pageAt(index)); });
    connect(tabs, &QTabWidget::tabCloseRequested, this, &PageTabs::close);
    tabs->installEventFilter(this);
}

ShowWidget *PageTabs::current() const
{
    return qobject_cast<ShowWidget *>(tabs->currentWidget());
}

ShowWidget *PageTabs::live() const
{
    return livePage.data();
}

ShowWidget *PageTabs::pageAt(int index) const
{
    return qobject_cast<ShowWidget *>(tabs->widget(index));
}

QList<ShowWidget *> PageTabs::pages() const
{
    QList<ShowWidget *> list;
    for (int i = 0; i < tabs->count(); ++i) {
        if (ShowWidget *page = pageAt(i))
            list.append(page);
    }
    return list;
}

ShowWidget *PageTabs::openStill(const QString &title)
{
    auto *page = new ShowWidget(itemMenu, false, tabs);
    add(page, title);
    return page;
}

ShowWidget *PageTabs::openLive(const QString &name)
{
    // A second call makes no new page: it brings the existing one to the front and renames its
    // tab.
    if (livePage) {
        const int index = tabs->indexOf(livePage);
        tabs->setCurrentIndex(index);
        tabs->setTabText(index, name);
        return livePage;
    }
    auto *page = new ShowWidget(itemMenu, true, tabs);
    page->setCamera(camera);
    // Set before add(), so slots called from there already find the page through live().
    livePage = page;
    add(page, name);
    return page;
}

void PageTabs::add(ShowWidget *page, QString title)
{
    if (title.isEmpty()) {
        // Numbers start at "Tab0*" and only rise, so closing a page does not free its name.
        title = "Tab" + QString::number(untitled) + "*";
        ++untitled;
        // Quietly: the star is already in the title.
        const QSignalBlocker blocker(page);
        page->setModified(true);
    }
    // Announced first, so that listeners are connected to the page before inserting and selecting
    // the tab emits currentPageChanged.
    emit pageAdded(page);
    tabs->setCurrentIndex(tabs->addTab(page, title));
    page->setMeasureSettings(settings);
}

bool PageTabs::close(int index)
{
    ShowWidget *page = pageAt(index);
    if (!page)
        return false;
    if (page->isModified()
        && answers->question("提醒", "修改尚未保存，确定要退出吗？", QMessageBox::No) != QMessageBox::Yes)
        return false;
    emit pageClosing(page);
    // Cleared before the tab goes, so slots run by the removal no longer see this page as live.
    if (page == livePage)
        livePage.clear();
    // The index is looked up again because tabs may have moved during the question or the
    // pageClosing slots. removeTab() does not delete the page; deleteLater() does, once control is
    // back in the event loop.
    tabs->removeTab(tabs->indexOf(page));
    emit pageClosed();
    page->deleteLater();
    return true;
}

bool PageTabs::eventFilter(QObject *watched, QEvent *event)
{
    // Qt gives a tab's close button its tool tip only when the tab is added.
    if (watched == tabs && event->type() == QEvent::LanguageChange) {
        QTabBar *bar = tabs->tabBar();
        // The style decides on which side the close button sits, so both are tried; a side without
        // one gives null.
        for (int i = 0; i < bar->count(); ++i)
            for (auto side : {QTabBar::LeftSide, QTabBar::RightSide})
                if (QWidget *button = bar->tabButton(i, side))
                    button->setToolTip(QCoreApplication::translate("CloseButton", "Close Tab"));
    }
    return QObject::eventFilter(watched, event);
}
