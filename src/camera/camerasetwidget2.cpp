/*
 * Shows the camera's settings as sliders and boxes and turns changes of them into
 * cameraInfoChange(type, value). For a new camera setControls() comes first, since it sets the
 * ranges and disables what the camera lacks; setSettings() then fills in values, which the sliders
 * clamp to those ranges. A changed widget runs its handler, which updates labels and related
 * widgets and calls send(), where muted or unsupported changes stop. Values that must not go back
 * to the camera are shown with signals blocked or under `muted`. Switching an automatic mode off
 * fetches the camera's current values through `readBack`.
 */
#include "camera/camerasetwidget2.h"

#include "panels/panelcontrols.h"
#include "ui_camerasetwidget2.h"

#include <QCheckBox>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace {
using C = CameraControl;

// The mode boxes work in pairs, and switching from one to the other changes the state of both.
// Their handlers act on the tick and ignore the unticking, so a switch is handled once.
bool ticked(int state)
{
    return state == Qt::Checked;
}

const char *const kCollapsed = ":/pic/arrow-right-normal.png";
const char *const kExpanded = ":/pic/arrow-down-normal.png";

// Slider units: protocol value = slider * scale + offset.
struct SliderUnits {
    // With the blue gain's {10, 0} a protocol value of 120 is slider position 12; with the
    // exposure's {1, -14} position 8 stands for 8 - 14 = -6. The scale must not be 0, because
    // toSlider() divides by it.
    int scale = 1;
    int offset = 0;
};

SliderUnits sliderUnits(CameraControl control)
{
    switch (control) {
    case C::BlueGain: return {10, 0};   // the blue gain travels as ten times its slider
    case C::Exposure: return {1, -14};  // the shutter slider counts from the shortest time
    default: return {};
    }
}

// The exposure time of a shutter value (log2 seconds), as a photographer reads it.
QString exposureTime(int log2Seconds)
{
    // The sign picks the form: -6 gives "1/64 s", 2 gives "4 s" and 0 gives "1 s". The clamp to 30
    // keeps 1 << power inside a 32-bit int.
    const int power = std::clamp(std::abs(log2Seconds), 0, 30);
    return log2Seconds < 0 ? QStringLiteral("1/%1 s").arg(1 << power) : QStringLiteral("%1 s").arg(1 << power);
}
}  // namespace

CameraSetWidget2::CameraSetWidget2(QWidget *parent) : QWidget(parent), ui(new Ui::CameraSetWidget2)
{
    // setupUi() also connects the on_ slots by name, so from here on a changed value in a form
    // widget runs its handler. Widgets made by hand below are not covered and need their own
    // connect().
    ui->setupUi(this);
    styleSliders(this);
    for (QWidget *container : {ui->widget, ui->widget_2, ui->widget_3, ui->widget_4, ui->widget_5, ui->widget_6})
        container->hide();
    ui->label_22->hide();
    ui->horizontalSlider_11->hide();
    ui->label_23->hide();
    ui->checkBox_13->hide();

    // The colour temperature, for cameras that balance white by it; hidden on ours.
    const int row = ui->gridLayout_4->rowCount();
    // These three are made before mapControls(), which stores their pointers, and stay hidden
    // until setControls() meets a camera for which temperatureLayout() holds.
    temperatureLabel = new QLabel(ui->widget_4);
    temperatureLabel->setObjectName(QStringLiteral("label_35"));
    temperatureSlider = new QSlider(Qt::Horizontal, ui->widget_4);
    temperatureSlider->setObjectName(QStringLiteral("horizontalSlider_16"));
    temperatureSlider->setRange(2800, 6500);
    temperatureSlider->setPageStep(1);
    temperatureValue = new QLabel(ui->widget_4);
    temperatureValue->setObjectName(QStringLiteral("label_36"));
    temperatureValue->setMinimumWidth(ui->label_13->minimumWidth());
    temperatureValue->setAlignment(ui->label_13->alignment());
    // setRange() has already moved the slider from 0 to 2800, but its signal is connected only
    // further down, so the label gets its first number here.
    temperatureValue->setNum(temperatureSlider->value());
    ui->gridLayout_4->addWidget(temperatureLabel, row, 0);
    ui->gridLayout_4->addWidget(temperatureSlider, row, 1);
    ui->gridLayout_4->addWidget(temperatureValue, row, 2);
    for (QWidget *w : {static_cast<QWidget *>(temperatureLabel), static_cast<QWidget *>(temperatureSlider),
                       static_cast<QWidget *>(temperatureValue)})
        w->hide();
    connect(temperatureSlider, &QSlider::valueChanged, this, &CameraSetWidget2::temperatureChanged);

    focusNote = new QLabel(ui->widget);
    focusNote->setObjectName(QStringLiteral("focusNote"));
    focusNote->setWordWrap(true);
    focusNote->hide();
    ui->gridLayout->addWidget(focusNote, ui->gridLayout->rowCount(), 0, 1, 3);
    // The exposure time beside the shutter's index.
    shutterTime = new QLabel(ui->widget_3);
    shutterTime->setObjectName(QStringLiteral("shutterTime"));
    // Room for the text of slider position 0, "1/16384 s", so that the label does not change its
    // width when the slider moves on to shorter texts.
    shutterTime->setMinimumWidth(shutterTime->fontMetrics().horizontalAdvance(exposureTime(-14)) + 2);
    shutterTime->setAlignment(Qt::AlignCenter);
    // Under the slider: the panel has no room for a fourth column.
    ui->gridLayout_3->removeWidget(ui->horizontalSlider_14);
    auto *shutterColumn = new QVBoxLayout;
    shutterColumn->setSpacing(0);
    shutterColumn->addWidget(ui->horizontalSlider_14);
    shutterColumn->addWidget(shutterTime);
    ui->gridLayout_3->addLayout(shutterColumn, 2, 1);
    showShutterTime(ui->horizontalSlider_14->value());
    // This call and mapControls() need all the hand-made widgets to exist: one sets their texts,
    // the other enters them in controlWidgets.
    retranslateExtras();
    mapControls();

    connect(ui->horizontalSlider_2, &QSlider::valueChanged, ui->label_5, qOverload<int>(&QLabel::setNum));
    connect(ui->horizontalSlider_3, &QSlider::valueChanged, ui->label_7, qOverload<int>(&QLabel::setNum));
    wheelNeedsFocus(this);
}

