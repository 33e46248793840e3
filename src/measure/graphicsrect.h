/*
 * Holds one rectangle that updateGeometry() derives from the two handles and followShape() writes
 * back to them; label, outline and drawing are computed from it.
 */
#pragma once
#include "measure/graphicsconnect.h"

#include <QRectF>

// Rectangle from handle 0 (top-left) to handle 1; width and height may be negative.
class GraphicsRect : public GraphicsConnect
{
public:
    GraphicsRect(Base *base, GraphicsText *text, MeasureContext *context);

    QRectF boundingRect() const override;
    void updateGeometry() override;
    QPainterPath shapePath() const override;
    QVariant updateLabel() override;
    bool paintExtra(QPainter *painter) override;
    void render(QPainter *painter, double k) const override;
    void followShape() override;

    QRectF rectValue() const { return rect; }

protected:
    void placeLabel() override;
    void drawShape(QPainter *painter) const override;

private:
    // Left unnormalised so that topLeft() stays at handle 0 even when handle 1 is above or left of
    // it.
    QRectF rect;
};
