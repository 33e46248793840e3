#pragma once
#include "measure/graphicsconnect.h"
#include "measure/graphicstext.h"

#include <QPainterPath>

struct CircleFit;

// Path family: geometry kept as the handles' key points and a drawn outline.
// GraphicsArc itself is the arc from key point 0 through 1 to 2.
class GraphicsArc : public GraphicsConnect
{
public:
    GraphicsArc(Base *base, GraphicsText *text, MainScene *scene);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void updateGeometry() override;
    QPainterPath shapePath() const override;
    QVariant updateLabel() override;
    bool paintExtra(QPainter *painter) override;
    void render(QPainter *painter, double k) const override;
    void followShape() override;

    QList<QPointF> keyPointList() const { return keyPoints; }
    QPainterPath pathValue() const { return path; }

protected:
    // Stores a new outline; true when it differs from the old one.
    bool setPath(const QPainterPath &p);
    void anchorLabel(const QPointF &itemPoint);
    static QPainterPath circlePath(const CircleFit &c);
    // "R", "CLen", "Area" lines of one circle, numbered by `suffix` ("", "1", "2", ...).
    static QList<LabelRecord> circleLines(const QString &suffix, double r, double clen, bool last);

    QList<QPointF> keyPoints;
    QPainterPath path;
};