CameraSetWidget2::~CameraSetWidget2()
{
    delete ui;
}

void CameraSetWidget2::mapControls()
{
    // Entries are indexed by the control's number, and `row` lists the widgets that are disabled
    // together with the main one. For a slider, row[0] must be the name label and row[1] the value
    // label, because controlName() and showSlider() pick them by position.
    const auto map = [this](CameraControl control, QWidget *widget, std::array<QWidget *, 3> row = {}) {
        controlWidgets[int(control)] = {widget, row};
    };
    map(C::Brightness, ui->horizontalSlider_4, {ui->label_8, ui->label_9});
    map(C::Contrast, ui->horizontalSlider_9, {ui->label_18, ui->label_19});
    map(C::Hue, ui->horizontalSlider_12, {ui->label_26, ui->label_25});
    // The black and white box belongs to the saturation row, since ticking it does nothing but set
    // the saturation to 0; without that control it has to be disabled too.
    map(C::Saturation, ui->horizontalSlider_13, {ui->label_27, ui->label_28, ui->checkBox_12});
    map(C::Sharpness, ui->horizontalSlider_10, {ui->label_20, ui->label_21});
    map(C::Zoom, ui->horizontalSlider_15, {ui->label_34, ui->label_33});
    map(C::AutoFocus, ui->checkBox, {ui->checkBox_3, ui->pushButton_8});
    map(C::Focus, ui->horizontalSlider, {ui->label, ui->label_2, ui->pushButton_12});
    map(C::FocusArea, ui->checkBox_14);
    map(C::AutoExposure, ui->checkBox_5, {ui->checkBox_6});
    map(C::Gain, ui->horizontalSlider_5, {ui->label_10, ui->label_11});
    map(C::Exposure, ui->horizontalSlider_14, {ui->label_32, ui->label_30, shutterTime});
    map(C::Backlight, ui->checkBox_13);
    map(C::AutoWhiteBalance, ui->checkBox_7, {ui->checkBox_8});
    map(C::RedGain, ui->horizontalSlider_6, {ui->label_12, ui->label_13});
    map(C::GreenGain, ui->horizontalSlider_7, {ui->label_14, ui->label_15});
    map(C::BlueGain, ui->horizontalSlider_8, {ui->label_16, ui->label_17});
    map(C::ColourTemperature, temperatureSlider, {temperatureLabel, temperatureValue});
    map(C::HorizontalFlip, ui->checkBox_9);
    map(C::VerticalFlip, ui->checkBox_10);
    map(C::LargeArea, ui->comboBox, {ui->label_3});
    map(C::SaveSettings, ui->pushButton_14);
    // A control without its widget would be missing from the panel without a trace.
    for (const auto &row : cameraControlTable)
        if (!controlWidgets[int(row.control)].widget)
            qWarning("camera panel: no widget for the control %s", row.name);
}

void CameraSetWidget2::setReadBack(ReadBack read)
{
    readBack = std::move(read);
}

void CameraSetWidget2::setAutoFocusGate(std::function<bool()> refuse)
{
    autoFocusGate = std::move(refuse);
}

bool CameraSetWidget2::isAutoFocusAllowed() const
{
    // The gate answers whether to refuse, hence the negation. Without a gate automatic focus is
    // allowed.
    return !autoFocusGate || !autoFocusGate();
}

int CameraSetWidget2::read(CameraControl control) const
{
    // Without a read-back function the answer is -1. showLensFocus() ignores negative values,
    // while a slider given one clamps it to its range.
    return readBack ? readBack(control) : -1;
}

bool CameraSetWidget2::writable(CameraControl control) const
{
    // A control the camera only reports counts as not writable, the same rule by which
    // setControls() disables its widgets.
    const ControlInfo &info = cameraControls[int(control)];
    return info.present && !info.readOnly;
}

void CameraSetWidget2::send(int type, int value)
{
    // setSettings() mutes the panel while it fills in the values of a camera without our firmware;
    // the handlers still run then and keep the labels right, but nothing goes out.
    if (muted)
        return;
    bool carried = false, present = false;
    // The search goes on after a match because several controls can share a type, and one writable
    // control is enough to let it through. A type that no table row carries is sent without a
    // check.
    for (const auto &row : cameraControlTable) {
        if (row.type != type)
            continue;
        carried = true;
        present = present || writable(row.control);
    }
    if (!carried || present)
        emit cameraInfoChange(type, value);
}

int CameraSetWidget2::toSlider(CameraControl control, int value)
{
    const SliderUnits units = sliderUnits(control);
    // Integer division drops the rest: a blue gain of 125 becomes position 12, which fromSlider()
    // turns into 120. An exposure of -6 becomes -6 + 14 = 8 and comes back unchanged.
    return (value - units.offset) / units.scale;
}

int CameraSetWidget2::fromSlider(CameraControl control, int position)
{
    const SliderUnits units = sliderUnits(control);
    return position * units.scale + units.offset;
}

int CameraSetWidget2::defaultPosition(CameraControl control) const
{
    // Defaults are kept in protocol units, while the reset buttons set slider positions, so the
    // value has to be converted first.
    return toSlider(control, cameraControls[int(control)].defaultValue);
}

