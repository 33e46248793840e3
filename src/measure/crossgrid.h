#pragma once
// The crosshair grid of one page: full-length lines the user places, counts per
// direction, and their records in "./corss.ini".
#include "measure/crossstore.h"

#include <QList>
#include <QObject>
#include <QPen>

class GraphicsCross;
class MeasureContext;
class QGraphicsItem;
class QGraphicsScene;

// A QObject only so that a dialog can tell when its page is gone.
class CrossGrid : public QObject
{
    Q_OBJECT
public:
    // Lines go into `scene` and stay inside the picture of `context`.
    CrossGrid(QGraphicsScene *scene, MeasureContext *context);
    ~CrossGrid();
    CrossGrid(const CrossGrid &) = delete;
    CrossGrid &operator=(const CrossGrid &) = delete;

    // Counts change only while the grid is shown; a new count replaces the
    // lines of its direction with evenly spaced ones in the page's cross pen.
    void setHorizontalCount(int n);
    void setVerticalCount(int n);
    void setVisible(bool visible);
    // The page's cross pen: for every line, or only for lines made from now on.
    void setPen(const QPen &pen);
    void setNewLinePen(const QPen &pen) { linePen = pen; }
    // The ratio of the picture as shown to the picture the records are of.
    void setDisplayRatio(double ratio) { displayRatio = ratio; }
    // Live rescale: positions times the display ratio, lines to the full size.
    void relayout();
    void remove(GraphicsCross *line);
    int horizontalCount() const { return horCount; }
    int verticalCount() const { return verCount; }
    bool isVisible() const { return visible; }
    const QList<GraphicsCross *> &lines() const { return crossList; }
    bool owns(const QGraphicsItem *line) const;

    // The lines as stored in "./corss.ini", and rebuilding them from such records.
    QList<CrossLineRecord> records() const;
    void setRecords(const QList<CrossLineRecord> &records);
    void load();
    bool save(QString *error = nullptr) const;

private:
    GraphicsCross *addCross(int direction, const QPen &pen);
    void extend(GraphicsCross *line);
    void replace(int direction, int n);

    QGraphicsScene *scene;
    MeasureContext *context;
    QPen linePen;
    double displayRatio = 1.0;
    QList<GraphicsCross *> crossList;
    bool visible = false;
    int horCount = 0;
    int verCount = 0;
};
