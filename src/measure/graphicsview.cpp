#include "measure/graphicsview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

GraphicsView::GraphicsView(QWidget *parent) : QGraphicsView(parent)
{
    // The floating point of a shape follows the mouse without a button held.
    viewport()->setMouseTracking(true);
}

void GraphicsView::wheelEvent(QWheelEvent *event)
{
    // Neither scroll nor zoom here: the page handles the wheel.
    event->ignore();
}

void GraphicsView::setOverlayCache(bool on)
{
    if (on == cacheOn && (!on || changes))
        return;
    cacheOn = on;
    disconnect(changes);
    changes = {};
    overlay = QPixmap();
    stale = true;
    wholeStale = true;
    setOptimizationFlag(QGraphicsView::IndirectPainting, on);
    if (on && scene())
        changes = connect(scene(), &QGraphicsScene::changed, this, &GraphicsView::sceneChanged);
    viewport()->update();
}

void GraphicsView::sceneChanged(const QList<QRectF> &region)
{
    if (!region.isEmpty())
        stale = true;
    // A margin for antialiased edges and pens centred on an outline.
    for (const QRectF &r : region)
        dirty += mapFromScene(r).boundingRect().adjusted(-2, -2, 2, 2);
}

void GraphicsView::scrollContentsBy(int dx, int dy)
{
    stale = true;
    wholeStale = true;
    QGraphicsView::scrollContentsBy(dx, dy);
}

void GraphicsView::paintEvent(QPaintEvent *event)
{
    // Nothing changed since the shapes were cached (a camera frame beneath was
    // repainted): lay the cache on top without walking the items.
    if (cacheOn && changes && !stale && overlay.size() == viewport()->size() * viewport()->devicePixelRatioF()
        && overlayHints == renderHints()) {
        const QRect r = event->rect() & content;
        if (!r.isEmpty()) {
            const qreal ratio = viewport()->devicePixelRatioF();
            QPainter painter(viewport());
            painter.drawPixmap(r, overlay, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
        }
        return;
    }
    QGraphicsView::paintEvent(event);
}

void GraphicsView::drawItems(QPainter *painter, int numItems, QGraphicsItem *items[],
                             const QStyleOptionGraphicsItem options[])
{
    if (!cacheOn || rendering) {
        QGraphicsView::drawItems(painter, numItems, items, options);
        return;
    }
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize size = viewport()->size() * ratio;
    if (overlay.size() != size || overlayHints != renderHints()) {
        overlay = QPixmap(size);
        overlay.setDevicePixelRatio(ratio);
        overlayHints = renderHints();
        stale = true;
        wholeStale = true;
    }
    if (stale) {
        // Cleared first: items drawn now may move their labels, which marks the
        // cache stale once more and redraws it with the labels in place.
        stale = false;
        const QRegion parts = wholeStale ? QRegion(viewport()->rect()) : dirty & viewport()->rect();
        wholeStale = false;
        dirty = QRegion();
        QPainter p(&overlay);
        p.setRenderHints(renderHints());
        rendering = true;
        // Only the changed parts: a dragged handle or grid line redraws its strip,
        // not every shape of the page.
        for (const QRect &r : parts) {
            p.setClipRect(r);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(r, Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            render(&p, QRectF(r), r, Qt::IgnoreAspectRatio);
        }
        rendering = false;
        ++renders;
        content = mapFromScene(scene()->itemsBoundingRect()).boundingRect().adjusted(-2, -2, 2, 2);
    }
    painter->save();
    painter->resetTransform();
    painter->drawPixmap(0, 0, overlay);
    painter->restore();
}
