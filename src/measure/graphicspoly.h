#pragma once
#include "measure/graphicsarc.h"

// Closed polygon through its 2 to 10 key points.
class GraphicsPoly : public GraphicsArc
{
public:
    using GraphicsArc::GraphicsArc;
    QVariant updateLabel() override;
    bool paintExtra(QPainter *painter) override;
};
