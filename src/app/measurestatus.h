#pragma once
// The measuring hints of the status row: the clicks the chosen tool still
// needs, clicks that only refocus, rings without distances, a physical unit
// without a calibration in use, and a circle tool whose points lie on one line.
#include <QObject>
#include <QSize>

class PageTabs;
class QLabel;

class MeasureStatus : public QObject
{
    Q_OBJECT
public:
    explicit MeasureStatus(QLabel *label, QObject *parent = nullptr);

    // The hints of the current one of `pages`.
    void follow(PageTabs *pages);

    // Physical units (mm, um, mil) with no calibration chosen, or one made at
    // `refusedAt` (valid when it does not hold for the page), read in pixels.
    void setCalibrationState(int unit, bool calibrated, const QSize &refusedAt = QSize());
    // "标定于 1920×1080，请在此分辨率下标定".
    static QString refusedText(const QSize &madeAt);
    QString text() const;
    // Distinct names of the drawing tools, in the interface language.
    static QString toolName(int type);
    void setRingDistancesSet(bool set);

public slots:
    void setCollinear(bool collinear);
    void setDrawProgress(int type, int clicksLeft);

protected:
    // The texts it built follow the interface language.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show();

    QLabel *label;
    bool uncalibrated = false;
    QSize refused;
    bool collinear = false;
    bool ringDistances = false;
    int tool = 0;
    int clicks = -1;
};