int CameraSetWidget2::focusStep() const
{
    // A step of 0 is raised to 1, because focusCoarseStep() divides by it.
    return std::max(1, cameraControls[int(C::Focus)].step);
}

int CameraSetWidget2::focusCoarseStep() const
{
    const ControlInfo &focus = cameraControls[int(C::Focus)];
    const int step = focusStep();
    // A tenth of the range, rounded down to whole steps: 0 to 255 with step 4 gives 25 / 4 * 4 =
    // 24. On a short range it can round to 0, as with 0 to 20 and step 5, and the result is then a
    // single step.
    const int tenth = (focus.maximum - focus.minimum) / 10 / step * step;
    return std::max(step, tenth);
}

void CameraSetWidget2::showShutterTime(int position)
{
    shutterTime->setText(exposureTime(fromSlider(C::Exposure, position)));
}

void CameraSetWidget2::setUsable(QWidget *widget, bool on)
{
    // The `unsupported` set has the last word, so a mode handler can ask for a widget without
    // first checking whether the camera has the control behind it.
    widget->setEnabled(on && !unsupported.contains(widget));
}

bool CameraSetWidget2::temperatureLayout() const
{
    // Gains take precedence: if just one of the three is available, the gain rows stay and the
    // temperature row is hidden.
    return !hasControl(C::RedGain) && !hasControl(C::GreenGain) && !hasControl(C::BlueGain)
           && hasControl(C::ColourTemperature);
}

// What the mode boxes leave usable (a box that is not ticked restricts nothing).
void CameraSetWidget2::applyModeEnables()
{
    // Sets all mode-dependent sliders in one go from the boxes as they stand. It serves callers
    // that tick boxes with signals blocked, or do not tick them at all, where no handler would
    // adjust the sliders.
    setUsable(ui->horizontalSlider, !ui->checkBox->isChecked());
    // Our firmware fixes the brightness in manual exposure; elsewhere it is its own.
    setUsable(ui->horizontalSlider_4, !isOwnFirmware() || !ui->checkBox_6->isChecked());
    setUsable(ui->horizontalSlider_5, !ui->checkBox_5->isChecked());
    setUsable(ui->horizontalSlider_14, !ui->checkBox_5->isChecked());
    for (QSlider *s : {ui->horizontalSlider_6, ui->horizontalSlider_7, ui->horizontalSlider_8, temperatureSlider})
        setUsable(s, !ui->checkBox_7->isChecked());
}

void CameraSetWidget2::setControls(const CameraControlSet &set)
{
    cameraControls = set;
    // Emptied for the new camera: an entry left from the previous one would keep a supported
    // widget disabled at the next mode change, since setUsable() consults this set.
    unsupported.clear();
    const QString notSupported = tr("此相机不支持");
    for (const auto &row : cameraControlTable) {
        const ControlWidgets &mapped = controlWidgets[int(row.control)];
        QWidget *main = mapped.widget;
        if (!main)
            continue;
        // Works on a copy, so that treating a read-only control as absent does not alter the set
        // stored in cameraControls.
        ControlInfo info = set[int(row.control)];
        // A control the camera only reports cannot be driven from the panel.
        info.present = info.present && !info.readOnly;
        QList<QWidget *> widgets{main};
        for (QWidget *w : mapped.row)
            if (w)
                widgets << w;
        if (auto *slider = qobject_cast<QSlider *>(main); slider && info.present) {
            // The ends of the range in slider units: exposures from -13 to -1 give positions 1 to
            // 13, and blue gains from 0 to 1000 give 0 to 100.
            const int a = toSlider(row.control, info.minimum), b = toSlider(row.control, info.maximum);
            // Quietly: a range that moves the slider is not a user's change.
            const QSignalBlocker blocker(slider);
            slider->setRange(std::min(a, b), std::max(a, b));
            // The camera's step in slider units: a blue gain step of 10 becomes 1. A step of 5
            // would become 0 by integer division and is raised to 1.
            slider->setSingleStep(std::max(1, info.step / sliderUnits(row.control).scale));
            // The list starts with the main widget, so index 2 is row[1], the value label. It is
            // refreshed here because setRange() may have moved the slider while its signal was
            // blocked.
            if (QLabel *value = widgets.size() > 2 ? qobject_cast<QLabel *>(widgets.at(2)) : nullptr)
                value->setNum(slider->value());
            if (slider == ui->horizontalSlider_14)
                showShutterTime(slider->value());
        }
        // A whole row is enabled or disabled together. Entering the widgets in `unsupported` makes
        // that last through later mode switches, and an empty tooltip removes the note left from a
        // previous camera.
        for (QWidget *w : widgets) {
            w->setToolTip(info.present ? QString() : notSupported);
            if (!info.present)
                unsupported.insert(w);
            w->setEnabled(info.present);
        }
    }
    // The white balance by what the camera has: gains, or one colour temperature.
    const bool temperature = temperatureLayout();
    // The gain rows and the temperature row take turns. A camera with neither keeps the gain rows
    // in view, disabled by the loop above.
    for (QWidget *w : {static_cast<QWidget *>(ui->label_12), static_cast<QWidget *>(ui->horizontalSlider_6),
                       static_cast<QWidget *>(ui->label_13), static_cast<QWidget *>(ui->label_14),
                       static_cast<QWidget *>(ui->horizontalSlider_7), static_cast<QWidget *>(ui->label_15),
                       static_cast<QWidget *>(ui->label_16), static_cast<QWidget *>(ui->horizontalSlider_8),
                       static_cast<QWidget *>(ui->label_17)})
        w->setVisible(!temperature);
    for (QWidget *w : {static_cast<QWidget *>(temperatureLabel), static_cast<QWidget *>(temperatureSlider),
                       static_cast<QWidget *>(temperatureValue)})
        w->setVisible(temperature);
    // Our cameras keep "消除反光" to themselves; on others it is backlight compensation.
    ui->checkBox_13->setVisible(hasControl(C::Backlight) && !hasControl(C::SaveSettings));
    focusNote->setVisible(!hasControl(C::Focus));
    ui->checkBox_2->setEnabled(false);
    // An exposure menu without an automatic item: manual only.
    if (hasControl(C::AutoExposure) && set[int(C::AutoExposure)].maximum == 0) {
        // The manual box stays usable. The automatic one is also entered in `unsupported`, so that
        // retranslate() gives it its tooltip again after a change of language.
        ui->checkBox_5->setToolTip(notSupported);
        ui->checkBox_5->setEnabled(false);
        unsupported.insert(ui->checkBox_5);
    }
    // Comes last, because the loop above enabled the supported widgets without regard to the
    // automatic modes.
    applyModeEnables();
}

