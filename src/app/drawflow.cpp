/*
 * Runs the modal drawing dialogs and keeps the live page's crosshair grid on disk in step with
 * what they change. Edits only raise a shared flag; the timer, the closing of the live page and
 * rebuild() all go through flush(), which lowers the flag and writes the grid. Without a live page
 * the flag stays up and nothing is written.
 */
#include "app/drawflow.h"

#include "measure/crossdialog.h"
#include "measure/crossstore.h"
#include "measure/drawchangedialog.h"
#include "measure/graphicsconnect.h"
#include "measure/mainscene.h"
#include "page/pagetabs.h"
#include "page/showwidget.h"
#include "page/useranswers.h"
#include "settings/drawsettingdialog.h"

#include <QGraphicsItem>

DrawFlow::DrawFlow(QWidget *theWindow, UserAnswers *theAnswers, PageTabs *thePages, QObject *parent)
    : QObject(parent), window(theWindow), answers(theAnswers), pages(thePages), timer(new QTimer(this))
{
    setObjectName(QStringLiteral("drawFlow"));
    // Every page's lines can be restyled; only the live page's grid is stored.
    connect(pages, &PageTabs::pageAdded, this, [this](ShowWidget *page) {
        connect(page, &ShowWidget::changeProperty, this, &DrawFlow::editItem);
        connect(page, &ShowWidget::crossStatusChanged, this, &DrawFlow::editCross);
        if (page->isLive())
            live = page;
    });
    connect(pages, &PageTabs::pageClosing, this, [this](ShowWidget *page) {
        if (page != live)
            return;
        // The grid is reached through the page, so pending changes are written before live is
        // cleared; after that flush() returns early.
        flush();
        live = nullptr;
    });
    timer->setObjectName("crossTimer");
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &DrawFlow::flush);
    timer->start();
}

void DrawFlow::editItem(void *item)
{
    if (!item)
        return;
    auto *shape = static_cast<QGraphicsItem *>(item);
    // The dialog applies every change at once; what it left is one undo step.
    QPointer<MainScene> scene = qobject_cast<MainScene *>(shape->scene());
    GraphicsConnect *target = shape->type() == GraphicsConnect::Type ? static_cast<GraphicsConnect *>(shape) : nullptr;
    // The dialog edits the item in place, so the old pen and movable state are copied first. Items
    // of another type leave target null and record no undo step.
    const QPen pen = target ? target->pen() : QPen();
    const bool movable = target && target->isMovable();
    DrawChangeDialog dialog(shape, DrawChangeDialog::MeasurementItem, window);
    answers->runDialog(&dialog);
    // The scene may have gone while the dialog ran, so it is checked first and then asked whether
    // it still owns the item, before target is dereferenced.
    if (scene && target && scene->ownsItem(target))
        scene->recordPenChange(target->model(), pen, movable);
}

void DrawFlow::editCross(void *line)
{
    if (line) {
        DrawChangeDialog dialog(static_cast<QGraphicsItem *>(line), DrawChangeDialog::CrossLine, window);
        answers->runDialog(&dialog);
    }
    crossChanged = true;
}

void DrawFlow::runCrossDialog()
{
    ShowWidget *page = pages->current();
    if (!page)
        return;
    CrossDialog dialog(page->measureScene()->crossGrid(), window);
    answers->runDialog(&dialog);
    // The dialog's result is not looked at: a dismissed dialog also leads to a save.
    crossChanged = true;
}

void DrawFlow::runSettings()
{
    DrawSettingDialog dialog;
    connect(&dialog, &DrawSettingDialog::drawChange, this, &DrawFlow::drawChange);
    connect(&dialog, &DrawSettingDialog::scaleBarChange, this, &DrawFlow::scaleBarChange);
    // The grid's lines take the new pen, so the stored grid must take it too.
    connect(&dialog, &DrawSettingDialog::drawChange, this, [this](DrawProperty key) {
        if (key == DrawCrossWidth || key == DrawCrossColor)
            crossChanged = true;
    });
    connect(&dialog, &DrawSettingDialog::writeFailed, this, &DrawFlow::writeFailed);
    answers->runDialog(&dialog);
}

void DrawFlow::flush()
{
    if (!crossChanged || !live)
        return;
    // Lowered before the save, so a failing file is not tried again on every timer tick; the next
    // edit raises it again.
    crossChanged = false;
    QString error;
    if (!live->measureScene()->crossGrid()->save(&error))
        emit writeFailed(crossFilePath(), error);
}

void DrawFlow::rebuild()
{
    if (!live)
        return;
    // Without this, load() would read a file that lacks the latest edits.
    flush();
    live->measureScene()->crossGrid()->load();
}
