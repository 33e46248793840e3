#pragma once
// Pen width, colour and lock of one measurement item or one crosshair line.
// Every change applies at once; there is no OK or Cancel step.
#include <QDialog>
#include <QMessageBox>
#include <QPen>
#include <QPointer>

class GraphicsConnect;
class GraphicsCross;
class QGraphicsItem;
class QGraphicsScene;

namespace Ui {
class DrawChangeDialog;
}

class DrawChangeDialog : public QDialog
{
    Q_OBJECT
public:
    enum Kind { MeasurementItem = 0, CrossLine = 1 };

    // Kind 0: `target` is a measurement item, kind 1 a crosshair line; a target
    // of another type, or another kind, leaves the dialog without a target.
    DrawChangeDialog(QGraphicsItem *target, int kind, QWidget *parent = nullptr);
    ~DrawChangeDialog() override;

    GraphicsConnect *itemTarget() const;
    GraphicsCross *crossTarget() const;

protected:
    // The colour and the deletion answer, asked of the user; tests answer them.
    // The colour dialog opens on `current`, the item's colour.
    virtual QColor askColor(const QColor &current);
    virtual QMessageBox::StandardButton askDelete();

private slots:
    void on_spinBox_2_valueChanged(int value);
    void on_pushButton_2_clicked();
    void on_checkBox_clicked(bool checked);
    void on_pushButton_clicked();

private:
    // The target, as long as its scene still holds it; null once it is gone.
    bool targetAlive() const;
    void showColor(const QColor &color);
    QColor shownColor;

    Ui::DrawChangeDialog *ui;
    GraphicsConnect *item = nullptr;
    GraphicsCross *cross = nullptr;
    // Pages can drop their lines while the dialog runs (a camera reconnect rebuilds the grid).
    QPointer<QGraphicsScene> scene;
};
