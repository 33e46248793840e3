#include "camera/camerasetwidget2.h"

#include "ui_camerasetwidget2.h"

#include <QIcon>
#include <QSignalBlocker>
#include <opencv2/videoio.hpp>

namespace {
// Setting types of the camera property protocol.
enum SettingType {
    TypeBrightness = 1,
    TypeContrast = 2,
    TypeHue = 4,
    TypeSaturation = 8,
    TypeFocus = 16,
    TypeFocusMode = 32,
    TypeResolution = 128,
    TypeZoom = 256,
    TypeRed = 512,
    TypeGain = 1024,
    TypeSharpness = 2048,
    TypeModeFlags = 8192,
    TypeGreen = 16384,
    TypeBlue = 32768,
    TypeExposure = 65536,
};

// Sharpness 20 is the camera's command to store its settings.
constexpr int kSaveCommand = 20;
// The shutter slider starts at 0 for the shortest exposure, 2^-14 s.
constexpr int kShutterOffset = 14;
// The blue gain travels ten times the slider position.
constexpr int kBlueScale = 10;

bool ticked(int state)
{
    return state == Qt::Checked;
}

const char *const kCollapsed = ":/pic/arrow-right-normal.png";
const char *const kExpanded = ":/pic/arrow-down-normal.png";
}  // namespace

CameraSetWidget2::CameraSetWidget2(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CameraSetWidget2)
{
    ui->setupUi(this);
    for (QWidget *container : {ui->widget, ui->widget_2, ui->widget_3, ui->widget_4, ui->widget_5, ui->widget_6})
        container->hide();
    ui->label_22->hide();
    ui->horizontalSlider_11->hide();
    ui->label_23->hide();
    ui->checkBox_13->hide();

    connect(ui->horizontalSlider_2, &QSlider::valueChanged, ui->label_5, qOverload<int>(&QLabel::setNum));
    connect(ui->horizontalSlider_3, &QSlider::valueChanged, ui->label_7, qOverload<int>(&QLabel::setNum));
}

CameraSetWidget2::~CameraSetWidget2()
{
    delete ui;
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
    return !autoFocusGate || !autoFocusGate();
}

int CameraSetWidget2::read(int property) const
{
    return readBack ? readBack(property) : -1;
}

int CameraSetWidget2::modeFlags() const
{
    int flags = 0;
    if (ui->comboBox->currentIndex() != 0)
        flags += 32;
    if (ui->checkBox_13->isChecked())
        flags += 16;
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
    ui->horizontalSlider_9->setValue(s.contrast);
    ui->horizontalSlider_12->setValue(s.hue);
    ui->horizontalSlider_13->setValue(s.saturation);
    ui->horizontalSlider->setValue(s.focus);

    if (s.autoFocus == 1)
        ui->checkBox->setChecked(true);
    else
        ui->checkBox_3->setChecked(true);
    ui->horizontalSlider->setEnabled(s.autoFocus != 1);

    ui->horizontalSlider_4->setValue(s.brightness);
    ui->horizontalSlider_5->setValue(s.gain);
    ui->horizontalSlider_10->setValue(s.sharpness);
    ui->horizontalSlider_6->setValue(s.gamma);
    ui->horizontalSlider_7->setValue(s.roll);
    ui->horizontalSlider_8->setValue(s.iris / kBlueScale);
    ui->horizontalSlider_15->setValue(s.zoom);

    const int flags = s.backlight;
    if (flags & 1)
        ui->checkBox_10->setChecked(true);
    if (flags & 2)
        ui->checkBox_9->setChecked(true);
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
    ui->comboBox->setCurrentIndex((flags & 32) ? 1 : 0);

    ui->checkBox_12->setChecked(s.saturation == 0);
}

void CameraSetWidget2::changeFocus(int value)
{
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
        const QSignalBlocker quietAuto(ui->checkBox), quietManual(ui->checkBox_3);
        (automatic ? ui->checkBox : ui->checkBox_3)->setChecked(true);
    }
    const QSignalBlocker quiet(ui->horizontalSlider);
    ui->horizontalSlider->setValue(focus);
    ui->horizontalSlider->setEnabled(!automatic);
    ui->label_2->setNum(ui->horizontalSlider->value());
}

void CameraSetWidget2::backToManualFocus()
{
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
    ui->retranslateUi(this);
}

void CameraSetWidget2::toggleSection(QPushButton *button, QWidget *container)
{
    if (container->isHidden()) {
        container->show();
        button->setIcon(QIcon(kExpanded));
    } else {
        container->hide();
        button->setIcon(QIcon(kCollapsed));
    }
}

