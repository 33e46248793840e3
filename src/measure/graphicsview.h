#pragma once
#include <QGraphicsView>

// View of a page's measurement scene. The wheel is left to the page (zoom, focus).
class GraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit GraphicsView(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
