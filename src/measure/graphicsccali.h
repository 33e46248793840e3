#pragma once
#include "measure/graphicsarc.h"

// Calibration circle: its diameter is the calibration length.
class GraphicsCCali : public GraphicsArc
{
public:
    using GraphicsArc::GraphicsArc;
    QVariant updateLabel() override;
    bool paintExtra(QPainter *painter) override;
    // -1 while the three key points define no circle.
    double radiusValue() const { return radius; }
    // The diameter; 0 while three points on one line define no circle.
    double calibrationLength() const override;

private:
    double radius = -1;
};
