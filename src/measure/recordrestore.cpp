#include "measure/recordrestore.h"

#include "measure/graphicstext.h"

#include "measure/base.h"
#include "measure/graphicsconnect.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "measure/shapes.h"

#include <QElapsedTimer>
#include <QGraphicsView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <cmath>

RecordRestore::RecordRestore(MainScene *page) : QObject(page), scene(page) { }

void RecordRestore::start(const QByteArray &data)
{
    cancel();
    if (data.size() > maxDocumentBytes) {
        emit refused(
            MainScene::tr("测量记录过大（%1 字节，上限 %2 字节），未载入").arg(data.size()).arg(maxDocumentBytes));
        emit finished();
        return;
    }
    active = true;
    restoredCount = 0;
    refusedCount = 0;
    pendingIndex = 0;
    setViewsPainting(false);
    if (data.size() > immediateBytes) {
        // Parsing a large document is a step of its own, in the next turn of the loop.
        pendingData = data;
        QTimer::singleShot(0, this, &RecordRestore::slice);
        return;
    }
    pendingArray = QJsonDocument::fromJson(data).array();
    slice();
}

void RecordRestore::setViewsPainting(bool on)
{
    // A view repainting every shape after each slice made the restore quadratic;
    // it paints once, when the restore ends (a large restore in bands).
    int items = 0;
    if (on) {
        for (const Base *b : scene->itemList())
            items += b->pointCount() + 2;  // handles, outline, label
    }
    for (QGraphicsView *view : scene->views()) {
        if (auto *own = qobject_cast<GraphicsView *>(view))
            own->paintInParts(items <= onePaintItems ? 1 : (items + itemsPerPaintPart - 1) / itemsPerPaintPart);
        view->viewport()->setUpdatesEnabled(on);
    }
}

void RecordRestore::cancel()
{
    if (!active)
        return;
    end();
}

void RecordRestore::end()
{
    active = false;
    pendingData.clear();
    pendingArray = QJsonArray();
    setViewsPainting(true);
    emit finished();
}

void RecordRestore::finish()
{
    if (!active || applying)
        return;
    if (!pendingData.isEmpty()) {
        pendingArray = QJsonDocument::fromJson(pendingData).array();
        pendingData.clear();
    }
    applyRecords(-1);
    emit progress();
    if (active)
        endReporting();
}

void RecordRestore::applyRecords(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    applying = true;
    while (pendingIndex < pendingArray.size() && (budgetMs < 0 || clock.elapsed() < budgetMs))
        take(pendingArray.at(pendingIndex++));
    applying = false;
}

void RecordRestore::slice()
{
    if (!active || applying)
        return;  // cancelled or finished since this slice was queued
    if (!pendingData.isEmpty()) {
        pendingArray = QJsonDocument::fromJson(pendingData).array();
        pendingData.clear();
        QTimer::singleShot(0, this, &RecordRestore::slice);
        return;
    }
    // Applied in slices between which the event loop runs, none of it inside a
    // shape: a deletion or a closed page in between is safe.
    applyRecords(sliceMs);
    emit progress();
    if (!active)
        return;  // a slot of the signal above ended it
    if (pendingIndex < pendingArray.size()) {
        QTimer::singleShot(0, this, &RecordRestore::slice);
        return;
    }
    endReporting();
}

void RecordRestore::endReporting()
{
    if (refusedCount > 0)
        emit refused(MainScene::tr("%1 条测量记录超出上限（每张图片最多 %2 条，每条最多 %3 个点），未载入")
                         .arg(refusedCount)
                         .arg(maxRecords)
                         .arg(maxPoints));
    end();
}

void RecordRestore::take(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const int type = object.value(QStringLiteral("type")).toInt(0);
    // Calibration shapes are never kept as measurements.
    const ShapeKind *kind = shapeKind(type);
    if (kind && kind->calibration)
        return;
    const QJsonArray pointValues = object.value(QStringLiteral("point")).toArray();
    if (restoredCount >= maxRecords || pointValues.size() > maxPoints) {
        ++refusedCount;
        return;
    }
    Record record;
    record.type = type;
    for (const QJsonValue &pv : pointValues) {
        const QJsonObject po = pv.toObject();
        const double x = po.value(QStringLiteral("x")).toDouble(0);
        const double y = po.value(QStringLiteral("y")).toDouble(0);
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        record.points.append(QPointF(x, y));
    }
    if (record.points.isEmpty())
        return;
    if (kind && kind->freeText)
        record.text = object.value(QStringLiteral("text")).toString();
    const QJsonObject label = object.value(QStringLiteral("label")).toObject();
    const double dx = label.value(QStringLiteral("dx")).toDouble(0);
    const double dy = label.value(QStringLiteral("dy")).toDouble(0);
    // A label far outside any picture is a damaged record's: it stays at its anchor.
    if (std::isfinite(dx) && std::isfinite(dy) && std::abs(dx) <= maxLabelOffset && std::abs(dy) <= maxLabelOffset)
        record.labelOffset = QPointF(dx, dy);
    ++restoredCount;
    apply(record);
}

void RecordRestore::apply(const Record &record)
{
    Base *b = scene->createShape(record.type);
    if (!b)
        return;
    const QList<QPointF> &pts = record.points;
    for (int i = 0; i < pts.size(); ++i) {
        if (i == 1)
            b->moveLastPoint(pts[i]);
        else
            b->addPoint(pts[i]);
        if (i == 0)
            scene->appendRestored(b);
        if (b->isComplete()) {
            if (b->pointCount() == 2)
                emit scene->itemUpdate(b);
            b->moveLastPoint(pts[i]);
        }
    }
    if (b->shapeKind().freeText)
        b->setText(record.text);
    if (GraphicsText *label = b->textItem(); label && !record.labelOffset.isNull())
        label->placeAt(label->pos() - label->offsetValue() + record.labelOffset, record.labelOffset);
    // Shapes that never completed (a polygon, a short record) still show their
    // latest geometry without waiting for a paint, and labels sit where the
    // first paint would have moved them (which would have asked for a second).
    if (b->graphicsItem())
        b->graphicsItem()->settle();
    if (GraphicsText *label = b->textItem())
        label->prepareGlyphs();
    emit scene->itemUpdate(b);
}
