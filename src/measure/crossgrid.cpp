/*
 * Owns the crosshair lines of a page and keeps the list, the two counts and the scene in
 * agreement. Lines come either from a new count, evenly spaced by replace(), or from stored
 * records through setRecords(); both go through addCross(), which leaves the counting to its
 * callers. The display ratio links shown positions to stored ones, so it has to be set before
 * relayout(), records() or setRecords() is called.
 */
#include "measure/crossgrid.h"

#include "measure/drawproperties.h"
#include "measure/graphicscross.h"
#include "measure/measurecontext.h"

#include <QGraphicsScene>

CrossGrid::CrossGrid(QGraphicsScene *items, MeasureContext *page) : scene(items), context(page) { }

CrossGrid::~CrossGrid()
{
    // The list is emptied before the lines die, so a lookup made during their destruction finds no
    // half-destroyed line.
    const QList<GraphicsCross *> old = crossList;
    crossList.clear();
    qDeleteAll(old);
}

GraphicsCross *CrossGrid::addCross(int direction, const QPen &pen)
{
    auto *line = new GraphicsCross(direction, this, context);
    line->setPen(pen);
    scene->addItem(line);
    crossList.append(line);
    extend(line);
    return line;
}

// The line starts at its own origin and spans the whole picture; its place across the picture
// comes from setPos() alone.
void CrossGrid::extend(GraphicsCross *line)
{
    const QRectF r = context->pictureBounds();
    if (line->directionValue() == GraphicsCross::Horizontal)
        line->setLine(0, 0, r.width(), 0);
    else if (line->directionValue() == GraphicsCross::Vertical)
        line->setLine(0, 0, 0, r.height());
}

void CrossGrid::replace(int direction, int n)
{
    // Runs backwards because takeAt() shifts the later entries down; going forwards would skip the
    // line after each one removed.
    for (int i = crossList.size() - 1; i >= 0; --i) {
        if (crossList[i]->directionValue() == direction)
            delete crossList.takeAt(i);
    }
    const QRectF r = context->pictureBounds();
    // Divides the picture into n + 1 equal strips: three lines on a height of 400 lie at 100, 200
    // and 300. With n = 0 the old lines are just removed.
    for (int i = 1; i <= n; ++i) {
        GraphicsCross *line = addCross(direction, linePen);
        if (direction == GraphicsCross::Horizontal)
            line->setPos(0, i * r.height() / (n + 1));
        else
            line->setPos(i * r.width() / (n + 1), 0);
    }
}

// An unchanged count leaves lines the user has dragged where they are. Since remove() lowers the
// count, going from 5 to 4 by removing a line and then asking for 5 spaces all of them evenly
// again.
void CrossGrid::setHorizontalCount(int n)
{
    if (!visible || n < 0 || n == horCount)
        return;
    horCount = n;
    replace(GraphicsCross::Horizontal, n);
}

void CrossGrid::setVerticalCount(int n)
{
    if (!visible || n < 0 || n == verCount)
        return;
    verCount = n;
    replace(GraphicsCross::Vertical, n);
}

void CrossGrid::setVisible(bool shown)
{
    visible = shown;
    // Only re-extended: showing or hiding never moves a line.
    for (GraphicsCross *line : qAsConst(crossList)) {
        line->setVisible(shown);
        extend(line);
    }
}

void CrossGrid::setPen(const QPen &pen)
{
    linePen = pen;
    for (GraphicsCross *line : qAsConst(crossList))
        line->setPen(pen);
}

void CrossGrid::relayout()
{
    const QSizeF size = context->pictureBounds().size();
    const bool sized = context->hasPicture() && size.width() > 0 && size.height() > 0;
    for (GraphicsCross *line : qAsConst(crossList)) {
        // From the fraction of the picture, not the last position times the
        // ratio: resizes never add up rounding, and a line loaded before the
        // first layout lands where it was saved.
        if (sized && line->hasRelativePos())
            line->placeRelative(line->relativePos(), size);
        else
            line->setPos(line->pos() * displayRatio);
        extend(line);
    }
}

// Deletes the line, so the caller's pointer is dead afterwards. A line that is not in the list is
// left alone.
void CrossGrid::remove(GraphicsCross *line)
{
    const int i = crossList.indexOf(line);
    if (i < 0)
        return;
    if (line->directionValue() == GraphicsCross::Horizontal)
        --horCount;
    else if (line->directionValue() == GraphicsCross::Vertical)
        --verCount;
    delete crossList.takeAt(i);
}

// Compares addresses without touching the argument, so it can be asked about an item that may
// already be deleted.
bool CrossGrid::owns(const QGraphicsItem *line) const
{
    for (GraphicsCross *c : crossList) {
        if (c == line)
            return true;
    }
    return false;
}

QList<CrossLineRecord> CrossGrid::records() const
{
    QList<CrossLineRecord> list;
    for (GraphicsCross *line : crossList) {
        CrossLineRecord r;
        r.direct = line->directionValue();
        r.width = line->pen().width();
        r.color = line->pen().color();
        // Undone by setRecords(): at a ratio of 0.5 a line shown at y = 100 is stored as 200 and
        // comes back at 100.
        r.pos = line->pos() / displayRatio;
        r.lock = !line->isMovable();
        r.visible = line->isVisible();
        r.hasRelative = line->hasRelativePos();
        r.relative = line->relativePos();
        list.append(r);
    }
    return list;
}

void CrossGrid::setRecords(const QList<CrossLineRecord> &list)
{
    const QList<GraphicsCross *> old = crossList;
    crossList.clear();
    qDeleteAll(old);
    horCount = 0;
    verCount = 0;
    for (const CrossLineRecord &r : list) {
        // Each line gets its stored pen; the pen for new lines stays as it was.
        GraphicsCross *line = addCross(r.direct, crossPen(r.color, r.width));
        const QSizeF size = context->pictureBounds().size();
        if (r.hasRelative)
            line->placeRelative(r.relative, context->hasPicture() ? size : QSizeF());
        else
            line->setPos(r.pos * displayRatio);  // a file of an earlier version
        line->setFlag(QGraphicsItem::ItemIsMovable, !r.lock);
        line->setVisible(r.visible);
        // The last record decides whether the grid counts as shown; an empty list leaves that
        // unchanged.
        visible = r.visible;
        if (r.direct == GraphicsCross::Horizontal)
            ++horCount;
        else if (r.direct == GraphicsCross::Vertical)
            ++verCount;
    }
}

// A file that cannot be read gives an empty list, so loading it clears the grid.
void CrossGrid::load()
{
    setRecords(readCrossLines());
}

bool CrossGrid::save(QString *error) const
{
    return writeCrossLines(records(), error);
}
