#pragma once
#include "measure/graphicsline.h"

// Perpendicular from handle 2 to the line through handles 0 and 1.
class GraphicsVer : public GraphicsLine
{
public:
    using GraphicsLine::GraphicsLine;
    QVariant updateLabel() override;
    void followShape() override;

protected:
    QList<QLineF> dashedLines() const override;
};
