#pragma once
// Value types shared by every folder: shape type ids, unit codes, drawing
// property keys and the small records passed between subsystems by value.
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

// Shape type numbers shared by the tool buttons, the scene and the records.
enum ShapeType {
    ShapeNone = 0,
    ShapeLine = 1,
    ShapeHLine = 2,
    ShapeVLine = 3,
    ShapePar = 4,
    ShapeVer = 5,
    ShapeAng = 6,
    ShapeRect = 7,
    ShapeArc = 8,
    ShapeCir = 9,
    ShapeRing = 10,
    ShapePoly = 11,
    ShapeLCir = 12,
    ShapeVerCircle = 13,  // button hidden, no shape behind it
    ShapeTCir = 14,
    ShapeLText = 15,
    ShapeLCali = 16,
    ShapeCCali = 17,
};

// Unit codes carried by the window, pages, scenes, shapes and labels.
enum UnitCode {
    UnitNone = 0,
    UnitPixel = 1,
    UnitDegree = 2,
    UnitMillimetre = 3,
    UnitMicrometre = 4,
    UnitMil = 5,
};

enum DrawProperty {
    PointWidth = 0,
    PointColor = 1,
    LineWidth = 2,
    LineColor = 3,
    TextSize = 4,
    TextColor = 5,
    Antialiasing = 6,
    QuickSavePath = 7,
    DrawCrossWidth = 8,
    DrawCrossColor = 9,
    RingDistance1 = 10,
    RingDistance2 = 11,
    LineDistance1 = 12,
    LineDistance2 = 13,
};
constexpr int DrawPropertyCount = 14;

using DrawProperties = QMap<DrawProperty, QVariant>;

struct CalibrationRecord {
    QString name;
    double length = 0;  // real length entered by the user, in `unit`
    QString unit;       // "mm", "um" or "mil"
    double real = 0;    // scale: micrometres per pixel
    int width = 0;      // frame width the scale was taken at; 0 when not known
    int height = 0;     // frame height the scale was taken at; 0 when not known
};

struct FusionData {
    int start = 0;
    int end = 0;
    int step = 0;
    int waitMs = 0;
};

// Read-back of the camera's current values, named after our cameras' firmware
// properties: gamma, roll and iris carry the red, green and blue gains, backlight
// the mode-flag word. An int is -1 while no camera is open and for a control the
// camera lacks; the resolution is not read back.
struct CameraSettings {
    bool valid = false;
    int brightness = -1;
    int contrast = -1;
    int hue = -1;
    int saturation = -1;
    int focus = -1;
    int autoFocus = -1;
    int resolution = -1;
    int zoom = -1;
    int gamma = -1;
    int gain = -1;
    int sharpness = -1;
    int whiteBalanceRed = -1;  // our cameras' white balance, else the colour temperature
    int backlight = -1;
    int roll = -1;
    int iris = -1;
    int exposure = -1;
    int colourTemperature = -1;  // kelvin, cameras without gains
};

Q_DECLARE_METATYPE(DrawProperty)
Q_DECLARE_METATYPE(FusionData)
Q_DECLARE_METATYPE(CameraSettings)
Q_DECLARE_METATYPE(CalibrationRecord)

// Registers the shared types for queued connections; call once at start-up.
void registerCommonTypes();
