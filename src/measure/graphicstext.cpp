#include "measure/graphicstext.h"

#include "common/types.h"
#include "measure/graphicsconnect.h"
#include "measure/measurecontext.h"
#include "measure/measureevents.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextCursor>
#include <cmath>

GraphicsText::GraphicsText(int fixed, QGraphicsItem *parent) : QGraphicsTextItem(parent), fixedUnit(fixed)
{
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemSendsGeometryChanges);
    if (fixedUnit == UnitNone)
        setPlainText(QStringLiteral("..."));
}

MeasureContext *GraphicsText::page() const
{
    return dynamic_cast<MeasureContext *>(scene());
}

int GraphicsText::unitCode() const
{
    if (fixedUnit >= 0)
        return fixedUnit;
    const MeasureContext *s = page();
    return s ? s->currentUnit() : int(UnitPixel);
}

double GraphicsText::scaleValue() const
{
    const MeasureContext *s = page();
    return s ? s->calibration() : 1.0;
}

double GraphicsText::factorValue() const
{
    const MeasureContext *s = page();
    return s ? s->currentFrameRatio() : 1.0;
}

double GraphicsText::pictureDiagonal() const
{
    const MeasureContext *s = page();
    if (!s || !s->hasPicture())
        return 0;
    const QRectF r = s->pictureBounds();
    return std::hypot(r.width(), r.height());
}

QString GraphicsText::format(const LabelRecord &r) const
{
    double v = 0;
    QString suffix;
    if (!shownValue(r, &v, &suffix))
        return QString();
    return r.format.arg(v).arg(suffix);
}

bool GraphicsText::shownValue(const LabelRecord &r, double *value, QString *unitSuffix) const
{
    LabelRecord shown = r;
    // Round-off residue of a construction (a point on the centre, say) reads 0,
    // not 1.79755e-13. Areas are compared with the square of the diagonal.
    if (!r.isAngle) {
        const double d = pictureDiagonal();
        const double limit = r.isArea ? 1e-9 * d * d : 1e-9 * d;
        if (std::fabs(r.value) < limit)
            shown.value = 0;
    }
    double v;
    QString suffix;
    const double factor = factorValue();
    const double sf = scaleValue() * factor;
    if (shown.isAngle) {
        v = shown.value;
        suffix = QString(QChar(0x00B0));
    } else {
        switch (unitCode()) {
        case UnitPixel:
            v = shown.isArea ? shown.value * factor * factor : shown.value * factor;
            suffix = QStringLiteral("px");
            break;
        case UnitDegree:
            v = shown.value;
            suffix = QString(QChar(0x00B0));
            break;
        case UnitMillimetre:
            v = shown.isArea ? shown.value * sf * sf / 1000000 : shown.value * sf / 1000;
            suffix = QStringLiteral("mm");
            break;
        case UnitMicrometre:
            v = shown.isArea ? shown.value * sf * sf : shown.value * sf;
            suffix = QStringLiteral("um");
            break;
        case UnitMil:
            v = shown.isArea ? shown.value * sf * sf / 645.16 : shown.value * sf / 25.4;
            suffix = QStringLiteral("mil");
            break;
        default: return false;
        }
    }
    // A value that cannot be shown leaves its line empty rather than printing nan/inf.
    if (!std::isfinite(v))
        return false;
    // An area is no length: "5000px²", "0.5mm²".
    if (shown.isArea && !shown.isAngle && suffix != QString(QChar(0x00B0)))
        suffix += QChar(0x00B2);
    *value = v;
    *unitSuffix = suffix;
    return true;
}

QString GraphicsText::build(const QList<LabelRecord> &list) const
{
    QString s;
    for (const LabelRecord &r : list)
        s += format(r);
    return s;
}

bool GraphicsText::setValues(const QList<LabelRecord> &list)
{
    // Keep the values even when the text reads the same, so a later unit or
    // scale change starts from the latest measurement.
    records = list;
    const QString s = build(list);
    // The result tells whether the visible text changed, which lets GraphicsRect::paintExtra call
    // this at each paint without sending a signal each time.
    if (s == toPlainText())
        return false;
    setPlainText(s);
    return true;
}

bool GraphicsText::setValue(const LabelRecord &record)
{
    return setValues(QList<LabelRecord>{record});
}

