#pragma once
// The crosshair grid of one page: full-length lines the user places, counts per
// direction, and their records in "./corss.ini".
#include "measure/crossstore.h"

#include <QList>
#include <QPen>

class GraphicsCross;
class MainScene;
class QGraphicsItem;

class CrossGrid
{
public:
    explicit CrossGrid(MainScene *scene);
    ~CrossGrid();
    CrossGrid(const CrossGrid &) = delete;
    CrossGrid &operator=(const CrossGrid &) = delete;

    // Counts change only while the grid is shown; a new count replaces the
    // lines of its direction with evenly spaced ones in `pen`.
    void setHorizontalCount(int n, const QPen &pen);
    void setVerticalCount(int n, const QPen &pen);
    void setVisible(bool visible);
    void setPen(const QPen &pen);
    // Live rescale: positions times the display ratio, lines to the full size.
    void relayout(double displayRatio);
    void remove(GraphicsCross *line);
    int horizontalCount() const { return horCount; }
    int verticalCount() const { return verCount; }
    bool isVisible() const { return visible; }
    const QList<GraphicsCross *> &lines() const { return crossList; }
    bool owns(const QGraphicsItem *line) const;

    QList<CrossLineRecord> records(double displayRatio) const;
    void setRecords(const QList<CrossLineRecord> &records, double displayRatio);

private:
    GraphicsCross *addCross(int direction, const QPen &pen);
    void extend(GraphicsCross *line);
    void replace(int direction, int n, const QPen &pen);

    MainScene *scene;
    QList<GraphicsCross *> crossList;
    bool visible = false;
    int horCount = 0;
    int verCount = 0;
};
