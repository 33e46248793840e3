#pragma once
#include "measure/graphicsarc.h"

// Free text label with an arrow from key point 0 to key point 1.
class GraphicsLText : public GraphicsArc
{
public:
    using GraphicsArc::GraphicsArc;
    QVariant updateLabel() override;
    bool paintExtra(QPainter *painter) override;
};
