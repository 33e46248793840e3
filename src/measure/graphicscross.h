#pragma once
// One full-length line of the crosshair grid: a horizontal line slides only up
// and down, a vertical one only sideways, both within the picture.
#include <QGraphicsLineItem>

class CrossGrid;
class MeasureContext;

class GraphicsCross : public QGraphicsLineItem
{
public:
    enum { Type = QGraphicsItem::UserType + 4 };
    enum Direction { Vertical = 1, Horizontal = 2 };

    // A line of `grid`, kept inside the picture of `context`.
    GraphicsCross(int direction, CrossGrid *grid, MeasureContext *context);
    int type() const override { return Type; }
    // Never empty, also for a zero-width (one-pixel cosmetic) pen: the scene drops
    // updates of empty areas, and a dragged line would leave its old places drawn.
    QRectF boundingRect() const override;
    // Picked within a few screen pixels of the line, not only on its pixels.
    QPainterPath shape() const override;
    static constexpr double pickPixels = 3.0;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    int directionValue() const { return direction; }
    bool isMovable() const;
    void setPenWidth(int width);
    void setPenColor(const QColor &color);
    // Asks the grid to remove and destroy this line.
    void remove();

    // Where the line lies as a fraction of the picture's width and height. It
    // follows every move and places the line after a resize, so that rounding
    // never makes a grid drift. False until the line had a picture to lie in.
    bool hasRelativePos() const { return hasRelative; }
    QPointF relativePos() const { return relative; }
    // Places the line at `fraction` of a picture of `size` (none yet: later).
    void placeRelative(const QPointF &fraction, const QSizeF &size);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    double pickTolerance() const;
    int direction;
    CrossGrid *grid;
    MeasureContext *context;
    QPointF relative;
    bool hasRelative = false;
    bool placing = false;
};
