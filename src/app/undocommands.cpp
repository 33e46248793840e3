/*
 * Routes the undo and redo buttons and the window's shortcuts to the page that is current at that
 * moment. Both directions end in the same signal, even without a page, so a listener can refresh
 * after either.
 */
#include "app/undocommands.h"

#include "page/pagetabs.h"
#include "page/showwidget.h"

#include <QAbstractButton>
#include <QShortcut>

UndoCommands::UndoCommands(QWidget *window, QAbstractButton *theUndoButton, QAbstractButton *redoButton,
                           PageTabs *thePages)
    : QObject(window), undoButton(theUndoButton), pages(thePages)
{
    // A button shortcut equal to the window's undo key would make the key ambiguous, and Qt would
    // then activate neither.
    dropButtonShortcut();
    connect(theUndoButton, &QAbstractButton::clicked, this, &UndoCommands::undo);
    connect(redoButton, &QAbstractButton::clicked, this, &UndoCommands::redo);
    connect(new QShortcut(QKeySequence::Undo, window), &QShortcut::activated, this, &UndoCommands::undo);
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z), QKeySequence(Qt::CTRL + Qt::Key_Y)})
        connect(new QShortcut(keys, window), &QShortcut::activated, this, &UndoCommands::redo);
}

void UndoCommands::redo()
{
    if (ShowWidget *page = pages->current())
        page->redo();
    emit undone();
}

void UndoCommands::dropButtonShortcut()
{
    undoButton->setShortcut(QKeySequence());
}

void UndoCommands::undo()
{
    if (ShowWidget *page = pages->current())
        page->undo();
    emit undone();
}
