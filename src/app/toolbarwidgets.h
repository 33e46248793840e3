#pragma once
// The toolbar's widgets the flows that follow it use, named: the window fills
// it from its form, so a flow depends on these and not on the whole form.
#include <QList>
#include <QPair>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QWidget;
class SelectButton;

struct ToolbarWidgets {
    // Each drawing tool's shape type and button; the calibration button
    // stands for both of its shapes.
    QList<QPair<int, QAbstractButton *>> tools;
    QButtonGroup *toolGroup = nullptr;
    SelectButton *calibration = nullptr;  // draws the shape its menu chose last
    QAbstractButton *cross = nullptr;
    QLabel *connection = nullptr;        // "连接成功", "断开连接", "显示图片"
    QAbstractButton *capture = nullptr;  // a still of the live picture
    QAbstractButton *screenshot = nullptr;
    QAbstractButton *save = nullptr;      // a still page's
    QAbstractButton *saveLive = nullptr;  // the live page's quick save
    QAbstractButton *undo = nullptr;
    QAbstractButton *cameraSettings = nullptr;
    QAbstractButton *fusion = nullptr;
    QComboBox *zoom = nullptr;      // a still page's
    QComboBox *liveZoom = nullptr;  // the live page's
    QWidget *cameraPanel = nullptr;
    QWidget *fusionPanel = nullptr;
};

namespace Ui {
class ZorvatPlatformClass;
}
// The window's form's toolbar widgets.
ToolbarWidgets toolbarWidgetsOf(Ui::ZorvatPlatformClass *ui);