int CameraSetWidget2::modeFlags() const
{
    // Six modes travel in one number, so each message has to carry the state of all of them, not
    // just the one that changed. Automatic exposure, automatic white balance and horizontal flip
    // together give 8 + 4 + 2 = 14.
    int flags = 0;
    if (ui->comboBox->currentIndex() != 0)
        flags += 32;
    if (ui->checkBox_13->isChecked())
        flags += 16;
    // The two automatic modes are taken from members, which the tick handlers set before they
    // send. The result therefore does not depend on how far the pair of boxes has switched at that
    // moment.
    if (autoExposure)
        flags += 8;
    if (autoWhiteBalance)
        flags += 4;
    if (ui->checkBox_9->isChecked())
        flags += 2;
    if (ui->checkBox_10->isChecked())
        flags += 1;
    return flags;
}

void CameraSetWidget2::setSettings(const CameraSettings &s)
{
    if (!s.valid)
        return;
    const bool firmware = isOwnFirmware();
    // Elsewhere the panel follows the camera and writes nothing back.
    const bool wasMuted = muted;
    // An outer mute stays in force, and `wasMuted` restores it at the end. With our firmware the
    // panel is not muted here, so widgets that change their value do send it.
    muted = muted || !firmware;
    ui->horizontalSlider_9->setValue(s.contrast);
    ui->horizontalSlider_12->setValue(s.hue);
    ui->horizontalSlider_13->setValue(s.saturation);
    // Set before the focus mode: moving this slider ticks manual focus in its handler, and the
    // boxes below then put the reported mode in place.
    ui->horizontalSlider->setValue(s.focus);

    if (s.autoFocus == 1)
        ui->checkBox->setChecked(true);
    else
        ui->checkBox_3->setChecked(true);
    // Needed when the right box was ticked already: setChecked() then raises no signal, and no
    // handler adjusts the slider.
    setUsable(ui->horizontalSlider, s.autoFocus != 1);

    ui->horizontalSlider_4->setValue(s.brightness);
    ui->horizontalSlider_5->setValue(s.gain);
    ui->horizontalSlider_10->setValue(s.sharpness);
    // The gains arrive in fields named gamma, roll and iris, which go to the red, green and blue
    // sliders. Only the blue one needs converting, for instance from 120 to 12.
    ui->horizontalSlider_6->setValue(s.gamma);
    ui->horizontalSlider_7->setValue(s.roll);
    ui->horizontalSlider_8->setValue(toSlider(C::BlueGain, s.iris));
    if (temperatureLayout())
        temperatureSlider->setValue(s.colourTemperature);
    ui->horizontalSlider_15->setValue(s.zoom);

    // The field holds the whole flag number with the bits that modeFlags() builds; only bit 16 of
    // it belongs to the backlight box.
    const int flags = s.backlight;
    // Our firmware leaves a flip box as it is on a clear bit; another camera's
    // own flips are shown as they are, and the program's own stay as ticked.
    auto showFlip = [&](QCheckBox *box, CameraControl control, int bit) {
        const ControlInfo &info = cameraControls[int(control)];
        if (flags & bit)
            box->setChecked(true);
        else if (!firmware && info.present && !info.programOwn)
            box->setChecked(false);
    };
    // Compared before showFlip() can change the boxes. If the program's own horizontal flip is
    // ticked while bit 2 is clear in the camera's flags, the flag number is sent again at the end.
    bool ownDiffers = false;
    if (!firmware) {
        for (const auto &[control, bit, on] : {std::make_tuple(C::HorizontalFlip, 2, ui->checkBox_9->isChecked()),
                                               std::make_tuple(C::VerticalFlip, 1, ui->checkBox_10->isChecked()),
                                               std::make_tuple(C::LargeArea, 32, ui->comboBox->currentIndex() != 0)})
            if (cameraControls[int(control)].programOwn && on != bool(flags & bit))
                ownDiffers = true;
    }
    showFlip(ui->checkBox_10, C::VerticalFlip, 1);
    showFlip(ui->checkBox_9, C::HorizontalFlip, 2);
    if (flags & 4)
        ui->checkBox_7->setChecked(true);
    else
        ui->checkBox_8->setChecked(true);
    if (flags & 8)
        ui->checkBox_5->setChecked(true);
    else
        ui->checkBox_6->setChecked(true);
    if (flags & 16)
        ui->checkBox_13->setChecked(true);
    else if (!firmware)
        ui->checkBox_13->setChecked(false);
    if (firmware || !cameraControls[int(C::LargeArea)].programOwn)
        ui->comboBox->setCurrentIndex((flags & 32) ? 1 : 0);

    ui->checkBox_12->setChecked(s.saturation == 0);
    // Unticking "黑白" puts the saturation at its default: the camera's is shown.
    if (!firmware)
        ui->horizontalSlider_13->setValue(s.saturation);
    // Restored before the send below, which would otherwise be dropped while the panel is muted.
    muted = wasMuted;
    // The program's own flips were lost with the last opening: this one gets them.
    if (ownDiffers)
        send(TypeModeFlags, modeFlags());
}

