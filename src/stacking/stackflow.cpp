#include "stacking/stackflow.h"

#include "stacking/fusionwidget.h"

#include "stacking/alignmentsummary.h"

#include <QFileInfo>
#include <QProgressDialog>

StackFlow::StackFlow(QWidget *theWindow, QObject *parent) : QObject(parent), window(theWindow)
{
    connect(&stack, &FileStack::frameDone, this, [this](int index) { frameDone(index); });
    connect(&stack, &FileStack::finished, this, &StackFlow::finished);
}

void StackFlow::setFileAsker(std::function<QStringList()> ask)
{
    askFiles = std::move(ask);
}

QProgressDialog *StackFlow::progressDialog() const
{
    return progress.data();
}

void StackFlow::run()
{
    if (stack.isRunning() || !askFiles)
        return;
    const QStringList files = askFiles();
    if (files.isEmpty())
        return;
    stack.cropToCommonArea = choices && choices->cropToCommonArea();
    if (!stack.start(files, !choices || choices->alignFrames())) {
        emit failed(stack.errorText());
        return;
    }
    cancelled = false;
    auto *dialog = new QProgressDialog(window);
    dialog->setWindowTitle(tr("合成图片"));
    dialog->setCancelButtonText(tr("取消"));
    dialog->setRange(0, stack.files().size());
    // Not modal: a modal progress dialog runs the event loop inside setValue(),
    // under the feet of this flow. The window stays usable meanwhile; a second
    // stack waits until this one is done.
    dialog->setWindowModality(Qt::NonModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    connect(dialog, &QProgressDialog::canceled, this, [this] {
        // The step in flight ends the job when it reports.
        cancelled = true;
        stack.cancel();
    });
    progress = dialog;
    showNext(0);
}

void StackFlow::showNext(int index)
{
    if (!progress || cancelled)
        return;
    const QStringList files = stack.files();
    progress->setLabelText(
        tr("正在合成第 %1 / %2 张：%3").arg(index + 1).arg(files.size()).arg(QFileInfo(files.value(index)).fileName()));
}

void StackFlow::frameDone(int index)
{
    // After a cancel the dialog is hidden; a new value would show it again.
    if (!progress || cancelled)
        return;
    progress->setValue(index + 1);
    if (index + 1 < stack.files().size())
        showNext(index + 1);
}

void StackFlow::closeProgress()
{
    if (!progress)
        return;
    progress->hide();
    progress->deleteLater();
    progress.clear();
}

void StackFlow::finished(bool ok)
{
    closeProgress();
    if (ok) {
        emit resultShown(stack.takeResult());
        emit stacked(alignmentSummary(stack.counts()));
    } else if (stack.failure() != FileStack::Failure::Cancelled) {
        emit failed(stack.errorText());
    }
    emit ended();
}
