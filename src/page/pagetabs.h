#pragma once
// The pages in their tabs: still pages, untitled ones named "Tab<n>*", and the
// single live page on the camera. Opening and closing go through here; the
// flows follow the pages by its signals.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class MeasureSettings;
class MyCamera;
class QMenu;
class QTabWidget;
class ShowWidget;
class UserAnswers;

class PageTabs : public QObject
{
    Q_OBJECT
public:
    // The pages measure with `settings`; `itemMenu` is their items' menu; an
    // unsaved page asks `answers` before it closes.
    PageTabs(QTabWidget *tabs, QMenu *itemMenu, MeasureSettings *settings, MyCamera *camera, UserAnswers *answers,
             QObject *parent = nullptr);

    QTabWidget *tabWidget() const { return tabs; }
    MeasureSettings *measureSettings() const { return settings; }
    ShowWidget *current() const;
    ShowWidget *live() const;
    ShowWidget *pageAt(int index) const;
    QList<ShowWidget *> pages() const;

    // A new still page as the current tab; an empty title makes it "Tab<n>*", modified.
    ShowWidget *openStill(const QString &title = QString());
    // The live page, made on the camera when there is none; current, its tab named `name`.
    ShowWidget *openLive(const QString &name);
    // Adds a page made elsewhere as the current tab, titled as openStill() does.
    void add(ShowWidget *page, QString title);
    // Closes the tab at `index`, after asking when its page is unsaved; true when closed.
    bool close(int index);

signals:
    // Before the page's tab is added: the flows connect to it.
    void pageAdded(ShowWidget *page);
    void currentPageChanged(ShowWidget *page);
    // Still in its tab; deleted later.
    void pageClosing(ShowWidget *page);
    void pageClosed();

protected:
    // The tabs' close buttons follow the interface language.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTabWidget *tabs;
    QMenu *itemMenu;
    MeasureSettings *settings;
    MyCamera *camera;
    UserAnswers *answers;
    QPointer<ShowWidget> livePage;
    int untitled = 0;
};
