#pragma once
// The measurement settings of a window, shared by all its pages: the tool, the
// unit, the calibration and the drawing defaults. Pages and scenes read them
// here and follow the change signals; shapes and labels ask their scene. None
// keeps a copy.
#include "common/types.h"

#include <QObject>
#include <QString>
#include <QVariant>

// Micrometres per pixel of a picture `pictureWidth` wide, for a scale `real` taken
// at frame width `calibrationWidth`. An unknown width on either side leaves the
// scale as it is.
double scaledCalibration(double real, int calibrationWidth, int pictureWidth);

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

    // Micrometres per pixel of a frame `width` wide (0: any width), from the
    // calibration `name` (empty: none chosen).
    double scale() const { return real; }
    int calibrationWidth() const { return width; }
    QString calibrationName() const { return name; }
    void setCalibration(double scale, int width = 0, const QString &name = QString());
    // The scale for a picture `pictureWidth` wide.
    double scaleAt(int pictureWidth) const { return scaledCalibration(real, width, pictureWidth); }

    // Defaults of new shapes, the crosshair pen, the ring and line distances;
    // kept within the ranges the dialogs offer.
    const DrawProperties &drawProperties() const { return properties; }
    QVariant drawProperty(DrawProperty key) const { return properties.value(key); }
    void setDrawProperty(DrawProperty key, const QVariant &value);
    // A whole new set (start-up, a page on its own); finished shapes keep theirs.
    void setDrawProperties(const DrawProperties &map);

signals:
    void toolChanged(int type);
    // Also when set again unchanged: results are recomputed all the same.
    void unitChanged(int unit);
    void calibrationChanged();
    void drawPropertyChanged(DrawProperty key, const QVariant &value);
    void drawPropertiesReplaced();

private:
    int currentTool = 0;
    int currentUnit = UnitPixel;
    double real = 1.0;
    int width = 0;
    QString name;
    DrawProperties properties;
};