void CameraSetWidget2::on_pushButton_clicked() { toggleSection(ui->pushButton, ui->widget); }
void CameraSetWidget2::on_pushButton_2_clicked() { toggleSection(ui->pushButton_2, ui->widget_2); }
void CameraSetWidget2::on_pushButton_3_clicked() { toggleSection(ui->pushButton_3, ui->widget_3); }
void CameraSetWidget2::on_pushButton_4_clicked() { toggleSection(ui->pushButton_4, ui->widget_4); }
void CameraSetWidget2::on_pushButton_5_clicked() { toggleSection(ui->pushButton_5, ui->widget_5); }
void CameraSetWidget2::on_pushButton_6_clicked() { toggleSection(ui->pushButton_6, ui->widget_6); }

// Focus

void CameraSetWidget2::on_horizontalSlider_valueChanged(int value)
{
    // Ticking manual moves the slider to the camera's focus; the requested value
    // is what the camera ends with, so the slider shows it again.
    ui->checkBox_3->setChecked(true);
    if (ui->horizontalSlider->value() != value) {
        const QSignalBlocker blocker(ui->horizontalSlider);
        ui->horizontalSlider->setValue(value);
    }
    ui->label_2->setNum(value);
    emit cameraInfoChange(TypeFocus, value);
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
    emit cameraInfoChange(TypeFocusMode, 1);
    ui->horizontalSlider->setEnabled(false);
}

void CameraSetWidget2::on_checkBox_3_stateChanged(int state)
{
    if (!ticked(state))
        return;
    emit cameraInfoChange(TypeFocusMode, 0);
    ui->horizontalSlider->setEnabled(true);
    ui->horizontalSlider->setValue(read(cv::CAP_PROP_FOCUS));
}

void CameraSetWidget2::on_pushButton_8_clicked()
{
    setAutoFocus();
}

// Focus area

void CameraSetWidget2::sendBlink()
{
    emit blinkChange(clickFocus, ui->comboBox->currentIndex() != 0, ui->checkBox_4->isChecked());
}

void CameraSetWidget2::on_comboBox_currentIndexChanged(int)
{
    emit cameraInfoChange(TypeModeFlags, modeFlags());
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
    ui->comboBox->setCurrentIndex(0);
    ui->checkBox_4->setChecked(false);
    ui->checkBox_14->setChecked(false);
}

// Exposure

void CameraSetWidget2::on_horizontalSlider_4_valueChanged(int value)
{
    ui->label_9->setNum(value);
    emit cameraInfoChange(TypeBrightness, value);
}

void CameraSetWidget2::on_horizontalSlider_5_valueChanged(int value)
{
    ui->label_11->setNum(value);
    emit cameraInfoChange(TypeGain, value);
}

void CameraSetWidget2::on_horizontalSlider_14_valueChanged(int value)
{
    ui->label_30->setNum(value);
    emit cameraInfoChange(TypeExposure, value - kShutterOffset);
}

void CameraSetWidget2::on_checkBox_5_stateChanged(int state)
{
    if (!ticked(state))
        return;
    autoExposure = true;
    ui->horizontalSlider_4->setValue(read(cv::CAP_PROP_BRIGHTNESS));
    ui->horizontalSlider_4->setEnabled(true);
    ui->horizontalSlider_5->setEnabled(false);
    ui->horizontalSlider_14->setEnabled(false);
    emit cameraInfoChange(TypeModeFlags, modeFlags());
}

void CameraSetWidget2::on_checkBox_6_stateChanged(int state)
{
    if (!ticked(state))
        return;
    autoExposure = false;
    // Quietly: its own handler would switch the exposure back to automatic.
    if (ui->checkBox_13->isChecked()) {
        const QSignalBlocker blocker(ui->checkBox_13);
        ui->checkBox_13->setChecked(false);
    }
    ui->horizontalSlider_5->setValue(read(cv::CAP_PROP_GAIN));
    ui->horizontalSlider_14->setValue(read(cv::CAP_PROP_EXPOSURE) + kShutterOffset);
    ui->horizontalSlider_4->setEnabled(false);
    ui->horizontalSlider_5->setEnabled(true);
    ui->horizontalSlider_14->setEnabled(true);
    emit cameraInfoChange(TypeModeFlags, modeFlags());
}

void CameraSetWidget2::on_pushButton_10_clicked()
{
    ui->checkBox_5->setChecked(true);
    ui->horizontalSlider_4->setValue(56);
    ui->horizontalSlider_5->setValue(0);
    ui->horizontalSlider_14->setValue(1);
}

