#pragma once
// The commands on the current page: the file buttons and menu entries, the
// items' context menu, and the text asked for a text label.
#include <QObject>

class PageFiles;
class PageTabs;
class QAbstractButton;
class QAction;
class QMenu;
class UserAnswers;

class PageCommands : public QObject
{
    Q_OBJECT
public:
    struct Controls {
        QAbstractButton *open, *save, *saveLive, *quickSave, *capture, *exportCsv;
        QAction *exportAnnotated, *results;
    };
    // `itemMenu` is the pages' context menu of their items.
    PageCommands(const Controls &controls, QMenu *itemMenu, PageTabs *pages, PageFiles *files, UserAnswers *answers,
                 QObject *parent);

    // Each after asking.
    void deleteItem();
    void deleteAllItems();

signals:
    // A command changed what the toolbar allows.
    void done();

private:
    void askLastText();

    Controls controls;
    PageTabs *pages;
    PageFiles *files;
    UserAnswers *answers;
};
