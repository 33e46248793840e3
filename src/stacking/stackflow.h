#pragma once
// Stacking picture files from the window's menu: the user picks the pictures, a
// progress dialog follows the steps and cancels between them, and the fused
// picture goes out to open as a new, modified page the user can save.
#include "stacking/filestack.h"
#include "stacking/fusionwidget.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QProgressDialog;
class QWidget;

class StackFlow : public QObject
{
    Q_OBJECT
public:
    // `window` parents the progress dialog.
    explicit StackFlow(QWidget *window, QObject *parent = nullptr);

    // The window's file dialog: the chosen pictures, none when cancelled.
    void setFileAsker(std::function<QStringList()> ask);
    // The fusion panel's choices: whether frames are registered ("自动对齐")
    // and the result cropped to the area every frame covers. Without a
    // panel, registered and not cropped.
    void setPanel(const FusionWidget *panel) { choices = panel; }

    // Asks for the pictures and starts; nothing while a stack runs.
    void run();
    bool isRunning() const { return stack.isRunning(); }
    FileStack *job() { return &stack; }
    QProgressDialog *progressDialog() const;

signals:
    // A refusal or failure, for a box; nothing has been opened.
    void failed(const QString &text);
    // The fused picture, for a new page of the window.
    void resultShown(const QImage &picture);
    // The result has been shown: the registration summary for the status row.
    void stacked(const QString &summary);
    void ended();

private:
    void frameDone(int index);
    void finished(bool ok);
    void showNext(int index);
    void closeProgress();

    QWidget *window;
    FileStack stack;
    std::function<QStringList()> askFiles;
    QPointer<const FusionWidget> choices;
    QPointer<QProgressDialog> progress;
    bool cancelled = false;
};
