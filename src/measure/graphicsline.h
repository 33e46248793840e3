#pragma once
#include "measure/graphicsconnect.h"

#include <QLineF>

// Straight-line family: a line between handles 0 and 1 plus up to two extra lines.
class GraphicsLine : public GraphicsConnect
{
public:
    GraphicsLine(Base *base, GraphicsText *text, MeasureContext *context);

    QRectF boundingRect() const override;
    void updateGeometry() override;
    QPainterPath shapePath() const override;
    QVariant updateLabel() override;
    // Dashed helper lines, while the second line exists.
    bool paintExtra(QPainter *painter) override;
    void render(QPainter *painter, double k) const override;
    void followShape() override;

    void setDistance1(double d);
    void setDistance2(double d);
    void setDistance(DrawProperty key, double value) override;

    QLineF lineValue() const { return line; }
    QLineF line2Value() const { return line2; }
    QLineF line3Value() const { return line3; }

protected:
    void placeLabel() override;
    void drawShape(QPainter *painter) const override;
    // The line and the extra lines that exist, drawn solid.
    QList<QLineF> solidLines() const;
    // Dashed helper lines drawn on screen and into saved pictures alike.
    virtual QList<QLineF> dashedLines() const;
    // The line whose ends handles 0 and 1 follow while the shape is dragged.
    virtual QLineF handleLine() const { return line; }
    void drawDashed(QPainter *painter, const QList<QLineF> &lines) const;

    QLineF line;
    QLineF line2;
    QLineF line3;
    double distance1 = 0;
    double distance2 = 0;
};
