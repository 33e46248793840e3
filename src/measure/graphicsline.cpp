/*
 * Measures the line between two handles and draws up to two parallels at set distances.
 * updateGeometry takes the handles over into line and then calls updateLabel, which derives line2,
 * line3 and the length text from it; subclasses such as GraphicsAng replace that step and reuse
 * the same members. An absent line2 or line3 is left out of drawing and bounds. Distances arrive
 * through setDistance and rebuild the parallels at once through refresh.
 */
#include "measure/graphicsline.h"

#include "measure/graphicspoint.h"
#include "measure/graphicstext.h"
#include "measure/measuregeometry.h"

#include <QPainter>
#include <cmath>

GraphicsLine::GraphicsLine(Base *model, GraphicsText *label, MeasureContext *page) : GraphicsConnect(model, label, page)
{
}

QRectF GraphicsLine::boundingRect() const
{
    double x0 = qMin(line.x1(), line.x2()), x1 = qMax(line.x1(), line.x2());
    double y0 = qMin(line.y1(), line.y2()), y1 = qMax(line.y1(), line.y2());
    auto include = [&](const QPointF &p) {
        x0 = qMin(x0, p.x());
        x1 = qMax(x1, p.x());
        y0 = qMin(y0, p.y());
        y1 = qMax(y1, p.y());
    };
    if (!lineAbsent(line2)) {
        include(line2.p1());
        include(line2.p2());
    }
    if (!lineAbsent(line3)) {
        include(line3.p1());
        include(line3.p2());
    }
    // A point at exactly (0, 0) means there is none. An angle's intersection can lie well outside
    // both lines, and the dashed lines to it would be cut off without this.
    const QPointF e = extraPoint();
    if (!e.isNull())
        include(e);
    return QRectF(x0 - 10, y0 - 10, x1 - x0 + 20, y1 - y0 + 20);
}

void GraphicsLine::placeLabel()
{
    anchorLabel((line.p1() + line.p2()) / 2);
}

QList<QLineF> GraphicsLine::solidLines() const
{
    QList<QLineF> out{line};
    if (!lineAbsent(line2))
        out.append(line2);
    if (!lineAbsent(line3))
        out.append(line3);
    return out;
}

void GraphicsLine::drawShape(QPainter *painter) const
{
    for (const QLineF &l : solidLines())
        painter->drawLine(l);
}

bool GraphicsLine::paintExtra(QPainter *painter)
{
    if (lineAbsent(line2))
        return false;
    drawDashed(painter, dashedLines());
    return true;
}

void GraphicsLine::followShape()
{
    if (points.size() < 2)
        return;
    const QLineF h = handleLine();
    points[0]->setBasePos(mapToScene(h.p1()));
    points[1]->setBasePos(mapToScene(h.p2()));
}

void GraphicsLine::updateGeometry()
{
    if (points.size() < 2)
        return;
    const QLineF l(handlePos(0), handlePos(1));
    const bool changed = !sameLine(l, line);
    line = l;
    // Runs even when the line stayed put, since a subclass may depend on other handles, as
    // GraphicsAng does on 2 and 3. Announcing without a change would make each paint request the
    // next one.
    const bool labelChanged = updateLabel().toBool();
    if (changed || labelChanged)
        announceChange();
}

QPainterPath GraphicsLine::shapePath() const
{
    QPainterPath path;
    if (lineAbsent(line))
        return path;
    path.moveTo(line.p1());
    path.lineTo(line.p2());
    if (!lineAbsent(line2)) {
        path.moveTo(line2.p1());
        path.lineTo(line2.p2());
        if (!lineAbsent(line3)) {
            path.moveTo(line3.p1());
            path.lineTo(line3.p2());
        }
    }
    return path;
}

QVariant GraphicsLine::updateLabel()
{
    if (!text)
        return false;
    const double d1 = text->toPixels(distance1);
    const double d2 = text->toPixels(distance2);
    const double len = line.length();
    QLineF l2, l3;
    if (len > 0) {
        // The unit normal; a zero-length line has none, hence the test above. From (0, 0) to (100,
        // 0) it is (0, 1), so an offset of 20 puts the parallel at y = 20 and -20 puts it at y =
        // -20.
        const QPointF n(-(line.y2() - line.y1()) / len, (line.x2() - line.x1()) / len);
        if (std::fabs(d1) >= 0.1)
            l2 = line.translated(n * d1);
        if (std::fabs(d2) >= 0.1)
            l3 = line.translated(n * d2);
    }
    // Compared before the old parallels are overwritten below.
    const bool geometry = !sameLine(l2, line2) || !sameLine(l3, line3);
    line2 = l2;
    line3 = l3;
    const bool label = text->setValue({QStringLiteral("Len = %1%2"), len, false, false});
    return label || geometry;
}

void GraphicsLine::setDistance1(double d)
{
    distance1 = d;
    refresh();
}

void GraphicsLine::setDistance2(double d)
{
    distance2 = d;
    refresh();
}

void GraphicsLine::setDistance(DrawProperty key, double value)
{
    if (key == LineDistance1)
        setDistance1(value);
    else if (key == LineDistance2)
        setDistance2(value);
}

QList<QLineF> GraphicsLine::dashedLines() const
{
    return {};
}

void GraphicsLine::drawDashed(QPainter *painter, const QList<QLineF> &lines) const
{
    if (lines.isEmpty())
        return;
    // The painter keeps the dashed pen afterwards, so solid lines have to be drawn first, as paint
    // and render do.
    QPen dash = painter->pen();
    dash.setStyle(Qt::DashLine);
    painter->setPen(dash);
    for (const QLineF &l : lines)
        painter->drawLine(l);
}

void GraphicsLine::render(QPainter *painter, double k) const
{
    const QTransform t = renderTransform(k);
    for (const QLineF &l : solidLines())
        painter->drawLine(t.map(l));
    QList<QLineF> dashed;
    for (const QLineF &l : dashedLines())
        dashed.append(t.map(l));
    drawDashed(painter, dashed);
}
