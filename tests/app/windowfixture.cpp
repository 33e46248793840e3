#include "windowfixture.h"

#include <QDialog>
#include <QTabWidget>

QMessageBox::StandardButton TestWindow::question(const QString &title, const QString &text,
                                                 QMessageBox::StandardButton safe)
{
    asked << title + "|" + text;
    askedDefaults << safe;
    return answer;
}

void TestWindow::information(const QString &title, const QString &text)
{
    told << title + "|" + text;
}

void TestWindow::showStatusBox(const QString &text)
{
    told << QString("提醒|") + text;
    if (realStatusBoxes)
        ZorvatPlatform::showStatusBox(text);
}

QString TestWindow::askText()
{
    return QString();
}

QString TestWindow::askOpenFileName(const QString &caption, const QString &dir, const QString &filter)
{
    fileDialogs << caption + "|" + dir + "|" + filter;
    return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
}

QString TestWindow::askSaveFileName(const QString &caption, const QString &dir, const QString &filter,
                                   QString *selectedFilter)
{
    fileDialogs << caption + "|" + dir + "|" + filter;
    const int chosen = saveFilterAnswers.isEmpty() ? 0 : saveFilterAnswers.takeFirst();
    if (selectedFilter)
        *selectedFilter = filter.split(";;").value(chosen);
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

int TestWindow::runDialog(QDialog *dialog)
{
    if (onDialog)
        onDialog(dialog);
    return dialog->result();
}

QDateTime TestWindow::currentTime() const
{
    return clock;
}

QTabWidget *tabs(QWidget *window)
{
    return child<QTabWidget>(window, "tabWidget");
}

void paintLinesRed(ZorvatPlatform &w, int width)
{
    w.DrawChange(LineColor, QColor(Qt::red));
    w.DrawChange(LineWidth, width);
    w.DrawChange(PointColor, QColor(Qt::transparent));
    w.DrawChange(TextColor, QColor(Qt::transparent));
}
