#pragma once
#include "calibration/accountitem.h"
#include "common/types.h"

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <functional>

class AccountItem;
class QLineEdit;
class QListWidget;

// Toolbar selector of the stored calibrations. Choosing a row announces its scale;
// deleting the row in use falls back to the uncalibrated scale 1.0; the text
// always names the calibration in use. The rows mirror the file: a change that
// cannot be written is undone and reported with storeFailed().
class CaliBrateComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CaliBrateComboBox(QWidget *parent = nullptr);

    // Appends a row; with `save` the whole list is written to the file afterwards.
    // False when that write failed: the row is then taken back (storeFailed()).
    bool addAccount(const CalibrationRecord &record, bool save);
    QList<CalibrationRecord> accounts() const;

    // The row widget at `row`, or nullptr.
    AccountItem *accountAt(int row) const;
    int accountCount() const;
    QString selectedText() const;
    // The row whose scale is in use, or nullptr.
    AccountItem *accountInUse() const { return inUse; }
    // Asked with the calibration's name before a row's bin deletes it; true
    // deletes. Without one the selector asks with a box of its own.
    void setRemovalQuestion(std::function<bool(const QString &name)> ask);

signals:
    void calibrateChange(double scale);
    // Writing the file failed: the rows are as they were before the change.
    void storeFailed(const QString &path, const QString &reason);

public slots:
    void showAccount(AccountItem *item);
    // Deletes the row without asking.
    void removeAccount(AccountItem *item);
    // A row's bin: asks first, from the event loop, and deletes on yes.
    void askRemoveAccount(AccountItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Puts the name of the calibration in use back after the combo box changed it.
    void showInUse();
    int rowOf(const AccountItem *item) const;
    bool confirmRemoval(const QString &name);

    QPointer<AccountItem> inUse;
    QListWidget *listWidget = nullptr;
    QLineEdit *edit = nullptr;
    std::function<bool(const QString &)> removalQuestion;
};
