#pragma once
// The window's drawing dialogs and the live page's crosshair file: the item and
// line property dialog, the crosshair dialog, the drawing settings dialog, and
// storing the live page's grid after it changed.
#include "common/types.h"

#include <QObject>
#include <QTimer>
#include <QVariant>
#include <functional>

class QDialog;
class QWidget;
class ShowWidget;

class DrawFlow : public QObject
{
    Q_OBJECT
public:
    // `run` runs a modal dialog (the window's seam); `window` parents the dialogs.
    DrawFlow(QWidget *window, std::function<int(QDialog *)> run, QObject *parent = nullptr);

    // The 1000 ms check; the window connects its slot to it.
    QTimer *crossTimer() { return timer; }

    // Property dialog of a measurement item (a QGraphicsItem pointer).
    void editItem(void *item);
    // Property dialog of a crosshair line, or null for a moved line; the grid
    // counts as changed in both cases.
    void editCross(void *line);
    void runCrossDialog(ShowWidget *page);
    void runSettings();

    bool isCrossChanged() const { return crossChanged; }
    // Stores the live page's grid when it changed; a failure is told once.
    void flush(ShowWidget *live);
    // The live page's grid from "./corss.ini", after storing pending changes.
    void rebuild(ShowWidget *live);

signals:
    void drawChange(DrawProperty key, QVariant value);
    void writeFailed(const QString &path, const QString &reason);

private:
    QWidget *window;
    std::function<int(QDialog *)> run;
    bool crossChanged = false;
    QTimer *timer;
};