// White balance

void CameraSetWidget2::on_horizontalSlider_6_valueChanged(int value)
{
    ui->label_13->setNum(value);
    emit cameraInfoChange(TypeRed, value);
}

void CameraSetWidget2::on_horizontalSlider_7_valueChanged(int value)
{
    ui->label_15->setNum(value);
    emit cameraInfoChange(TypeGreen, value);
}

void CameraSetWidget2::on_horizontalSlider_8_valueChanged(int value)
{
    ui->label_17->setNum(value);
    emit cameraInfoChange(TypeBlue, value * kBlueScale);
}

void CameraSetWidget2::on_checkBox_7_stateChanged(int state)
{
    if (!ticked(state))
        return;
    autoWhiteBalance = true;
    ui->horizontalSlider_6->setEnabled(false);
    ui->horizontalSlider_7->setEnabled(false);
    ui->horizontalSlider_8->setEnabled(false);
    emit cameraInfoChange(TypeModeFlags, modeFlags());
}

void CameraSetWidget2::on_checkBox_8_stateChanged(int state)
{
    if (!ticked(state))
        return;
    autoWhiteBalance = false;
    ui->horizontalSlider_6->setValue(read(cv::CAP_PROP_GAMMA));
    ui->horizontalSlider_7->setValue(read(cv::CAP_PROP_ROLL));
    ui->horizontalSlider_8->setValue(read(cv::CAP_PROP_IRIS) / kBlueScale);
    ui->horizontalSlider_6->setEnabled(true);
    ui->horizontalSlider_7->setEnabled(true);
    ui->horizontalSlider_8->setEnabled(true);
    emit cameraInfoChange(TypeModeFlags, modeFlags());
}

void CameraSetWidget2::on_pushButton_11_clicked()
{
    ui->checkBox_7->setChecked(true);
    ui->horizontalSlider_6->setValue(668);
    ui->horizontalSlider_7->setValue(269);
    ui->horizontalSlider_8->setValue(557);
}

// Flip

void CameraSetWidget2::on_checkBox_9_stateChanged(int)
{
    emit cameraInfoChange(TypeModeFlags, modeFlags());
}

void CameraSetWidget2::on_checkBox_10_stateChanged(int)
{
    emit cameraInfoChange(TypeModeFlags, modeFlags());
}

// Function

void CameraSetWidget2::on_horizontalSlider_12_valueChanged(int value)
{
    ui->label_25->setNum(value);
    emit cameraInfoChange(TypeHue, value);
}

void CameraSetWidget2::on_horizontalSlider_13_valueChanged(int value)
{
    ui->label_28->setNum(value);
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
    emit cameraInfoChange(TypeSaturation, value);
}

void CameraSetWidget2::on_horizontalSlider_9_valueChanged(int value)
{
    ui->label_19->setNum(value);
    emit cameraInfoChange(TypeContrast, value);
}

void CameraSetWidget2::on_horizontalSlider_10_valueChanged(int value)
{
    ui->label_21->setNum(value);
    emit cameraInfoChange(TypeSharpness, value);
}

void CameraSetWidget2::on_horizontalSlider_15_valueChanged(int value)
{
    ui->label_33->setNum(value);
    emit cameraInfoChange(TypeZoom, value);
}

void CameraSetWidget2::on_comboBox_2_currentIndexChanged(int index)
{
    emit cameraInfoChange(TypeResolution, index);
}

void CameraSetWidget2::on_checkBox_12_stateChanged(int state)
{
    ui->horizontalSlider_13->setValue(ticked(state) ? 0 : 50);
}

void CameraSetWidget2::on_checkBox_13_stateChanged(int)
{
    ui->checkBox_5->setChecked(true);
    emit cameraInfoChange(TypeModeFlags, modeFlags());
}

void CameraSetWidget2::on_pushButton_12_clicked()
{
    ui->horizontalSlider->setValue(200);
    emit cameraInfoChange(TypeFocus, 200);
}

void CameraSetWidget2::on_pushButton_14_clicked()
{
    emit cameraInfoChange(TypeSharpness, kSaveCommand);
    emit showSuccess();
}

void CameraSetWidget2::on_pushButton_13_clicked()
{
    ui->horizontalSlider_9->setValue(50);
    ui->horizontalSlider_12->setValue(50);
    ui->horizontalSlider_13->setValue(50);
    ui->horizontalSlider_10->setValue(4);
    ui->spinBox_2->setValue(1);
    ui->checkBox_12->setChecked(false);
}
