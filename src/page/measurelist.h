#pragma once
// The page's list of measurements. A row whose text changes but whose size
// stays is only repainted: the list view would otherwise lay out and repaint
// every row for each step of a handle drag.
#include <QListWidget>

class MeasureList : public QListWidget
{
    Q_OBJECT
public:
    explicit MeasureList(QWidget *parent = nullptr);

    void addRow(const QString &text);
    void insertRow(int index, const QString &text);
    // Sets the text; the row's size is measured again only when it gets more
    // or fewer lines or a wider one, so a changing number does not move rows.
    void setRowText(QListWidgetItem *row, const QString &text);

protected slots:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QVector<int> &roles = QVector<int>()) override;
};
