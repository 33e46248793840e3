/*
 * Chooses a round length for a picture's scale bar and paints it with its label on a translucent
 * backing. choose() fixes length, unit, text and width in picture pixels; boxIn() turns these into
 * a box in the target's coordinates, and paint() fills that box. Two factors stay separate:
 * perPixel scales the bar itself, dot scales lettering, thickness and spacing. An unusable scale
 * or too small an area ends in no bar.
 */
#include "measure/scalebar.h"

#include "common/types.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <limits>

namespace {
// The bar's proportions, in pixels of its lettering.
constexpr double kTextPixels = 14;
constexpr double kBarThickness = 4;
constexpr double kPadding = 5;
constexpr double kMargin = 12;

double micrometresPer(int unit)
{
    switch (unit) {
    case UnitMillimetre: return 1000.0;
    case UnitMil: return 25.4;
    default: return 1.0;
    }
}

QString unitText(int unit)
{
    switch (unit) {
    case UnitMillimetre: return QStringLiteral("mm");
    case UnitMil: return QStringLiteral("mil");
    default: return QStringLiteral("um");
    }
}

// At least one pixel, because QFont does not accept a pixel size of 0.
QFont barFont(double dot)
{
    QFont font;
    font.setPixelSize(qMax(1, int(std::lround(kTextPixels * dot))));
    return font;
}
}  // namespace

// At 0.5 um per pixel and width 1920 the target is 192 um; the nearest step is 200, so the bar is
// 400 pixels long and reads "200 um".
ScaleBar ScaleBar::choose(double umPerPixel, int pictureWidth, int unit)
{
    ScaleBar bar;
    // The negated comparison also turns away NaN.
    if (!(umPerPixel > 0) || !std::isfinite(umPerPixel) || pictureWidth <= 0)
        return bar;
    if (unit != UnitMillimetre && unit != UnitMil)
        unit = UnitMicrometre;
    const double perUnit = micrometresPer(unit);
    const double target = pictureWidth / 5.0 * umPerPixel / perUnit;
    if (!(target > 0) || !std::isfinite(target))
        return bar;
    // The 1-2-5 step nearest to a fifth of the width, on a logarithmic scale.
    const int exponent = int(std::floor(std::log10(target)));
    int best = 1;
    int bestExponent = exponent;
    double bestDistance = std::numeric_limits<double>::infinity();
    // The next decade has to be tried too: for a target of 80 the nearest step is 100, not 50.
    for (int e = exponent; e <= exponent + 1; ++e) {
        for (int m : {1, 2, 5}) {
            const double d = std::fabs(std::log10(m) + e - std::log10(target));
            if (d < bestDistance) {
                bestDistance = d;
                best = m;
                bestExponent = e;
            }
        }
    }
    // Divided, not multiplied by a negative power: 2 / 10 is exactly the double 0.2.
    const double length =
        bestExponent >= 0 ? best * std::pow(10.0, bestExponent) : best / std::pow(10.0, -bestExponent);
    bar.barLength = length;
    bar.barUnit = unit;
    bar.barPixels = length * perUnit / umPerPixel;
    // A negative exponent is also the number of decimals needed: -1 prints 0.2, -2 prints 0.05.
    const QString number =
        bestExponent >= 0 ? QString::number(qint64(std::llround(length))) : QString::number(length, 'f', -bestExponent);
    bar.barText = number + QLatin1Char(' ') + unitText(unit);
    return bar;
}

QRectF ScaleBar::boxIn(const QRectF &area, double perPixel, double dot, Qt::Corner corner) const
{
    if (!isValid() || !(perPixel > 0) || !(dot > 0) || area.isEmpty())
        return QRectF();
    const double barWidth = barPixels * perPixel;
    const double textWidth = QFontMetricsF(barFont(dot)).horizontalAdvance(barText);
    const double textHeight = QFontMetricsF(barFont(dot)).height();
    // Three paddings: above the text, between text and bar, and below the bar. A label wider than
    // a short bar sets the width.
    const QSizeF size(qMax(barWidth, textWidth) + 2 * kPadding * dot,
                      textHeight + (kBarThickness + 3 * kPadding) * dot);
    const double margin = kMargin * dot;
    // The box must fit with a margin on both sides, otherwise the empty rectangle tells paint() to
    // draw nothing.
    if (size.width() + 2 * margin > area.width() || size.height() + 2 * margin > area.height())
        return QRectF();
    const bool left = corner == Qt::TopLeftCorner || corner == Qt::BottomLeftCorner;
    const bool top = corner == Qt::TopLeftCorner || corner == Qt::TopRightCorner;
    const double x = left ? area.left() + margin : area.right() - margin - size.width();
    const double y = top ? area.top() + margin : area.bottom() - margin - size.height();
    return QRectF(QPointF(x, y), size);
}

void ScaleBar::paint(QPainter *painter, const QRectF &area, double perPixel, double dot,
                     const ScaleBarStyle &style) const
{
    const QRectF box = boxIn(area, perPixel, dot, style.corner);
    if (box.isEmpty())
        return;
    painter->save();
    // A backing of the opposite lightness, so the bar reads on any picture.
    QColor backing = style.color.lightness() > 127 ? QColor(Qt::black) : QColor(Qt::white);
    backing.setAlpha(140);
    // Without a pen no outline widens the bar, so its drawn length stays the measured one.
    painter->setPen(Qt::NoPen);
    painter->setBrush(backing);
    painter->drawRect(box);
    const double barWidth = barPixels * perPixel;
    // Centred, since the box may be wider than the bar when the label is long.
    const QRectF bar(box.center().x() - barWidth / 2, box.bottom() - (kPadding + kBarThickness) * dot, barWidth,
                     kBarThickness * dot);
    painter->setBrush(style.color);
    painter->drawRect(bar);
    painter->setPen(style.color);
    painter->setFont(barFont(dot));
    const QRectF textArea(box.left(), box.top() + kPadding * dot, box.width(), bar.top() - box.top() - kPadding * dot);
    painter->drawText(textArea, Qt::AlignCenter, barText);
    painter->restore();
}
