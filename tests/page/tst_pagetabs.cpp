// The pages' tabs on their own: untitled pages, the current page, the single
// live page and closing, with the signals the flows follow.
#include "measure/measuresettings.h"
#include "page/pagetabs.h"
#include "page/showwidget.h"
#include "page/useranswers.h"
#include "testregistry.h"

#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

namespace {
class Answers : public UserAnswers
{
public:
    Answers() : UserAnswers(nullptr) { }
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QStringList asked;  // "title|text"

    QMessageBox::StandardButton question(const QString &title, const QString &text,
                                         QMessageBox::StandardButton) override
    {
        asked << title + "|" + text;
        return answer;
    }
};

struct Tabs {
    MeasureSettings settings;  // outlives the pages that read it
    QTabWidget widget;
    Answers answers;
    PageTabs pages{&widget, nullptr, &settings, nullptr, &answers};
};
}  // namespace

class TestPageTabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerCommonTypes(); }

    // Untitled pages are numbered and count as modified; each new page becomes
    // current, announced before its tab is there.
    void addingPages()
    {
        Tabs t;
        QSignalSpy current(&t.pages, &PageTabs::currentPageChanged);
        QList<int> tabsWhenAdded;
        connect(&t.pages, &PageTabs::pageAdded, this, [&](ShowWidget *) { tabsWhenAdded << t.widget.count(); });

        ShowWidget *named = t.pages.openStill("a.png");
        ShowWidget *first = t.pages.openStill();
        ShowWidget *second = t.pages.openStill();

        QCOMPARE(tabsWhenAdded, (QList<int>{0, 1, 2}));
        QCOMPARE(t.pages.pages(), (QList<ShowWidget *>{named, first, second}));
        QCOMPARE(t.widget.tabText(0), QString("a.png"));
        QCOMPARE(t.widget.tabText(1), QString("Tab0*"));
        QCOMPARE(t.widget.tabText(2), QString("Tab1*"));
        QVERIFY(!named->isModified());
        QVERIFY(first->isModified() && second->isModified());
        QCOMPARE(t.pages.current(), second);
        QCOMPARE(current.count(), 3);
        QCOMPARE(current.last().first().value<ShowWidget *>(), second);
        QCOMPARE(t.pages.pageAt(0), named);
        QVERIFY(!t.pages.live());

        t.widget.setCurrentIndex(0);
        QCOMPARE(current.last().first().value<ShowWidget *>(), named);
        QCOMPARE(t.pages.current(), named);
    }

    // There is one live page: opening it again makes it current and renames it.
    void oneLivePage()
    {
        Tabs t;
        QSignalSpy added(&t.pages, &PageTabs::pageAdded);
        ShowWidget *live = t.pages.openLive("Camera A");
        t.pages.openStill("a.png");
        QVERIFY(live->isLive());
        QCOMPARE(t.pages.live(), live);

        QCOMPARE(t.pages.openLive("Camera B"), live);
        QCOMPARE(added.count(), 2);
        QCOMPARE(t.pages.current(), live);
        QCOMPARE(t.widget.tabText(0), QString("Camera B"));
        QCOMPARE(t.widget.count(), 2);
    }

    // An unsaved page asks first; a closed page is announced in its tab, then
    // gone, and deleted later. Closing the live page leaves none.
    void closingPages()
    {
        Tabs t;
        ShowWidget *live = t.pages.openLive("Camera");
        QPointer<ShowWidget> untitled = t.pages.openStill();
        QSignalSpy closed(&t.pages, &PageTabs::pageClosed);
        QList<int> indexWhenClosing;
        connect(&t.pages, &PageTabs::pageClosing, this,
                [&](ShowWidget *page) { indexWhenClosing << t.widget.indexOf(page); });

        t.answers.answer = QMessageBox::No;
        QVERIFY(!t.pages.close(1));
        QCOMPARE(t.answers.asked, QStringList{"提醒|修改尚未保存，确定要退出吗？"});
        QCOMPARE(t.widget.count(), 2);
        QVERIFY(indexWhenClosing.isEmpty());

        t.answers.answer = QMessageBox::Yes;
        // The tab's close button asks the same.
        emit t.widget.tabCloseRequested(1);
        QCOMPARE(indexWhenClosing, QList<int>{1});
        QCOMPARE(closed.count(), 1);
        QCOMPARE(t.widget.count(), 1);
        QVERIFY(untitled);
        QTRY_VERIFY(!untitled);

        QVERIFY(t.pages.close(0));  // unmodified: no question
        QCOMPARE(t.answers.asked.size(), 2);
        QCOMPARE(indexWhenClosing, (QList<int>{1, 0}));
        QVERIFY(!t.pages.live());
        QVERIFY(!t.pages.current());
        QVERIFY(!t.pages.close(0));
        Q_UNUSED(live);
    }
};
ZORVAT_TEST(TestPageTabs)
#include "tst_pagetabs.moc"
