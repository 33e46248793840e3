#pragma once
#include "common/types.h"
#include "platform/cameracontrols.h"

#include <QSet>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QSlider;

namespace Ui {
class CameraSetWidget2;
}

// The camera settings panel: every user change goes out as one (type, value)
// pair of the camera property protocol through cameraInfoChange(). Switching a
// section to manual first reads the camera's values back, so the manual
// controls start where the camera is.
//
// setControls() fits the panel to the camera: controls it lacks are disabled
// with a tooltip and send nothing, sliders take the camera's ranges and steps,
// the reset buttons its defaults, and the white balance shows red/green/blue
// gains or one colour temperature, whichever the camera has. Until then the
// panel is that of our own cameras.
class CameraSetWidget2 : public QWidget
{
    Q_OBJECT
public:
    // Reads one control's current value from the camera, in protocol units; -1
    // while no camera is open or when it lacks the control.
    using ReadBack = std::function<int(CameraControl control)>;

    explicit CameraSetWidget2(QWidget *parent = nullptr);
    ~CameraSetWidget2() override;

    // Where the manual switches read the camera's values; unset, every read gives -1.
    void setReadBack(ReadBack read);
    // While `refuse` answers true (something else owns the focus), automatic
    // focus is not switched on, by any control or call: the focus section stays
    // in manual and autoFocusRefused() tells it.
    void setAutoFocusGate(std::function<bool()> refuse);
    bool isAutoFocusAllowed() const;

    // The controls the camera has (see the class comment).
    void setControls(const CameraControlSet &controls);
    const CameraControlSet &controls() const { return cameraControls; }
    bool hasControl(CameraControl control) const { return cameraControls[int(control)].present; }
    // The panel's widget that sets the control; every control of the table has one.
    QWidget *controlWidget(CameraControl control) const { return controlWidgets[int(control)].widget; }
    // One wheel notch of focus, in focus units; with Shift a tenth of the
    // focus range, on the camera's step.
    int focusStep() const;
    int focusCoarseStep() const;

    // Shows the camera's current values; an invalid record changes nothing. On
    // our own cameras the controls' handlers send what differs, as the firmware
    // expects; on other cameras it only shows them (an opening writes nothing
    // it does not need), except the program's own flips and area size, which
    // go to the new opening as the panel has them.
    void setSettings(const CameraSettings &settings);
    // Shows one control's value as the camera has it, sending nothing (a
    // refused write, or a value the camera changed by itself).
    void showControl(CameraControl control, int value);
    // The control's name as the panel shows it ("亮度", "曝光", "翻转（水平）").
    QString controlName(CameraControl control) const;
    // Our own cameras' firmware: its couplings (manual exposure ends "消除反光",
    // locks brightness) hold only there.
    bool isOwnFirmware() const { return hasControl(CameraControl::SaveSettings); }
    // Whether the section of this mode control is in its automatic mode.
    bool isAutomatic(CameraControl mode) const;
    void setFocusValue(int value);
    // The focus last asked for while manual focus is ticked.
    bool isManualFocus() const;
    int focusValue() const;
    void toggleFocusMode();
    // False when the gate refused it.
    bool setAutoFocus();
    // Shows a focus mode and position without sending anything (the camera has them).
    void showFocus(bool automatic, int focus);
    // The lens moved by itself (automatic focus): the slider follows, quietly.
    void showLensFocus(int focus);
    void setFocusArea(int column, int row);
    void setClickFocusChecked(bool checked);
    bool isClickFocus() const { return clickFocus; }
    void retranslate();

public slots:
    void changeFocus(int value);
    void setFocusManual();

signals:
    void cameraInfoChange(int type, int num);
    void blinkChange(bool clickFocus, bool largeArea, bool showFrame);
    void showSuccess();
    void autoFocusRefused();

protected:
    // Texts built in code follow the interface language.
    void changeEvent(QEvent *event) override;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_pushButton_5_clicked();
    void on_pushButton_6_clicked();

    void on_horizontalSlider_valueChanged(int value);
    void on_checkBox_stateChanged(int state);
    void on_checkBox_3_stateChanged(int state);
    void on_pushButton_8_clicked();

    void on_comboBox_currentIndexChanged(int index);
    void on_checkBox_4_stateChanged(int state);
    void on_checkBox_14_stateChanged(int state);
    void on_pushButton_9_clicked();

    void on_horizontalSlider_4_valueChanged(int value);
    void on_horizontalSlider_5_valueChanged(int value);
    void on_horizontalSlider_14_valueChanged(int value);
    void on_checkBox_5_stateChanged(int state);
    void on_checkBox_6_stateChanged(int state);
    void on_pushButton_10_clicked();

    void on_horizontalSlider_6_valueChanged(int value);
    void on_horizontalSlider_7_valueChanged(int value);
    void on_horizontalSlider_8_valueChanged(int value);
    void on_checkBox_7_stateChanged(int state);
    void on_checkBox_8_stateChanged(int state);
    void on_pushButton_11_clicked();

    void on_checkBox_9_stateChanged(int state);
    void on_checkBox_10_stateChanged(int state);

    void on_horizontalSlider_12_valueChanged(int value);
    void on_horizontalSlider_13_valueChanged(int value);
    void on_horizontalSlider_9_valueChanged(int value);
    void on_horizontalSlider_10_valueChanged(int value);
    void on_horizontalSlider_15_valueChanged(int value);
    void on_comboBox_2_currentIndexChanged(int index);
    void on_checkBox_12_stateChanged(int state);
    void on_checkBox_13_stateChanged(int state);
    void on_pushButton_12_clicked();
    void on_pushButton_14_clicked();
    void on_pushButton_13_clicked();
    void temperatureChanged(int value);

private:
    // A control's row in the panel: the widget that sets it and the others that go
    // with it (its name label first and its value label second, where it has them).
    struct ControlWidgets {
        QWidget *widget = nullptr;
        std::array<QWidget *, 3> row{};
    };
    void mapControls();
    int modeFlags() const;
    int read(CameraControl control) const;
    // Emits the pair unless the camera lacks every control the type carries.
    void send(int type, int value);
    // Slider position for a protocol value of `control`, and back.
    static int toSlider(CameraControl control, int value);
    static int fromSlider(CameraControl control, int position);
    int defaultPosition(CameraControl control) const;
    // Enables a widget unless the camera lacks its control.
    void setUsable(QWidget *widget, bool on);
    void applyModeEnables();
    bool temperatureLayout() const;
    void toggleSection(QPushButton *header, QWidget *container);
    void sendBlink();
    void backToManualFocus();
    void showSlider(QSlider *slider, CameraControl control, int position);
    bool writable(CameraControl control) const;

    void retranslateExtras();
    void showShutterTime(int position);

    Ui::CameraSetWidget2 *ui;
    ReadBack readBack;
    std::function<bool()> autoFocusGate;
    CameraControlSet cameraControls = firmwareControls();
    std::array<ControlWidgets, cameraControlCount> controlWidgets;
    QSet<QWidget *> unsupported;
    QLabel *temperatureLabel = nullptr;
    QSlider *temperatureSlider = nullptr;
    QLabel *temperatureValue = nullptr;
    QLabel *focusNote = nullptr;
    QLabel *shutterTime = nullptr;
    bool clickFocus = false;
    bool muted = false;  // send() sends nothing
    // The automatic box of a section as last ticked: a newly ticked box reports
    // before its group unticks the other one, so the boxes alone can say both.
    bool autoExposure = false;
    bool autoWhiteBalance = false;
};
