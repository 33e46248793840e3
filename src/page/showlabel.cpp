#include "page/showlabel.h"

#include <QPainter>

ShowLabel::ShowLabel(QWidget *parent)
    : QLabel(parent)
{
}

void ShowLabel::setPixmap(const QPixmap &frame)
{
    if (frame.size() == size())
        pixmap = frame;
    else
        pixmap = frame.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    update();
}

void ShowLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, pixmap);
}
