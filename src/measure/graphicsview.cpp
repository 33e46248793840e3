#include "measure/graphicsview.h"

#include "measure/mainscene.h"
#include "measure/measuresettings.h"
#include "measure/scalebar.h"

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
    for (const QRectF &r : region) {
        // Grown for antialiased edges, as the view does for its own updates.
        dirty += mapFromScene(r).boundingRect().adjusted(-2, -2, 2, 2);
        stale = true;
    }
}

void GraphicsView::scrollContentsBy(int dx, int dy)
{
    stale = true;
    wholeStale = true;
    QGraphicsView::scrollContentsBy(dx, dy);
    // The bar stays in the corner in sight: scrolled pixels would carry it along.
    auto *measures = qobject_cast<MainScene *>(scene());
    if (measures && measures->scaleBar().isValid())
        viewport()->update();
    // Scrolling moves the painted pixels: bands without items would move too.
    if (parts > 1) {
        parts = 0;
        shownPart = QRegion();
        viewport()->update();
    }
}

void GraphicsView::resizeEvent(QResizeEvent *event)
{
    // The bands are fractions of the old size; everything is painted anew.
    if (parts > 1) {
        parts = 0;
        shownPart = QRegion();
    }
    QGraphicsView::resizeEvent(event);
}

void GraphicsView::paintInParts(int count)
{
    parts = qBound(0, count, viewport()->height());
    if (parts < 2)
        parts = 0;
    nextPart = 0;
    shownPart = QRegion();
}

QRect GraphicsView::partRect(int i) const
{
    const QRect whole = viewport()->rect();
    const int top = whole.height() * i / parts;
    const int bottom = whole.height() * (i + 1) / parts;
    return QRect(whole.left(), whole.top() + top, whole.width(), bottom - top);
}

void GraphicsView::paintNextPart(QPaintEvent *event)
{
    const QRegion asked = event->region();
    // A band shows its items once a paint covers it whole (the one asked for
    // below, or any larger one).
    if (asked.contains(partRect(nextPart))) {
        shownPart += partRect(nextPart);
        ++nextPart;
    }
    const QRegion hidden = asked - shownPart;
    if (!hidden.isEmpty()) {
        // The picture alone where the items come with a later band.
        QPainter painter(viewport());
        painter.setClipRegion(hidden);
        painter.setRenderHints(painter.renderHints(), false);
        painter.setRenderHints(renderHints(), true);
        painter.setWorldTransform(viewportTransform());
        drawBackground(&painter, mapToScene(hidden.boundingRect().adjusted(0, 0, 1, 1)).boundingRect());
    }
    // Items reaching out of the band are drawn whole; the later bands paint
    // their pixels again, picture first.
    const QRegion shown = asked & shownPart;
    if (!shown.isEmpty()) {
        QPaintEvent part(shown);
        QGraphicsView::paintEvent(&part);
    }
    if (nextPart < parts) {
        viewport()->update(partRect(nextPart));
    } else {
        parts = 0;
        shownPart = QRegion();
    }
}

void GraphicsView::refreshOverlay(const QRegion &region)
{
    const QRect bounds = region.boundingRect();
    QPainter p(&overlay);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &r : region)
        p.fillRect(r, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setClipRegion(region);
    p.setRenderHints(renderHints());
    rendering = true;
    render(&p, QRectF(bounds), bounds, Qt::IgnoreAspectRatio);
    rendering = false;
    ++renders;
}

void GraphicsView::paintEvent(QPaintEvent *event)
{
    if (!cacheOn || !changes) {
        if (parts > 1)
            paintNextPart(event);
        else
            QGraphicsView::paintEvent(event);
        return;
    }
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize size = viewport()->size() * ratio;
    if (overlay.size() != size || overlayHints != renderHints()) {
        overlay = QPixmap(size);
        overlay.setDevicePixelRatio(ratio);
        overlay.fill(Qt::transparent);
        overlayHints = renderHints();
        stale = true;
        wholeStale = true;
    }
    if (stale) {
        const QRegion region = wholeStale ? QRegion(viewport()->rect()) : dirty & viewport()->rect();
        stale = false;
        wholeStale = false;
        dirty = QRegion();
        // The base class keeps its own state up to date for the changed part;
        // its drawing of the items is left out (drawItems).
        QPaintEvent part(region);
        QGraphicsView::paintEvent(&part);
        // Items drawn now may move their labels, which marks the cache stale
        // once more and redraws those parts with the labels in place.
        refreshOverlay(region);
        const QRect items = mapFromScene(scene()->itemsBoundingRect()).boundingRect().adjusted(-2, -2, 2, 2);
        content = (region.boundingRect() | content | items) & viewport()->rect();
    }
    // A camera frame beneath was repainted: the cached shapes go on top of it
    // without walking the items.
    const QRect r = event->rect() & content;
    if (r.isEmpty())
        return;
    QPainter painter(viewport());
    painter.drawPixmap(r, overlay, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
}

void GraphicsView::drawItems(QPainter *painter, int numItems, QGraphicsItem *items[],
                             const QStyleOptionGraphicsItem options[])
{
    // With the cache on, only the cache is drawn into (refreshOverlay).
    if (!cacheOn || rendering)
        QGraphicsView::drawItems(painter, numItems, items, options);
}

void GraphicsView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawForeground(painter, rect);
    // With the cache on, the bar is drawn into the cache only, like the items.
    if (cacheOn && !rendering)
        return;
    auto *measures = qobject_cast<MainScene *>(scene());
    if (!measures || !measures->hasPicture())
        return;
    const ScaleBar bar = measures->scaleBar();
    const double zoom = transform().m11();
    if (!bar.isValid() || !(zoom > 0))
        return;
    const QRectF inSight = mapToScene(viewport()->rect()).boundingRect() & measures->sceneRect();
    // Scene units per picture pixel, and per pixel of the screen.
    const double perPixel = 1.0 / measures->currentFrameRatio();
    bar.paint(painter, inSight, perPixel, 1.0 / zoom, measures->settings()->scaleBarStyle());
}
