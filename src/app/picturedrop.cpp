#include "app/picturedrop.h"

#include "page/pagefiles.h"
#include "page/useranswers.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace {
QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

bool isPictureName(const QString &path)
{
    static const QStringList suffixes{"bmp", "jpg", "jpeg", "png"};
    const QFileInfo info(path);
    return info.isFile() && suffixes.contains(info.suffix().toLower());
}
}  // namespace

PictureDrop::PictureDrop(QWidget *theWindow, UserAnswers *theAnswers, PageFiles *theFiles, QObject *parent)
    : QObject(parent), window(theWindow), answers(theAnswers), pageFiles(theFiles)
{
    window->setAcceptDrops(true);
    // On the application: the pages' views take drags for their scenes, and a
    // drop on a picture must open it all the same.
    qApp->installEventFilter(this);
}

PictureDrop::~PictureDrop()
{
    qApp->removeEventFilter(this);
}

bool PictureDrop::isOnWindow(QObject *watched) const
{
    auto *widget = qobject_cast<QWidget *>(watched);
    return widget && (widget == window || window->isAncestorOf(widget));
}

bool PictureDrop::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    // Text and other drags stay with the widgets that take them.
    if (!isOnWindow(watched) || localFiles(drop->mimeData()).isEmpty())
        return false;
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        // After the drop has returned to the window system: opening asks and tells.
        const QStringList files = localFiles(drop->mimeData());
        QMetaObject::invokeMethod(
            this, [this, files] { openDropped(files); }, Qt::QueuedConnection);
    }
    return true;
}

void PictureDrop::openDropped(const QStringList &paths)
{
    QStringList refused;
    const QPointer<PictureDrop> self = this;
    for (const QString &path : paths) {
        if (!isPictureName(path)) {
            refused << QDir::toNativeSeparators(path);
            continue;
        }
        const bool done = pageFiles->openFile(path);
        // A failure's box runs a loop, in which the window may have closed.
        if (!self)
            return;
        if (done)
            emit opened();
    }
    if (!refused.isEmpty())
        answers->information(tr("提醒"), tr("只能打开 BMP、JPEG 和 PNG 图片，未打开：\n%1").arg(refused.join('\n')));
}
