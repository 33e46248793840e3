#pragma once
// The stacking flows of the window: the motor focus series and the hand-focus
// series on the live picture, and stacking pictures from files. Each shows its
// results on a page of its own; their notes go to the status row, and Esc
// stops the one running.
#include <QObject>

class CameraPanelFlow;
class CameraSetWidget2;
class FocusSeries;
class FusionWidget;
class HandFocusSeries;
class HandFocusWidget;
class MyCamera;
class PageFiles;
class PageTabs;
class PicAnalyse;
class QStackedWidget;
class QWidget;
class ResultPage;
class ShowWidget;
class StackFlow;
class StatusRow;
class UserAnswers;
struct FusionData;

class SeriesFlows : public QObject
{
    Q_OBJECT
public:
    // The hand-focus panel goes above `seriesPanel` in `sidePanels`; `window`
    // comes up when a long series completes and holds the Esc key.
    SeriesFlows(MyCamera *camera, FusionWidget *seriesPanel, QStackedWidget *sidePanels, CameraSetWidget2 *cameraPanel,
                CameraPanelFlow *panelFlow, PageTabs *pages, PageFiles *files, StatusRow *statusRow,
                UserAnswers *answers, QWidget *window);
    // Stops the series and waits for the steps in flight: none may report to a
    // window half destroyed.
    ~SeriesFlows() override;

    PicAnalyse *fusionWorker() const { return picAnalyse; }
    FocusSeries *focusSeries() const { return series; }
    HandFocusSeries *handFocusSeries() const { return hand; }
    StackFlow *stackFlow() const { return stacking; }
    // The pages the running series show their results on; null when none.
    ShowWidget *focusSeriesPage() const;
    ShowWidget *handFocusPage() const;
    // A hand-focus series may start: on the live page of an open camera.
    void setHandStartAllowed(bool allowed);

    void cameraClosed();
    void stop();

signals:
    // A series ended: what the toolbar allows changes.
    void ended();
    // A series gave the focus mode back to the camera panel.
    void focusGivenBack();

private:
    void startFusion(const FusionData &d);
    void addHandFocusSeries(QStackedWidget *sidePanels);
    void addStacking(PageFiles *files);
    void escape();

    MyCamera *camera;
    FusionWidget *seriesPanel;
    CameraPanelFlow *panelFlow;
    PageTabs *pages;
    StatusRow *statusRow;
    UserAnswers *answers;
    QWidget *window;
    PicAnalyse *picAnalyse;
    FocusSeries *series;
    ResultPage *seriesPage;
    HandFocusSeries *hand = nullptr;
    HandFocusWidget *handPanel = nullptr;
    ResultPage *handPage = nullptr;
    StackFlow *stacking = nullptr;
};
