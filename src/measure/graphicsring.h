#pragma once
#include "measure/graphicsarc.h"

// Concentric circles: the circle through key points 0..2 and up to two inner circles.
class GraphicsRing : public GraphicsArc
{
public:
    using GraphicsArc::GraphicsArc;
    QVariant updateLabel() override;
    bool paintExtra(QPainter *painter) override;
    void setRingDistance1(double d);
    void setRingDistance2(double d);
    void setDistance(DrawProperty key, double value) override;
    double ringDistance1Value() const { return ringDistance1; }
    double ringDistance2Value() const { return ringDistance2; }

private:
    double ringDistance1 = 0;
    double ringDistance2 = 0;
};
