#include "measure/graphicsview.h"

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
