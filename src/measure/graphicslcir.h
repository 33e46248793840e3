#pragma once
#include "measure/graphicsarc.h"

// Circle through key points 0..2 and the distance from its centre to key point 3.
class GraphicsLCir : public GraphicsArc
{
public:
    using GraphicsArc::GraphicsArc;
    QVariant updateLabel() override;
    bool paintExtra(QPainter *painter) override;
};
