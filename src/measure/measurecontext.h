#pragma once
// What a measurement item asks of the page it measures on: the unit and scale
// its results are shown in, the picture it must stay inside, and where its
// reports go. The page's scene answers; items never need more of it.
#include <QList>
#include <QPointF>
#include <QRectF>

class GraphicsPoint;
class MeasureEvents;
class QGraphicsItem;

// Offsets by which a set of shapes may move before a handle leaves the picture.
struct MoveLimits {
    double lowX = -1e300, lowY = -1e300, highX = 1e300, highY = 1e300;
    void include(const QList<GraphicsPoint *> &handles, const QRectF &picture);
    QPointF clamp(const QPointF &delta) const;
};

class MeasureContext
{
public:
    // The unit results are shown in, micrometres per pixel, and the ratio of the
    // picture as taken to the picture as shown.
    virtual int currentUnit() const = 0;
    virtual double calibration() const = 0;
    virtual double currentFrameRatio() const = 0;
    // Until a picture is set its bounds only grow around the items and are no
    // edge to stop at.
    virtual bool hasPicture() const = 0;
    virtual QRectF pictureBounds() const = 0;
    // While the user drags a selection of several shapes: the limits common to
    // all of them, so that the arrangement moves by one offset. False otherwise.
    virtual bool selectionMoveLimits(MoveLimits *limits) = 0;
    // A shape's item or a crosshair line the page still holds.
    virtual bool holds(const QGraphicsItem *item) const = 0;
    virtual MeasureEvents *events() const = 0;

protected:
    ~MeasureContext() = default;
};
