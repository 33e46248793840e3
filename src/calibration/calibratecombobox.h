#pragma once
#include "common/types.h"

#include <QComboBox>
#include <QList>

class AccountItem;
class QLineEdit;
class QListWidget;

// Toolbar selector of the stored calibrations. Choosing a row announces its scale;
// deleting a row falls back to the uncalibrated scale 1.0. The file mirrors the rows.
class CaliBrateComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CaliBrateComboBox(QWidget *parent = nullptr);

    // Appends a row; with `save` the whole list is written to the file afterwards.
    void addAccount(const CalibrationRecord &record, bool save);
    QList<CalibrationRecord> accounts() const;

    // The row widget at `row`, or nullptr.
    AccountItem *accountAt(int row) const;
    int accountCount() const;
    QString selectedText() const;

signals:
    void calibrateChange(double scale);

public slots:
    void showAccount(AccountItem *item);
    void removeAccount(AccountItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListWidget *listWidget = nullptr;
    QLineEdit *edit = nullptr;
};
