#pragma once
// Pictures dropped on the window open as pages, one each, in the order dropped.
// Files that are no BMP, JPEG or PNG picture by name are refused with one
// message that names them; one that only claims to be a picture is refused by
// the reader, as when opened from the menu.
#include <QObject>
#include <QStringList>
#include <functional>

class PageFiles;
class QWidget;
class UserAnswers;

class PictureDrop : public QObject
{
    Q_OBJECT
public:
    // `files` open each picture as a page and tell their own failures.
    PictureDrop(QWidget *window, UserAnswers *answers, PageFiles *files, QObject *parent = nullptr);
    ~PictureDrop() override;

    // The files of a drop, opened or refused.
    void openDropped(const QStringList &paths);

signals:
    // A dropped file became a page.
    void opened();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOnWindow(QObject *watched) const;

    QWidget *window;
    UserAnswers *answers;
    PageFiles *pageFiles;
};