bool CameraSetWidget2::isAutomatic(CameraControl mode) const
{
    switch (mode) {
    case C::AutoFocus: return ui->checkBox->isChecked();
    case C::AutoExposure: return autoExposure;
    case C::AutoWhiteBalance: return autoWhiteBalance;
    default: return false;
    }
}

void CameraSetWidget2::showSlider(QSlider *slider, CameraControl control, int position)
{
    {
        // With the signal blocked the slider's handler does not run, so nothing is sent and the
        // number and shutter time are refreshed by hand. They use slider->value(), which is
        // clamped to the range, rather than the requested position.
        const QSignalBlocker quiet(slider);
        slider->setValue(position);
    }
    if (auto *value = qobject_cast<QLabel *>(controlWidgets[int(control)].row[1]))
        value->setNum(slider->value());
    if (slider == ui->horizontalSlider_14)
        showShutterTime(slider->value());
}

void CameraSetWidget2::showControl(CameraControl control, int value)
{
    if (!hasControl(control))
        return;
    auto quietly = [](QAbstractButton *box, bool on) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    };
    switch (control) {
    case C::AutoFocus: showFocus(value == 1, ui->horizontalSlider->value()); return;
    case C::AutoExposure: {
        // Both boxes are blocked, since ticking one also unticks the other. No handler runs, so
        // the member and the sliders are updated here; with a stale member the next modeFlags()
        // would send the old mode.
        const QSignalBlocker a(ui->checkBox_5), m(ui->checkBox_6);
        autoExposure = value == 1;
        (autoExposure ? ui->checkBox_5 : ui->checkBox_6)->setChecked(true);
        applyModeEnables();
        return;
    }
    case C::AutoWhiteBalance: {
        const QSignalBlocker a(ui->checkBox_7), m(ui->checkBox_8);
        autoWhiteBalance = value == 1;
        (autoWhiteBalance ? ui->checkBox_7 : ui->checkBox_8)->setChecked(true);
        applyModeEnables();
        return;
    }
    case C::LargeArea: {
        const QSignalBlocker quiet(ui->comboBox);
        ui->comboBox->setCurrentIndex(value ? 1 : 0);
        return;
    }
    default: break;
    }
    QWidget *main = controlWidget(control);
    // The value comes in protocol units, so an exposure of -6 is shown at slider position 8. A
    // button that cannot be checked has no state to show and is passed over.
    if (auto *slider = qobject_cast<QSlider *>(main))
        showSlider(slider, control, toSlider(control, value));
    else if (auto *box = qobject_cast<QAbstractButton *>(main); box && box->isCheckable())
        quietly(box, value != 0);
}

QString CameraSetWidget2::controlName(CameraControl control) const
{
    const ControlWidgets &mapped = controlWidgets[int(control)];
    // The label in row[0] gives the name if it has a text. For the mode pairs row[0] is a box, so
    // the cast yields null and the header of the section around the main widget is used, or the
    // table's name if there is no section.
    if (auto *label = qobject_cast<QLabel *>(mapped.row[0]); label && !label->text().isEmpty())
        return label->text();
    QWidget *main = mapped.widget;
    const std::pair<QWidget *, QPushButton *> sections[] = {
        {ui->widget, ui->pushButton},     {ui->widget_2, ui->pushButton_2}, {ui->widget_3, ui->pushButton_3},
        {ui->widget_4, ui->pushButton_4}, {ui->widget_5, ui->pushButton_5}, {ui->widget_6, ui->pushButton_6}};
    QString section;
    for (const auto &[container, header] : sections)
        if (main && container->isAncestorOf(main))
            section = header->text();
    auto *box = qobject_cast<QAbstractButton *>(main);
    if (isModeControl(control) || !box)
        return section.isEmpty() ? QString::fromLatin1(controlRow(control).name) : section;
    // A flip is named by its section and its box together, the box text in brackets; other boxes
    // go by their own text alone.
    if (control == C::HorizontalFlip || control == C::VerticalFlip)
        return tr("%1（%2）").arg(section, box->text());
    return box->text();
}

void CameraSetWidget2::changeFocus(int value)
{
    // Works through the slider's handler, which ticks manual focus and sends the value. A value
    // equal to the current position raises no signal, so then nothing is sent and the mode stays
    // as it is.
    ui->horizontalSlider->setValue(value);
}

void CameraSetWidget2::setFocusValue(int value)
{
    changeFocus(value);
}

bool CameraSetWidget2::isManualFocus() const
{
    return ui->checkBox_3->isChecked();
}

int CameraSetWidget2::focusValue() const
{
    return ui->horizontalSlider->value();
}

void CameraSetWidget2::setFocusManual()
{
    if (!ui->checkBox_3->isChecked())
        ui->checkBox_3->setChecked(true);
}

void CameraSetWidget2::toggleFocusMode()
{
    if (ui->checkBox_3->isChecked())
        setAutoFocus();
    else
        ui->checkBox_3->setChecked(true);
}

bool CameraSetWidget2::setAutoFocus()
{
    // Asks before ticking, so a refusal leaves both boxes as they were. The box's own handler asks
    // again, because a click reaches it without passing here.
    if (!isAutoFocusAllowed()) {
        emit autoFocusRefused();
        return false;
    }
    ui->checkBox->setChecked(true);
    return true;
}

