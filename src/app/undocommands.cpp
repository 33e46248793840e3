#include "app/undocommands.h"

#include "page/showwidget.h"

#include <QAbstractButton>
#include <QShortcut>

UndoCommands::UndoCommands(QWidget *window, QAbstractButton *theUndoButton,
                           std::function<ShowWidget *()> theCurrentPage)
    : QObject(window), undoButton(theUndoButton), currentPage(std::move(theCurrentPage))
{
    dropButtonShortcut();
    connect(theUndoButton, &QAbstractButton::clicked, this, &UndoCommands::undo);
    connect(new QShortcut(QKeySequence::Undo, window), &QShortcut::activated, this, &UndoCommands::undo);
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z), QKeySequence(Qt::CTRL + Qt::Key_Y)}) {
        connect(new QShortcut(keys, window), &QShortcut::activated, this, [this] {
            if (ShowWidget *page = this->currentPage())
                page->redo();
        });
    }
}

void UndoCommands::dropButtonShortcut()
{
    undoButton->setShortcut(QKeySequence());
}

void UndoCommands::undo()
{
    if (ShowWidget *page = currentPage())
        page->undo();
    emit undone();
}
