#include "app/resultpage.h"

#include "page/pagetabs.h"
#include "page/showwidget.h"

#include <QPixmap>

ResultPage::ResultPage(PageTabs *thePages, QObject *parent) : QObject(parent), pages(thePages)
{
    // Forgotten at once: the page is deleted later, and a next result makes a new one.
    connect(pages, &PageTabs::pageClosing, this, [this](ShowWidget *closing) {
        if (!closing || closing != page)
            return;
        page.clear();
        emit closed();
    });
}

void ResultPage::show(const QImage &picture)
{
    if (!page)
        page = pages->openStill();
    if (page)
        page->setPixmap(QPixmap::fromImage(picture));
}

ShowWidget *ResultPage::current() const
{
    return page.data();
}
