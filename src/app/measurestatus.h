#pragma once
// The measuring hints of the status row: a physical unit without a calibration
// in use, and a circle tool whose points lie on one line.
#include <QObject>

class QLabel;

class MeasureStatus : public QObject
{
    Q_OBJECT
public:
    explicit MeasureStatus(QLabel *label, QObject *parent = nullptr);

    // Physical units (mm, um, mil) with no calibration chosen read 1 um per pixel.
    void setCalibrationState(int unit, bool calibrated);
    // Texts follow the interface language.
    void retranslate();
    QString text() const;

public slots:
    void setCollinear(bool collinear);

private:
    void show();

    QLabel *label;
    bool uncalibrated = false;
    bool collinear = false;
};
