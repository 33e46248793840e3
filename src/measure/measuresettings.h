#pragma once
// The measurement settings of a window, shared by all its pages: the tool, the
// unit, the calibration and the drawing defaults. Pages and scenes read them
// here and follow the change signals; shapes and labels ask their scene. None
// keeps a copy.
#include "common/types.h"
#include "settings/settingsstore.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <QSize>

// Micrometres per pixel of a picture `pictureWidth` wide, for a scale `real` taken
// at frame width `calibrationWidth`. An unknown width on either side leaves the
// scale as it is.
double scaledCalibration(double real, int calibrationWidth, int pictureWidth);
// A scale taken on a frame of size `made` holds for a picture of size `picture`
// when both have the same aspect ratio (to a pixel); then by width. Cameras crop
// their sensor differently at other ratios, so no rule fits there. An unknown
// height on either side (older calibrations, pages before their picture) is
// taken by width alone.
bool calibrationApplies(const QSize &made, const QSize &picture);

class MeasureSettings : public QObject
{
    Q_OBJECT
public:
    explicit MeasureSettings(QObject *parent = nullptr);

    // The tool that clicks draw with (a shape type), 0 for selecting.
    int tool() const { return currentTool; }
    void setTool(int type);

    int unit() const { return currentUnit; }
    void setUnit(int unit);

    // Micrometres per pixel of a frame `width` x `height` (0: not known), from the
    // calibration `name`. Until one is set, and after clearCalibration(), results
    // are in pixels whatever the unit.
    double scale() const { return real; }
    int calibrationWidth() const { return width; }
    int calibrationHeight() const { return height; }
    QString calibrationName() const { return name; }
    bool isCalibrated() const { return calibrated; }
    // The unit the calibration was entered in (the scale bar's).
    int calibrationUnit() const { return calibrationUnitCode; }
    void setCalibration(double scale, int width = 0, const QString &name = QString(), int height = 0,
                        int unit = UnitMicrometre);
    void clearCalibration();
    // The scale for a picture of `picture` size, 0 where none holds (no
    // calibration, or one made at another aspect ratio).
    double scaleAt(const QSize &picture) const;

    // Defaults of new shapes, the crosshair pen, the ring and line distances;
    // kept within the ranges the dialogs offer.
    const DrawProperties &drawProperties() const { return properties; }
    QVariant drawProperty(DrawProperty key) const { return properties.value(key); }
    void setDrawProperty(DrawProperty key, const QVariant &value);
    // A whole new set (start-up, a page on its own); finished shapes keep theirs.
    void setDrawProperties(const DrawProperties &map);

    // The scale bar of calibrated pages.
    const ScaleBarStyle &scaleBarStyle() const { return barStyle; }
    void setScaleBarStyle(const ScaleBarStyle &style);

signals:
    void toolChanged(int type);
    // Also when set again unchanged: results are recomputed all the same.
    void unitChanged(int unit);
    void calibrationChanged();
    void drawPropertyChanged(DrawProperty key, const QVariant &value);
    void drawPropertiesReplaced();
    void scaleBarChanged();

private:
    int currentTool = 0;
    int currentUnit = UnitPixel;
    double real = 1.0;
    int width = 0;
    int height = 0;
    bool calibrated = false;
    int calibrationUnitCode = UnitMicrometre;
    ScaleBarStyle barStyle;
    QString name;
    DrawProperties properties;
};
