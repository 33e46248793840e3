#pragma once
#include "common/types.h"

#include <QWidget>

class QLabel;
class QPushButton;

// One row of the calibration selector's pop-up: the calibration's text and a
// delete button.
class AccountItem : public QWidget
{
    Q_OBJECT
public:
    explicit AccountItem(const CalibrationRecord &record, QWidget *parent = nullptr);

    CalibrationRecord record() const;
    QString text() const { return displayText; }
    double scale() const { return real; }
    // Frame width the scale was taken at; 0 when not known.
    int frameWidth() const { return calibrationWidth; }
    QPushButton *deleteButton() const { return button; }

    // "A1, 100mm": name, length and unit without a blank before the unit.
    static QString displayTextFor(const CalibrationRecord &record);

signals:
    void showAccount(AccountItem *item);
    void removeAccount(AccountItem *item);

public slots:
    void removeAccount();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool pressed = false;
    QLabel *label = nullptr;
    QPushButton *button = nullptr;
    QString name;
    double length = 0;
    QString unit;
    double real = 0;
    int calibrationWidth = 0;
    int calibrationHeight = 0;
    QString displayText;
};
