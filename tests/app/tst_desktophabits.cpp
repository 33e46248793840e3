// Habits users bring from other desktop programs: a list of recent files kept
// across starts, pictures dropped on the window, a key for every tool.
#include "app/recentfiles.h"
#include "app/toolkeys.h"
#include "app/zorvatplatform.h"
#include "measure/base.h"
#include "measure/graphicstext.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "imaging/pictureio.h"
#include "page/showwidget.h"
#include "pagehelpers.h"
#include "settings/settingsstore.h"
#include "testregistry.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QtTest>

namespace {
QStringList tabTitles(QWidget *w)
{
    QStringList titles;
    for (int i = 0; i < tabs(w)->count(); ++i)
        titles << tabs(w)->tabText(i);
    return titles;
}
// The entries of the recent files menu that name a file.
QList<QAction *> recentEntries(TestWindow &w)
{
    QList<QAction *> entries;
    for (QAction *a : w.recentFiles()->menu()->actions()) {
        if (!a->data().toString().isEmpty())
            entries << a;
    }
    return entries;
}
// A drag with `files` that enters `target` and is dropped there, as the window
// system delivers it; true when the drop was taken.
bool dropOn(QWidget *target, const QStringList &files)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &f : files)
        urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// The window shown and active (keys reach its shortcuts), with a still page.
ShowWidget *showActiveWithPage(TestWindow &w)
{
    w.resize(1400, 900);
    w.show();
    QApplication::setActiveWindow(&w);
    if (!QTest::qWaitForWindowActive(&w))
        return nullptr;
    auto *page = new ShowWidget(nullptr, false, tabs(&w));
    w.pageTabs()->add(page, "a.png");
    page->setPixmap(QPixmap::fromImage(grey({400, 300})));
    w.refreshState();
    return page;
}
}  // namespace

class TestDesktopHabits : public QObject
{
    Q_OBJECT
    WorkDir work;

    QString file(const QString &name) const { return work.filePath(name); }
    void writeGrey(const QString &name)
    {
        QString error;
        QVERIFY2(writePicture(grey({64, 48}), file(name), 100, &error), qPrintable(error));
    }

private slots:
    void initTestCase() { registerCommonTypes(); }
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    void recentFilesAreKeptAcrossARestart()
    {
        QStringList opened;
        {
            TestWindow w;
            QCOMPARE(recentEntries(w).size(), 0);
            for (int i = 0; i < 12; ++i) {
                const QString name = QString("p%1.png").arg(i, 2, 10, QLatin1Char('0'));
                writeGrey(name);
                w.openAnswers << file(name);
                child(&w, "open")->click();
                opened.prepend(QFileInfo(file(name)).absoluteFilePath());
            }
            // Opened again: back on top, listed once.
            w.openAnswers << file("p05.png");
            child(&w, "open")->click();
            opened.removeAll(QFileInfo(file("p05.png")).absoluteFilePath());
            opened.prepend(QFileInfo(file("p05.png")).absoluteFilePath());
            QCOMPARE(w.recentFiles()->files(), opened.mid(0, 10));
        }
        TestWindow w;
        QCOMPARE(w.recentFiles()->files(), opened.mid(0, 10));
        const QList<QAction *> entries = recentEntries(w);
        QCOMPARE(entries.size(), 10);
        QVERIFY(entries.first()->text().contains("p05.png"));
        QCOMPARE(entries.first()->toolTip(), QDir::toNativeSeparators(opened.first()));

        // Chosen from the menu it opens as a page.
        entries.at(3)->trigger();
        QTRY_COMPARE(tabTitles(&w), QStringList{QFileInfo(opened.at(3)).fileName()});
        QCOMPARE(w.recentFiles()->files().first(), opened.at(3));
        QVERIFY(w.told.isEmpty());
    }

    // A file gone since is said so, by name, and leaves the list for good.
    void missingRecentFileIsToldAndRemoved()
    {
        writeGrey("gone.png");
        writeGrey("kept.png");
        TestWindow w;
        for (const char *name : {"gone.png", "kept.png"}) {
            w.openAnswers << file(name);
            child(&w, "open")->click();
        }
        const int pages = tabs(&w)->count();
        QVERIFY(QFile::remove(file("gone.png")));
        QAction *gone = recentEntries(w).last();
        QVERIFY(gone->text().contains("gone.png"));
        gone->trigger();
        const QString path = QDir::toNativeSeparators(QFileInfo(file("gone.png")).absoluteFilePath());
        QTRY_COMPARE(w.told, QStringList{"提醒|文件不存在：" + path + "\n已从最近打开的文件中移除。"});
        QCOMPARE(tabs(&w)->count(), pages);
        const QStringList kept{QFileInfo(file("kept.png")).absoluteFilePath()};
        QCOMPARE(w.recentFiles()->files(), kept);
        QCOMPARE(readRecentFiles(), kept);
        QCOMPARE(recentEntries(w).size(), 1);
    }

    void droppedPicturesOpenAsPages()
    {
        writeGrey("a.png");
        writeGrey("b.jpg");
        TestWindow w;
        w.resize(1200, 800);
        w.show();
        QVERIFY(dropOn(&w, {file("a.png"), file("b.jpg")}));
        QTRY_COMPARE(tabTitles(&w), (QStringList{"a.png", "b.jpg"}));
        for (ShowWidget *page : w.pageTabs()->pages()) {
            QCOMPARE(page->picture().size(), QSize(64, 48));
            QVERIFY(!page->isModified());
        }
        QCOMPARE(w.recentFiles()->files().size(), 2);
        QVERIFY(w.told.isEmpty());

        // On a page's picture as well, which takes drags for its measurements.
        writeGrey("c.png");
        QVERIFY(dropOn(w.pageTabs()->pages().first()->graphicsView()->viewport(), {file("c.png")}));
        QTRY_COMPARE(tabs(&w)->count(), 3);
    }

