#pragma once
// The toolbar follows the current page: the connection label, which commands
// a live page, a still page or none allows, the save command of each kind of
// page, and the side panels usable with a streaming camera. The tool buttons
// choose the drawing tool.
#include <QObject>
#include <functional>

class ShowWidget;
class QTabWidget;

namespace Ui {
class ZorvatPlatformClass;
}

class ToolbarState : public QObject
{
    Q_OBJECT
public:
    // `cameraHasFocus`: the open camera can set its focus (a series needs it).
    ToolbarState(Ui::ZorvatPlatformClass *ui, std::function<bool()> cameraOpen, std::function<bool()> cameraHasFocus,
                 QObject *parent = nullptr);

    // A tool button was clicked: the drawing tool of that shape type.
    void setToolChooser(std::function<void(int type)> choose);
    // A running series keeps its panel usable on any page: its Stop is there.
    void setSeriesRunning(std::function<bool()> running) { seriesRunning = std::move(running); }

    void refresh(ShowWidget *page);
    // The page became current: a live page saves through its own button.
    void showSaveFor(ShowWidget *page);
    // A still page changed: it can be saved, its tab gets a star.
    void pageModified(ShowWidget *page);

private:
    void setButtons(bool live, bool drawing, bool canSave, bool canUndo, bool panels);

    Ui::ZorvatPlatformClass *ui;
    std::function<bool()> cameraOpen;
    std::function<bool()> cameraHasFocus;
    std::function<bool()> seriesRunning;
    std::function<void(int)> chooseTool;
};
