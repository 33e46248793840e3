#include "measure/mainscene.h"

#include "measure/base.h"
#include "measure/crossstore.h"
#include "measure/drawproperties.h"
#include "measure/graphicscross.h"
#include "measure/graphicsconnect.h"
#include "measure/graphicspoint.h"
#include "measure/graphicstext.h"
#include "measure/measuregeometry.h"
#include "measure/measuresettings.h"
#include "measure/scalebar.h"
#include "measure/shapecommands.h"
#include "measure/shapes.h"

#include <QApplication>
#include <QUndoStack>
#include <QDebug>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSet>
#include <cmath>

MainScene::MainScene(QObject *parent)
    : QGraphicsScene(parent),
      itemEvents(new MeasureEvents(this)),
      grid(this, this),
      restore(new RecordRestore(this)),
      undo(new QUndoStack)
{
    // Shapes move with every drag and every live resize, and a restore adds
    // thousands at once: keeping a BSP tree of them up to date cost seconds at the
    // first paint after a large restore, while a walk over the items is cheap.
    setItemIndexMethod(QGraphicsScene::NoIndex);
    qRegisterMetaType<Base *>("Base*");
    connect(itemEvents, &MeasureEvents::itemUpdate, this, &MainScene::itemUpdate);
    connect(itemEvents, &MeasureEvents::crossStatusChanged, this, &MainScene::crossStatusChanged);
    connect(itemEvents, &MeasureEvents::labelEdited, this, &MainScene::labelEdited);
    connect(restore, &RecordRestore::progress, this, &MainScene::restoreProgress);
    connect(restore, &RecordRestore::finished, this, &MainScene::restoreFinished);
    connect(restore, &RecordRestore::refused, this, &MainScene::restoreRefused);
    ownSettings = new MeasureSettings(this);
    follow(ownSettings);
}

MeasureSettings *MainScene::settings() const
{
    return shared ? shared.data() : ownSettings;
}

void MainScene::follow(MeasureSettings *s)
{
    connect(s, &MeasureSettings::toolChanged, this, &MainScene::applyTool);
    connect(s, &MeasureSettings::unitChanged, this, [this] {
        if (!applyScale())
            refreshResults();
    });
    connect(s, &MeasureSettings::calibrationChanged, this, &MainScene::applyScale);
    connect(s, &MeasureSettings::drawPropertyChanged, this, &MainScene::applyDrawProperty);
    connect(s, &MeasureSettings::drawPropertiesReplaced, this, &MainScene::followCrossPen);
    // The views paint the bar over the items: they repaint when it changes.
    connect(s, &MeasureSettings::scaleBarChanged, this, [this] { update(); });
    connect(s, &MeasureSettings::calibrationChanged, this, [this] {
        if (settings()->scaleBarStyle().shown)
            update();
    });
    followCrossPen();
}

void MainScene::followCrossPen()
{
    grid.setNewLinePen(crossPen(drawProperties()));
}

void MainScene::setSettings(MeasureSettings *s)
{
    MeasureSettings *old = settings();
    const int oldTool = old->tool();
    disconnect(old, nullptr, this, nullptr);
    shared = s;
    follow(settings());
    // Everything the page measures with may differ from what it had.
    if (settings()->tool() != oldTool)
        applyTool();
    refreshResults();
    applyScale();
}

void MainScene::setPictureSize(const QSize &size)
{
    pictureSize = size;
    applyScale();
}

MainScene::~MainScene()
{
    // Models own their handles, labels and items; remove them before the scene
    // goes, the hidden ones of the undo history first.
    // Its destructor clears it, which would tell a page that is going as well.
    undo->blockSignals(true);
    delete undo;
    undo = nullptr;
    delete current;
    current = nullptr;
    qDeleteAll(shapeItems);
    shapeItems.clear();
}

void MainScene::setSceneRect(const QRectF &rect)
{
    // A null rectangle counts as no picture, which switches off the shared limits of a selection
    // drag and the placing of cross lines by fraction.
    pictureSet = !rect.isNull();
    QGraphicsScene::setSceneRect(rect);
}

