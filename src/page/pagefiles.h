#pragma once
// The pages' files: a picture opened as a new page; a still page saved to its
// own file or a chosen one, painted or keeping its measurements editable; the
// live picture saved under a chosen name or the clock's, or captured as a new
// page; a screenshot of a still page's view; the CSV export. The folder of the
// last picture chosen is remembered for the next dialog. The boxes and dialogs
// go through UserAnswers.
#include <QObject>
#include <QString>
#include <QStringList>

class QImage;
class PageTabs;
class QWidget;
class ShowWidget;
class UserAnswers;

class PageFiles : public QObject
{
    Q_OBJECT
public:
    // `window` is locked for a moment after a quick save; quick saves go to the
    // folder of the pages' drawing settings.
    PageFiles(UserAnswers *answers, QWidget *window, PageTabs *pages, QObject *parent = nullptr);
    ~PageFiles() override;

    // True when the user chose a file: `path` and its file `name`; the folder is
    // remembered for the next dialog. A name typed without a suffix gets the
    // chosen format's. With `offerEditable` the dialog also offers pictures that
    // keep their measurements editable; `editable` tells whether that was chosen.
    bool askSavePath(QString &path, QString &name, bool offerEditable = false, bool *editable = nullptr);
    // The pictures to stack, from the remembered folder; none when cancelled.
    QStringList askStackFiles();

    // Each true when the command ran to its end, false when it was cancelled or
    // failed (and the failure was told).
    bool open();
    // The picture of `path` as a new page (the recent files, a drop); a file
    // that cannot be read is told.
    bool openFile(const QString &path);
    // A modified still page: to its file, or to a name asked for.
    bool save(ShowWidget *page);
    // The picture with its measurements painted in, under a new name asked for;
    // the page's own file is refused as the target.
    bool exportAnnotated(ShowWidget *page);
    // The live picture: the next frame, under a name asked for.
    bool saveLive(ShowWidget *page);
    // The live picture under the clock's name in the quick-save folder; the
    // window waits a moment, so one press is one picture.
    void quickSave(ShowWidget *page);
    bool isQuickSaveLocked() const { return quickSaveLocked; }
    // The live picture's next frame as a new page; a still page's view as a
    // picture under a name asked for.
    void capture(ShowWidget *page);
    void exportCsv(ShowWidget *page);

public slots:
    void saveFailed(const QString &path, const QString &reason);
    void frameSaved(const QString &path);

signals:
    // A success, for the status row.
    void notice(const QString &text);
    // A picture was opened as a page.
    void opened(const QString &path);

private:
    void rememberDir(const QString &path);
    void endQuickSaveLock();
    void addCaptured(const QImage &frame);
    void information(const QString &text);

    UserAnswers *answers;
    QWidget *window;
    PageTabs *pages;
    QString lastDir;
    bool dirFailureTold = false;  // a failed store of the last folder was reported
    bool quickSaveLocked = false;
};
