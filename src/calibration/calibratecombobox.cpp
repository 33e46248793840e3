#include "calibration/calibratecombobox.h"

#include "calibration/accountitem.h"
#include "calibration/calibrationstore.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWheelEvent>

CaliBrateComboBox::CaliBrateComboBox(QWidget *parent) : QComboBox(parent)
{
    listWidget = new QListWidget(this);
    setModel(listWidget->model());
    setView(listWidget);
    edit = new QLineEdit(this);
    edit->setReadOnly(true);
    setLineEdit(edit);
    edit->clear();
    // The text is read-only, so a click on it may as well open the list.
    edit->installEventFilter(this);
    listWidget->setMinimumWidth(130);
    // The combo box writes the (empty) text of whatever row became current, or
    // was clicked beside its widget, or confirmed with Enter.
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &CaliBrateComboBox::showInUse);
    connect(this, qOverload<int>(&QComboBox::activated), this, &CaliBrateComboBox::showInUse);

    for (const CalibrationRecord &record : readCalibrations())
        addAccount(record, false);
}

bool CaliBrateComboBox::addAccount(const CalibrationRecord &record, bool save)
{
    auto *account = new AccountItem(record);
    connect(account, &AccountItem::showAccount, this, &CaliBrateComboBox::showAccount);
    // Queued: the question runs a loop, which must not run inside the button's click.
    connect(account, qOverload<AccountItem *>(&AccountItem::removeAccount), this, &CaliBrateComboBox::askRemoveAccount,
            Qt::QueuedConnection);
    auto *item = new QListWidgetItem(listWidget);
    item->setSizeHint(account->sizeHint());
    listWidget->setItemWidget(item, account);
    // Adding the first row makes it current, which must not look like a choice.
    showInUse();
    if (!save)
        return true;
    QString error;
    if (writeCalibrations(accounts(), &error))
        return true;
    // The list shows only what is on disk.
    delete listWidget->takeItem(listWidget->row(item));
    account->deleteLater();
    showInUse();
    emit storeFailed(calibrationFilePath(), error);
    return false;
}

QList<CalibrationRecord> CaliBrateComboBox::accounts() const
{
    QList<CalibrationRecord> records;
    for (int row = 0; row < listWidget->count(); ++row) {
        if (AccountItem *account = accountAt(row))
            records.append(account->record());
    }
    return records;
}

AccountItem *CaliBrateComboBox::accountAt(int row) const
{
    QListWidgetItem *item = listWidget->item(row);
    return item ? qobject_cast<AccountItem *>(listWidget->itemWidget(item)) : nullptr;
}

int CaliBrateComboBox::accountCount() const
{
    return listWidget->count();
}

QString CaliBrateComboBox::selectedText() const
{
    return edit->text();
}

void CaliBrateComboBox::showAccount(AccountItem *item)
{
    inUse = item;
    emit calibrateChange(item->scale());
    hidePopup();
    showInUse();
}

void CaliBrateComboBox::showInUse()
{
    const QString text = inUse ? inUse->text() : QString();
    if (edit->text() != text)
        edit->setText(text);
}

void CaliBrateComboBox::setRemovalQuestion(std::function<bool(const QString &)> ask)
{
    removalQuestion = std::move(ask);
}

int CaliBrateComboBox::rowOf(const AccountItem *item) const
{
    for (int row = 0; row < listWidget->count(); ++row) {
        if (accountAt(row) == item)
            return row;
    }
    return -1;
}

bool CaliBrateComboBox::confirmRemoval(const QString &name)
{
    if (removalQuestion)
        return removalQuestion(name);
    return QMessageBox::question(window(), tr("提醒"), tr("删除标定“%1”？").arg(name),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void CaliBrateComboBox::askRemoveAccount(AccountItem *item)
{
    // The row may have gone before this queued call: found by address, not touched.
    if (rowOf(item) < 0)
        return;
    hidePopup();
    QPointer<AccountItem> guard = item;
    const QString name = item->record().name;
    if (!confirmRemoval(name) || !guard || rowOf(guard) < 0)
        return;
    removeAccount(guard);
}

void CaliBrateComboBox::removeAccount(AccountItem *item)
{
    const int found = rowOf(item);
    QList<CalibrationRecord> remaining = accounts();
    if (found >= 0)
        remaining.removeAt(found);
    QString error;
    if (!writeCalibrations(remaining, &error)) {
        // Still on disk, so still listed.
        emit storeFailed(calibrationFilePath(), error);
        return;
    }
    if (found >= 0) {
        // Only the calibration in use takes its scale with it; deleting
        // another one changes no result.
        const bool wasInUse = item == inUse;
        if (wasInUse) {
            inUse = nullptr;
            emit calibrateChange(1.0);
        }
        delete listWidget->takeItem(found);
        item->deleteLater();
        showInUse();
    }
}

void CaliBrateComboBox::wheelEvent(QWheelEvent *event)
{
    // A wheel turn over the toolbar chooses nothing.
    event->ignore();
}

bool CaliBrateComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        showPopup();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}