Base *MainScene::createShape(int type)
{
    const ShapeKind *kind = shapeKind(type);
    if (!kind)
        return nullptr;
    const MeasureSettings *s = settings();
    Base *b = new Base(this, this, *kind);
    b->setPointWidth(s->drawProperty(PointWidth));
    b->setPointColor(s->drawProperty(PointColor));
    b->setLineWidth(s->drawProperty(LineWidth));
    b->setLineColor(s->drawProperty(LineColor));
    b->setTextSize(readableTextSize(s->drawProperty(TextSize)));
    b->setTextColor(s->drawProperty(TextColor));
    return b;
}

QVariant MainScene::readableTextSize(const QVariant &size) const
{
    // About 2 % of the picture's height, so that a label reads at fit zoom on a
    // 4000x3000 picture as on a 1080p one.
    const int readable = pictureSet ? qMin(maxTextSize, qRound(0.02 * sceneRect().height())) : 0;
    bool ok = false;
    const int asked = size.toInt(&ok);
    return ok && asked < readable ? QVariant(readable) : size;
}

int MainScene::currentDrawType() const
{
    return settings()->tool();
}

void MainScene::applyTool()
{
    const QList<QGraphicsItem *> selected = selectedItems();
    for (QGraphicsItem *i : selected)
        i->setSelected(false);
    discardCurrent();
    updateCollinearHint(nullptr);
    announceProgress();
}

static int clicksFor(int type)
{
    const ShapeKind *kind = shapeKind(type);
    return kind ? kind->points : -1;
}

void MainScene::announceProgress()
{
    const int drawType = currentDrawType();
    int left = clicksFor(drawType);
    // Right after a click the floating point stands on the placed one.
    if (left > 0 && current && current->pointCount() > 0)
        left = qMax(0, current->maxPoints() - (current->pointCount() - 1));
    if (clickFocus && left > 0)
        left = -2;  // clicks pick a focus area then
    if (drawType == shownType && left == shownClicks)
        return;
    shownType = drawType;
    shownClicks = left;
    emit drawProgress(drawType, left);
}

const QMap<DrawProperty, QVariant> &MainScene::drawProperties() const
{
    return settings()->drawProperties();
}

void MainScene::applyDrawProperty(DrawProperty key, const QVariant &value)
{
    if (key == DrawCrossWidth || key == DrawCrossColor) {
        grid.setPen(crossPen(drawProperties()));
        return;
    }
    for (Base *b : qAsConst(shapeItems)) {
        switch (key) {
        case PointWidth: b->setPointWidth(value); break;
        case PointColor: b->setPointColor(value); break;
        case LineWidth: b->setLineWidth(value); break;
        case LineColor: b->setLineColor(value); break;
        case TextSize: b->setTextSize(readableTextSize(value)); break;
        case TextColor: b->setTextColor(value); break;
        case RingDistance1:
        case RingDistance2:
        case LineDistance1:
        case LineDistance2: b->setDistance(key, value); break;
        default: break;
        }
        // New distances give rings and lines new results; the page compares the text.
        if (key >= RingDistance1 && key <= LineDistance2)
            emit itemUpdate(b);
    }
}

void MainScene::updateCollinearHint(Base *b)
{
    bool collinear = false;
    // Right after a click the floating point stands on the last one: no hint yet.
    if (b && b->shapeKind().circles > 0 && b->lastPointDistinct()) {
        const QList<GraphicsPoint *> h = b->pointList();
        // Circle c runs through handles 3c..3c+2, once all three are placed.
        for (int c = 0; c < b->shapeKind().circles && 3 * c + 2 < h.size() && !collinear; ++c)
            collinear =
                !circleThrough(h[3 * c]->scenePos(), h[3 * c + 1]->scenePos(), h[3 * c + 2]->scenePos()).isValid();
    }
    if (collinear == collinearShown)
        return;
    collinearShown = collinear;
    emit collinearPoints(collinear);
}

