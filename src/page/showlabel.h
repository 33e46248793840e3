#pragma once
// Paints the live picture, already scaled to the label's size, and nothing else.
#include <QLabel>
#include <QPixmap>

class ShowLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ShowLabel(QWidget *parent = nullptr);

    // Keeps `frame` scaled to exactly the label's current size (the page keeps
    // the label at the frame's aspect ratio) and schedules a repaint. A frame
    // makes the picture live again.
    void setPixmap(const QPixmap &frame);
    const QPixmap &shownPixmap() const { return pixmap; }

    // The camera stopped delivering: the last frame is shown dimmed with a note,
    // so that it is not taken for the live picture.
    void setStale(bool stale);
    bool isStale() const { return stale; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap pixmap;
    bool stale = false;
};
