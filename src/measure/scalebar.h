#pragma once
// The scale bar of a calibrated picture: a length in 1-2-5 steps, about a fifth
// of the picture's width, in the calibration's unit. The page's view and the
// painted pictures draw it through paint(), so the screen shows the bar a
// picture gets.
#include "settings/settingsstore.h"

#include <QRectF>
#include <QString>

class QPainter;

class ScaleBar
{
public:
    ScaleBar() = default;
    // The bar for a picture `pictureWidth` pixels wide at `umPerPixel`, in `unit`
    // (UnitMicrometre, UnitMillimetre or UnitMil; micrometres for anything else).
    // Invalid for a scale that is no positive finite number or an empty picture.
    static ScaleBar choose(double umPerPixel, int pictureWidth, int unit);

    bool isValid() const { return barPixels > 0; }
    // The length in the unit, exactly as written: 1, 2 or 5 times a power of ten.
    double length() const { return barLength; }
    int unit() const { return barUnit; }
    // The length in picture pixels.
    double pixels() const { return barPixels; }
    // "200 um", "0.5 mm", "1000 mil".
    QString text() const { return barText; }

    // Paints the bar into the `corner` of `area` (painter units). `perPixel` is
    // painter units per picture pixel, `dot` the painter units of one pixel of
    // the lettering, line and margins. Nothing is painted where it does not fit.
    void paint(QPainter *painter, const QRectF &area, double perPixel, double dot, const ScaleBarStyle &style) const;
    // The rectangle paint() covers, empty where it paints nothing.
    QRectF boxIn(const QRectF &area, double perPixel, double dot, Qt::Corner corner) const;

private:
    double barLength = 0;
    double barPixels = 0;
    int barUnit = 0;
    QString barText;
};
