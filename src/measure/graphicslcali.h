#pragma once
#include "measure/graphicsline.h"

// Calibration line: a tick across each end; its length is the calibration length.
class GraphicsLCali : public GraphicsLine
{
public:
    using GraphicsLine::GraphicsLine;
    void updateGeometry() override;
    QVariant updateLabel() override { return false; }
    bool paintExtra(QPainter *painter) override;
    void render(QPainter *, double) const override { }
    double calibrationLength() const override { return caliLine.length(); }
    QLineF caliLineValue() const { return caliLine; }

protected:
    QLineF handleLine() const override { return caliLine; }

private:
    QLineF caliLine;
};
