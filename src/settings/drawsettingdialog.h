#pragma once
// The default drawing properties. Every change is written to "./config.ini" at
// once and announced with drawChange; there is no OK or Cancel step.
#include "common/types.h"
#include "settings/settingsstore.h"

#include <QColor>
#include <QDialog>
#include <QMap>
#include <QVariant>
#include <functional>

class QPushButton;

namespace Ui {
class DrawSettingDialog;
}

class DrawSettingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DrawSettingDialog(QWidget *parent = nullptr);
    ~DrawSettingDialog() override;

signals:
    void drawChange(DrawProperty key, QVariant value);
    // The scale bar was switched, moved or recoloured (stored first, as the others).
    void scaleBarChange(const ScaleBarStyle &style);
    // The settings file could not be replaced; told once per dialog.
    void writeFailed(const QString &path, const QString &reason);

protected:
    // The user's choices; tests answer them. The colour dialog opens on `current`.
    virtual QColor askColor(const QColor &current);
    virtual QString askDirectory(const QString &start);
    void showEvent(QShowEvent *event) override;

private slots:
    void on_spinBox_valueChanged(int value);
    void on_spinBox_2_valueChanged(int value);
    void on_spinBox_3_valueChanged(int value);
    void on_spinBox_4_valueChanged(int value);
    void on_doubleSpinBox_valueChanged(double value);
    void on_doubleSpinBox_2_valueChanged(double value);
    void on_doubleSpinBox_3_valueChanged(double value);
    void on_doubleSpinBox_4_valueChanged(double value);
    void on_checkBox_clicked(bool checked);
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_5_clicked();
    void on_pushButton_4_clicked();
    void on_checkBox_2_clicked(bool checked);
    void on_comboBox_activated(int index);
    void on_pushButton_6_clicked();

private:
    void load();
    void change(DrawProperty key, const QVariant &value);
    void chooseColor(QPushButton *swatch, DrawProperty key);
    void tellFailure(const QString &reason);
    void showColor(QPushButton *swatch, const QColor &color);
    void changeScaleBar(const std::function<void(ScaleBarStyle &)> &edit);

    Ui::DrawSettingDialog *ui;
    bool failureTold = false;
    // A failure while loading, told once the dialog is shown and someone listens.
    bool failurePending = false;
    QString pendingFailure;
    QMap<QPushButton *, QColor> shownColors;
};

// The swatch style of a colour; an invalid colour shows as black.
QString colorSwatchStyle(const QColor &color);
