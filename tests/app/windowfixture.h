#pragma once
// The main window as the window tests drive it: message boxes, prompts, file
// dialogs and modal dialogs answered by the test, the clock fixed.
#include "app/zorvatplatform.h"
#include "common/types.h"
#include "page/pagetabs.h"

#include <QDateTime>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <memory>

class QTabWidget;
class DeviceInfoWidget;
class DrawFlow;
class FocusSeries;
class HandFocusSeries;
class MeasureSettings;
class MyCamera;
class PicAnalyse;
class RecentFiles;
class SeriesFlows;
class ShowWidget;
class StackFlow;
class ToolKeys;

class TestWindow : public ZorvatPlatform
{
public:
    QMessageBox::StandardButton answer = QMessageBox::Yes;  // to every question
    QStringList asked;                                      // "title|text" of every question
    QList<QMessageBox::StandardButton> askedDefaults;       // the default answer of each question
    QStringList told;                                       // "title|text" of every message, camera state boxes too
    bool realStatusBoxes = false;                           // also show the window's own camera state box
    QStringList openAnswers;                                // file dialogs take the next answer; none: cancelled
    QList<QStringList> openListAnswers;                     // the same for multi-selection dialogs
    QStringList saveAnswers;
    QList<int> saveFilterAnswers;  // filter chosen with each save answer; none: the first
    QStringList fileDialogs;       // "caption|dir|filter"
    QDateTime clock = QDateTime(QDate(2019, 7, 15), QTime(14, 5, 9, 123));
    std::function<void(QDialog *)> onDialog;  // modal dialogs are handed here, not run

    // The window's parts, found by their object names: the pages' registry, the
    // camera and the flows.
    PageTabs *pageTabs() const;
    MyCamera *liveCamera() const;
    SeriesFlows *seriesFlows() const;
    FocusSeries *focusSeries() const;
    HandFocusSeries *handFocusSeries() const;
    StackFlow *stackFlow() const;
    PicAnalyse *fusionWorker() const;
    ShowWidget *focusSeriesPage() const;
    ShowWidget *handFocusPage() const;
    MeasureSettings *measureSettings() const;
    DrawFlow *drawingFlow() const;
    RecentFiles *recentFiles() const;
    ToolKeys *toolKeys() const;

    // The live page waits for the camera's next full-size frame.
    bool isCapturePending() const;
    bool liveFramesArrive() const;

    // What the flows hold, and what the user's commands and the camera do.
    void setDrawType(int type);
    int currentDrawType() const;
    void DrawChange(DrawProperty key, const QVariant &value);
    bool isCrossChanged() const;
    // The notice of the last success in the status row; empty once it is gone.
    QString statusNotice() const;
    // The toolbar after a page's content changed, as the commands leave it.
    void refreshState();
    void delItem();
    void delAllItem();
    // The device list chose a camera.
    void cameraChange(int index, const QString &name, const QString &path);
    void cameraStatusChange(bool open);
    void cameraFirmwareVersionShow(double v);

protected:
    QMessageBox::StandardButton question(const QString &title, const QString &text,
                                         QMessageBox::StandardButton safe) override;
    void information(const QString &title, const QString &text) override;
    void showStatusBox(const QString &text) override;
    QString askText() override;
    QString askOpenFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QStringList askOpenFileNames(const QString &caption, const QString &dir, const QString &filter) override;
    QString askSaveFileName(const QString &caption, const QString &dir, const QString &filter,
                            QString *selectedFilter) override;
    int runDialog(QDialog *dialog) override;
    QDateTime currentTime() const override;
};

// The window's child of that object name; the test ends when there is none.
template <typename T = QPushButton> T *child(QWidget *window, const char *name)
{
    T *w = window->findChild<T *>(name);
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

QTabWidget *tabs(QWidget *window);

// A shown 1600x1000 test window whose device list polls and retries every 20 ms.
std::unique_ptr<TestWindow> makeShownWindow();
// The simulated camera's row in the window's device list, if it is listed.
DeviceInfoWidget *simulatorRow(QWidget *window);
// Chooses the simulated camera in the device list as a user clicks it; the live page
// once it shows a camera frame, or null when that did not happen within `waitMs`.
ShowWidget *chooseSimulatorIn(TestWindow &w, int waitMs);

// Lines in red of the given width, nothing else painted: saved pictures can be
// checked pixel by pixel.
void paintLinesRed(TestWindow &w, int width = 3);