    // Files that are no picture are refused in one message; the pictures of the
    // same drop open all the same.
    void nonPicturesAreRefusedByName()
    {
        writeGrey("c.png");
        QFile notes(file("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a picture");
        notes.close();
        QVERIFY(QDir(work.path()).mkdir("folder.png"));
        TestWindow w;
        w.resize(1200, 800);
        w.show();
        QVERIFY(dropOn(&w, {file("notes.txt"), file("c.png"), file("folder.png")}));
        QTRY_COMPARE(w.told.size(), 1);
        QCOMPARE(w.told.first(), "提醒|只能打开 BMP、JPEG 和 PNG 图片，未打开：\n"
                                     + QDir::toNativeSeparators(file("notes.txt")) + "\n"
                                     + QDir::toNativeSeparators(file("folder.png")));
        QCOMPARE(tabTitles(&w), QStringList{"c.png"});

        // A picture name on other bytes is refused by the reader, as from the menu.
        QVERIFY(QFile::copy(file("notes.txt"), file("fake.png")));
        QVERIFY(dropOn(&w, {file("fake.png")}));
        QTRY_COMPARE(w.told.size(), 2);
        QVERIFY2(w.told.last().startsWith("提醒|无法打开图片："), qPrintable(w.told.last()));
        QCOMPARE(tabs(&w)->count(), 1);

        // A drag without files stays with the widgets.
        QMimeData text;
        text.setText("words");
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QVERIFY(!enter.isAccepted());
    }

    // Every tool has a key of its own, shown in its tool tip, that no other
    // shortcut of the window uses; pressing it chooses the tool.
    void everyToolHasItsOwnKey()
    {
        TestWindow w;
        ShowWidget *page = showActiveWithPage(w);
        QVERIFY(page);

        const QList<ToolKeys::Tool> &tools = w.toolKeys()->tools();
        QCOMPARE(tools.size(), 17);  // the sixteen measuring tools and the pointer
        QList<QKeySequence> toolKeys;
        for (const ToolKeys::Tool &tool : tools) {
            QVERIFY2(!toolKeys.contains(tool.key), qPrintable(tool.key.toString()));
            toolKeys << tool.key;
            QVERIFY2(tool.button->toolTip().contains(tool.key.toString(QKeySequence::NativeText)),
                     qPrintable(tool.button->toolTip()));
        }
        QList<QKeySequence> others;
        for (QShortcut *s : w.findChildren<QShortcut *>()) {
            if (!s->objectName().startsWith("toolKey"))
                others << s->key();
        }
        for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
            others << b->shortcut();
        for (QAction *a : w.findChildren<QAction *>())
            others << a->shortcuts();
        QVERIFY(others.contains(QKeySequence("Ctrl+S")) && others.contains(QKeySequence("Ctrl+O"))
                && others.contains(QKeySequence::Delete) && others.contains(QKeySequence("Esc")));
        for (const QKeySequence &key : toolKeys)
            QVERIFY2(!others.contains(key), qPrintable(key.toString()));

        for (const ToolKeys::Tool &tool : tools) {
            QTest::keyClick(&w, Qt::Key(tool.key[0] & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(tool.key[0] & Qt::KeyboardModifierMask));
            QCOMPARE(w.currentDrawType(), tool.type);
            QVERIFY(tool.button->isChecked());
        }

        // Listed in the "快捷键" dialog, with the window's other keys.
        QStringList listed;
        w.onDialog = [&listed](QDialog *dialog) {
            auto *table = dialog->findChild<QTableWidget *>();
            QVERIFY(table);
            for (int i = 0; i < table->rowCount(); ++i)
                listed << table->item(i, 0)->text() + " " + table->item(i, 1)->text();
        };
        child<QAction>(&w, "actionshortcuts")->trigger();
        QVERIFY(listed.contains("L 直线"));
        QVERIFY(listed.contains("Shift+K 圆标定"));
        QVERIFY(listed.contains("Ctrl+S 保存"));
        QCOMPARE(listed.size(), tools.size() + 8);
    }

    // Letters typed into a label being edited go into the label, not to the tools.
    void typingInALabelKeepsItsLetters()
    {
        TestWindow w;
        ShowWidget *page = showActiveWithPage(w);
        QVERIFY(page);
        page->measureScene()->fromJson(R"([{"type":15,"point":[{"x":100,"y":100}],"text":"pin"}])");
        QTRY_COMPARE(page->measureScene()->itemList().size(), 1);
        QCOMPARE(w.currentDrawType(), int(ShapeNone));
        GraphicsText *label = page->measureScene()->itemList().first()->textItem();
        QVERIFY(label);
        GraphicsView *view = page->graphicsView();
        const QPoint at = view->mapFromScene(label->sceneBoundingRect().center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(label->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), "LCT");
        QVERIFY2(label->toPlainText().contains("LCT"), qPrintable(label->toPlainText()));
        QCOMPARE(w.currentDrawType(), int(ShapeNone));
    }
};
ZORVAT_TEST(TestDesktopHabits)
#include "tst_desktophabits.moc"
