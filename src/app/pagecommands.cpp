/*
 * Joins the given buttons and menu entries to file operations on whichever page is current when
 * the click comes, so no page is kept between commands. The constructor makes the connections, and
 * a page announced by the tabs gets its own signals joined to the text request and the file
 * object. Deleting and text entry ask the user first and look up the page only afterwards.
 */
#include "app/pagecommands.h"

#include "page/pagefiles.h"
#include "page/pagetabs.h"
#include "page/showwidget.h"
#include "page/useranswers.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

PageCommands::PageCommands(const Controls &theControls, QMenu *itemMenu, PageTabs *thePages, PageFiles *theFiles,
                           UserAnswers *theAnswers, QObject *parent)
    : QObject(parent), controls(theControls), pages(thePages), files(theFiles), answers(theAnswers)
{
    setObjectName(QStringLiteral("pageCommands"));
    connect(itemMenu->addAction("删除"), &QAction::triggered, this, &PageCommands::deleteItem);
    connect(itemMenu->addAction("删除所有"), &QAction::triggered, this, &PageCommands::deleteAllItems);
    connect(controls.open, &QAbstractButton::clicked, this, [this] {
        if (files->open())
            emit done();
    });
    connect(controls.save, &QAbstractButton::clicked, this, [this] {
        // When save() returns false, the button stays enabled and done() is not sent, so the save
        // can be tried again.
        if (controls.save->isHidden() || !files->save(pages->current()))
            return;
        controls.save->setEnabled(false);
        emit done();
    });
    connect(controls.saveLive, &QAbstractButton::clicked, this, [this] {
        if (!controls.saveLive->isHidden())
            files->saveLive(pages->current());
    });
    connect(controls.quickSave, &QAbstractButton::clicked, this, [this] { files->quickSave(pages->current()); });
    connect(controls.capture, &QAbstractButton::clicked, this, [this] { files->capture(pages->current()); });
    connect(controls.exportCsv, &QAbstractButton::clicked, this, [this] { files->exportCsv(pages->current()); });
    connect(controls.exportAnnotated, &QAction::triggered, this, [this] { files->exportAnnotated(pages->current()); });
    connect(controls.results, &QAction::triggered, this, [this] {
        if (ShowWidget *page = pages->current())
            page->showResults(answers);
    });
    // Pages added before this connection would miss the links below, so this object must exist
    // before the first page opens.
    connect(pages, &PageTabs::pageAdded, this, [this](ShowWidget *page) {
        connect(page, &ShowWidget::ltextEdit, this, &PageCommands::askLastText);
        connect(page, &ShowWidget::saveFailed, files, &PageFiles::saveFailed);
        connect(page, &ShowWidget::frameSaved, files, &PageFiles::frameSaved);
    });
}

void PageCommands::deleteItem()
{
    if (answers->question(QString(), "确认要删除吗", QMessageBox::No) != QMessageBox::Yes)
        return;
    // Looked up after the answer: with no page current by then, nothing is deleted.
    if (ShowWidget *page = pages->current())
        page->delItem();
}

void PageCommands::deleteAllItems()
{
    if (answers->question(QString(), "确认要删除所有吗", QMessageBox::No) != QMessageBox::Yes)
        return;
    if (ShowWidget *page = pages->current())
        page->delAllItem();
}

void PageCommands::askLastText()
{
    const QString text = answers->askText();
    ShowWidget *page = pages->current();
    // An empty answer leaves the label's text as it was.
    if (!text.isEmpty() && page)
        page->setLastText(text);
}
