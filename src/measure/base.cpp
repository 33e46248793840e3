/*
 * Builds one measurement from the user's clicks and keeps its handles, label and graphics item in
 * step. The first addPoint() creates two handles, the label and the item; later calls append one
 * handle each until the kind's number is reached, while moveLastPoint() drags the floating last
 * handle. Style values are stored as given and converted on use, so they may be set before
 * anything is drawn: createPoint() applies them to handles, applyProperties() to the item and
 * label. Until that first click the label and item are null, which is why the other methods test
 * for them.
 */
#include "measure/base.h"

#include "measure/graphicsconnect.h"
#include "measure/graphicspoint.h"
#include "measure/graphicstext.h"
#include "measure/measurecontext.h"
#include "measure/measureevents.h"
#include "measure/shapes.h"

#include <QColor>
#include <QFont>
#include <QGraphicsScene>
#include <QJsonArray>
#include <QTextDocument>

namespace {
// A null or unconvertible value becomes 0 and so ends at `low`: an unset pen width gives 1, an
// unset text size 13, and a text size of 500 gives 400.
int clampedInt(const QVariant &v, int low, int high)
{
    return qBound(low, v.toInt(), high);
}

// Shape colours: a null value is black; anything not convertible gives an
// invalid colour, which Qt paints as opaque black.
QColor shapeColor(const QVariant &v)
{
    if (v.isNull())
        return QColor(Qt::black);
    return v.value<QColor>();
}
}  // namespace

Base::Base(QGraphicsScene *items, MeasureContext *page, const ShapeKind &row) : kind(row), scene(items), context(page)
{
}

QString Base::typeName() const
{
    return QString::fromLatin1(kind.name);
}

int Base::typeId() const
{
    return kind.type;
}

int Base::maxPoints() const
{
    return kind.points;
}

// Deleting an item also takes it out of its scene. The scene deletes the items still in it when it
// dies, so the model must be destroyed first.
Base::~Base()
{
    qDeleteAll(points);
    points.clear();
    delete text;
    text = nullptr;
    delete item;
    item = nullptr;
}

// Being complete is not enough: a kind with two points has both handles right after the first
// click, but on the same spot, so it stays invalid until the floating one is moved away.
bool Base::isValid() const
{
    return isComplete() && lastPointDistinct();
}

void Base::moveLastPoint(const QPointF &point)
{
    if (points.isEmpty())
        return;
    points.last()->setPos(point);
    if (item)
        item->updateGeometry();
}

// The item is told while the handle still exists, and its geometry is updated only once the list
// is shorter.
void Base::removeLastPoint()
{
    if (points.isEmpty())
        return;
    if (item)
        item->removeLastPoint();
    delete points.takeLast();
    if (item)
        item->updateGeometry();
}

bool Base::isComplete() const
{
    return pointCount() >= maxPoints();
}

bool Base::isType(int type) const
{
    return type == typeId();
}

// With a kind of three points, click one makes handles 1 and 2, click two makes handle 3, and a
// further click is ignored.
void Base::addPoint(const QPointF &point)
{
    if (isComplete())
        return;
    if (points.size() >= 2) {
        GraphicsPoint *p = createPoint(point);
        if (item)
            item->addPoint(p);
        return;
    }
    // First click: a fixed point and the floating one, both at the click.
    createPoint(point);
    createPoint(point);
    // The handles are made first, so the item can find both through pointList() as soon as it is
    // created.
    text = new GraphicsText(kind.fixedUnit);
    scene->addItem(text);
    item = kind.createItem(this, text, context);
    scene->addItem(item);
    applyProperties();
    if (kind.freeText) {
        // Text typed in place reaches the list even when the label sits away
        // from its arrow and the arrow is not repainted.
        MeasureEvents *events = context->events();
        // The label is the connection's context object, so deleting it ends the connection and the
        // captured `this` is not used after the model is gone.
        QObject::connect(text->document(), &QTextDocument::contentsChanged, text,
                         [events, this] { emit events->itemUpdate(this); });
    }
}

int Base::pointCount() const
{
    return points.size();
}

