/*
 * Puts the program's questions to the user through Qt's modal boxes and file dialogs, which block
 * in their own event loop until they are answered. Those boxes share dialogParent, and a cancelled
 * file dialog comes back as an empty result. The status box works differently: it is kept between
 * calls and shown without waiting for an answer.
 */
#include "page/useranswers.h"

#include "page/savenames.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>

QMessageBox::StandardButton UserAnswers::question(const QString &title, const QString &text,
                                                  QMessageBox::StandardButton safe)
{
    return QMessageBox::question(dialogParent, title, text, QMessageBox::Yes | QMessageBox::No, safe);
}

void UserAnswers::information(const QString &title, const QString &text)
{
    QMessageBox::information(dialogParent, title, text, QMessageBox::Ok);
}

QString UserAnswers::askOpenFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(dialogParent, caption, dir, filter);
}

QStringList UserAnswers::askOpenFileNames(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileNames(dialogParent, caption, dir, filter);
}

QString UserAnswers::askSaveFileName(const QString &caption, const QString &dir, const QString &filter,
                                     QString *selectedFilter)
{
    // A dialog object instead of the static getSaveFileName(), because the suffix has to change
    // while the dialog is open.
    QFileDialog dialog(dialogParent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds the chosen format's suffix itself, so that its overwrite
    // question is about the file really written.
    dialog.setDefaultSuffix(filterSuffix(filter));
    // filterSelected comes only when the user picks a filter, so the first suffix is set above.
    // The dialog is also the context object, which ends the connection with it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString &chosen) { dialog.setDefaultSuffix(filterSuffix(chosen)); });
    // On cancel `selectedFilter` keeps whatever the caller put there.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}

int UserAnswers::runDialog(QDialog *dialog)
{
    return dialog->exec();
}

QDateTime UserAnswers::currentTime() const
{
    return QDateTime::currentDateTime();
}

QString UserAnswers::askText()
{
    return QInputDialog::getText(dialogParent, QCoreApplication::translate("UserAnswers", "文字"),
                                 QCoreApplication::translate("UserAnswers", "要显示的文字："), QLineEdit::Normal,
                                 QString());
}

void UserAnswers::showStatusBox(const QString &text)
{
    // The QPointer turns null when the box is deleted along with its parent, and a new box is then
    // made.
    if (!statusBox) {
        statusBox = new QMessageBox(QMessageBox::Information, "提醒", QString(), QMessageBox::Ok, dialogParent);
        statusBox->setWindowModality(Qt::NonModal);
    }
    statusBox->setText(text);
    statusBox->show();
    // A box left open may lie behind another window.
    statusBox->raise();
}
