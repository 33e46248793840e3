#pragma once
// Numbers and visibility of a page's crosshair grid; changes apply at once.
#include <QDialog>
#include <QPointer>

class CrossGrid;

namespace Ui {
class CrossDialog;
}

class CrossDialog : public QDialog
{
    Q_OBJECT
public:
    // `grid` is the crosshair grid of the page the dialog drives.
    explicit CrossDialog(CrossGrid *grid, QWidget *parent = nullptr);
    ~CrossDialog() override;

private slots:
    void on_spinBox_valueChanged(int n);
    void on_spinBox_2_valueChanged(int n);
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

public:
    // Most lines of one direction.
    static constexpr int maxLines = 20;
    QString hintText() const;

private:
    // A typed count above the most is taken as the most, and the dialog says so.
    int bounded(int n);
    Ui::CrossDialog *ui;
    class QLabel *hint;
    QPointer<CrossGrid> grid;
};
