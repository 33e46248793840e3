#pragma once
#include "measure/graphicsline.h"

// Angle between the line through handles 0, 1 and the line through handles 2, 3.
class GraphicsAng : public GraphicsLine
{
public:
    using GraphicsLine::GraphicsLine;
    QVariant updateLabel() override;
    void followShape() override;
    QPointF extraPoint() const override;

protected:
    QList<QLineF> dashedLines() const override;
};
