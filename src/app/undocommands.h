#pragma once
// Undo and redo on the current page: the undo and redo buttons, Ctrl+Z, and
// Ctrl+Shift+Z or Ctrl+Y. The keys are the window's, so they work whichever
// widget has the focus.
#include <QObject>
#include <functional>

class QAbstractButton;
class QWidget;
class PageTabs;

class UndoCommands : public QObject
{
    Q_OBJECT
public:
    // The keys are `window`'s; `undoButton` loses its own shortcut.
    UndoCommands(QWidget *window, QAbstractButton *undoButton, QAbstractButton *redoButton, PageTabs *pages);

    // The form gives the button its shortcut again on retranslation.
    void dropButtonShortcut();

signals:
    // A step was undone (or the undo was asked for without a page).
    void undone();

private:
    void undo();
    void redo();

    QAbstractButton *undoButton;
    PageTabs *pages;
};
