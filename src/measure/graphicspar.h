#pragma once
#include "measure/graphicsline.h"

// Parallel lines: the line through handles 0 and 1 and its copy through handle 2.
class GraphicsPar : public GraphicsLine
{
public:
    using GraphicsLine::GraphicsLine;
    QVariant updateLabel() override;
    bool paintExtra(QPainter *painter) override;
    void followShape() override;
    QPointF footPoint() const { return foot; }

private:
    QPointF foot;
};
