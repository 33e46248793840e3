// The page file commands on their own, with the user's answers given by the
// test: opening a picture as a page, the folder offered by the next dialog, and
// the quick save's name from the clock with its short lock-out.
#include "measure/measuresettings.h"
#include "page/pagefiles.h"
#include "page/pagetabs.h"
#include "imaging/pictureio.h"
#include "page/showwidget.h"
#include "page/useranswers.h"
#include "pagehelpers.h"
#include "settings/settingsstore.h"
#include "testregistry.h"
#include "workdir.h"

#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace {
class Answers : public UserAnswers
{
public:
    Answers() : UserAnswers(nullptr) { }
    QStringList openAnswers;  // the next answer each; none: cancelled
    QStringList dialogs;      // "caption|dir|filter"
    QStringList told;         // "title|text"
    QDateTime clock = QDateTime(QDate(2019, 7, 15), QTime(14, 5, 9, 123));

    void information(const QString &title, const QString &text) override { told << title + "|" + text; }
    QString askOpenFileName(const QString &caption, const QString &dir, const QString &filter) override
    {
        dialogs << caption + "|" + dir + "|" + filter;
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QDateTime currentTime() const override { return clock; }
};

struct Files {
    MeasureSettings settings;  // outlives the pages that read it
    QWidget window;
    QTabWidget *tabs = new QTabWidget(&window);
    Answers answers;
    PageTabs pages{tabs, nullptr, &settings, nullptr, &answers};
    PageFiles files{&answers, &window, &pages};

    // Of the pages made.
    QStringList titles() const
    {
        QStringList list;
        for (int i = 0; i < tabs->count(); ++i)
            list << tabs->tabText(i);
        return list;
    }
};
}  // namespace

class TestPageFileCommands : public QObject
{
    Q_OBJECT
    WorkDir work;
    QString path(const QString &name) const { return work.filePath(name); }

private slots:
    void initTestCase() { registerCommonTypes(); }
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    // Only a picture makes a page; a refused file is told with its reason. The
    // folder of any file chosen is the next dialog's and is stored.
    void openingAPicture_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("opened");
        QTest::newRow("picture") << "a.png" << true;
        QTest::newRow("not a picture") << "notes.png" << false;
        QTest::newRow("cancelled") << QString() << false;
    }
    void openingAPicture()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, opened);
        QString error;
        QVERIFY(QDir(work.path()).mkdir("pics"));
        QVERIFY(writePicture(grey({64, 48}), path("pics/a.png"), 100, &error));
        QFile notes(path("pics/notes.png"));
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("not a picture") > 0);
        notes.close();

        const QString before = readFilePath();
        Files f;
        if (!chosen.isEmpty())
            f.answers.openAnswers << path("pics/" + chosen);
        QCOMPARE(f.files.open(), opened);
        QCOMPARE(f.tabs->count(), opened ? 1 : 0);
        if (opened) {
            QCOMPARE(f.titles(), QStringList{chosen});
            auto *page = qobject_cast<ShowWidget *>(f.tabs->currentWidget());
            QCOMPARE(page->picture().size(), QSize(64, 48));
            QCOMPARE(page->currentFilePath(), path("pics/a.png"));
        }
        QCOMPARE(f.answers.told.size(), !opened && !chosen.isEmpty() ? 1 : 0);
        if (!f.answers.told.isEmpty())
            QVERIFY2(f.answers.told.first().startsWith("提醒|无法打开图片："
                                                       + QDir::toNativeSeparators(path("pics/notes.png"))),
                     qPrintable(f.answers.told.first()));

        f.files.open();  // cancelled
        const QString offered = chosen.isEmpty() ? before : path("pics/");
        QCOMPARE(f.answers.dialogs.last().section('|', 1, 1), offered);
        QCOMPARE(readFilePath(), offered);
    }

    void quickSaveIsNamedByTheClockAndLocksTheWindowBriefly()
    {
        Files f;
        QVERIFY(QDir(work.path()).mkdir("shots"));
        f.settings.setDrawProperty(QuickSavePath, path("shots"));
        ShowWidget live(nullptr, true);
        QSignalSpy requested(&live, &ShowWidget::captureRequested);

        f.files.quickSave(&live);
        QCOMPARE(live.pendingSave(), path("shots/20190715_140509_123.jpg"));
        QCOMPARE(requested.count(), 1);
        QVERIFY(f.files.isQuickSaveLocked());
        QVERIFY(!f.window.isEnabled());
        QVERIFY(QApplication::overrideCursor());
        QTRY_VERIFY(f.window.isEnabled());
        QVERIFY(!f.files.isQuickSaveLocked());
        QVERIFY(!QApplication::overrideCursor());

        ShowWidget still(nullptr, false);
        f.files.quickSave(&still);  // a still page has no frames to save
        QVERIFY(f.window.isEnabled());
        QCOMPARE(still.pendingSave(), QString());
    }
};
ZORVAT_TEST(TestPageFileCommands)
#include "tst_pagefilecommands.moc"