int MainScene::currentUnit() const
{
    const int unit = settings()->unit();
    const bool physical = unit == UnitMillimetre || unit == UnitMicrometre || unit == UnitMil;
    // Never a length at 1 um per pixel: without a scale that holds, pixels.
    return physical && settings()->scaleAt(pictureSize) <= 0 ? int(UnitPixel) : unit;
}

double MainScene::calibration() const
{
    const double c = settings()->scaleAt(pictureSize);
    return c > 0 ? c : 1.0;
}

bool MainScene::calibrationRefused() const
{
    return settings()->isCalibrated() && settings()->scaleAt(pictureSize) <= 0;
}

bool MainScene::applyScale()
{
    const double c = calibration();
    const int u = currentUnit();
    if (c == refreshedScale && u == refreshedUnit)
        return false;
    refreshedScale = c;
    refreshedUnit = u;
    refreshResults();
    emit calibrationStateChanged();
    return true;
}

void MainScene::refreshResults()
{
    // Shown in another unit or scale: the records, and so the page, are unchanged.
    const bool wasRefreshing = refreshingResults;
    refreshingResults = true;
    for (Base *b : qAsConst(shapeItems)) {
        b->refreshResults();
        emit itemUpdate(b);
    }
    refreshingResults = wasRefreshing;
    // The shape being drawn measures with the same values as the finished ones.
    if (current)
        current->refreshResults();
}

void MainScene::setLastText(const QString &s)
{
    if (shapeItems.isEmpty())
        return;
    Base *b = shapeItems.last();
    // The text typed right after drawing the label belongs to drawing it: one
    // undo takes label and text away.
    auto *added = dynamic_cast<const AddShapeCommand *>(undo->command(undo->index() - 1));
    // Merged only while adding b is the newest step and nothing waits to be redone; otherwise the
    // text becomes a step of its own. With an empty history command(-1) returns null, so added is
    // null too.
    if (undo->index() > 0 && added && added->shape() == b && undo->index() == undo->count()) {
        b->setText(s);
        emit itemUpdate(b);
        return;
    }
    if (b->plainText() != s)
        undo->push(new TextCommand(this, b, b->plainText(), s));
}

void MainScene::labelEdited(GraphicsText *label, const QString &before, const QString &after)
{
    for (Base *b : qAsConst(shapeItems)) {
        if (b->textItem() == label) {
            undo->push(new TextCommand(this, b, before, after));
            return;
        }
    }
}

// Changes the text without recording an undo step, unlike setLastText, which may push one.
void MainScene::applyText(Base *b, const QString &text)
{
    b->setText(text);
    emit itemUpdate(b);
    emit shapesEdited();
}

// Shapes that are not listed are skipped, so one already taken away is not removed twice. If none
// is left, no empty step enters the history.
void MainScene::removeShapes(const QList<Base *> &shapes)
{
    QList<Base *> listed;
    for (Base *b : shapes) {
        if (indexOf(b) >= 0)
            listed.append(b);
    }
    if (!listed.isEmpty())
        undo->push(new RemoveShapesCommand(this, listed));
}

void MainScene::removeAllShapes()
{
    restore->cancel();
    removeShapes(shapeItems);
}

// Call this after the item has been changed: the old state comes from the caller, the new one is
// read from the item. Only pen width, colour and movability are compared, so other differences in
// the pen make no undo step.
void MainScene::recordPenChange(Base *shape, const QPen &oldPen, bool oldMovable)
{
    GraphicsConnect *item = shape ? shape->graphicsItem() : nullptr;
    if (!item || indexOf(shape) < 0)
        return;
    PenCommand::State before{oldPen, oldMovable};
    PenCommand::State after{item->pen(), item->isMovable()};
    if (before.pen.width() == after.pen.width() && before.pen.color() == after.pen.color()
        && before.movable == after.movable)
        return;
    undo->push(new PenCommand(this, shape, before, after));
    emit shapesEdited();
}

static void setShown(Base *b, bool shown)
{
    if (GraphicsConnect *item = b->graphicsItem())
        item->setVisible(shown);
    for (GraphicsPoint *p : b->pointList())
        p->setVisible(shown);
    if (GraphicsText *label = b->textItem())
        label->setVisible(shown);
}

