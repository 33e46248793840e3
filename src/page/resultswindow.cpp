/*
 * Shows the measurement table of one scene in a window of its own and keeps the selected rows and
 * the selected shapes in step. followScene() carries the selection from the picture to the table,
 * followTable() carries it back, and the shared `following` flag stops either from triggering the
 * other. Scene and view are tested before use, as the window may outlast them. The CSV export
 * writes the model's rows and reports success in the label beside the button.
 */
#include "page/resultswindow.h"

#include "measure/base.h"
#include "measure/graphicsconnect.h"
#include "measure/mainscene.h"
#include "page/measuretable.h"
#include "page/savenames.h"
#include "page/useranswers.h"
#include "platform/defaultdirs.h"
#include "settings/settingsstore.h"

#include <QDir>
#include <QEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

ResultsWindow::ResultsWindow(MainScene *theScene, QGraphicsView *thePageView, QWidget *parent)
    : QWidget(parent, Qt::Window), scene(theScene), pageView(thePageView), model(new MeasureTable(theScene, this))
{
    view = new QTableView(this);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setWordWrap(false);
    exportCsvButton = new QPushButton(this);
    notice = new QLabel(this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(exportCsvButton);
    buttons->addWidget(notice, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(view);
    layout->addLayout(buttons);
    resize(640, 420);
    retranslate();

    connect(exportCsvButton, &QPushButton::clicked, this, &ResultsWindow::exportCsv);
    // Must follow setModel(), which gives the view a new selection model; a connection made
    // earlier would be to the wrong object.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ResultsWindow::followTable);
    connect(scene, &QGraphicsScene::selectionChanged, this, &ResultsWindow::followScene);
    // The selected rows' shapes are the picture's selection: Delete here is Delete there.
    auto *deleteKey = new QShortcut(QKeySequence::Delete, this);
    deleteKey->setContext(Qt::WindowShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] {
        if (scene)
            scene->removeShapes(scene->selectedShapes());
    });
    // Takes over what was already selected in the picture before the window opened.
    followScene();
}

void ResultsWindow::retranslate()
{
    setWindowTitle(tr("测量结果"));
    exportCsvButton->setText(tr("导出 CSV"));
    // The last export message is in the previous language, so it is dropped rather than
    // translated.
    notice->clear();
    model->retranslate();
}

void ResultsWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Collects the rows into one selection and applies it in a single step. Shapes without a row are
// skipped, and an empty result clears the table's selection.
void ResultsWindow::followScene()
{
    if (following || !scene)
        return;
    following = true;
    QItemSelection rows;
    int last = -1;
    for (Base *b : scene->selectedShapes()) {
        const int r = model->rowOf(b);
        if (r < 0)
            continue;
        rows.select(model->index(r, 0), model->index(r, model->columnCount() - 1));
        last = r;
    }
    view->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    // Scrolls to the last selected shape that has a row.
    if (last >= 0)
        view->scrollTo(model->index(last, 0));
    following = false;
}

// The shapes are gathered before the scene is touched. clearSelection() makes the scene emit
// selectionChanged, and without the flag followScene() would clear the table's rows halfway
// through.
void ResultsWindow::followTable()
{
    if (following || !scene)
        return;
    following = true;
    QList<GraphicsConnect *> chosen;
    for (const QModelIndex &index : view->selectionModel()->selectedRows()) {
        if (Base *b = model->shapeAt(index.row())) {
            if (b->graphicsItem())
                chosen.append(b->graphicsItem());
        }
    }
    scene->clearSelection();
    for (GraphicsConnect *item : chosen)
        item->setSelected(true);
    // The row clicked last is the one to see.
    Base *current = model->shapeAt(view->currentIndex().row());
    // A Ctrl-click can deselect the current row, so its shape counts only while selected;
    // otherwise the last chosen one is shown, and with none chosen the view stays put.
    GraphicsConnect *shown = current && current->graphicsItem() && current->graphicsItem()->isSelected()
                                 ? current->graphicsItem()
                                 : (chosen.isEmpty() ? nullptr : chosen.last());
    if (shown && pageView)
        pageView->ensureVisible(shown);
    following = false;
}

bool ResultsWindow::exportCsv()
{
    if (!answers)
        return false;
    // Emitted before the rows are counted, so changes that directly connected slots make to the
    // table are included.
    emit aboutToExport();
    if (model->measurementRows() == 0) {
        answers->information(tr("提醒"), tr("当前没有图元"));
        return false;
    }
    // The folder of the pictures, as the page's export starts in.
    QString dir = readFilePath();
    if (dir.isEmpty())
        dir = platformDefaultDir("d:/");
    // Guards the window itself: if it was deleted during the dialog, no member may be touched
    // afterwards, so this is tested before `model` is used.
    QPointer<ResultsWindow> self = this;
    QString path = answers->askSaveFileName(tr("保存"), dir, "*.csv");
    // The page may have been closed while the dialog was open.
    if (path.isEmpty() || !self)
        return false;
    path = withDefaultSuffix(path, "csv");
    QString error;
    if (!model->writeCsv(path, &error)) {
        answers->information(tr("提醒"), tr("导出失败：%1\n%2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    notice->setText(tr("已导出：%1").arg(QDir::toNativeSeparators(path)));
    return true;
}
