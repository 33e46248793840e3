#pragma once
// Shape model: one measurement on a page, of the type its table row describes.
// A model owns its point handles, its graphics item and its result label, all
// top-level scene items.
#include "common/types.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QString>
#include <QVariant>

// Label text sizes, in picture pixels: large enough for a 4000x3000 picture at fit zoom.
constexpr int maxTextSize = 400;

class GraphicsPoint;
class GraphicsText;
class GraphicsConnect;
class MeasureContext;
class QGraphicsScene;
struct ShapeKind;

// One class for every type: the type's row (ShapeKind) holds what differs.
class Base final
{
public:
    // Its items go into `scene`; measures in the unit and scale of `context`,
    // unless its row fixes the unit.
    Base(QGraphicsScene *scene, MeasureContext *context, const ShapeKind &kind);
    ~Base();
    Base(const Base &) = delete;
    Base &operator=(const Base &) = delete;

    bool isValid() const;
    void moveLastPoint(const QPointF &point);
    void removeLastPoint();
    QString typeName() const;
    bool isComplete() const;
    bool isType(int type) const;
    void addPoint(const QPointF &point);
    int typeId() const;
    const ShapeKind &shapeKind() const { return kind; }

    int pointCount() const;
    bool lastPointDistinct() const;
    GraphicsPoint *createPoint(const QPointF &point);
    void applyProperties();

    void setPointWidth(const QVariant &value);
    void setPointColor(const QVariant &value);
    void setLineWidth(const QVariant &value);
    void setLineColor(const QVariant &value);
    void setTextSize(const QVariant &value);
    void setTextColor(const QVariant &value);
    void setRingDistance1(const QVariant &value) { setDistance(RingDistance1, value); }
    void setRingDistance2(const QVariant &value) { setDistance(RingDistance2, value); }
    void setLineDistance1(const QVariant &value) { setDistance(LineDistance1, value); }
    void setLineDistance2(const QVariant &value) { setDistance(LineDistance2, value); }
    // A ring or line distance; only types whose results use distances take them.
    void setDistance(DrawProperty key, const QVariant &value);

    void setText(const QString &text);
    QString plainText() const;
    GraphicsText *textItem() const;
    QList<GraphicsPoint *> pointList() const;
    GraphicsConnect *graphicsItem() const;
    int unitCode() const;

    // The page's scale, unit or frame ratio changed: the label shows its values
    // anew, and a construction drawn in the page's unit is re-run.
    void refreshResults();
    QJsonObject toJson(double factor) const;

    // Number of handles at which the model is complete.
    int maxPoints() const;

private:
    const ShapeKind &kind;
    QGraphicsScene *scene;
    MeasureContext *context;
    QList<GraphicsPoint *> points;
    GraphicsText *text = nullptr;
    GraphicsConnect *item = nullptr;
    // Kept as given and limited only when applied; an invalid variant means unset, which gives
    // width 1.
    QVariant pointWidth;
    QVariant pointColor;
    QVariant lineWidth;
    QVariant lineColor;
    QVariant textSize;
    QVariant textColor;
};

Q_DECLARE_METATYPE(Base *)