bool Base::lastPointDistinct() const
{
    if (points.size() < 2)
        return true;
    const QPointF last = points.last()->pos();
    // The angle's lines may share a vertex: a point differs only from its own line's other end.
    if (kind.type == ShapeAng) {
        // Handles 0 and 1 are the first line, 2 and 3 the second. With two handles the last is
        // compared with handle 0, with four with handle 2; with three the second line has no other
        // end yet, so there is nothing to compare.
        const int n = points.size();
        return n == 3 || points[n == 2 ? 0 : 2]->pos() != last;
    }
    for (int i = 0; i < points.size() - 1; ++i) {
        if (points[i]->pos() == last)
            return false;
    }
    return true;
}

// Neither checks the maximum nor tells the item about the new handle; addPoint() does both.
GraphicsPoint *Base::createPoint(const QPointF &point)
{
    auto *p = new GraphicsPoint(point, context, kind.constraint);
    scene->addItem(p);
    points.append(p);
    p->setPenWidth(clampedInt(pointWidth, 1, 3));
    p->setPenColor(shapeColor(pointColor));
    p->setZValue(100);
    return p;
}

void Base::applyProperties()
{
    if (item) {
        item->setPenWidth(clampedInt(lineWidth, 1, 3));
        item->setPenColor(shapeColor(lineColor));
    }
    if (text) {
        QFont f = text->font();
        f.setPixelSize(clampedInt(textSize, 13, maxTextSize));
        text->setFont(f);
        text->setDefaultTextColor(shapeColor(textColor));
        // Out of sight until the item's first paint anchors it.
        text->setPos(0, -500);
    }
}

void Base::setPointWidth(const QVariant &value)
{
    pointWidth = value;
    for (GraphicsPoint *p : qAsConst(points))
        p->setPenWidth(clampedInt(value, 1, 3));
}

void Base::setPointColor(const QVariant &value)
{
    pointColor = value;
    for (GraphicsPoint *p : qAsConst(points))
        p->setPenColor(shapeColor(value));
}

void Base::setLineWidth(const QVariant &value)
{
    lineWidth = value;
    if (item)
        item->setPenWidth(clampedInt(value, 1, 3));
}

void Base::setLineColor(const QVariant &value)
{
    lineColor = value;
    if (item)
        item->setPenColor(shapeColor(value));
}

void Base::setTextSize(const QVariant &value)
{
    textSize = value;
    if (text) {
        QFont f = text->font();
        f.setPixelSize(clampedInt(value, 13, maxTextSize));
        text->setFont(f);
    }
}

void Base::setTextColor(const QVariant &value)
{
    textColor = value;
    if (text)
        text->setDefaultTextColor(shapeColor(value));
}

// Unlike the pen and text values, a distance is not stored here: set before the first click, it is
// dropped.
void Base::setDistance(DrawProperty key, const QVariant &value)
{
    if (kind.distances && item)
        item->setDistance(key, value.toDouble());
}

void Base::setText(const QString &s)
{
    if (text)
        text->setPlainText(s);
}

QString Base::plainText() const
{
    return text ? text->toPlainText() : QString();
}

GraphicsText *Base::textItem() const
{
    return text;
}

QList<GraphicsPoint *> Base::pointList() const
{
    return points;
}

GraphicsConnect *Base::graphicsItem() const
{
    return item;
}

// Zero is a fixed unit too; only a negative value follows the page.
int Base::unitCode() const
{
    return kind.fixedUnit >= 0 ? kind.fixedUnit : context->currentUnit();
}

void Base::refreshResults()
{
    if (text)
        text->rebuild();
    if (kind.distances && item)
        item->refresh();
}

// Positions and the label offset are scaled alike: with a factor of 2, a handle at (100, 50) is
// written as (200, 100).
QJsonObject Base::toJson(double factor) const
{
    QJsonArray list;
    for (GraphicsPoint *p : points) {
        const QPointF s = p->scenePos();
        list.append(QJsonObject{{QStringLiteral("x"), s.x() * factor}, {QStringLiteral("y"), s.y() * factor}});
    }
    QJsonObject o;
    o.insert(QStringLiteral("type"), typeId());
    o.insert(QStringLiteral("point"), list);
    if (kind.freeText)
        o.insert(QStringLiteral("text"), plainText());
    // Where the user dragged the label to, from its anchor; older readers skip it.
    if (text && !text->offsetValue().isNull()) {
        const QPointF d = text->offsetValue() * factor;
        o.insert(QStringLiteral("label"), QJsonObject{{QStringLiteral("dx"), d.x()}, {QStringLiteral("dy"), d.y()}});
    }
    return o;
}
