#pragma once
// The main window: toolbar, tool buttons, side panel and the tabbed image pages.
// It composes the flows that run the commands; they follow the pages through
// the window's PageTabs. Boxes, dialogs and the clock come from UserAnswers,
// which tests answer in the window's place.
#include "page/useranswers.h"

#include <QMainWindow>

class CalibrationFlow;
class DrawFlow;
class MeasureSettings;
class MeasureStatus;
class MyCamera;
class PageTabs;
class QPushButton;
class SeriesFlows;
class ShowWidget;
class ToolbarState;
class UndoCommands;

namespace Ui {
class ZorvatPlatformClass;
}

class ZorvatPlatform : public QMainWindow, protected UserAnswers
{
    Q_OBJECT
public:
    explicit ZorvatPlatform(QWidget *parent = nullptr);
    ~ZorvatPlatform() override;

signals:
    // The camera panel's focus goes back to manual.
    void setFocusManual();

protected:
    void closeEvent(QCloseEvent *event) override;
    // The form's texts and those built here follow the interface language.
    void changeEvent(QEvent *event) override;

private slots:
    // What the toolbar, the hints and the hand-focus panel allow on the current page.
    void refreshState();

private:
    void currentPageChanged(ShowWidget *page);
    void cameraStateChanged(bool open);
    // A tool chosen by hand: the camera's focus mode goes back to manual.
    void selectTool(int type);
    // The layout pieces the form has no place for: the recording controls, the
    // redo button, the drawing hints.
    void addToolbarPieces();
    void addLanguages();
    void showCodeTexts();

    Ui::ZorvatPlatformClass *ui;
    MyCamera *camera;
    MeasureSettings *settings;
    PageTabs *pages = nullptr;
    SeriesFlows *series = nullptr;
    ToolbarState *toolbar = nullptr;
    MeasureStatus *measureStatus = nullptr;
    CalibrationFlow *calibration = nullptr;
    DrawFlow *drawFlow = nullptr;
    QPushButton *redoButton = nullptr;
    UndoCommands *undo = nullptr;
    // A series gave the focus mode back: returning to the live page keeps it.
    bool keepGivenFocus = false;
};
