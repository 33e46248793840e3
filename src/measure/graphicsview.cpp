#include "measure/graphicsview.h"

#include <QWheelEvent>

GraphicsView::GraphicsView(QWidget *parent) : QGraphicsView(parent) {}

void GraphicsView::wheelEvent(QWheelEvent *event)
{
    // Neither scroll nor zoom here: the page handles the wheel.
    event->ignore();
}
