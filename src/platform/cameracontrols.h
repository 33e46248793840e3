#pragma once
// The one table of camera controls. Each row is one control of the settings
// panel: the setting type that carries it in the (type, value) protocol, how our
// own cameras' firmware takes it (a capture property, or a bit of the mode-flag
// word), the V4L2 control of a generic UVC camera with the conversion both ways,
// and the mode it depends on. The controller, the panel, the capture thread's
// read-backs, the simulator and the V4L2 layer all read it; a new control is a
// new row, and the panel maps its own widgets to it.
#include <QString>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// Setting types of the protocol, one bit each.
enum SettingType {
    TypeBrightness = 1,
    TypeContrast = 2,
    TypeHue = 4,
    TypeSaturation = 8,
    TypeFocus = 16,
    TypeFocusMode = 32,
    TypeFocusArea = 64,
    TypeResolution = 128,
    TypeZoom = 256,
    TypeRed = 512,
    TypeGain = 1024,
    TypeSharpness = 2048,
    TypeColourTemperature = 4096,  // kelvin; cameras without gains
    TypeModeFlags = 8192,
    TypeGreen = 16384,
    TypeBlue = 32768,
    TypeExposure = 65536,
};

// The types in the order a pass writes them (resolution and zoom before the focus area).
constexpr int settingTypeCount = 17;
extern const int settingTypeOrder[settingTypeCount];
// Position of `type` in settingTypeOrder, or -1 when it is no setting type.
int settingSlot(int type);

// Sharpness 20 on our own cameras is the command to store their settings.
constexpr int saveCommand = 20;

enum class CameraControl {
    Brightness,
    Contrast,
    Hue,
    Saturation,
    Sharpness,
    Zoom,
    AutoFocus,
    Focus,
    FocusArea,
    AutoExposure,
    Gain,
    Exposure,
    Backlight,  // "消除反光"
    AutoWhiteBalance,
    RedGain,
    GreenGain,
    BlueGain,
    ColourTemperature,
    HorizontalFlip,
    VerticalFlip,
    LargeArea,     // the focus-area size: the program's own on other cameras
    SaveSettings,  // our cameras only, rides on sharpness 20
    Count
};
constexpr int cameraControlCount = int(CameraControl::Count);

// A V4L2 control's range as VIDIOC_QUERYCTRL reports it.
struct V4l2Range {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 1;
    int32_t defaultValue = 0;
    bool boolean = false;
    bool menu = false;
    uint64_t menuItems = 0;  // bit i: menu item i exists
    // The camera changes the value by itself (V4L2_CTRL_FLAG_VOLATILE: uvcvideo's
    // auto-update controls), so a cached value goes stale.
    bool changesByItself = false;
    bool readOnly = false;
    bool writeOnly = false;  // reads fail; the last value written is what it has
};

// A control as a camera offers it, in protocol units.
struct ControlInfo {
    bool present = false;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
    bool readOnly = false;         // shown, never written
    bool programOwn = false;       // the program does it (flips the camera lacks)
    bool changesByItself = false;  // see V4l2Range
};
using CameraControlSet = std::array<ControlInfo, cameraControlCount>;

struct CameraControlRow {
    CameraControl control;
    const char *name;  // for logs and tests
    int type;          // the setting type that carries it, 0 none
    int flag;          // its bit in the mode-flag word (TypeModeFlags), 0 none
    // Our cameras' firmware.
    int property;  // capture property (cv::CAP_PROP_*), -1 none
    ControlInfo firmware;
    // A generic UVC camera.
    uint32_t v4l2;  // V4L2_CID_*, 0 none
    double (*toV4l2)(double value, const V4l2Range &range);
    double (*fromV4l2)(double deviceValue);
    // The automatic mode that must be off for this value to take effect (the
    // row itself when it depends on none).
    CameraControl mode;
    // Flips and the area size without a V4L2 control are the program's own.
    bool programFallback;
};

extern const CameraControlRow cameraControlTable[cameraControlCount];
const CameraControlRow &controlRow(CameraControl control);
// The row whose V4L2 control is `id`, or null.
const CameraControlRow *rowOfV4l2(uint32_t id);
// Whether some other control depends on this one being off.
bool isModeControl(CameraControl control);

// The controls of our own cameras (every row with a firmware property).
CameraControlSet firmwareControls();

using SettingPair = std::pair<int, int>;  // (type, value)
using SettingPairs = std::vector<SettingPair>;

// One write of a control in protocol units, and the setting type it is for.
struct ControlWrite {
    CameraControl control;
    int value;
    int type;
};

// What a pass of setting pairs came to. A pair is done only when the camera
// took every write it needs; a refused one (the driver answered an error: EIO,
// EPIPE, ETIMEDOUT of a stalled camera, EBUSY, EACCES, EINVAL, ERANGE ...) is not.
struct PassResult {
    unsigned refusedTypes = 0;          // OR of the types of which a write was refused
    unsigned waitingTypes = 0;          // kept until their automatic mode is off
    std::vector<ControlWrite> refused;  // the refused writes, in order

    void refuse(const ControlWrite &write)
    {
        refusedTypes |= unsigned(write.type);
        refused.push_back(write);
    }
};
// A pass's pairs as control writes in the order a driver needs: the pairs'
// order, each focus position preceded by manual focus, the mode-flag word
// split into its bits, and every switch to a manual mode moved before the
// values of the pass. Types without a control (the resolution) are left out.
std::vector<ControlWrite> controlWrites(const SettingPairs &pairs);

// Conversions used by the table, public for tests.
double exposureToV4l2(double log2Seconds, const V4l2Range &range);    // to 100 us
double exposureFromV4l2(double hundredMicroseconds);                  // to log2 s
double autoExposureToV4l2(double automatic, const V4l2Range &range);  // menu item
// Whether the auto_exposure menu has an automatic item (0 or 3).
bool offersAutomaticExposure(const V4l2Range &range);
double autoExposureFromV4l2(double item);