void GraphicsText::rebuild()
{
    if (records.isEmpty() && unitCode() == UnitNone)
        return;  // free text belongs to the user
    const QString s = build(records);
    if (s != toPlainText())
        setPlainText(s);
}

double GraphicsText::toPixels(double d) const
{
    const double sf = scaleValue() * factorValue();
    double px;
    switch (unitCode()) {
    case UnitMicrometre: px = d / sf; break;
    case UnitMillimetre: px = 1000 * d / sf; break;
    case UnitMil: px = 25.4 * d / sf; break;
    default: return 0;
    }
    return std::isfinite(px) ? px : 0;
}

void GraphicsText::setAnchor(const QPointF &point)
{
    // A selected label stays put, since itemChange would take this move for the user's and add it
    // to offset.
    if (!isSelected())
        setPos(point + offset);
}

void GraphicsText::placeAt(const QPointF &p, const QPointF &o)
{
    setPos(p);
    // After the move, which counts as a drag while the label is selected.
    offset = o;
}

void GraphicsText::rescale(double k)
{
    // lastPos is scaled before setPos, so itemChange sees a step of 0 and a selected label's
    // offset is not changed twice.
    lastPos *= k;
    offset *= k;
    setPos(pos() * k);
}

void GraphicsText::keepGlyphs()
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout *layout = block.layout();
        if (!layout->cacheEnabled())
            layout->setCacheEnabled(true);
    }
}

void GraphicsText::prepareGlyphs()
{
    keepGlyphs();
    document()->documentLayout()->documentSize();  // finishes a pending layout
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        block.layout()->glyphRuns();
}

void GraphicsText::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    QTextDocument *doc = document();
    if (textInteractionFlags() != Qt::NoTextInteraction
        || (option->state & (QStyle::State_Selected | QStyle::State_HasFocus))
        || !doc->documentLayout()->inherits("QTextDocumentLayout")) {
        QGraphicsTextItem::paint(painter, option, widget);
    } else {
        // A label at rest draws its laid-out lines as the document layout would
        // (text colour, no cursor or selection), without the text control's
        // paint context and frame walk, and keeps its shaped glyphs: the text
        // layout otherwise shapes the text again at every paint.
        keepGlyphs();
        doc->documentLayout()->documentSize();
        const QPen before = painter->pen();
        painter->setPen(defaultTextColor());
        const QRectF clip = option->exposedRect;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            if (block.isVisible())
                block.layout()->draw(painter, QPointF(), {}, clip);
        }
        painter->setPen(before);
    }
    if (owner && owner->isHighlighted()) {
        painter->setPen(QPen(GraphicsConnect::highlightColor(), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(boundingRect().adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

QVariant GraphicsText::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == QGraphicsItem::ItemSelectedHasChanged && owner)
        owner->selectionChanged();
    // A label that shows no numbers on its page starts as a placeholder.
    if (change == QGraphicsItem::ItemSceneHasChanged && records.isEmpty() && toPlainText().isEmpty()
        && unitCode() == UnitNone)
        setPlainText(QStringLiteral("..."));
    if (change == QGraphicsItem::ItemPositionChange) {
        const QPointF p = value.toPointF();
        if (!lastPos.isNull() && isSelected())
            offset += p - lastPos;
        lastPos = p;
    }
    return QGraphicsTextItem::itemChange(change, value);
}

void GraphicsText::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (unitCode() == UnitNone && textInteractionFlags() == Qt::NoTextInteraction) {
        textBeforeEdit = toPlainText();
        setTextInteractionFlags(Qt::TextEditorInteraction);
        setFocus(Qt::OtherFocusReason);
    }
    QGraphicsTextItem::mouseDoubleClickEvent(event);
}

void GraphicsText::focusOutEvent(QFocusEvent *event)
{
    setTextInteractionFlags(Qt::NoTextInteraction);
    if (toPlainText().trimmed().isEmpty())
        setPlainText(QStringLiteral("..."));
    QTextCursor c = textCursor();
    c.clearSelection();
    setTextCursor(c);
    QGraphicsTextItem::focusOutEvent(event);
    // The edit becomes a change of the measurement: listed, undoable, saved.
    const QString edited = toPlainText();
    if (edited != textBeforeEdit && !textBeforeEdit.isNull()) {
        if (MeasureContext *s = page())
            emit s->events()->labelEdited(this, textBeforeEdit, edited);
    }
    textBeforeEdit = QString();
}
