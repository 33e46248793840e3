#include "app/measurestatus.h"

#include "common/types.h"

#include <QLabel>
#include <QStringList>

MeasureStatus::MeasureStatus(QLabel *label, QObject *parent) : QObject(parent), label(label)
{
    show();
}

void MeasureStatus::setCalibrationState(int unit, bool calibrated)
{
    const bool physical = unit == UnitMillimetre || unit == UnitMicrometre || unit == UnitMil;
    uncalibrated = physical && !calibrated;
    show();
}

void MeasureStatus::setCollinear(bool c)
{
    collinear = c;
    show();
}

void MeasureStatus::retranslate()
{
    show();
}

QString MeasureStatus::text() const
{
    return label->text();
}

void MeasureStatus::show()
{
    QStringList parts;
    if (collinear)
        parts << tr("三点共线，无法确定圆");
    if (uncalibrated)
        parts << tr("未标定");
    label->setText(parts.join(QStringLiteral("  ")));
}