// Takes a shape out of the list without deleting it, so it can come back later. Returns the index
// it had, which attachShape accepts to put it in the same place, or -1 if it was not listed.
int MainScene::detachShape(Base *b)
{
    const int i = shapeItems.indexOf(b);
    if (i < 0)
        return -1;
    shapeItems.removeAt(i);
    setShown(b, false);  // hidden items are neither selected nor hit
    emit shapeRemoved(i);
    emit shapesEdited();
    return i;
}

void MainScene::attachShape(Base *b, int index)
{
    if (shapeItems.contains(b))
        return;
    index = qBound(0, index, shapeItems.size());
    // Scale, unit and frame may have changed while it was away.
    if (b->textItem())
        b->textItem()->rebuild();
    setShown(b, true);
    if (b->graphicsItem())
        b->graphicsItem()->refresh();
    shapeItems.insert(index, b);
    emit shapeInserted(index, b);
    emit shapesEdited();
}

void MainScene::placeHandles(Base *b, const QList<QPointF> &positions)
{
    const QList<GraphicsPoint *> handles = b->pointList();
    for (int i = 0; i < handles.size() && i < positions.size(); ++i)
        handles[i]->setBasePos(positions[i]);
    if (GraphicsConnect *item = b->graphicsItem()) {
        // Handles moved by code tell their owner only when they are selected, so geometry and
        // label are brought up to date here, before the page hears of it.
        item->updateGeometry();
        item->refresh();
        item->update();
    }
    emit itemUpdate(b);
    emit shapesEdited();
}

void MainScene::placeLabel(Base *b, const QPointF &pos, const QPointF &offset)
{
    GraphicsText *label = b->textItem();
    if (!label || (label->pos() == pos && label->offsetValue() == offset))
        return;
    label->placeAt(pos, offset);
    emit shapesEdited();
}

int MainScene::indexOf(Base *b) const
{
    // From the end: the shape asked about is mostly the newest one.
    return shapeItems.lastIndexOf(b);
}

void MainScene::clearItems()
{
    restore->cancel();
    undo->clear();
    pressPositions.clear();
    const QList<Base *> old = shapeItems;
    shapeItems.clear();
    qDeleteAll(old);
    emit shapesCleared();
}

QList<Base *> MainScene::selectedShapes() const
{
    QSet<Base *> chosen;
    for (QGraphicsItem *i : selectedItems()) {
        if (i->type() == GraphicsConnect::Type)
            chosen.insert(static_cast<GraphicsConnect *>(i)->model());
        else if (i->type() == GraphicsPoint::Type && static_cast<GraphicsPoint *>(i)->ownerItem())
            chosen.insert(static_cast<GraphicsPoint *>(i)->ownerItem()->model());
        else if (i->type() == GraphicsText::Type && static_cast<GraphicsText *>(i)->ownerItem())
            chosen.insert(static_cast<GraphicsText *>(i)->ownerItem()->model());
    }
    QList<Base *> listed;
    if (chosen.isEmpty())
        return listed;
    for (Base *b : shapeItems) {
        if (chosen.contains(b))
            listed.append(b);
    }
    return listed;
}

void MainScene::discardCurrent()
{
    delete current;
    current = nullptr;
}

void MainScene::cancelDrawing()
{
    if (!current)
        return;
    discardCurrent();
    pressPlacedFirst = false;
    updateCollinearHint(nullptr);
    announceProgress();
}

void MainScene::finishCurrent()
{
    Base *b = current;
    current = nullptr;
    // The hint is over before a dialog for the finished shape opens.
    announceProgress();
    if (b->shapeKind().calibration) {
        // Three points on one line give no circle: the length 0 is refused with
        // a message, so the user learns why nothing was calibrated.
        const double length = b->graphicsItem() ? b->graphicsItem()->calibrationLength() : 0.0;
        delete b;
        emit caliOver(length);
        return;
    }
    // Whatever changed while it was drawn, it joins with the page's current
    // scale, unit and frame factor.
    if (b->textItem())
        b->textItem()->rebuild();
    if (b->graphicsItem())
        b->graphicsItem()->refresh();
    emit itemInsert(b);
    shapeItems.append(b);
    undo->push(new AddShapeCommand(this, b));
    if (b->shapeKind().freeText)
        emit ltextEdit();
}

void MainScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const int drawType = currentDrawType();
    if (event->button() == Qt::RightButton) {
        updateCollinearHint(nullptr);
        if (current)
            discardCurrent();
        else
            emit clearDrawType();
        pressPlacedFirst = false;
        announceProgress();
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->scenePos();
    if (clickFocus) {
        areaX = pos.x();
        areaY = pos.y();
        const int column = int(std::floor(areaX / sceneRect().width() * 17)) + 1;
        const int row = int(std::floor(areaY / sceneRect().height() * 15)) + 1;
        updateFocusArea();
        emit blinkArea(column, row);
        event->accept();
        return;
    }
    if (drawType == 0) {
        pressPositions.clear();
        for (Base *b : qAsConst(shapeItems)) {
            MoveShapesCommand::Move m{b, {}, {}, {}, {}};
            for (GraphicsPoint *p : b->pointList())
                m.before.append(p->scenePos());
            if (GraphicsText *label = b->textItem())
                m.labelBefore = {label->pos(), label->offsetValue()};
            pressPositions.append(m);
        }
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    event->accept();
    pressPlacedFirst = false;
    if (!current) {
        current = createShape(drawType);
        if (!current)
            return;
    }
    if (!current->isType(drawType)) {
        discardCurrent();
        announceProgress();
        return;
    }
    if (!current->lastPointDistinct())
        return;
    if (current->isComplete()) {
        // A finished shape that shows nothing keeps saying why.
        Base *finished = current;
        updateCollinearHint(finished);
        finishCurrent();
        announceProgress();
        return;
    }
    pressPlacedFirst = current->pointCount() == 0 && current->maxPoints() == 2;
    current->addPoint(pos);
    for (DrawProperty key : {RingDistance1, RingDistance2, LineDistance1, LineDistance2})
        current->setDistance(key, settings()->drawProperty(key).toDouble());
    updateCollinearHint(current);
    announceProgress();
}

// Gives one common limit for all movable shapes of a selection, so they stop together at the edge
// and keep their distances. Returns false, leaving the argument untouched, outside a drag, without
// a picture, or with fewer than two such shapes.
bool MainScene::selectionMoveLimits(MoveLimits *limits)
{
    if (!selectionDrag || !pictureSet)
        return false;
    if (!dragLimitsValid) {
        // Computed before the first selected shape of this move has moved.
        dragLimits = MoveLimits();
        int shapes = 0;
        const QList<QGraphicsItem *> selected = selectedItems();
        for (QGraphicsItem *i : selected) {
            if (i->type() != GraphicsConnect::Type || !(i->flags() & QGraphicsItem::ItemIsMovable))
                continue;
            dragLimits.include(static_cast<GraphicsConnect *>(i)->pointList(), sceneRect());
            ++shapes;
        }
        if (shapes < 2)
            return false;
        dragLimitsValid = true;
    }
    *limits = dragLimits;
    return true;
}

void MainScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const int drawType = currentDrawType();
    if (drawType == 0) {
        selectionDrag = event->buttons() & Qt::LeftButton;
        dragLimitsValid = false;
        QGraphicsScene::mouseMoveEvent(event);
        selectionDrag = false;
        dragLimitsValid = false;
        return;
    }
    if (current) {
        current->moveLastPoint(event->scenePos());
        updateCollinearHint(current);
    }
}

void MainScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    const int drawType = currentDrawType();
    if (drawType != 0 && event->button() == Qt::LeftButton) {
        // Press, drag and release draws a two-point shape as well as two clicks do.
        const bool placed = pressPlacedFirst;
        pressPlacedFirst = false;
        const QPoint dragged = event->screenPos() - event->buttonDownScreenPos(Qt::LeftButton);
        if (placed && current && current->pointCount() == 2 && !clickFocus
            && dragged.manhattanLength() >= QApplication::startDragDistance()) {
            current->moveLastPoint(event->scenePos());
            if (current->lastPointDistinct()) {
                finishCurrent();
                announceProgress();
            }
        }
        event->accept();
        return;
    }
    QGraphicsScene::mouseReleaseEvent(event);
    if (pressPositions.isEmpty() || event->button() != Qt::LeftButton)
        return;
    // A drag of shapes, handles or labels becomes one step of the undo history.
    QList<MoveShapesCommand::Move> moves;
    const auto pressed = pressPositions;
    pressPositions.clear();
    for (MoveShapesCommand::Move m : pressed) {
        if (indexOf(m.shape) < 0)
            continue;
        for (GraphicsPoint *p : m.shape->pointList())
            m.after.append(p->scenePos());
        bool moved = m.after.size() != m.before.size();
        for (int i = 0; !moved && i < m.after.size(); ++i)
            moved = QLineF(m.after[i], m.before[i]).length() > 1e-9;
        if (GraphicsText *label = m.shape->textItem()) {
            m.labelAfter = {label->pos(), label->offsetValue()};
            // The label follows its anchor by itself; only a drag changes its offset.
            moved = moved || QLineF(m.labelAfter.offset, m.labelBefore.offset).length() > 1e-9;
        }
        if (moved)
            moves.append(m);
    }
    if (!moves.isEmpty()) {
        undo->push(new MoveShapesCommand(this, moves));
        emit shapesEdited();
    }
}

void MainScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (current && current->typeId() == ShapePoly) {
        if (current->pointCount() <= 3) {
            discardCurrent();
            announceProgress();
            event->accept();
            return;
        }
        current->removeLastPoint();
        finishCurrent();
        announceProgress();
    }
    // The second click of a double click is no drawing click: the base class
    // would hand it on as a press and start the next shape.
    if (currentDrawType() != 0) {
        event->accept();
        return;
    }
    QGraphicsScene::mouseDoubleClickEvent(event);
    const QList<QGraphicsItem *> selected = selectedItems();
    if (selected.isEmpty())
        return;
    QGraphicsItem *first = selected.first();
    // Both travel as QGraphicsItem pointers; the receiver tells them apart by type().
    if (first->type() == GraphicsConnect::Type)
        emit changeProperty(first);
    else if (first->type() == GraphicsCross::Type)
        emit crossStatusChanged(first);
}

void MainScene::setFocusAreaMode(bool click, bool big, bool show)
{
    clickFocus = click;
    bigArea = big;
    showArea = show;
    updateFocusArea();
    // Switching the mode turns the click count into -2 or back, which the page has to learn.
    announceProgress();
}

void MainScene::updateFocusArea()
{
    if (!showArea) {
        delete focusRect;
        focusRect = nullptr;
        return;
    }
    // A negative coordinate counts as no area picked, so there is nothing to mark.
    if (areaX < 0 || areaY < 0)
        return;
    if (!focusRect) {
        focusRect = new QGraphicsRectItem;
        focusRect->setPen(QPen(Qt::gray));
        addItem(focusRect);
    }
    const double sw = sceneRect().width(), sh = sceneRect().height();
    double w, h;
    if (bigArea) {
        w = sw / 5 + 0.5;
        h = sh / 5 + 0.5;
    } else {
        w = sw / 17 + 0.5;
        h = sh / 15 + 0.5;
    }
    // Centred on the click, then pushed back inside rather than cut off. With a width of 1000 and
    // the big area, w is 200.5; a click at x 950 starts at 849.75 and is moved to 799.5.
    double x = qMax(0.0, areaX - w / 2);
    double y = qMax(0.0, areaY - h / 2);
    if (x + w > sw)
        x = sw - w;
    if (y + h > sh)
        y = sh - h;
    focusRect->setRect(x, y, w, h);
}

