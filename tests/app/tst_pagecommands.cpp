// The commands on the current page on their own, without the window: the items'
// menu asks before it deletes, the open button makes the picture a page, the
// save button saves the current one.
#include "app/pagecommands.h"
#include "imaging/pictureio.h"
#include "measure/mainscene.h"
#include "measure/measuresettings.h"
#include "page/pagefiles.h"
#include "page/pagetabs.h"
#include "page/showwidget.h"
#include "page/useranswers.h"
#include "pagehelpers.h"
#include "testregistry.h"
#include "workdir.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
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
    QStringList openAnswers;

    QMessageBox::StandardButton question(const QString &title, const QString &question,
                                         QMessageBox::StandardButton) override
    {
        asked << title + "|" + question;
        return answer;
    }
    QString askOpenFileName(const QString &, const QString &, const QString &) override
    {
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
};

struct Commands {
    MeasureSettings settings;  // outlives the pages that read it
    QMenu itemMenu;
    QWidget window;
    QTabWidget *tabs = new QTabWidget(&window);
    // In the window: a save button explicitly hidden does not save.
    QPushButton open{&window}, save{&window}, saveLive{&window}, quickSave{&window}, capture{&window},
        exportCsv{&window};
    QAction exportAnnotated{nullptr}, results{nullptr};
    Answers answers;
    PageTabs pages{tabs, &itemMenu, &settings, nullptr, &answers};
    PageFiles files{&answers, &window, &pages};
    PageCommands commands{{&open, &save, &saveLive, &quickSave, &capture, &exportCsv, &exportAnnotated, &results},
                          &itemMenu,
                          &pages,
                          &files,
                          &answers,
                          nullptr};

    QAction *menuEntry(const QString &text) const
    {
        for (QAction *a : itemMenu.actions())
            if (a->text() == text)
                return a;
        qFatal("no menu entry %s", qPrintable(text));
    }
};
}  // namespace

class TestPageCommands : public QObject
{
    Q_OBJECT
    WorkDir work;

private slots:
    void initTestCase() { registerCommonTypes(); }
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    // The menu's entries delete on the current page, each after its question;
    // No keeps everything.
    void itemMenuAsksBeforeDeleting()
    {
        Commands c;
        ShowWidget *page = c.pages.openStill("a.png");
        page->setPixmap(QPixmap::fromImage(grey({400, 300})));
        page->measureScene()->fromJson(twoLines);
        QCOMPARE(list(page)->count(), 2);

        c.answers.answer = QMessageBox::No;
        c.menuEntry("删除所有")->trigger();
        QCOMPARE(c.answers.asked, QStringList{"|确认要删除所有吗"});
        QCOMPARE(list(page)->count(), 2);

        c.answers.answer = QMessageBox::Yes;
        c.menuEntry("删除所有")->trigger();
        QCOMPARE(list(page)->count(), 0);
        c.menuEntry("删除")->trigger();
        QCOMPARE(c.answers.asked.last(), QString("|确认要删除吗"));
    }

    // The open button makes the chosen picture the current page and says it is done;
    // cancelled, nothing happens.
    void openButtonMakesAPage()
    {
        Commands c;
        QString error;
        QVERIFY2(writePicture(grey({64, 48}), work.filePath("a.png"), 100, &error), qPrintable(error));
        QSignalSpy done(&c.commands, &PageCommands::done);

        c.open.click();
        QCOMPARE(done.count(), 0);
        QVERIFY(c.pages.pages().isEmpty());

        c.answers.openAnswers << work.filePath("a.png");
        c.open.click();
        QCOMPARE(done.count(), 1);
        QCOMPARE(c.pages.pages().size(), 1);
        QCOMPARE(c.pages.current()->picture().size(), QSize(64, 48));
        QCOMPARE(c.tabs->tabText(0), QString("a.png"));
    }

    // A still page's save button saves the modified page and is then disabled.
    void saveButtonSavesTheCurrentPage()
    {
        Commands c;
        QString error;
        QVERIFY2(writePicture(grey({64, 48}), work.filePath("a.png"), 100, &error), qPrintable(error));
        c.answers.openAnswers << work.filePath("a.png");
        c.open.click();
        ShowWidget *page = c.pages.current();
        page->measureScene()->fromJson(twoLines);
        page->setModified(true);
        c.save.setEnabled(true);
        QSignalSpy done(&c.commands, &PageCommands::done);

        c.save.click();
        QCOMPARE(done.count(), 1);
        QVERIFY(!page->isModified());
        QVERIFY(!c.save.isEnabled());
    }
};
ZORVAT_TEST(TestPageCommands)
#include "tst_pagecommands.moc"
