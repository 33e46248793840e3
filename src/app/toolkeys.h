#pragma once
// A key for each drawing tool, shown in its button's tool tip ("直线 (L)"), and
// the "快捷键" ("Keyboard shortcuts") list of every key of the window. Plain
// letters: the window's commands hold Ctrl, and a text being typed keeps its
// letters (line edits and label editing take them first).
#include "app/toolbarwidgets.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QAbstractButton;
class QDialog;
class QWidget;
class UserAnswers;

class ToolKeys : public QObject
{
    Q_OBJECT
public:
    struct Tool {
        int type;                 // the shape type
        QAbstractButton *button;  // its tool button
        QKeySequence key;
    };

    // `answers` run the list's dialog.
    ToolKeys(const ToolbarWidgets &widgets, QWidget *window, UserAnswers *answers, QObject *parent = nullptr);

    const QList<Tool> &tools() const { return list; }
    // The "快捷键" dialog: the tools' keys, then the window's commands.
    void showList();

protected:
    // The texts it built follow the interface language.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Selects the tool as a click on its button does, while the button is usable.
    void choose(const Tool &tool);
    // The keys in the tools' tips, also after the form set them anew.
    void showInToolTips();

    QAbstractButton *calibration;  // its tip names both of its keys
    QWidget *window;
    UserAnswers *answers;
    QList<Tool> list;
};
