/*
 * Runs the file commands of a page, mostly as a dialog, one call on the page and a message about
 * the outcome. The picture commands pass the chosen path to rememberDir(), so lastDir starts the
 * next dialog and is stored in the settings. A page may be gone by the time a dialog returns, so
 * the commands that ask hold it in a QPointer and test it again before using it. Still pages
 * answer at once with success or an error text, while a live page is only asked for a picture, so
 * true from saveLive() means requested, not written. Captured frames come back later through
 * addCaptured().
 */
#include "page/pagefiles.h"

#include "imaging/pictureio.h"
#include "measure/measuresettings.h"
#include "page/pagetabs.h"
#include "page/savenames.h"
#include "page/showwidget.h"
#include "page/useranswers.h"
#include "platform/defaultdirs.h"
#include "settings/settingsstore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

namespace {
const char *const kInformation = "提醒";

#ifdef Q_OS_WIN
const char *const kOpenFilter = "*.bmp; *.jpg; *.png";
#else
// Qt's own file dialog splits patterns at blanks only; "*.bmp;" would match nothing.
const char *const kOpenFilter = "*.bmp *.jpg *.png";
#endif

// Needs forward slashes: "D:/pics/a.jpg" gives "a.jpg". Without any slash lastIndexOf() is -1, so
// mid(0) returns the whole text.
QString fileName(const QString &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}
}  // namespace

PageFiles::PageFiles(UserAnswers *theAnswers, QWidget *theWindow, PageTabs *thePages, QObject *parent)
    : QObject(parent), answers(theAnswers), window(theWindow), pages(thePages), lastDir(readFilePath())
{
}

// The timer that ends the lock is tied to this object and dies with it, so a cursor still
// overridden has to be restored here. The override belongs to the application and would otherwise
// outlast the object.
PageFiles::~PageFiles()
{
    if (quickSaveLocked)
        QApplication::restoreOverrideCursor();
}

void PageFiles::information(const QString &text)
{
    answers->information(tr(kInformation), text);
}

void PageFiles::saveFailed(const QString &path, const QString &reason)
{
    information(tr("保存失败：%1\n%2").arg(QDir::toNativeSeparators(path), reason));
}

void PageFiles::frameSaved(const QString &path)
{
    emit notice(tr("已保存：%1").arg(QDir::toNativeSeparators(path)));
}

void PageFiles::rememberDir(const QString &path)
{
    // Keeps the trailing slash, "D:/pics/a.jpg" becoming "D:/pics/", because exportAnnotated()
    // appends a file name straight to it.
    lastDir = path.left(path.lastIndexOf('/') + 1);
    QString error;
    if (writeFilePath(lastDir, &error)) {
        dirFailureTold = false;
        return;
    }
    // Told once, not at every open and save; a later success ends the silence.
    if (dirFailureTold)
        return;
    // Set before the message, so the flag already holds if another command runs while the box is
    // open. The path told is that of the settings file, not of the picture.
    dirFailureTold = true;
    saveFailed(settingsFilePath(), error);
}

// On cancel the function returns before any output is written, so `path`, `name` and `editable`
// keep the caller's values.
bool PageFiles::askSavePath(QString &path, QString &name, bool offerEditable, bool *editable)
{
    const QString plain = "*.jpg";
    const QString keeping = tr("可编辑测量") + " (*.png *.jpg *.bmp)";
    QString filter = plain;
    if (offerEditable)
        filter += ";;" + keeping;
    QString selected;
    QString chosen = answers->askSaveFileName("保存", lastDir, filter, &selected);
    if (chosen.isEmpty())
        return false;
    // A dialog that reports no filter counts as the plain one: the suffix then comes from "*.jpg"
    // and `editable` ends up false.
    if (selected.isEmpty())
        selected = plain;
    chosen = withDefaultSuffix(chosen, filterSuffix(selected), pictureSuffixes());
    // The choice is recognised by comparing the whole filter text, so `keeping` must be the same
    // string that was put into the filter list.
    if (editable)
        *editable = offerEditable && selected == keeping;
    path = chosen;
    name = fileName(chosen);
    rememberDir(chosen);
    return true;
}

