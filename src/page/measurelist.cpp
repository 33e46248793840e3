#include "page/measurelist.h"

#include <QStyle>
#include <QStyleOptionViewItem>

namespace {
// A row that remembers what its size was measured for.
class MeasureRow : public QListWidgetItem
{
public:
    MeasureRow() : QListWidgetItem(nullptr, QListWidgetItem::UserType) { }
    int lines = 0;
    int widest = 0;
};
}  // namespace

MeasureList::MeasureList(QWidget *parent) : QListWidget(parent) { }

void MeasureList::addRow(const QString &text)
{
    auto *row = new MeasureRow;
    setRowText(row, text);
    addItem(row);
}

void MeasureList::insertRow(int index, const QString &text)
{
    auto *row = new MeasureRow;
    setRowText(row, text);
    insertItem(index, row);
}

void MeasureList::setRowText(QListWidgetItem *item, const QString &text)
{
    auto *row = item->type() == QListWidgetItem::UserType ? static_cast<MeasureRow *>(item) : nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Characters, not pixels: measuring text on every step of a drag costs more
    // than the list saves, and the digits of a result are all equally wide.
    int widest = 0;
    for (const QString &line : lines)
        widest = qMax(widest, line.size());
    if (!row || row->lines != lines.size() || widest > row->widest) {
        QStyleOptionViewItem option;
        option.initFrom(this);
        option.widget = this;
        option.font = font();
        option.fontMetrics = QFontMetrics(option.font);
        // Painted with line separators, as the delegate turns "\n" into them;
        // measured with "\n" the row would be one line high, the result cut off.
        option.text = QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator);
        option.features = QStyleOptionViewItem::HasDisplay;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.textElideMode = textElideMode();
        const QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
        if (row) {
            row->lines = lines.size();
            row->widest = widest;
        }
        if (item->sizeHint() != size)
            item->setSizeHint(size);
    }
    item->setText(text);
}

void MeasureList::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles)
{
    // Only the text of one row whose size is stated: nothing moves.
    bool textOnly = !roles.isEmpty();
    for (int role : roles)
        textOnly = textOnly && (role == Qt::DisplayRole || role == Qt::EditRole);
    if (textOnly && topLeft == bottomRight && topLeft.isValid() && !itemFromIndex(topLeft)->sizeHint().isEmpty()) {
        viewport()->update(visualRect(topLeft));
        return;
    }
    QListWidget::dataChanged(topLeft, bottomRight, roles);
}
