#pragma once
// What the flows ask the user: boxes, file dialogs, modal dialogs, and the
// clock they name files by. The main window answers with real dialogs; tests
// answer in its place.
#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

class QDialog;
class QWidget;

class UserAnswers
{
public:
    // `dialogParent` parents the boxes and dialogs.
    explicit UserAnswers(QWidget *theDialogParent) : dialogParent(theDialogParent) { }
    virtual ~UserAnswers() = default;

    // `safe` is the default answer (Enter); questions that discard work default to No.
    virtual QMessageBox::StandardButton question(const QString &title, const QString &text,
                                                 QMessageBox::StandardButton safe = QMessageBox::NoButton);
    virtual void information(const QString &title, const QString &text);
    virtual QString askOpenFileName(const QString &caption, const QString &dir, const QString &filter);
    virtual QStringList askOpenFileNames(const QString &caption, const QString &dir, const QString &filter);
    // Filters are separated by ";;"; `selectedFilter` gets the one chosen.
    virtual QString askSaveFileName(const QString &caption, const QString &dir, const QString &filter,
                                    QString *selectedFilter = nullptr);
    virtual int runDialog(QDialog *dialog);
    virtual QDateTime currentTime() const;
    // The text of a text label; empty when cancelled.
    virtual QString askText();
    // The camera's state: one box, not modal, reused, always telling the newest state.
    virtual void showStatusBox(const QString &text);

private:
    QWidget *dialogParent;
    QPointer<QMessageBox> statusBox;
};
