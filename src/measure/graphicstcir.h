#pragma once
#include "measure/graphicsarc.h"

// Two circles (key points 0..2 and 3..5) and the distance between their centres.
class GraphicsTCir : public GraphicsArc
{
public:
    using GraphicsArc::GraphicsArc;
    QVariant updateLabel() override;
    bool paintExtra(QPainter *painter) override;
};