void CameraSetWidget2::showFocus(bool automatic, int focus)
{
    {
        // Showing a mode must not send it, so both boxes are blocked. What their handlers would do
        // for the slider, its enabled state and its number, follows by hand below.
        const QSignalBlocker quietAuto(ui->checkBox), quietManual(ui->checkBox_3);
        (automatic ? ui->checkBox : ui->checkBox_3)->setChecked(true);
    }
    const QSignalBlocker quiet(ui->horizontalSlider);
    ui->horizontalSlider->setValue(focus);
    ui->horizontalSlider->setEnabled(!automatic);
    ui->label_2->setNum(ui->horizontalSlider->value());
}

void CameraSetWidget2::showLensFocus(int focus)
{
    // A negative focus is no position, as when read() has no function to ask. Unlike
    // changeFocus(), this moves only the slider and its label and leaves the focus mode alone.
    if (focus < 0 || ui->horizontalSlider->value() == focus)
        return;
    const QSignalBlocker quiet(ui->horizontalSlider);
    ui->horizontalSlider->setValue(focus);
    ui->label_2->setNum(ui->horizontalSlider->value());
}

void CameraSetWidget2::backToManualFocus()
{
    // This runs later, from the event loop, and manual focus may have been ticked again in the
    // meantime; nothing is left to do then.
    if (ui->checkBox_3->isChecked())
        return;
    // Quietly: the camera never left manual focus.
    const QSignalBlocker quietAuto(ui->checkBox), quietManual(ui->checkBox_3);
    ui->checkBox_3->setChecked(true);
    ui->horizontalSlider->setEnabled(true);
}

void CameraSetWidget2::setFocusArea(int column, int row)
{
    ui->horizontalSlider_2->setValue(column);
    ui->horizontalSlider_3->setValue(row);
}

void CameraSetWidget2::setClickFocusChecked(bool checked)
{
    ui->checkBox_14->setChecked(checked);
}

void CameraSetWidget2::retranslate()
{
    // retranslateUi() knows only the form's own widgets, so the hand-made ones follow separately.
    // The tooltips come last, because retranslateUi() can replace those of the form.
    ui->retranslateUi(this);
    retranslateExtras();
    for (QWidget *w : qAsConst(unsupported))
        w->setToolTip(tr("此相机不支持"));
}

void CameraSetWidget2::retranslateExtras()
{
    temperatureLabel->setText(tr("色温"));
    focusNote->setText(tr("此相机没有对焦控制（请转动镜头上的调焦环），聚焦和景深合成不可用"));
}

void CameraSetWidget2::temperatureChanged(int value)
{
    temperatureValue->setNum(value);
    send(TypeColourTemperature, value);
}

void CameraSetWidget2::toggleSection(QPushButton *button, QWidget *container)
{
    // isHidden() reports the container's own state. isVisible() would also be false for an open
    // section while the panel itself is not on screen.
    if (container->isHidden()) {
        container->show();
        button->setIcon(QIcon(kExpanded));
    } else {
        container->hide();
        button->setIcon(QIcon(kCollapsed));
    }
}

void CameraSetWidget2::on_pushButton_clicked()
{
    toggleSection(ui->pushButton, ui->widget);
}
void CameraSetWidget2::on_pushButton_2_clicked()
{
    toggleSection(ui->pushButton_2, ui->widget_2);
}
void CameraSetWidget2::on_pushButton_3_clicked()
{
    toggleSection(ui->pushButton_3, ui->widget_3);
}
void CameraSetWidget2::on_pushButton_4_clicked()
{
    toggleSection(ui->pushButton_4, ui->widget_4);
}
void CameraSetWidget2::on_pushButton_5_clicked()
{
    toggleSection(ui->pushButton_5, ui->widget_5);
}
void CameraSetWidget2::on_pushButton_6_clicked()
{
    toggleSection(ui->pushButton_6, ui->widget_6);
}

// Focus

void CameraSetWidget2::on_horizontalSlider_valueChanged(int value)
{
    // Ticking manual moves the slider to the camera's focus; the requested value
    // is what the camera ends with, so the slider shows it again.
    ui->checkBox_3->setChecked(true);
    // Example with our firmware: the user moves to 200 in automatic focus while the camera reads
    // 120. Ticking manual sets the slider to 120, and a nested call of this handler sends 120.
    // Back here the slider is quietly set to 200, and 200 goes out last.
    if (ui->horizontalSlider->value() != value) {
        const QSignalBlocker blocker(ui->horizontalSlider);
        ui->horizontalSlider->setValue(value);
    }
    ui->label_2->setNum(value);
    send(TypeFocus, value);
}

void CameraSetWidget2::on_checkBox_stateChanged(int state)
{
    if (!ticked(state))
        return;
    if (!isAutoFocusAllowed()) {
        // Ticked by a click: the group unticks manual only after this returns,
        // so manual is ticked again from the event loop.
        QMetaObject::invokeMethod(this, &CameraSetWidget2::backToManualFocus, Qt::QueuedConnection);
        emit autoFocusRefused();
        return;
    }
    send(TypeFocusMode, 1);
    setUsable(ui->horizontalSlider, false);
}

void CameraSetWidget2::on_checkBox_3_stateChanged(int state)
{
    if (!ticked(state))
        return;
    send(TypeFocusMode, 0);
    setUsable(ui->horizontalSlider, true);
    // Another camera keeps the lens where its automatic focus put it (read
    // again right before the switch): shown, not sent back.
    if (!isOwnFirmware()) {
        showSlider(ui->horizontalSlider, C::Focus, read(C::Focus));
        return;
    }
    // The signal is left on here: the slider's handler updates the label and sends the focus just
    // read back to the camera.
    ui->horizontalSlider->setValue(read(C::Focus));
}

void CameraSetWidget2::on_pushButton_8_clicked()
{
    setAutoFocus();
}

// Focus area

void CameraSetWidget2::sendBlink()
{
    // The three states go out together, so the handlers that call this need not say which one
    // changed.
    emit blinkChange(clickFocus, ui->comboBox->currentIndex() != 0, ui->checkBox_4->isChecked());
}

