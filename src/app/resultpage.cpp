#include "app/resultpage.h"

#include "page/showwidget.h"

#include <QPixmap>

ResultPage::ResultPage(std::function<ShowWidget *()> make, QObject *parent) : QObject(parent), makePage(std::move(make))
{
}

void ResultPage::show(const QImage &picture)
{
    if (!page && makePage)
        page = makePage();
    if (page)
        page->setPixmap(QPixmap::fromImage(picture));
}

bool ResultPage::forget(ShowWidget *closed)
{
    if (!closed || closed != page)
        return false;
    page.clear();
    return true;
}

ShowWidget *ResultPage::current() const
{
    return page.data();
}
