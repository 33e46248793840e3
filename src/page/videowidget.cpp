/*
 * Decides the scroll bars from the picture's size before the label takes that size, and passes
 * wheel events on.
 */
#include "page/videowidget.h"

#include "page/showlabel.h"

#include <QScrollBar>
#include <QWheelEvent>

VideoWidget::VideoWidget(QWidget *parent) : QScrollArea(parent), label(new ShowLabel(this))
{
    setWidget(label);
    setStyleSheet("border: none;");
}

void VideoWidget::setContentSize(int w, int h)
{
    setHorizontalScrollBarPolicy(width() >= w ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(h <= height() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    // A bar that is showing changes to as-needed, so Qt can hide it once the resized label fits.
    if (horizontalScrollBar()->isVisible())
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (verticalScrollBar()->isVisible())
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    label->resize(w, h);
}

void VideoWidget::wheelEvent(QWheelEvent *event)
{
    // Neither scroll nor consume: the page and the window handle the wheel.
    event->ignore();
}
