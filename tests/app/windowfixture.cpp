/*
 * Lets a test play the part of the user, the clock and the camera for a real main window. The
 * overrides log most prompts and return at once with an answer the test has set, so answers must
 * be in place before the action that asks. The accessors look up the window's parts afresh on each
 * call, and the other members act on those parts by calling them or emitting their signals. A
 * camera test usually builds the window with makeShownWindow and then passes it to
 * chooseSimulatorIn.
 */
#include "windowfixture.h"

#include "app/drawflow.h"
#include "app/pagecommands.h"
#include "app/recentfiles.h"
#include "app/seriesflows.h"
#include "app/statusrow.h"
#include "app/toolkeys.h"
#include "camera/deviceinfowidget.h"
#include "camera/devicewidget.h"
#include "camera/mycamera.h"
#include "measure/measuresettings.h"
#include "page/pagetabs.h"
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
    // Grows in step with `asked`, so the same index in both lists is the same question. The
    // default is only recorded: `answer` is returned even when it differs.
    askedDefaults << safe;
    return answer;
}

void TestWindow::information(const QString &title, const QString &text)
{
    told << title + "|" + text;
}

void TestWindow::showStatusBox(const QString &text)
{
    // The fixed title gives the entry the "title|text" form that information() uses, so a test can
    // search `told` one way.
    told << QString("提醒|") + text;
    if (realStatusBoxes)
        ZorvatPlatform::showStatusBox(text);
}

QString TestWindow::askText()
{
    // Neither logged nor scripted, unlike the file prompts.
    return QString();
}

QString TestWindow::askOpenFileName(const QString &caption, const QString &dir, const QString &filter)
{
    fileDialogs << caption + "|" + dir + "|" + filter;
    // Each call uses up one answer: with two queued, the third call gets a null string.
    // takeFirst() needs a non-empty list, hence the check.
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
    // Taken even when the dialog is then cancelled or `selectedFilter` is null, so each save
    // dialog uses up one filter answer if any are queued. For "A;;B;;C", a 1 selects "B"; an index
    // past the end gives a null string.
    const int chosen = saveFilterAnswers.isEmpty() ? 0 : saveFilterAnswers.takeFirst();
    if (selectedFilter)
        *selectedFilter = filter.split(";;").value(chosen);
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

int TestWindow::runDialog(QDialog *dialog)
{
    // The callback has to finish the dialog itself, for instance with accept(), which makes the
    // result 1. A dialog left untouched reports 0, the same as rejected.
    if (onDialog)
        onDialog(dialog);
    return dialog->result();
}

QDateTime TestWindow::currentTime() const
{
    return clock;
}

namespace {
// The window's object of that name; the test ends when there is none.
template <typename T> T *part(const QObject *window, const char *name)
{
    // Searches all descendants, and both type and name must match. qFatal ends the process, so
    // callers use the result without a null check.
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s in the window", name);
    return found;
}
}  // namespace

PageTabs *TestWindow::pageTabs() const
{
    return part<PageTabs>(this, "pageTabs");
}

MyCamera *TestWindow::liveCamera() const
{
    return part<MyCamera>(this, "camera");
}

SeriesFlows *TestWindow::seriesFlows() const
{
    return part<SeriesFlows>(this, "seriesFlows");
}

FocusSeries *TestWindow::focusSeries() const
{
    return seriesFlows()->focusSeries();
}

HandFocusSeries *TestWindow::handFocusSeries() const
{
    return seriesFlows()->handFocusSeries();
}

StackFlow *TestWindow::stackFlow() const
{
    return seriesFlows()->stackFlow();
}

PicAnalyse *TestWindow::fusionWorker() const
{
    return seriesFlows()->fusionWorker();
}

ShowWidget *TestWindow::focusSeriesPage() const
{
    return seriesFlows()->focusSeriesPage();
}

ShowWidget *TestWindow::handFocusPage() const
{
    return seriesFlows()->handFocusPage();
}

MeasureSettings *TestWindow::measureSettings() const
{
    return pageTabs()->measureSettings();
}

DrawFlow *TestWindow::drawingFlow() const
{
    return part<DrawFlow>(this, "drawFlow");
}

RecentFiles *TestWindow::recentFiles() const
{
    return part<RecentFiles>(this, "recentFiles");
}

ToolKeys *TestWindow::toolKeys() const
{
    return part<ToolKeys>(this, "toolKeys");
}

bool TestWindow::isCapturePending() const
{
    // Having no live page counts as false here; it does not end the test as a missing part does.
    ShowWidget *live = pageTabs()->live();
    return live && live->isCapturePending();
}

bool TestWindow::liveFramesArrive() const
{
    ShowWidget *live = pageTabs()->live();
    return live && live->liveFramesArrive();
}

void TestWindow::setDrawType(int type)
{
    measureSettings()->setTool(type);
}

int TestWindow::currentDrawType() const
{
    return measureSettings()->tool();
}

void TestWindow::DrawChange(DrawProperty key, const QVariant &value)
{
    measureSettings()->setDrawProperty(key, value);
}

bool TestWindow::isCrossChanged() const
{
    return drawingFlow()->isCrossChanged();
}

QString TestWindow::statusNotice() const
{
    return part<StatusRow>(this, "statusRow")->notice();
}

void TestWindow::refreshState()
{
    // The lookup by name goes through the meta-object. TestWindow has no Q_OBJECT, so this finds
    // the base class's method and does not call itself. The direct connection runs it before this
    // returns.
    QMetaObject::invokeMethod(this, "refreshState", Qt::DirectConnection);
}

void TestWindow::delItem()
{
    part<PageCommands>(this, "pageCommands")->deleteItem();
}

void TestWindow::delAllItem()
{
    part<PageCommands>(this, "pageCommands")->deleteAllItems();
}

void TestWindow::cameraChange(int index, const QString &name, const QString &path)
{
    emit part<DeviceWidget>(this, "page_1")->cameraWork(index, name, path);
}

void TestWindow::cameraStatusChange(bool open)
{
    // Only the signal is sent, on the camera's behalf; this line opens or closes no device.
    emit liveCamera()->cameraStatusChange(open);
}

void TestWindow::cameraFirmwareVersionShow(double v)
{
    emit liveCamera()->sendCameraFirmwareVersion(v);
}

QTabWidget *tabs(QWidget *window)
{
    return child<QTabWidget>(window, "tabWidget");
}

void paintLinesRed(TestWindow &w, int width)
{
    w.DrawChange(LineColor, QColor(Qt::red));
    w.DrawChange(LineWidth, width);
    w.DrawChange(PointColor, QColor(Qt::transparent));
    w.DrawChange(TextColor, QColor(Qt::transparent));
}

std::unique_ptr<TestWindow> makeShownWindow()
{
    auto w = std::make_unique<TestWindow>();
    // Both intervals are set before show(), so the shown window already works with the short ones.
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

// Each of the three waits has its own `waitMs`, so with 1000 the call can take about three seconds
// before it gives up.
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
    ShowWidget *live = w.pageTabs()->live();
    if (!live || !QTest::qWaitFor([&] { return !live->display()->showLabel()->shownPixmap().isNull(); }, waitMs))
        return nullptr;
    return live;
}
