#pragma once
#include "measure/graphicsconnect.h"
#include "measure/graphicstext.h"
#include "measure/measuregeometry.h"

#include <QPainterPath>

// Path family: geometry kept as the handles' key points and a drawn outline.
// GraphicsArc itself is the arc from key point 0 through 1 to 2.
class GraphicsArc : public GraphicsConnect
{
public:
    GraphicsArc(Base *base, GraphicsText *text, MeasureContext *context);

    QRectF boundingRect() const override;
    void updateGeometry() override;
    QPainterPath shapePath() const override;
    QVariant updateLabel() override;
    bool paintExtra(QPainter *painter) override;
    void render(QPainter *painter, double k) const override;
    void followShape() override;

    QList<QPointF> keyPointList() const { return keyPoints; }
    QPainterPath pathValue() const { return path; }

protected:
    // An empty outline draws nothing and places no label.
    bool hasOutline() const override { return !path.isEmpty(); }
    void drawShape(QPainter *painter) const override;
    // Stores a new outline; true when it differs from the old one.
    bool setPath(const QPainterPath &p);
    // Stores the outline and the label lines; true when either changed.
    bool setResult(const QPainterPath &outline, const QList<LabelRecord> &lines);
    // Recompute step of the shapes built on the circle through key points 0..2.
    // While that circle is undefined (collinear or coincident points) nothing is
    // drawn and no numbers are shown; otherwise build(circle, outline, lines).
    template <typename Build> QVariant circleStep(Build build);
    // Anchors the label at key point i once it exists.
    bool anchorAt(int i);
    static QPainterPath circlePath(const CircleFit &c);
    // "R", "CLen", "Area" lines of one circle, numbered by `suffix` ("", "1", "2", ...).
    static QList<LabelRecord> circleLines(const QString &suffix, double r, double clen, bool last);

    QList<QPointF> keyPoints;
    QPainterPath path;
};

template <typename Build> QVariant GraphicsArc::circleStep(Build build)
{
    if (keyPoints.size() < 3 || !text)
        return false;
    const CircleFit c = circleThrough(keyPoints[0], keyPoints[1], keyPoints[2]);
    QPainterPath outline;
    QList<LabelRecord> lines;
    if (c.isValid())
        build(c, outline, lines);
    return setResult(outline, lines);
}
