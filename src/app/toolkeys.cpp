/*
 * Gives the drawing tools single-key shortcuts and writes each key into its button's tool tip. The
 * constructor joins a table of keys with the toolbar's buttons by shape type; the resulting list
 * then drives the shortcuts, the tips and the dialog that lists the keys. A key press ends in a
 * click on the tool's button, so it takes the same path as the mouse. An event filter on the
 * buttons writes the tips again after a language change.
 */
#include "app/toolkeys.h"

#include "app/measurestatus.h"
#include "common/types.h"
#include "page/selectbutton.h"
#include "page/useranswers.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The tool tip without a key added earlier.
QString plainTip(const QAbstractButton *button)
{
    // Cuts at the last " (" if the tip ends in ")": "直线 (L)" has it at 2 and becomes "直线". A tip
    // that is nothing but a bracket is kept, because the position must be above 0.
    QString tip = button->toolTip();
    const int at = tip.lastIndexOf(QLatin1String(" ("));
    if (at > 0 && tip.endsWith(QLatin1Char(')')))
        tip.truncate(at);
    return tip;
}
}  // namespace

ToolKeys::ToolKeys(const ToolbarWidgets &widgets, QWidget *theWindow, UserAnswers *theAnswers, QObject *parent)
    : QObject(parent), calibration(widgets.calibration), window(theWindow), answers(theAnswers)
{
    // A tool missing from this table, such as ShapeVerCircle, gets no shortcut and no row in the
    // list. The order here is also the order of the rows.
    const QPair<int, QKeySequence> keys[] = {
        {ShapeNone, QKeySequence(Qt::Key_M)},
        {ShapeLine, QKeySequence(Qt::Key_L)},
        {ShapeHLine, QKeySequence(Qt::Key_H)},
        {ShapeVLine, QKeySequence(Qt::Key_V)},
        {ShapePar, QKeySequence(Qt::Key_P)},
        {ShapeVer, QKeySequence(Qt::Key_N)},
        {ShapeAng, QKeySequence(Qt::Key_A)},
        {ShapeRect, QKeySequence(Qt::Key_R)},
        {ShapeArc, QKeySequence(Qt::Key_B)},
        {ShapeCir, QKeySequence(Qt::Key_C)},
        {ShapeRing, QKeySequence(Qt::Key_O)},
        {ShapePoly, QKeySequence(Qt::Key_G)},
        {ShapeLCir, QKeySequence(Qt::Key_D)},
        {ShapeTCir, QKeySequence(Qt::Key_W)},
        {ShapeLText, QKeySequence(Qt::Key_T)},
        {ShapeLCali, QKeySequence(Qt::Key_K)},
        {ShapeCCali, QKeySequence(Qt::SHIFT + Qt::Key_K)},
    };
    // The calibration button enters the list twice, as ShapeLCali with K and as ShapeCCali with
    // Shift+K.
    for (const auto &key : keys) {
        for (const auto &tool : widgets.tools) {
            if (tool.first == key.first)
                list.append({key.first, tool.second, key.second});
        }
    }
    for (const Tool &tool : qAsConst(list)) {
        auto *shortcut = new QShortcut(tool.key, window);
        shortcut->setObjectName(QStringLiteral("toolKey%1").arg(tool.type));
        // The lambda holds its own copy of the tool, so it does not depend on the loop's
        // reference.
        connect(shortcut, &QShortcut::activated, this, [this, tool] { choose(tool); });
        // After the form set the tips anew.
        tool.button->installEventFilter(this);
    }
    showInToolTips();
}

void ToolKeys::choose(const Tool &tool)
{
    QAbstractButton *button = tool.button;
    // A shortcut belongs to the window and fires whatever the button's state, so a hidden or
    // disabled tool has to be turned away here.
    if (!button->isEnabled() || !button->isVisible())
        return;
    // The calibration button draws the entry of its list chosen last: the key chooses it first.
    if (auto *select = qobject_cast<SelectButton *>(button)) {
        // The entry must be triggered before the click below, which draws whatever was chosen
        // last. Entries are told apart by the shape type in their data.
        for (QAction *entry : select->findChildren<QAction *>()) {
            if (entry->data().toInt() == tool.type)
                entry->trigger();
        }
    }
    button->click();
}

void ToolKeys::showInToolTips()
{
    // Each tip is stripped before its key is added, so running this once for every button that
    // hears of a language change does not pile up keys.
    for (const Tool &tool : qAsConst(list)) {
        if (tool.type == ShapeCCali)
            continue;  // the calibration button's tip names both keys, below
        tool.button->setToolTip(plainTip(tool.button) + QStringLiteral(" (")
                                + tool.key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
    }
    // The loop has just left " (K)" on this tip; it is stripped again and replaced by both keys.
    calibration->setToolTip(plainTip(calibration) + QStringLiteral(" (")
                            + QKeySequence(Qt::Key_K).toString(QKeySequence::NativeText) + QStringLiteral(", ")
                            + QKeySequence(Qt::SHIFT + Qt::Key_K).toString(QKeySequence::NativeText)
                            + QLatin1Char(')'));
}

void ToolKeys::showList()
{
    QList<QPair<QString, QString>> rows;
    for (const Tool &tool : qAsConst(list)) {
        // The names the status row gives the tools; the pointer has none there.
        const QString name = MeasureStatus::toolName(tool.type);
        rows.append({tool.key.toString(QKeySequence::NativeText), name.isEmpty() ? plainTip(tool.button) : name});
    }
    // These rows are only text: the keys themselves are bound elsewhere, so a changed shortcut
    // must be changed here too.
    const QPair<QKeySequence, QString> commands[] = {
        {QKeySequence(Qt::CTRL + Qt::Key_O), tr("打开")},
        {QKeySequence(Qt::CTRL + Qt::Key_S), tr("保存")},
        {QKeySequence(Qt::CTRL + Qt::Key_Q), tr("快速保存")},
        {QKeySequence(Qt::CTRL + Qt::Key_Z), tr("撤销")},
        {QKeySequence(Qt::CTRL + Qt::Key_Y), tr("重做")},
        {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z), tr("重做")},
        {QKeySequence(QKeySequence::Delete), tr("删除所选测量")},
        {QKeySequence(Qt::Key_Escape), tr("取消正在画的图形，或停止景深合成")},
    };
    for (const auto &command : commands)
        rows.append({command.first.toString(QKeySequence::NativeText), command.second});

    // The dialog lives on the stack and owns its table and buttons, so all of them are gone when
    // this method returns.
    QDialog dialog(window);
    dialog.setObjectName(QStringLiteral("keyboardShortcuts"));
    dialog.setWindowTitle(tr("快捷键"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *table = new QTableWidget(rows.size(), 2, &dialog);
    table->setHorizontalHeaderLabels({tr("按键"), tr("功能")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    for (int i = 0; i < rows.size(); ++i) {
        table->setItem(i, 0, new QTableWidgetItem(rows.at(i).first));
        table->setItem(i, 1, new QTableWidgetItem(rows.at(i).second));
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // The Close button has the reject role, so it arrives as rejected and not as accepted.
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(420, 560);
    answers->runDialog(&dialog);
}

bool ToolKeys::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only watched and still reaches the button.
    if (event->type() == QEvent::LanguageChange)
        showInToolTips();
    return QObject::eventFilter(watched, event);
}
