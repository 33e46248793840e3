#include "measure/base.h"

Base::Base(MainScene *scene, int unit, int constraint) : scene(scene), unit(unit), constraint(constraint) {}
Base::~Base() {}
bool Base::isValid() const { return isComplete() && lastPointDistinct(); }
void Base::moveLastPoint(const QPointF &) {}
void Base::setUnit(int) {}
void Base::removeLastPoint() {}
bool Base::isComplete() const { return pointCount() >= maxPoints(); }
bool Base::isType(int type) const { return type == typeId(); }
void Base::addPoint(const QPointF &, double) {}
int Base::pointCount() const { return points.size(); }
bool Base::lastPointDistinct() const { return true; }
GraphicsPoint *Base::createPoint(const QPointF &) { return nullptr; }
void Base::applyProperties() {}
void Base::setPointWidth(const QVariant &v) { pointWidth = v; }
void Base::setPointColor(const QVariant &v) { pointColor = v; }
void Base::setLineWidth(const QVariant &v) { lineWidth = v; }
void Base::setLineColor(const QVariant &v) { lineColor = v; }
void Base::setTextSize(const QVariant &v) { textSize = v; }
void Base::setTextColor(const QVariant &v) { textColor = v; }
void Base::setRingDistance1(const QVariant &) {}
void Base::setRingDistance2(const QVariant &) {}
void Base::setLineDistance1(const QVariant &) {}
void Base::setLineDistance2(const QVariant &) {}
void Base::setText(const QString &) {}
QString Base::plainText() const { return QString(); }
GraphicsText *Base::textItem() const { return text; }
QList<GraphicsPoint *> Base::pointList() const { return points; }
GraphicsConnect *Base::graphicsItem() const { return item; }
int Base::unitCode() const { return unit; }
int Base::constraintCode() const { return constraint; }
void Base::setScale(double) {}
void Base::setTextFactor(double) {}
QJsonObject Base::toJson(double) const { return QJsonObject(); }
