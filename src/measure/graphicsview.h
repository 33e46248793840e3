#pragma once
#include <QGraphicsView>
#include <QPixmap>
#include <QRegion>

// View of a page's measurement scene. The wheel is left to the page (zoom, focus).
class GraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit GraphicsView(QWidget *parent = nullptr);

    // On the live picture the view is repainted with every camera frame beneath
    // it. With the cache on, the shapes are drawn into a transparent picture only
    // when the scene changes, and each frame just lays that picture on top.
    void setOverlayCache(bool on);
    bool overlayCache() const { return cacheOn; }
    // How often the shapes were drawn into the cache (for tests).
    int overlayRenders() const { return renders; }
    // The next paints show the items a band of the view at a time, one band a
    // turn of the event loop, the picture already everywhere: a first paint of
    // tens of thousands of items would hold the window for too long. Each pixel
    // ends as one paint of everything would leave it.
    void paintInParts(int parts);
    bool paintingInParts() const { return parts > 1; }

protected:
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // With the cache on, the view's own paint lays the cached shapes on top.
    void drawItems(QPainter *painter, int numItems, QGraphicsItem *items[],
                   const QStyleOptionGraphicsItem options[]) override;
    // The scale bar, in the corner of the part of the picture in sight.
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    void sceneChanged(const QList<QRectF> &region);
    // Draws the shapes of `region` (viewport pixels) into the cache.
    void refreshOverlay(const QRegion &region);

    bool cacheOn = false;
    bool stale = true;
    bool wholeStale = true;
    QRegion dirty;  // changed since the cache was drawn, in viewport pixels
    QPixmap overlay;
    QPainter::RenderHints overlayHints;
    QMetaObject::Connection changes;
    int renders = 0;
    bool rendering = false;
    QRect content;  // where the cache holds anything, in viewport pixels

    void paintNextPart(QPaintEvent *event);
    QRect partRect(int i) const;
    int parts = 0;      // bands of a paint in parts, 0 when none runs
    int nextPart = 0;   // the next band to show its items
    QRegion shownPart;  // where the items are shown so far, in viewport pixels
};
