#pragma once
// The main window: toolbar, tool buttons, side panel and the tabbed image pages.
// It composes the flows that run the commands (page files, zoom, toolbar state,
// drawing dialogs, camera panel, focus series, stacking) and adds every page
// through addPage(), which wires the page to them.
#include "common/types.h"
#include "page/useranswers.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QVariant>

class CameraPanelFlow;
class MeasureSettings;
class MeasureStatus;
class DrawFlow;
class FocusSeries;
class HandFocusSeries;
class HandFocusWidget;
class LanguageSwitch;
class MyCamera;
class PageFiles;
class PageTabs;
class PicAnalyse;
class QDialog;
class QMenu;
class QPushButton;
class RecentFiles;
class RememberedChoices;
class ResultPage;
class ShowWidget;
class StackFlow;
class StatusRow;
class ToolbarState;
class ToolKeys;
class ZoomChoice;

namespace Ui {
class ZorvatPlatformClass;
}

class ZorvatPlatform : public QMainWindow, protected UserAnswers
{
    Q_OBJECT
public:
    explicit ZorvatPlatform(QWidget *parent = nullptr);
    ~ZorvatPlatform() override;

    // Finds the single live page or creates it on the camera; makes it current and
    // names its tab.
    ShowWidget *openLivePage(const QString &name);
    MyCamera *liveCamera() const { return camera; }
    PicAnalyse *fusionWorker() const { return picAnalyse; }
    FocusSeries *focusSeries() const { return series; }
    HandFocusSeries *handFocusSeries() const { return hand; }
    StackFlow *stackFlow() const { return stacking; }
    // The pages the running series show their results on; null when none.
    ShowWidget *focusSeriesPage() const;
    ShowWidget *handFocusPage() const;
    // Adds a page as a new current tab; an empty title makes it "Tab<n>*", modified.
    void addPage(ShowWidget *page, QString title);
    void setDrawType(int t);
    void refreshState();

    ShowWidget *currentPage() const;
    QList<ShowWidget *> pages() const;
    ShowWidget *livePageShown() const;
    // Crosshair settings of the live page changed and are not stored yet.
    bool isCrossChanged() const;
    int currentDrawType() const;
    // The tool, unit, calibration and drawing defaults every page measures with.
    MeasureSettings *measureSettings() const { return settings; }
    // The live page waits for the camera's next full-size frame.
    bool isCapturePending() const;
    // The notice of the last success in the status row; empty once it is gone.
    QString statusNotice() const;
    // The live picture counts as arriving from the first frame after an open
    // until the camera closes.
    bool liveFramesArrive() const;
    MeasureStatus *measuringStatus() const { return measureStatus; }
    DrawFlow *drawingFlow() const { return drawFlow; }
    RecentFiles *recentFiles() const { return recent; }
    ToolKeys *toolKeys() const { return keys; }

signals:
    void setFocusManual();

public slots:
    void updateWindow();
    void cameraFirmwareVersionShow(double v);
    void delItem();
    void delAllItem();
    void DrawChange(DrawProperty key, QVariant value);
    void ltextEdit();
    void caliChange(QVariant v);
    void caliOver(double length);
    void calibrateChange(double scale);
    // The device list chose a camera: its live page, then the capture thread.
    void cameraChange(int index, const QString &name, const QString &path);
    void cameraStatusChange(bool open);
    void drawChangeProperty(void *item);
    // The focus series, run by `series`.
    void startFusion(FusionData d);

protected:
    // Boxes, dialogs and the clock come from UserAnswers; these too are answered
    // by tests. The camera's state: one box, not modal, reused, always telling the
    // newest state.
    virtual void showStatusBox(const QString &text);
    virtual QString askText();

protected slots:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_open_clicked();
    void on_actionstack_triggered();
    void on_actionexportannotated_triggered();
    void on_actionresults_triggered();
    void on_save_clicked();
    void on_save_2_clicked();
    void on_captureBtn_clicked();
    void on_capture2Btn_clicked();
    void on_export_2_clicked();
    void on_comboBox_2_currentIndexChanged(const QString &text);

private:
    void selectTool(int type);
    bool cameraOpen() const;
    // A page added: its signals to the window's flows.
    void wirePage(ShowWidget *page);
    void currentPageChanged(ShowWidget *page);
    void pageClosing(ShowWidget *page);
    // The status row and the unit selector say why results are in pixels.
    void showCalibrationState(ShowWidget *page);
    // The hand-focus series and its panel, beside the motor series.
    void addHandFocusSeries();
    // Recent files, pictures dropped on the window, keys for the tools.
    void addDesktopHabits(LanguageSwitch *language);

    Ui::ZorvatPlatformClass *ui;
    MyCamera *camera = nullptr;
    CameraPanelFlow *panelFlow = nullptr;
    QMenu *itemMenu;
    PicAnalyse *picAnalyse = nullptr;
    PageTabs *pageTabs = nullptr;
    FocusSeries *series = nullptr;
    HandFocusSeries *hand = nullptr;
    HandFocusWidget *handPanel = nullptr;
    StackFlow *stacking = nullptr;
    ResultPage *seriesPage = nullptr;
    ResultPage *handPage = nullptr;
    MeasureSettings *settings = nullptr;
    int screenWidth = 0;
    int screenHeight = 0;
    QString baseTitle;
    StatusRow *statusRow = nullptr;
    QPointer<QMessageBox> statusBox;
    bool connectionTold = false;  // "连接成功" was shown for this opening
    // A series gave the focus mode back: returning to the live page keeps it.
    bool keepGivenFocus = false;
    MeasureStatus *measureStatus = nullptr;
    RememberedChoices *choices = nullptr;
    DrawFlow *drawFlow = nullptr;
    PageFiles *files = nullptr;
    ZoomChoice *zoomChoice = nullptr;
    ToolbarState *toolbar = nullptr;
    QPushButton *redoButton = nullptr;
    RecentFiles *recent = nullptr;
    ToolKeys *keys = nullptr;
};
