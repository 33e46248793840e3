#pragma once
#include "measure/graphicsarc.h"

// Circle through key points 0, 1 and 2.
class GraphicsCir : public GraphicsArc
{
public:
    using GraphicsArc::GraphicsArc;
    QVariant updateLabel() override;
    bool paintExtra(QPainter *painter) override;
};