void MainScene::setDisplayWidth(double dw, double frameWidth)
{
    // A first layout (no width yet) or an empty display leaves the ratios alone.
    const double old = sceneRect().width();
    displayRatio = (old > 0 && dw > 0) ? dw / old : 1.0;
    grid.setDisplayRatio(displayRatio);
    if (dw > 0 && frameWidth > 0)
        frameRatio = frameWidth / dw;
    if (areaX >= 0 && areaY >= 0) {
        areaX *= displayRatio;
        areaY *= displayRatio;
    }
}

void MainScene::rescaleItems()
{
    // The history's positions are of the old size.
    if (std::abs(displayRatio - 1.0) > 1e-12)
        undo->clear();
    QList<Base *> all = shapeItems;
    if (current)
        all.append(current);
    for (Base *b : qAsConst(all)) {
        if (b->textItem())
            b->textItem()->rescale(displayRatio);
        const QList<GraphicsPoint *> handles = b->pointList();
        if (handles.isEmpty())
            continue;
        for (int i = 0; i < handles.size() - 1; ++i)
            handles[i]->setBasePos(handles[i]->pos() * displayRatio);
        // The floating handle keeps its fixed coordinate from its reference too.
        GraphicsPoint *last = handles.last();
        last->scaleBasePos(displayRatio);
        b->moveLastPoint(last->pos() * displayRatio);
        // A new frame width alone moves no point, yet changes every result.
        if (b->graphicsItem() && b->graphicsItem()->refresh())
            emit itemUpdate(b);
    }
    grid.relayout();
    updateFocusArea();
}

void MainScene::renderItems(QPaintDevice *target)
{
    QPainter painter(target);
    const double k = frameRatio;
    for (Base *b : qAsConst(shapeItems)) {
        GraphicsConnect *item = b->graphicsItem();
        if (!item)
            continue;
        painter.setPen(item->pen());
        item->render(&painter, k);
        GraphicsText *label = b->textItem();
        if (!label)
            continue;
        const QRectF r = label->sceneBoundingRect().translated(4, 4);
        painter.setFont(label->font());
        painter.setPen(label->defaultTextColor());
        painter.drawText(QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k), Qt::TextWrapAnywhere,
                         label->toPlainText());
    }
    const ScaleBar bar = scaleBar();
    if (bar.isValid()) {
        const int width = target->width();
        const double perPixel = pictureSize.width() > 0 ? double(width) / pictureSize.width() : 1.0;
        bar.paint(&painter, QRectF(0, 0, width, target->height()), perPixel, scaleBarDot(width),
                  settings()->scaleBarStyle());
    }
    painter.end();
}

ScaleBar MainScene::scaleBar() const
{
    if (!settings()->scaleBarStyle().shown)
        return ScaleBar();
    const double c = settings()->scaleAt(pictureSize);
    if (c <= 0)
        return ScaleBar();
    const int width =
        pictureSize.width() > 0 ? pictureSize.width() : int(std::lround(sceneRect().width() * frameRatio));
    return ScaleBar::choose(c, width, settings()->calibrationUnit());
}

double MainScene::scaleBarDot(int pictureWidth)
{
    // Lettering that reads like the screen's at fit zoom: a picture about a
    // thousand pixels wide gets it at one pixel per dot.
    return qMax(1.0, pictureWidth / 1000.0);
}

// Saves finished shapes only; the one being drawn is not in shapeItems.
QByteArray MainScene::toJson() const
{
    QJsonArray list;
    for (Base *b : shapeItems)
        list.append(b->toJson(frameRatio));
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

void MainScene::fromJson(const QByteArray &data)
{
    restore->cancel();
    // The history was of the shapes the page held before; undo acts on these.
    undo->clear();
    pressPositions.clear();
    restore->start(data);
}

void MainScene::appendRestored(Base *b)
{
    emit itemInsert(b);
    shapeItems.append(b);
}

bool MainScene::holds(const QGraphicsItem *item) const
{
    return ownsItem(item) || grid.owns(item);
}

// Compares addresses without following the pointer, so it can be asked about an item that may
// already be gone.
bool MainScene::ownsItem(const QGraphicsItem *item) const
{
    for (Base *b : shapeItems) {
        if (b->graphicsItem() == item)
            return true;
    }
    return false;
}
