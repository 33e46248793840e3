/*
 * Describes each camera control once, in a table that links the program's setting type to an
 * OpenCV property and a V4L2 control, with functions that convert values in both directions.
 * Settings come in as type and value pairs, and controlWrites() turns them into single control
 * writes in an order the camera can follow. The table's mode column names the automatic switch
 * that governs a control, or the control itself when there is none. Both the ordering and
 * isModeControl() rest on that column.
 */
#include "platform/cameracontrols.h"

#include <algorithm>
#include <cmath>
#include <opencv2/videoio.hpp>

#ifdef Q_OS_LINUX
#include <linux/videodev2.h>
#else
// The table needs these ids on every platform, but the Linux header that defines them exists only
// there.
#define V4L2_CID_BRIGHTNESS 0x00980900
#define V4L2_CID_CONTRAST 0x00980901
#define V4L2_CID_SATURATION 0x00980902
#define V4L2_CID_HUE 0x00980903
#define V4L2_CID_AUTO_WHITE_BALANCE 0x0098090c
#define V4L2_CID_RED_BALANCE 0x0098090e
#define V4L2_CID_BLUE_BALANCE 0x0098090f
#define V4L2_CID_GAIN 0x00980913
#define V4L2_CID_HFLIP 0x00980914
#define V4L2_CID_VFLIP 0x00980915
#define V4L2_CID_WHITE_BALANCE_TEMPERATURE 0x0098091a
#define V4L2_CID_SHARPNESS 0x0098091b
#define V4L2_CID_BACKLIGHT_COMPENSATION 0x0098091c
#define V4L2_CID_EXPOSURE_AUTO 0x009a0901
#define V4L2_CID_EXPOSURE_ABSOLUTE 0x009a0902
#define V4L2_CID_FOCUS_ABSOLUTE 0x009a090a
#define V4L2_CID_FOCUS_AUTO 0x009a090c
#define V4L2_CID_ZOOM_ABSOLUTE 0x009a090d
#endif

// An entry's position is its slot: TypeBrightness has 0 and TypeExposure 16. Moving an entry
// changes what settingSlot() returns.
const int settingTypeOrder[settingTypeCount] = {
    TypeBrightness,        TypeContrast,  TypeHue,       TypeSaturation, TypeFocus,    TypeFocusMode,
    TypeResolution,        TypeZoom,      TypeFocusArea, TypeRed,        TypeGain,     TypeSharpness,
    TypeColourTemperature, TypeModeFlags, TypeGreen,     TypeBlue,       TypeExposure,
};

// Gives -1 for a type that is not listed, so check the result before using it as an index.
int settingSlot(int type)
{
    for (int i = 0; i < settingTypeCount; ++i)
        if (settingTypeOrder[i] == type)
            return i;
    return -1;
}

// V4L2 counts exposure in units of 100 microseconds, the program in powers of two of a second: 0
// is 1 s or 10000 units, and -13 is about 1.22 units.
double exposureToV4l2(double log2Seconds, const V4l2Range &)
{
    return std::exp2(log2Seconds) * 10000.0;
}

// Rounds to a whole power of two: 156 units are 0.0156 s, which gives -6. Zero and negative values
// have no logarithm and become -14, the lowest exposure in the table.
double exposureFromV4l2(double hundredMicroseconds)
{
    return hundredMicroseconds > 0 ? std::round(std::log2(hundredMicroseconds / 10000.0)) : -14;
}

// auto_exposure: 0 auto, 1 manual, 2 shutter priority, 3 aperture priority. UVC
// cameras mostly offer 1 and 3; the exposure time is ours in 1 and 2.
bool offersAutomaticExposure(const V4l2Range &range)
{
    // menuItems has one bit per menu item, and an empty mask counts as offering automatic. Items 1
    // and 3 make 10, and 10 & 9 is 8, so yes; items 1 and 2 make 6, and 6 & 9 is 0, so no.
    return range.menuItems == 0 || (range.menuItems & ((1u << 0) | (1u << 3)));
}

// Off is always item 1. For on, item 3 is preferred to item 0: a menu of 1 and 3 gives 3, a menu
// of 0 and 1 gives 0.
double autoExposureToV4l2(double automatic, const V4l2Range &range)
{
    if (automatic == 0)
        return 1;
    if (range.menuItems == 0 || (range.menuItems & (1u << 3)))
        return 3;
    if (range.menuItems & 1u)
        return 0;
    return 1;  // no automatic item: the camera stays manual (the write is refused before)
}

// Shutter priority reads back as not automatic, since the exposure time is still set by the
// program there.
double autoExposureFromV4l2(double item)
{
    return (item == 1 || item == 2) ? 0 : 1;
}

