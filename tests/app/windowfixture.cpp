#include "windowfixture.h"

#include "camera/deviceinfowidget.h"
#include "camera/devicewidget.h"
#include "camera/mycamera.h"
#include "page/showlabel.h"
#include "page/showwidget.h"
#include "page/videowidget.h"
#include "platform/simulatedcamera.h"

#include <QDialog>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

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

QStringList TestWindow::askOpenFileNames(const QString &caption, const QString &dir, const QString &filter)
{
    fileDialogs << caption + "|" + dir + "|" + filter;
    return openListAnswers.isEmpty() ? QStringList() : openListAnswers.takeFirst();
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

std::unique_ptr<TestWindow> makeShownWindow()
{
    auto w = std::make_unique<TestWindow>();
    w->liveCamera()->deviceDetector().setPollInterval(20);
    w->liveCamera()->setOpenRetryInterval(20);
    w->resize(1600, 1000);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qFatal("window not exposed");
    return w;
}

DeviceInfoWidget *simulatorRow(QWidget *w)
{
    for (DeviceInfoWidget *row : child<DeviceWidget>(w, "page_1")->deviceRows())
        if (row->name() == SimulatedCamera::deviceName())
            return row;
    return nullptr;
}

ShowWidget *chooseSimulatorIn(TestWindow &w, int waitMs)
{
    child(&w, "deviceManager")->click();
    if (!QTest::qWaitFor([&] { return simulatorRow(&w) != nullptr; }, waitMs))
        return nullptr;
    auto *radio = simulatorRow(&w)->findChild<QRadioButton *>("radioButton");
    // A new row is shown once the layout has taken it in.
    if (!radio || !QTest::qWaitFor([&] { return radio->isVisible(); }, waitMs))
        return nullptr;
    QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, radio->rect().center());
    ShowWidget *live = w.livePageShown();
    if (!live || !QTest::qWaitFor([&] { return !live->display()->showLabel()->shownPixmap().isNull(); }, waitMs))
        return nullptr;
    return live;
}
