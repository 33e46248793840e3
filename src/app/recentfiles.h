#pragma once
// The pictures opened lately, newest first, ten at most, kept in config.ini:
// the "最近打开" ("Recent files") submenu opens them again. A file that has gone
// since is said so and leaves the list.
#include <QObject>
#include <QStringList>

class QAction;
class QMenu;
class UserAnswers;

class RecentFiles : public QObject
{
    Q_OBJECT
public:
    // The submenu goes into `menu` before `before` (at its end when null).
    RecentFiles(QMenu *menu, QAction *before, UserAnswers *answers, QObject *parent = nullptr);

    QStringList files() const { return list; }
    QMenu *menu() const { return submenu; }

    // `path` was opened: it comes first.
    void add(const QString &path);
    // The entry `path` was chosen: openRequested(), or the message and removal
    // when the file is gone.
    void openRecent(const QString &path);
    void clear();

signals:
    void openRequested(const QString &path);
    void writeFailed(const QString &path, const QString &reason);

protected:
    // The texts it built follow the interface language.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void store();
    void rebuild();
    void retranslate();

    QMenu *submenu;
    UserAnswers *answers;
    QStringList list;
};