namespace {
// The range goes unused here, but the table's conversion column has one signature and
// autoExposureToV4l2() needs the range.
double same(double v, const V4l2Range &)
{
    return v;
}
double sameBack(double v)
{
    return v;
}
double onOff(double v, const V4l2Range &)
{
    return v != 0 ? 1 : 0;
}
double onOffBack(double v)
{
    return v != 0 ? 1 : 0;
}
// The blue gain travels as ten times its slider; blue_balance counts the slider.
double tenthsToV4l2(double v, const V4l2Range &)
{
    // The firmware default of 5570 becomes 557 for the driver, and tenthsFromV4l2() turns 557 back
    // into 5570.
    return v / 10.0;
}
double tenthsFromV4l2(double v)
{
    return v * 10.0;
}

using C = CameraControl;
// Six on/off controls share this property and are told apart by the flag column. With the firmware
// defaults only automatic exposure (8) and automatic white balance (4) are on, which makes 12.
constexpr int backlightWord = cv::CAP_PROP_BACKLIGHT;

// Takes the default before the step, while ControlInfo wants the step first. Only the blue gain
// passes a step of its own, 10.
ControlInfo fw(int minimum, int maximum, int defaultValue, int step = 1)
{
    return ControlInfo{true, minimum, maximum, step, defaultValue};
}
// For a control without an OpenCV property, such as the colour temperature.
const ControlInfo none{};
}  // namespace

// Firmware defaults are what the panel's reset buttons restore on our cameras.
const CameraControlRow cameraControlTable[cameraControlCount] = {
    {C::Brightness, "brightness", TypeBrightness, 0, cv::CAP_PROP_BRIGHTNESS, fw(0, 100, 56), V4L2_CID_BRIGHTNESS, same,
     sameBack, C::Brightness, false},
    {C::Contrast, "contrast", TypeContrast, 0, cv::CAP_PROP_CONTRAST, fw(0, 100, 50), V4L2_CID_CONTRAST, same, sameBack,
     C::Contrast, false},
    {C::Hue, "hue", TypeHue, 0, cv::CAP_PROP_HUE, fw(0, 99, 50), V4L2_CID_HUE, same, sameBack, C::Hue, false},
    {C::Saturation, "saturation", TypeSaturation, 0, cv::CAP_PROP_SATURATION, fw(0, 99, 50), V4L2_CID_SATURATION, same,
     sameBack, C::Saturation, false},
    {C::Sharpness, "sharpness", TypeSharpness, 0, cv::CAP_PROP_SHARPNESS, fw(0, 15, 4), V4L2_CID_SHARPNESS, same,
     sameBack, C::Sharpness, false},
    {C::Zoom, "zoom", TypeZoom, 0, cv::CAP_PROP_ZOOM, fw(1, 130, 1), V4L2_CID_ZOOM_ABSOLUTE, same, sameBack, C::Zoom,
     false},
    {C::AutoFocus, "automatic focus", TypeFocusMode, 0, cv::CAP_PROP_AUTOFOCUS, fw(0, 1, 1), V4L2_CID_FOCUS_AUTO, onOff,
     onOffBack, C::AutoFocus, false},
    {C::Focus, "focus", TypeFocus, 0, cv::CAP_PROP_FOCUS, fw(0, 400, 200), V4L2_CID_FOCUS_ABSOLUTE, same, sameBack,
     C::AutoFocus, false},
    {C::FocusArea, "focus area", TypeFocusArea, 0, cv::CAP_PROP_PAN, fw(257, 4367, 9 * 256 + 8), 0, same, sameBack,
     C::FocusArea, false},
    {C::AutoExposure, "automatic exposure", TypeModeFlags, 8, backlightWord, fw(0, 1, 1), V4L2_CID_EXPOSURE_AUTO,
     autoExposureToV4l2, autoExposureFromV4l2, C::AutoExposure, false},
    {C::Gain, "gain", TypeGain, 0, cv::CAP_PROP_GAIN, fw(0, 50, 0), V4L2_CID_GAIN, same, sameBack, C::Gain, false},
    {C::Exposure, "exposure", TypeExposure, 0, cv::CAP_PROP_EXPOSURE, fw(-14, 3, -13), V4L2_CID_EXPOSURE_ABSOLUTE,
     exposureToV4l2, exposureFromV4l2, C::AutoExposure, false},
    {C::Backlight, "backlight compensation", TypeModeFlags, 16, backlightWord, fw(0, 1, 0),
     V4L2_CID_BACKLIGHT_COMPENSATION, onOff, onOffBack, C::Backlight, false},
    {C::AutoWhiteBalance, "automatic white balance", TypeModeFlags, 4, backlightWord, fw(0, 1, 1),
     V4L2_CID_AUTO_WHITE_BALANCE, onOff, onOffBack, C::AutoWhiteBalance, false},
    {C::RedGain, "red gain", TypeRed, 0, cv::CAP_PROP_GAMMA, fw(0, 4096, 668), V4L2_CID_RED_BALANCE, same, sameBack,
     C::AutoWhiteBalance, false},
    {C::GreenGain, "green gain", TypeGreen, 0, cv::CAP_PROP_ROLL, fw(0, 4096, 269), 0, same, sameBack,
     C::AutoWhiteBalance, false},
    {C::BlueGain, "blue gain", TypeBlue, 0, cv::CAP_PROP_IRIS, fw(0, 40960, 5570, 10), V4L2_CID_BLUE_BALANCE,
     tenthsToV4l2, tenthsFromV4l2, C::AutoWhiteBalance, false},
    {C::ColourTemperature, "white balance temperature", TypeColourTemperature, 0, -1, none,
     V4L2_CID_WHITE_BALANCE_TEMPERATURE, same, sameBack, C::AutoWhiteBalance, false},
    {C::HorizontalFlip, "horizontal flip", TypeModeFlags, 2, backlightWord, fw(0, 1, 0), V4L2_CID_HFLIP, onOff,
     onOffBack, C::HorizontalFlip, true},
    {C::VerticalFlip, "vertical flip", TypeModeFlags, 1, backlightWord, fw(0, 1, 0), V4L2_CID_VFLIP, onOff, onOffBack,
     C::VerticalFlip, true},
    {C::LargeArea, "large focus area", TypeModeFlags, 32, backlightWord, fw(0, 1, 0), 0, onOff, onOffBack, C::LargeArea,
     true},
    {C::SaveSettings, "save settings", 0, 0, cv::CAP_PROP_SHARPNESS, fw(saveCommand, saveCommand, saveCommand), 0, same,
     sameBack, C::SaveSettings, false},
};

