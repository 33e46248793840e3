#include "measure/mainscene.h"

#include "measure/base.h"

#include <QGraphicsRectItem>

MainScene::MainScene(QObject *parent) : QGraphicsScene(parent) { qRegisterMetaType<Base *>("Base*"); }
MainScene::~MainScene() {}
void MainScene::setDrawType(int t) { drawType = t; }
void MainScene::setDrawProperties(const QMap<DrawProperty, QVariant> &map) { properties = map; }
void MainScene::setCalibration(double c) { calibrationScale = c; }
void MainScene::setUnit(int u) { unit = u; }
void MainScene::setLastText(const QString &) {}
int MainScene::indexOf(Base *b) const { return items.indexOf(b); }
void MainScene::removeItemAt(int) {}
void MainScene::clearItems() {}
void MainScene::setFocusAreaMode(bool click, bool big, bool show)
{
    clickFocus = click;
    bigArea = big;
    showArea = show;
}
void MainScene::setDisplayWidth(double, double) {}
void MainScene::rescaleItems() {}
void MainScene::renderItems(QPaintDevice *) {}
void MainScene::updateFocusArea() {}
Base *MainScene::createShape() { return nullptr; }
QByteArray MainScene::toJson() const { return "[]"; }
void MainScene::fromJson(const QByteArray &) {}
void MainScene::setDrawProperty(DrawProperty key, QVariant value) { properties[key] = value; }
void MainScene::mousePressEvent(QGraphicsSceneMouseEvent *event) { QGraphicsScene::mousePressEvent(event); }
void MainScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event) { QGraphicsScene::mouseMoveEvent(event); }
void MainScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event) { QGraphicsScene::mouseReleaseEvent(event); }
void MainScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) { QGraphicsScene::mouseDoubleClickEvent(event); }
void MainScene::finishCurrent() {}
void MainScene::discardCurrent() {}
void MainScene::refreshExtras(Base *) {}
