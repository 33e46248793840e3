#include "page/showlabel.h"

#include <QPainter>

ShowLabel::ShowLabel(QWidget *parent) : QLabel(parent) { }

void ShowLabel::setPixmap(const QPixmap &frame)
{
    if (frame.size() == size())
        pixmap = frame;
    else
        pixmap = frame.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    stale = false;
    // A frame covers the whole label: what lies beneath need not be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent, !pixmap.hasAlphaChannel() && pixmap.size() == size());
    update();
}

void ShowLabel::setStale(bool on)
{
    if (stale == on)
        return;
    stale = on;
    update();
}

void ShowLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, pixmap);
    if (!stale || pixmap.isNull())
        return;
    painter.fillRect(rect(), QColor(0, 0, 0, 150));
    QFont font = painter.font();
    font.setPointSize(qMax(font.pointSize(), 1) * 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // In the part scrolled into view, so the note is seen at any zoom.
    painter.drawText(visibleRegion().boundingRect(), Qt::AlignCenter, QStringLiteral("断开连接"));
}
