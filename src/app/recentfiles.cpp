/*
 * Keeps a list of absolute paths and mirrors it in a submenu. Adding a file, dropping a missing
 * one and clearing all change the list first and then call store(), which rebuilds the entries and
 * writes the list out. Choosing a file that exists only emits a request and leaves the list alone.
 * A language change rebuilds the texts from the same list without writing.
 */
#include "app/recentfiles.h"

#include "page/useranswers.h"
#include "settings/settingsstore.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>

namespace {
// One spelling per file, so that it is listed once.
QString normalPath(const QString &path)
{
    // A relative name is resolved against the working directory: "a.png" in /data becomes
    // /data/a.png. Symbolic links are not followed, so a link and its target are two entries.
    return QFileInfo(path).absoluteFilePath();
}
}  // namespace

RecentFiles::RecentFiles(QMenu *menu, QAction *before, UserAnswers *theAnswers, QObject *parent)
    : QObject(parent), submenu(new QMenu(menu)), answers(theAnswers), list(readRecentFiles())
{
    submenu->setObjectName(QStringLiteral("recentFilesMenu"));
    submenu->setToolTipsVisible(true);
    if (before)
        menu->insertMenu(before, submenu);
    else
        menu->addMenu(submenu);
    retranslate();
    submenu->installEventFilter(this);
}

void RecentFiles::add(const QString &path)
{
    const QString file = normalPath(path);
    // Removing first moves a known file to the front: adding B to A, B, C gives B, A, C.
    list.removeAll(file);
    list.prepend(file);
    while (list.size() > maxRecentFiles)
        list.removeLast();
    store();
}

void RecentFiles::openRecent(const QString &path)
{
    if (QFileInfo(path).isFile()) {
        emit openRequested(path);
        return;
    }
    list.removeAll(path);
    store();
    answers->information(tr("提醒"),
                         tr("文件不存在：%1\n已从最近打开的文件中移除。").arg(QDir::toNativeSeparators(path)));
}

void RecentFiles::clear()
{
    list.clear();
    store();
}

void RecentFiles::store()
{
    rebuild();
    QString error;
    // The list stays as it is for this session either way.
    if (!writeRecentFiles(list, &error))
        emit writeFailed(settingsFilePath(), error);
}

void RecentFiles::retranslate()
{
    submenu->setTitle(tr("最近打开"));
    rebuild();
}

void RecentFiles::rebuild()
{
    submenu->clear();
    const QFontMetrics metrics(submenu->font());
    for (int i = 0; i < list.size(); ++i) {
        const QString path = list.at(i);
        // A path wider than 480 pixels loses its middle, which keeps its start and the file name;
        // the tool tip has it whole.
        const QString shown = metrics.elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle, 480);
        // "&" in a name is no mnemonic.
        QString text = QString::number(i + 1) + QStringLiteral("  ") + shown;
        // Doubled after the shortening, so the extra characters neither count in the width nor get
        // cut apart.
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction *action = submenu->addAction(text);
        action->setToolTip(QDir::toNativeSeparators(path));
        action->setData(path);
        // Queued: the list is rebuilt, and its entries deleted, while it answers.
        connect(
            action, &QAction::triggered, this, [this, path] { openRecent(path); }, Qt::QueuedConnection);
    }
    if (list.isEmpty()) {
        submenu->addAction(tr("（无）"))->setEnabled(false);
        return;
    }
    submenu->addSeparator();
    QAction *clearAction = submenu->addAction(tr("清除列表"));
    clearAction->setObjectName(QStringLiteral("clearRecentFiles"));
    connect(clearAction, &QAction::triggered, this, &RecentFiles::clear, Qt::QueuedConnection);
}

bool RecentFiles::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}