void CameraSetWidget2::on_comboBox_currentIndexChanged(int)
{
    send(TypeModeFlags, modeFlags());
    sendBlink();
}

void CameraSetWidget2::on_checkBox_4_stateChanged(int)
{
    sendBlink();
}

void CameraSetWidget2::on_checkBox_14_stateChanged(int state)
{
    clickFocus = ticked(state);
    sendBlink();
}

void CameraSetWidget2::on_pushButton_9_clicked()
{
    // The widgets are reset through their own handlers: those that change emit blinkChange(), and
    // the combo box also sends the mode flags without bit 32.
    ui->comboBox->setCurrentIndex(0);
    ui->checkBox_4->setChecked(false);
    ui->checkBox_14->setChecked(false);
}

// Exposure

void CameraSetWidget2::on_horizontalSlider_4_valueChanged(int value)
{
    ui->label_9->setNum(value);
    send(TypeBrightness, value);
}

void CameraSetWidget2::on_horizontalSlider_5_valueChanged(int value)
{
    ui->label_11->setNum(value);
    send(TypeGain, value);
}

void CameraSetWidget2::on_horizontalSlider_14_valueChanged(int value)
{
    ui->label_30->setNum(value);
    showShutterTime(value);
    // The label shows the slider's index, while the camera gets the log2 value: position 8 is sent
    // as -6.
    send(TypeExposure, fromSlider(C::Exposure, value));
}

void CameraSetWidget2::on_checkBox_5_stateChanged(int state)
{
    if (!ticked(state))
        return;
    // Set before anything is sent, so that modeFlags() at the end includes bit 8 for the new mode.
    autoExposure = true;
    if (isOwnFirmware())
        ui->horizontalSlider_4->setValue(read(C::Brightness));
    setUsable(ui->horizontalSlider_4, true);
    setUsable(ui->horizontalSlider_5, false);
    setUsable(ui->horizontalSlider_14, false);
    send(TypeModeFlags, modeFlags());
}

void CameraSetWidget2::on_checkBox_6_stateChanged(int state)
{
    if (!ticked(state))
        return;
    autoExposure = false;
    if (isOwnFirmware()) {
        // Quietly: its own handler would switch the exposure back to automatic.
        if (ui->checkBox_13->isChecked()) {
            const QSignalBlocker blocker(ui->checkBox_13);
            ui->checkBox_13->setChecked(false);
        }
        // The mode before the values it makes active: an exposure sent first
        // would reach a camera still exposing by itself.
        send(TypeModeFlags, modeFlags());
        // These two calls run the sliders' handlers, so a slider that moves also sends its value,
        // now to a camera in manual exposure.
        ui->horizontalSlider_5->setValue(read(C::Gain));
        ui->horizontalSlider_14->setValue(toSlider(C::Exposure, read(C::Exposure)));
    } else {
        // The camera keeps what its automatic exposure chose: shown, not sent back.
        showSlider(ui->horizontalSlider_5, C::Gain, read(C::Gain));
        showSlider(ui->horizontalSlider_14, C::Exposure, toSlider(C::Exposure, read(C::Exposure)));
    }
    setUsable(ui->horizontalSlider_4, !isOwnFirmware());
    setUsable(ui->horizontalSlider_5, true);
    setUsable(ui->horizontalSlider_14, true);
    // Sent only after the reads above, so that the values shown are the ones automatic exposure
    // had at the moment of the switch.
    if (!isOwnFirmware())
        send(TypeModeFlags, modeFlags());
}

void CameraSetWidget2::on_pushButton_10_clicked()
{
    // Automatic first: with our firmware its handler sets the brightness slider to the camera's
    // value, which would overwrite a default set earlier. The gain and exposure sliders are
    // disabled by then, but setValue() works on them all the same.
    ui->checkBox_5->setChecked(true);
    ui->horizontalSlider_4->setValue(defaultPosition(C::Brightness));
    ui->horizontalSlider_5->setValue(defaultPosition(C::Gain));
    ui->horizontalSlider_14->setValue(defaultPosition(C::Exposure));
}

// White balance

void CameraSetWidget2::on_horizontalSlider_6_valueChanged(int value)
{
    ui->label_13->setNum(value);
    send(TypeRed, value);
}

void CameraSetWidget2::on_horizontalSlider_7_valueChanged(int value)
{
    ui->label_15->setNum(value);
    send(TypeGreen, value);
}

void CameraSetWidget2::on_horizontalSlider_8_valueChanged(int value)
{
    ui->label_17->setNum(value);
    send(TypeBlue, fromSlider(C::BlueGain, value));
}

void CameraSetWidget2::on_checkBox_7_stateChanged(int state)
{
    if (!ticked(state))
        return;
    autoWhiteBalance = true;
    for (QSlider *s : {ui->horizontalSlider_6, ui->horizontalSlider_7, ui->horizontalSlider_8, temperatureSlider})
        setUsable(s, false);
    send(TypeModeFlags, modeFlags());
}

