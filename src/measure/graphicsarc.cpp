/*
 * Keeps a measurement's handle positions as key points and builds an outline path and label lines
 * from them. updateGeometry copies the handles and calls updateLabel when one moved; updateLabel
 * stores path and text through setResult and reports whether either changed. Drawing, hit testing
 * and bounds then read the stored path. While the whole shape is dragged the flow reverses:
 * followShape puts the handles back on the key points, which stay fixed in item coordinates.
 */
#include "measure/graphicsarc.h"

#include "measure/graphicspoint.h"
#include "measure/measuregeometry.h"

#include <QPainter>
#include <cmath>

GraphicsArc::GraphicsArc(Base *model, GraphicsText *label, MeasureContext *page) : GraphicsConnect(model, label, page)
{
}

QRectF GraphicsArc::boundingRect() const
{
    return path.controlPointRect().adjusted(-10, -10, 10, 10);
}

void GraphicsArc::drawShape(QPainter *painter) const
{
    painter->drawPath(path);
}

void GraphicsArc::followShape()
{
    for (int i = 0; i < points.size() && i < keyPoints.size(); ++i)
        points[i]->setBasePos(mapToScene(keyPoints[i]));
}

void GraphicsArc::updateGeometry()
{
    // A handle was added or removed, so the key points are rebuilt from scratch; each then counts
    // as changed and the outline is recomputed.
    if (points.size() != keyPoints.size())
        keyPoints.clear();
    if (points.isEmpty())
        return;
    bool changed = false;
    for (int i = 0; i < points.size(); ++i) {
        const QPointF p = handlePos(i);
        if (i >= keyPoints.size()) {
            keyPoints.append(p);
            changed = true;
        } else if (keyPoints[i] != p) {
            keyPoints[i] = p;
            changed = true;
        }
    }
    if (changed && updateLabel().toBool())
        announceChange();
}

QPainterPath GraphicsArc::shapePath() const
{
    return path;
}

bool GraphicsArc::setPath(const QPainterPath &p)
{
    if (p == path)
        return false;
    path = p;
    return true;
}

bool GraphicsArc::setResult(const QPainterPath &outline, const QList<LabelRecord> &lines)
{
    // Both calls run before the || so that a changed outline cannot skip the label update.
    const bool geometry = setPath(outline);
    const bool label = text->setValues(lines);
    return geometry || label;
}

bool GraphicsArc::anchorAt(int i)
{
    if (i >= keyPoints.size())
        return false;
    anchorLabel(keyPoints[i]);
    return true;
}

QPainterPath GraphicsArc::circlePath(const CircleFit &c)
{
    QPainterPath p;
    p.addEllipse(QRectF(c.centre.x() - c.radius, c.centre.y() - c.radius, 2 * c.radius, 2 * c.radius));
    return p;
}

QList<LabelRecord> GraphicsArc::circleLines(const QString &suffix, double r, double clen, bool last)
{
    // Only the last circle's area line goes without a line break, so that a further circle's lines
    // can follow the others.
    return {{QStringLiteral("R%1 = ").arg(suffix) + QStringLiteral("%1%2\n"), r, false, false},
            {QStringLiteral("CLen%1 = ").arg(suffix) + QStringLiteral("%1%2\n"), clen, false, false},
            {QStringLiteral("Area%1 = ").arg(suffix) + (last ? QStringLiteral("%1%2") : QStringLiteral("%1%2\n")),
             M_PI * r * r, true, false}};
}

QVariant GraphicsArc::updateLabel()
{
    return circleStep([this](const CircleFit &c, QPainterPath &p, QList<LabelRecord> &lines) {
        const double a0 = QLineF(c.centre, keyPoints[0]).angle();
        const double a1 = QLineF(c.centre, keyPoints[1]).angle();
        const double a2 = QLineF(c.centre, keyPoints[2]).angle();
        const ArcSpan s = arcSpan(a0, a1, a2);
        const double r = c.radius;
        p.moveTo(keyPoints[s.startIndex]);
        p.arcTo(QRectF(c.centre.x() - r, c.centre.y() - r, 2 * r - 1, 2 * r - 1), s.startAngle, s.sweep);
        // A sweep of 90 degrees at radius 100 gives CLen 90 and Len 100 * 90 * pi / 180 = 157.08.
        lines = {{QStringLiteral("CLen = %1%2\n"), s.sweep, false, true},
                 // The swept angle times the radius: the drawn outline is no measure.
                 {QStringLiteral("Len = %1%2\n"), r * s.sweep * M_PI / 180, false, false},
                 {QStringLiteral("R = %1%2"), r, false, false}};
    });
}

bool GraphicsArc::paintExtra(QPainter *)
{
    return anchorAt(1);
}

void GraphicsArc::render(QPainter *painter, double k) const
{
    // The path is mapped instead of the painter, so k scales the coordinates but not the pen
    // width.
    if (!path.isEmpty())
        painter->drawPath(renderTransform(k).map(path));
}