// Indexes without a search or a check, so the rows have to stand in the order of the CameraControl
// values.
const CameraControlRow &controlRow(CameraControl control)
{
    return cameraControlTable[int(control)];
}

// An id of 0 marks a row without a V4L2 control, such as the focus area. Those rows are skipped,
// so asking for 0 gives null and not the first of them.
const CameraControlRow *rowOfV4l2(uint32_t id)
{
    for (const auto &row : cameraControlTable)
        if (row.v4l2 != 0 && row.v4l2 == id)
            return &row;
    return nullptr;
}

// True when some other row names this control as its mode: AutoFocus through Focus, AutoExposure
// through Exposure, AutoWhiteBalance through the colour gains. A row naming itself does not count,
// so Contrast gives false.
bool isModeControl(CameraControl control)
{
    for (const auto &row : cameraControlTable)
        if (row.control != control && row.mode == control)
            return true;
    return false;
}

CameraControlSet firmwareControls()
{
    CameraControlSet set;
    // A negative property means the firmware route cannot reach the control, so the colour
    // temperature gets an empty ControlInfo.
    for (const auto &row : cameraControlTable)
        set[int(row.control)] = row.property >= 0 ? row.firmware : ControlInfo{};
    return set;
}

// One pair can give several writes, and a type without a row, such as TypeResolution, gives none.
// The final partition is stable, so apart from the switches moved forward the writes keep their
// order. An exposure followed by mode flags with bit 8 clear ends up with AutoExposure 0 ahead of
// the exposure value, while switches to automatic stay where they were.
std::vector<ControlWrite> controlWrites(const SettingPairs &pairs)
{
    std::vector<ControlWrite> writes;
    for (const auto &[type, value] : pairs) {
        // A focus position needs manual focus, so this adds the switch that turns automatic focus
        // off even if the caller did not ask for it.
        if (type == TypeFocus)
            writes.push_back({C::AutoFocus, 0, type});
        for (const auto &row : cameraControlTable) {
            if (row.type != type)
                continue;
            // The flags word becomes one write for each flag row, cleared bits included: 12 turns
            // automatic exposure and white balance on and the other four off.
            if (type == TypeModeFlags)
                writes.push_back({row.control, (value & row.flag) ? 1 : 0, type});
            else
                writes.push_back({row.control, value, type});
        }
    }
    // A value only takes effect once its mode is manual: switches to manual go first.
    std::stable_partition(writes.begin(), writes.end(),
                          [](const ControlWrite &w) { return w.value == 0 && isModeControl(w.control); });
    return writes;
}