void CameraSetWidget2::on_checkBox_8_stateChanged(int state)
{
    if (!ticked(state))
        return;
    autoWhiteBalance = false;
    if (isOwnFirmware()) {
        // The mode first, as for the exposure.
        send(TypeModeFlags, modeFlags());
        ui->horizontalSlider_6->setValue(read(C::RedGain));
        ui->horizontalSlider_7->setValue(read(C::GreenGain));
        // read() answers in protocol units, so a blue gain of 120 puts the slider at 12, and its
        // handler multiplies it back to 120 for the camera.
        ui->horizontalSlider_8->setValue(toSlider(C::BlueGain, read(C::BlueGain)));
    } else {
        // The camera keeps the balance its automatic mode found: shown, not sent back.
        for (const auto &[slider, control] :
             {std::make_pair(ui->horizontalSlider_6, C::RedGain), std::make_pair(ui->horizontalSlider_7, C::GreenGain),
              std::make_pair(ui->horizontalSlider_8, C::BlueGain),
              std::make_pair(temperatureSlider, C::ColourTemperature)})
            if (hasControl(control))
                showSlider(slider, control, toSlider(control, read(control)));
    }
    // Our firmware with a colour temperature in place of the gains: the value is set with the
    // signal on, so it is sent back like the gains above.
    if (temperatureLayout() && isOwnFirmware())
        temperatureSlider->setValue(read(C::ColourTemperature));
    for (QSlider *s : {ui->horizontalSlider_6, ui->horizontalSlider_7, ui->horizontalSlider_8, temperatureSlider})
        setUsable(s, true);
    if (!isOwnFirmware())
        send(TypeModeFlags, modeFlags());
}

void CameraSetWidget2::on_pushButton_11_clicked()
{
    ui->checkBox_7->setChecked(true);
    // In this layout the gain sliders are hidden and have no control behind them, so the
    // temperature alone goes back to its default.
    if (temperatureLayout()) {
        temperatureSlider->setValue(defaultPosition(C::ColourTemperature));
        return;
    }
    ui->horizontalSlider_6->setValue(defaultPosition(C::RedGain));
    ui->horizontalSlider_7->setValue(defaultPosition(C::GreenGain));
    ui->horizontalSlider_8->setValue(defaultPosition(C::BlueGain));
}

// Flip

void CameraSetWidget2::on_checkBox_9_stateChanged(int)
{
    send(TypeModeFlags, modeFlags());
}

void CameraSetWidget2::on_checkBox_10_stateChanged(int)
{
    send(TypeModeFlags, modeFlags());
}

// Function

void CameraSetWidget2::on_horizontalSlider_12_valueChanged(int value)
{
    ui->label_25->setNum(value);
    send(TypeHue, value);
}

void CameraSetWidget2::on_horizontalSlider_13_valueChanged(int value)
{
    ui->label_28->setNum(value);
    // Slider and box drive each other. With the box ticked, a move to 30 unticks it, and the box's
    // handler sets the default, say 50, which a nested call of this handler sends. Then 30 is put
    // back quietly and sent last.
    if (value == 0) {
        ui->checkBox_12->setChecked(true);
    } else if (ui->checkBox_12->isChecked()) {
        // Unticking black and white moves the slider to 50; the user's value is
        // what the camera ends with, so the slider shows it again.
        ui->checkBox_12->setChecked(false);
        const QSignalBlocker blocker(ui->horizontalSlider_13);
        ui->horizontalSlider_13->setValue(value);
        ui->label_28->setNum(value);
    }
    send(TypeSaturation, value);
}

void CameraSetWidget2::on_horizontalSlider_9_valueChanged(int value)
{
    ui->label_19->setNum(value);
    send(TypeContrast, value);
}

void CameraSetWidget2::on_horizontalSlider_10_valueChanged(int value)
{
    ui->label_21->setNum(value);
    send(TypeSharpness, value);
}

void CameraSetWidget2::on_horizontalSlider_15_valueChanged(int value)
{
    ui->label_33->setNum(value);
    send(TypeZoom, value);
}

void CameraSetWidget2::on_comboBox_2_currentIndexChanged(int index)
{
    send(TypeResolution, index);
}

void CameraSetWidget2::on_checkBox_12_stateChanged(int state)
{
    // Unticking goes to the default saturation; the value from before the tick is not kept. If the
    // slider itself ticked the box by reaching 0, setValue(0) changes nothing and the chain ends
    // here.
    ui->horizontalSlider_13->setValue(ticked(state) ? 0 : defaultPosition(C::Saturation));
}

void CameraSetWidget2::on_checkBox_13_stateChanged(int)
{
    // Our firmware compensates backlight only in automatic exposure.
    if (isOwnFirmware())
        ui->checkBox_5->setChecked(true);
    // Needed although ticking automatic exposure sends the flags too: if that box was ticked
    // already, its handler does not run and the new state of bit 16 would not go out.
    send(TypeModeFlags, modeFlags());
}

void CameraSetWidget2::on_pushButton_12_clicked()
{
    // The middle of the focus travel, on the camera's step.
    const ControlInfo &focus = cameraControls[int(C::Focus)];
    // Half the range is rounded down to whole steps and counted from the minimum: 0 to 255 with
    // step 5 gives 127 / 5 * 5 = 125.
    const int step = std::max(1, focus.step);
    const int centre = focus.minimum + (focus.maximum - focus.minimum) / 2 / step * step;
    ui->horizontalSlider->setValue(centre);
    // setValue() raises no signal when the slider already stands at the centre; this send gets the
    // position to the camera in that case as well.
    send(TypeFocus, centre);
}

void CameraSetWidget2::on_pushButton_14_clicked()
{
    // The save command travels under the sharpness type, so send() judges it by the controls of
    // that type and not by the control for saving.
    send(TypeSharpness, saveCommand);
    emit showSuccess();
}

void CameraSetWidget2::on_pushButton_13_clicked()
{
    ui->horizontalSlider_9->setValue(defaultPosition(C::Contrast));
    ui->horizontalSlider_12->setValue(defaultPosition(C::Hue));
    ui->horizontalSlider_13->setValue(defaultPosition(C::Saturation));
    ui->horizontalSlider_10->setValue(defaultPosition(C::Sharpness));
    ui->spinBox_2->setValue(1);
    // Usually changes nothing: when the saturation slider moves to a default other than 0, its
    // handler has already unticked the box.
    ui->checkBox_12->setChecked(false);
}

void CameraSetWidget2::changeEvent(QEvent *event)
{
    // Qt delivers this event when a translator is installed or removed, so the open panel changes
    // its language without being built again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