QStringList PageFiles::askStackFiles()
{
    const QStringList files = answers->askOpenFileNames(tr("合成图片"), lastDir, kOpenFilter);
    // The folder of the first file stands for the whole selection.
    if (!files.isEmpty())
        rememberDir(files.first());
    return files;
}

bool PageFiles::open()
{
    const QString path = answers->askOpenFileName("打开", lastDir, kOpenFilter);
    return !path.isEmpty() && openFile(path);
}

// The folder is remembered before reading, so even an unreadable file moves the next dialog there.
// The page is made only after the read succeeded; a failure therefore leaves no empty tab behind.
bool PageFiles::openFile(const QString &path)
{
    rememberDir(path);
    PictureFile file;
    QString reason;
    if (!readPictureFile(path, &file, &reason)) {
        information(tr("无法打开图片：%1\n%2").arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    pages->openStill(fileName(path))->loadPicture(path, file);
    emit opened(path);
    return true;
}

// A missing, live or unmodified page has nothing to save and counts as success. False means
// cancelled or failed, and the page then stays modified.
bool PageFiles::save(ShowWidget *current)
{
    QPointer<ShowWidget> page = current;
    if (!page || page->isLive() || !page->isModified())
        return true;
    // `path` and `name` stay empty when the page already has a file. The empty path reaches
    // page->save(), and the messages below use currentFilePath() in its place.
    QString path, name;
    // An opened picture keeps its own pixels: its measurements go after them.
    bool editable = page->hasOriginal() || page->keepsMeasurements();
    // When a name is asked for, the user's filter choice replaces the `editable` value computed
    // above. The last test catches a page deleted while the dialog was open.
    if (!page->hasFilePath() && (!askSavePath(path, name, true, &editable) || !page))
        return false;
    QString error;
    if (!page->save(path, &error, editable)) {
        // Nothing was written: the page keeps its measurements and its star.
        saveFailed(path.isEmpty() ? page->currentFilePath() : path, error);
        return false;
    }
    QTabWidget *tabs = pages->tabWidget();
    const int index = tabs->indexOf(page);
    // A newly chosen name replaces the title; otherwise only the star goes, "a.jpg*" becoming
    // "a.jpg".
    QString title = tabs->tabText(index);
    if (!name.isEmpty())
        title = name;
    else if (title.endsWith('*'))
        title.chop(1);
    tabs->setTabText(index, title);
    page->setModified(false);
    frameSaved(page->currentFilePath());
    return true;
}

// For a live page true means that the picture was requested; for a still page it means that the
// file was written.
bool PageFiles::exportAnnotated(ShowWidget *current)
{
    QPointer<ShowWidget> page = current;
    if (!page) {
        answers->information(kInformation, "当前没有页面");
        return false;
    }
    // Always a new name: painting into the picture the user opened would lose it.
    QString own = page->currentFilePath();
    QString proposal;
    const QString dir = lastDir.isEmpty() ? platformDefaultDir("d:/") : lastDir;
    if (!own.isEmpty()) {
        const QFileInfo info(own);
        // completeBaseName() drops only the last suffix: "/p/a.b.png" proposes "/p/a.b_标注.jpg".
        proposal =
            info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + tr("_标注") + QStringLiteral(".jpg");
    } else {
        proposal = dir + tr("标注") + QStringLiteral(".jpg");
    }
    QString chosen = answers->askSaveFileName(tr("导出标注图片"), proposal, QStringLiteral("*.jpg;;*.png;;*.bmp"));
    if (chosen.isEmpty() || !page)
        return false;
    chosen = withDefaultSuffix(chosen, QStringLiteral("jpg"), pictureSuffixes());
    rememberDir(chosen);
    // Compared as absolute paths and after the suffix was added, so typing "a" beside the page's
    // own "a.jpg" is refused too. The folder has been remembered by then, even for a refused name.
    if (!own.isEmpty() && QFileInfo(chosen).absoluteFilePath() == QFileInfo(own).absoluteFilePath()) {
        information(tr("标注图片不能覆盖原图，请另选文件名"));
        return false;
    }
    // A live page gets false for `editable`, the same argument that saveLive() fills from the
    // dialog.
    if (page->isLive()) {
        page->quickSave(chosen, false);
        return true;
    }
    QString error;
    if (!page->exportAnnotated(chosen, &error)) {
        saveFailed(chosen, error);
        return false;
    }
    frameSaved(chosen);
    return true;
}

bool PageFiles::saveLive(ShowWidget *current)
{
    QPointer<ShowWidget> page = current;
    if (!page)
        return false;
    QString path, name;
    bool editable = false;
    if (!askSavePath(path, name, true, &editable) || !page)
        return false;
    page->quickSave(path, editable);
    return true;
}

// The name comes from the clock to the millisecond, so no dialog is needed. A call during the lock
// still asks for a picture, but pushes no second cursor.
void PageFiles::quickSave(ShowWidget *page)
{
    if (!page || !page->isLive())
        return;
    page->quickSave(
        quickSaveFileName(pages->measureSettings()->drawProperty(QuickSavePath).toString(), answers->currentTime()));
    // A short lock-out, so one press is one picture.
    if (!quickSaveLocked) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        quickSaveLocked = true;
    }
    window->setEnabled(false);
    // Each call starts its own timer and the first to fire ends the lock.
    QTimer::singleShot(500, this, &PageFiles::endQuickSaveLock);
}

// Later timers find the flag cleared and return, which keeps restoreOverrideCursor() paired with
// the single setOverrideCursor().
void PageFiles::endQuickSaveLock()
{
    if (!quickSaveLocked)
        return;
    quickSaveLocked = false;
    QApplication::restoreOverrideCursor();
    window->setEnabled(true);
}

void PageFiles::capture(ShowWidget *page)
{
    if (!page)
        return;
    if (page->isLive()) {
        // The connection outlives the capture. Without Qt::UniqueConnection a second capture would
        // connect again, and one frame would open two pages.
        connect(page, &ShowWidget::captured, this, &PageFiles::addCaptured, Qt::UniqueConnection);
        page->capture();
        return;
    }
    QPointer<ShowWidget> target = page;
    QString path, name;
    // No editable format is offered here, since what gets written is a screenshot of the view.
    if (!askSavePath(path, name) || !target)
        return;
    QString error;
    if (target->grabView(path, &error))
        frameSaved(path);
    else
        saveFailed(path, error);
}

// Opened without a title, the page is named "Tab<n>*" and marked modified, so closing it unsaved
// asks first.
void PageFiles::addCaptured(const QImage &frame)
{
    pages->openStill()->setPixmap(QPixmap::fromImage(frame));
}

// Both checks come before the dialog, so the user is not asked for a name when there is nothing to
// export.
void PageFiles::exportCsv(ShowWidget *page)
{
    if (!page) {
        answers->information(kInformation, "当前没有页面");
        return;
    }
    if (!page->hasRows()) {
        answers->information(kInformation, "当前没有图元");
        return;
    }
    QPointer<ShowWidget> target = page;
    // The folder of the pictures; the export itself does not move it.
    const QString dir = lastDir.isEmpty() ? platformDefaultDir("d:/") : lastDir;
    QString path = answers->askSaveFileName("保存", dir, "*.csv");
    if (path.isEmpty() || !target)
        return;
    path = withDefaultSuffix(path, "csv");
    QString error;
    if (target->exportCsv(path, &error))
        emit notice(tr("已导出：%1").arg(QDir::toNativeSeparators(path)));
    else
        information(tr("导出失败：%1\n%2").arg(QDir::toNativeSeparators(path), error));
}
