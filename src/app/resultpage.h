#pragma once
// The page a stacking flow shows its result on: the flows know no pages, one
// is opened on a flow's first result and keeps showing its results
// there until the flow ends; from then on it is an ordinary page.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>

class PageTabs;
class ShowWidget;

class ResultPage : public QObject
{
    Q_OBJECT
public:
    ResultPage(PageTabs *pages, QObject *parent);

    // Follows `flow`: its resultShown() and its ended().
    template <class Flow> void follow(Flow *flow)
    {
        connect(flow, &Flow::resultShown, this, &ResultPage::show);
        connect(flow, &Flow::ended, this, &ResultPage::release);
    }

    // The page, made first when there is none (or the user closed it).
    void show(const QImage &picture);
    // The flow ended: the page stays, as an ordinary one.
    void release() { page.clear(); }
    ShowWidget *current() const;

signals:
    // The user closed the page while the flow went on.
    void closed();

private:
    PageTabs *pages;
    QPointer<ShowWidget> page;
};
