#pragma once
// The window's drawing dialogs and the live page's crosshair file: the item and
// line property dialog, the crosshair dialog, the drawing settings dialog, and
// storing the live page's grid after it changed.
#include "common/types.h"
#include "settings/settingsstore.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

class QDialog;
class QWidget;
class PageTabs;
class ShowWidget;
class UserAnswers;

class DrawFlow : public QObject
{
    Q_OBJECT
public:
    // `answers` run the modal dialogs; `window` parents them. The live page's
    // grid is the one stored.
    DrawFlow(QWidget *window, UserAnswers *answers, PageTabs *pages, QObject *parent = nullptr);

    // Property dialog of a measurement item (a QGraphicsItem pointer).
    void editItem(void *item);
    // Property dialog of a crosshair line, or null for a moved line; the grid
    // counts as changed in both cases.
    void editCross(void *line);
    // The crosshair dialog of the current page.
    void runCrossDialog();
    void runSettings();

    bool isCrossChanged() const { return crossChanged; }
    // Stores the live page's grid when it changed, also every 1000 ms; a failure
    // is told once.
    void flush();
    // The live page's grid from "./corss.ini", after storing pending changes.
    void rebuild();

signals:
    void drawChange(DrawProperty key, QVariant value);
    void scaleBarChange(const ScaleBarStyle &style);
    void writeFailed(const QString &path, const QString &reason);

private:
    QWidget *window;
    UserAnswers *answers;
    PageTabs *pages;
    bool crossChanged = false;
    QPointer<ShowWidget> live;
    QTimer *timer;
};
