// The camera settings panel driven as a user does: every change must reach the
// camera as the right (type, value) pairs, in order, and the controls must show
// what the camera ends with.
#include "camera/camerasetwidget2.h"
#include "testregistry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QWheelEvent>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>
#include <memory>
#include <opencv2/videoio.hpp>

namespace {
using Pair = QPair<int, int>;
using Pairs = QList<Pair>;

// What the camera reports when a section switches to manual; the same values
// as its whole record below.
const QMap<CameraControl, int> cameraValues{
    {CameraControl::Focus, 120},     {CameraControl::Brightness, 30}, {CameraControl::Gain, 5},
    {CameraControl::Exposure, -6},   {CameraControl::RedGain, 700},   {CameraControl::GreenGain, 300},
    {CameraControl::BlueGain, 5575},
};

// Some fields carry a value other than their name says: the panel shows hue on the chroma slider,
// gamma as red, roll as green and iris as blue. The values match cameraValues, so a section
// switched to manual and a whole record lead to the same slider positions.
CameraSettings cameraRecord()
{
    CameraSettings s;
    s.valid = true;
    s.brightness = 30;
    s.contrast = 60;
    s.hue = 45;
    s.saturation = 70;
    s.focus = 120;
    s.autoFocus = 0;
    s.zoom = 20;
    s.gamma = 700;
    s.gain = 5;
    s.sharpness = 3;
    s.backlight = 0;
    s.roll = 300;
    s.iris = 5575;
    s.exposure = -6;
    return s;
}
}  // namespace

// Each test gets a new panel and reaches its widgets by object name. No camera is involved: the
// read-back function answers from cameraValues, and the spies hold what would have been sent.
class TestCameraSetWidget2 : public QObject
{
    Q_OBJECT

    std::unique_ptr<CameraSetWidget2> panel;
    // The spies for (type, value) pairs, for focus area options and for the save confirmation.
    // They watch the panel, so cleanup() removes them before it.
    std::unique_ptr<QSignalSpy> sent, blink, success;

    // The default type covers check boxes and push buttons alike, which is enough for click(). A
    // missing name ends the run with qFatal, so callers can use the result without a null check.
    template <typename T = QAbstractButton> T *control(const char *name) const
    {
        T *w = panel->findChild<T *>(name);
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QSlider *slider(const char *name) const { return control<QSlider>(name); }
    QString label(const char *name) const { return control<QLabel>(name)->text(); }

    // The pairs sent since the spy was last cleared, in order of emission. Tests clear the spy
    // after their preparation, so that only the step under test is compared.
    Pairs pairs() const
    {
        Pairs list;
        for (const QList<QVariant> &args : *sent)
            list << Pair(args.at(0).toInt(), args.at(1).toInt());
        return list;
    }
    // With nothing sent the result is (-1, -1), which matches no expected pair.
    Pair last() const { return pairs().isEmpty() ? Pair(-1, -1) : pairs().last(); }
    // Clicks in the order given. The order matters, since one box can untick another or change the
    // flags that the next click sends.
    void clicks(const QStringList &names)
    {
        for (const QString &name : names)
            control(name.toLatin1().constData())->click();
    }

private slots:
    void init()
    {
        panel = std::make_unique<CameraSetWidget2>();
        // A control that is not in the map reads -1, the same value the capture object gives
        // without a camera.
        panel->setReadBack([](CameraControl control) { return cameraValues.value(control, -1); });
        // The spies come after construction and setup, so that anything emitted there is not
        // counted and the lists start empty.
        sent = std::make_unique<QSignalSpy>(panel.get(), &CameraSetWidget2::cameraInfoChange);
        blink = std::make_unique<QSignalSpy>(panel.get(), &CameraSetWidget2::blinkChange);
        success = std::make_unique<QSignalSpy>(panel.get(), &CameraSetWidget2::showSuccess);
    }
    void cleanup()
    {
        sent.reset();
        blink.reset();
        success.reset();
        panel.reset();
    }

    void startsCollapsedAndUnticked()
    {
        // isHidden() tells whether a widget was itself hidden. isVisible() would be false for all
        // of them here, because the panel is never shown in this test.
        for (const char *name : {"widget", "widget_2", "widget_3", "widget_4", "widget_5", "widget_6", "label_22",
                                 "horizontalSlider_11", "label_23", "checkBox_13"})
            QVERIFY2(control<QWidget>(name)->isHidden(), name);
        for (QCheckBox *box : panel->findChildren<QCheckBox *>())
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        for (const char *name : {"checkBox_2", "horizontalSlider_2", "horizontalSlider_3", "spinBox_2", "spinBox",
                                 "checkBox_11", "label_31"})
            QVERIFY2(!control<QWidget>(name)->isEnabled(), name);
        // The shutter slider starts at 1, although its range goes down to 0. It is the one
        // exception in the loop below, where the other sliders stand at their minimum.
        QCOMPARE(label("label_30"), QString("1"));
        // Value labels show their slider's value, also where the range starts at 1.
        for (QSlider *s : panel->findChildren<QSlider *>())
            QCOMPARE(s->value(), s->objectName() == "horizontalSlider_14" ? 1 : s->minimum());
        QCOMPARE(label("label_5"), QString("1"));
        QCOMPARE(label("label_7"), QString("1"));
        QCOMPARE(label("label_33"), QString("1"));
        QCOMPARE(control<QLabel>("label_30")->statusTip(), QString("快门"));
        // The position in this list is what is sent as the resolution, so the order of the entries
        // matters: 640*480 must stay at index 4.
        QCOMPARE(control<QComboBox>("comboBox_2")->itemText(4), QString("640*480"));
        QCOMPARE(slider("horizontalSlider_8")->maximum(), 4096);
        QVERIFY(!panel->isClickFocus());
        QVERIFY(sent->isEmpty());
    }

    // A header click toggles its own section and leaves the others as they are.
    void headersFoldTheirSections()
    {
        auto *header = control<QPushButton>("pushButton_3");
        header->click();
        QVERIFY(!control<QWidget>("widget_3")->isHidden());
        QVERIFY(control<QWidget>("widget")->isHidden());
        control("pushButton")->click();
        QVERIFY(!control<QWidget>("widget_3")->isHidden());  // any number open at once
        header->click();
        QVERIFY(control<QWidget>("widget_3")->isHidden());
    }

    // The panel maps its own widgets: a control of the table without one would
    // be missing from the panel without a trace.
    void everyControlHasItsWidget()
    {
        QSet<QWidget *> widgets;
        for (const auto &row : cameraControlTable) {
            QWidget *w = panel->controlWidget(row.control);
            QVERIFY2(w && panel->isAncestorOf(w), row.name);
            QVERIFY2(!widgets.contains(w), row.name);  // one widget sets one control
            widgets.insert(w);
        }
    }

    // Each row names the boxes clicked beforehand, the button under test, and the exact pairs it
    // must send, order included. The type 8192 carries a sum of mode flags: 1 and 2 for the flips,
    // 4 for automatic white balance, 8 for automatic exposure, 16 for the reflection box and 32
    // for the second entry of comboBox.
    void buttons_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("button");
        QTest::addColumn<Pairs>("expected");

        // Manual focus is chosen first, so that returning to automatic is a change and sends its
        // pair.
        QTest::newRow("focus reset") << QStringList{"checkBox_3"} << "pushButton_8" << Pairs{{32, 1}};
        // Manual first, so that gain and shutter have something to reset.
        QTest::newRow("exposure reset") << QStringList{"checkBox_6"} << "pushButton_10"
                                        << Pairs{{1, 30}, {8192, 8}, {1, 56}, {1024, 0}, {65536, -13}};
        // The flag goes first, then the three gains. The blue slider holds a tenth of the camera's
        // value, so its position 557 is sent as 5570.
        QTest::newRow("white balance reset")
            << QStringList() << "pushButton_11" << Pairs{{8192, 4}, {512, 668}, {16384, 269}, {32768, 5570}};
        // Contrast, chroma and saturation return to 50 and sharpness to 4. No flags are sent.
        QTest::newRow("function reset") << QStringList() << "pushButton_13"
                                        << Pairs{{2, 50}, {4, 50}, {8, 50}, {2048, 4}};
        // A flip is on beforehand, and the reset must not send the flags again. What it does emit
        // goes through blinkChange, which focusAreaOptions() checks.
        QTest::newRow("focus area reset") << QStringList{"checkBox_9", "checkBox_4"} << "pushButton_9" << Pairs();
        // Ticking manual reads the camera's focus before the centre is sent.
        QTest::newRow("motor centre") << QStringList() << "pushButton_12"
                                      << Pairs{{32, 0}, {16, 120}, {16, 200}, {16, 200}};
        // Saving uses the sharpness type, 2048, with the value 20. It is also the one button here
        // that must emit showSuccess.
        QTest::newRow("save") << QStringList() << "pushButton_14" << Pairs{{2048, 20}};
        QTest::newRow("flip horizontal") << QStringList() << "checkBox_9" << Pairs{{8192, 2}};
        QTest::newRow("flip vertical") << QStringList() << "checkBox_10" << Pairs{{8192, 1}};
        // The mode goes first: a value sent before it would reach a camera still in its automatic mode.
        QTest::newRow("exposure manual") << QStringList() << "checkBox_6" << Pairs{{8192, 0}, {1024, 5}, {65536, -6}};
        // The gains are read from the camera and sent back. Blue loses its last digit on the way:
        // 5575 becomes slider position 557, which is sent as 5570.
        QTest::newRow("white balance manual")
            << QStringList() << "checkBox_8" << Pairs{{8192, 0}, {512, 700}, {16384, 300}, {32768, 5570}};
        // The mode is switched first, then the slider moves to the camera's own focus of 120 and
        // sends it.
        QTest::newRow("focus manual") << QStringList() << "checkBox_3" << Pairs{{32, 0}, {16, 120}};
        // The flags say the section's new mode, not the one its group unticks after.
        QTest::newRow("exposure automatic to manual")
            << QStringList{"checkBox_5"} << "checkBox_6" << Pairs{{8192, 0}, {1024, 5}, {65536, -6}};
        // Here the brightness read from the camera, 30, goes out before the flag, the opposite
        // order to the switch to manual.
        QTest::newRow("exposure manual to automatic")
            << QStringList{"checkBox_6"} << "checkBox_5" << Pairs{{1, 30}, {8192, 8}};
        QTest::newRow("white balance automatic to manual")
            << QStringList{"checkBox_7"} << "checkBox_8" << Pairs{{8192, 0}, {512, 700}, {16384, 300}, {32768, 5570}};
        // Only the flag is sent, since the gains belong to manual mode.
        QTest::newRow("white balance manual to automatic")
            << QStringList{"checkBox_8"} << "checkBox_7" << Pairs{{8192, 4}};
    }
    void buttons()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, button);
        QFETCH(Pairs, expected);
        clicks(before);
        // Drops what the preparing clicks sent. The success count is not cleared, so a
        // confirmation from those clicks would fail the row as well.
        sent->clear();
        clicks({button});
        QCOMPARE(pairs(), expected);
        QCOMPARE(success->count(), button == "pushButton_14" ? 1 : 0);
    }

    void manualSwitchesStartWhereTheCameraIs()
    {
        control("checkBox_6")->click();
        // The slider position is the exposure plus 14, so -6 gives 8.
        QCOMPARE(slider("horizontalSlider_14")->value(), 8);  // exposure -6
        QCOMPARE(label("label_30"), QString("8"));
        // Manual exposure turns brightness off and gain on; automatic exposure does the reverse
        // further down.
        QVERIFY(!slider("horizontalSlider_4")->isEnabled());
        QVERIFY(slider("horizontalSlider_5")->isEnabled());
        control("checkBox_8")->click();
        QCOMPARE(slider("horizontalSlider_8")->value(), 557);  // iris 5575
        QVERIFY(slider("horizontalSlider_8")->isEnabled());
        control("checkBox_7")->click();
        QVERIFY(!slider("horizontalSlider_6")->isEnabled());
        control("checkBox_5")->click();
        // The brightness of 30 was read from the camera when automatic exposure was chosen; the
        // slider had not been moved before.
        QCOMPARE(slider("horizontalSlider_4")->value(), 30);
        QVERIFY(slider("horizontalSlider_4")->isEnabled());
        QVERIFY(!slider("horizontalSlider_14")->isEnabled());
    }

    // Each row moves one slider and names the label beside it and the pair it must send. For most
    // controls the value is sent as it stands; shutter and blue are converted.
    void sliders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Pair>("expected");
        QTest::newRow("brightness") << "horizontalSlider_4" << 42 << "label_9" << Pair(1, 42);
        QTest::newRow("gain") << "horizontalSlider_5" << 50 << "label_11" << Pair(1024, 50);
        // Position 0 minus the offset of 14 gives -14, and position 17 in the next row gives 3.
        QTest::newRow("shortest shutter") << "horizontalSlider_14" << 0 << "label_30" << Pair(65536, -14);
        QTest::newRow("longest shutter") << "horizontalSlider_14" << 17 << "label_30" << Pair(65536, 3);
        QTest::newRow("red") << "horizontalSlider_6" << 4096 << "label_13" << Pair(512, 4096);
        QTest::newRow("green") << "horizontalSlider_7" << 269 << "label_15" << Pair(16384, 269);
        QTest::newRow("blue") << "horizontalSlider_8" << 557 << "label_17" << Pair(32768, 5570);
        QTest::newRow("chroma") << "horizontalSlider_12" << 99 << "label_25" << Pair(4, 99);
        QTest::newRow("contrast") << "horizontalSlider_9" << 100 << "label_19" << Pair(2, 100);
        QTest::newRow("sharpness") << "horizontalSlider_10" << 15 << "label_21" << Pair(2048, 15);
        QTest::newRow("zoom") << "horizontalSlider_15" << 130 << "label_33" << Pair(256, 130);
        QTest::newRow("focus") << "horizontalSlider" << 321 << "label_2" << Pair(16, 321);
    }
    void sliders()
    {
        QFETCH(QString, name);
        QFETCH(int, value);
        QFETCH(QString, label);
        QFETCH(Pair, expected);
        // A slider emits valueChanged only when its value really changes, so a row must use a
        // value other than the starting one. Setting it from code also works while the slider is
        // disabled.
        slider(name.toLatin1().constData())->setValue(value);
        QCOMPARE(last(), expected);
        // The local variable hides the helper of the same name, hence this->.
        QCOMPARE(this->label(label.toLatin1().constData()), QString::number(value));
    }

    // The exposure time is 2 to the power of (position - 14) seconds: position 7 gives 2^-7, or
    // 1/128 s, and position 17 gives 2^3, or 8 s. Times under a second are written as fractions.
    void shutterShowsItsExposureTime_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("time");
        QTest::newRow("shortest") << 0 << "1/16384 s";
        QTest::newRow("1/128") << 7 << "1/128 s";
        QTest::newRow("one second") << 14 << "1 s";
        QTest::newRow("longest") << 17 << "8 s";
    }
    void shutterShowsItsExposureTime()
    {
        QFETCH(int, position);
        QFETCH(QString, time);
        QCOMPARE(label("shutterTime"), QString("1/8192 s"));  // position 1 at construction
        slider("horizontalSlider_14")->setValue(position);
        QCOMPARE(label("label_30"), QString::number(position));
        QCOMPARE(label("shutterTime"), time);
    }

    void focusCoarseStepIsATenthOfTheRange()
    {
        QCOMPARE(panel->focusStep(), 1);
        QCOMPARE(panel->focusCoarseStep(), 40);
        // Starts from the firmware's set and replaces only the focus entry, so the other controls
        // keep valid ranges when the set is applied.
        CameraControlSet set = firmwareControls();
        set[int(CameraControl::Focus)] = ControlInfo{true, 0, 255, 5, 0};
        panel->setControls(set);
        // A tenth of 255 is 25.5, which comes down to 25, a multiple of the step 5. For a range of
        // 20 a tenth would be 2, less than one step, so the result below is the step itself.
        QCOMPARE(panel->focusCoarseStep(), 25);  // on the camera's step
        set[int(CameraControl::Focus)] = ControlInfo{true, 0, 20, 5, 0};
        panel->setControls(set);
        QCOMPARE(panel->focusCoarseStep(), 5);
    }

    void lensFocusIsShownQuietly()
    {
        // Automatic focus is on, the state in which the lens moves by itself. Showing its position
        // must neither send a focus value nor switch to manual.
        control("checkBox")->click();
        sent->clear();
        panel->showLensFocus(123);
        QCOMPARE(slider("horizontalSlider")->value(), 123);
        QCOMPARE(label("label_2"), QString("123"));
        QVERIFY(control<QCheckBox>("checkBox")->isChecked());
        QVERIFY(sent->isEmpty());
    }

    void resolution_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("640*480") << "640*480" << 4;
        QTest::newRow("1280*720") << "1280*720" << 3;
        QTest::newRow("4000*3000") << "4000*3000" << 1;
    }
    // Choosing by text must send the index of the entry, not its width or height. Exactly one pair
    // is expected, so a second emission would fail too.
    void resolution()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        control<QComboBox>("comboBox_2")->setCurrentText(text);
        QCOMPARE(pairs(), Pairs{Pair(128, index)});
    }

    void blackAndWhiteFollowsSaturation()
    {
        auto *saturation = slider("horizontalSlider_13");
        auto *bw = control<QCheckBox>("checkBox_12");
        // Moves the slider off its starting value, so that setting it to 0 is a change and emits.
        saturation->setValue(30);
        sent->clear();
        saturation->setValue(0);
        QVERIFY(bw->isChecked());
        // One pair only: the box that ticks itself must not send the zero a second time.
        QCOMPARE(pairs(), Pairs{Pair(8, 0)});

        sent->clear();
        // The earlier saturation of 30 is not restored; unticking gives 50.
        bw->click();  // unticked
        QCOMPARE(saturation->value(), 50);
        QCOMPARE(pairs(), Pairs{Pair(8, 50)});

        sent->clear();
        bw->click();  // ticked
        QCOMPARE(saturation->value(), 0);
        QCOMPARE(pairs(), Pairs{Pair(8, 0)});
    }

    void saturationOffZeroKeepsTheUsersValue()
    {
        auto *saturation = slider("horizontalSlider_13");
        // Ticks black and white. Moving the slider away from 0 then unticks the box from within
        // the slider's own change, which is where the extra 50 comes from.
        control("checkBox_12")->click();
        sent->clear();
        saturation->setValue(30);
        QVERIFY(!control<QCheckBox>("checkBox_12")->isChecked());
        // The box's own 50 goes out first; the camera ends with the user's value,
        // and so does the slider.
        QCOMPARE(pairs(), (Pairs{{8, 50}, {8, 30}}));
        QCOMPARE(saturation->value(), 30);
        QCOMPARE(label("label_28"), QString("30"));
    }

    void focusSetWhileAutomatic()
    {
        control("checkBox")->click();
        QVERIFY(!slider("horizontalSlider")->isEnabled());
        sent->clear();
        // The call has to leave automatic mode first. That switch brings in the camera's focus of
        // 120, and the requested 250 must come last, or the camera would end at the wrong
        // position.
        panel->changeFocus(250);
        QVERIFY(control<QCheckBox>("checkBox_3")->isChecked());
        QVERIFY(slider("horizontalSlider")->isEnabled());
        QCOMPARE(pairs(), (Pairs{{32, 0}, {16, 120}, {16, 250}}));
        QCOMPARE(slider("horizontalSlider")->value(), 250);
        QCOMPARE(label("label_2"), QString("250"));
    }

    void focusModeOperations()
    {
        // With neither box ticked, the first toggle goes to manual and the second to automatic.
        panel->toggleFocusMode();
        QVERIFY(control<QCheckBox>("checkBox_3")->isChecked());
        panel->toggleFocusMode();
        QVERIFY(control<QCheckBox>("checkBox")->isChecked());
        QCOMPARE(last(), Pair(32, 1));

        sent->clear();
        // The first toggle already moved the slider to 120. Reading 120 again is no change, so
        // only the mode is sent.
        panel->setFocusManual();
        panel->setFocusManual();                // already manual: nothing more
        QCOMPARE(pairs(), Pairs{Pair(32, 0)});  // the slider is at the camera's focus already

        panel->setAutoFocus();
        QCOMPARE(last(), Pair(32, 1));
        // The first number goes to the slider and label_5, the second to label_7.
        panel->setFocusArea(17, 15);
        QCOMPARE(slider("horizontalSlider_2")->value(), 17);
        QCOMPARE(label("label_5"), QString("17"));
        QCOMPARE(label("label_7"), QString("15"));
    }

    // While the gate refuses, no way to automatic focus sends anything: the
    // panel stays in manual and says it was refused.
    void automaticFocusRefusedByTheGate_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("box clicked") << "checkBox";
        QTest::newRow("focus reset") << "pushButton_8";
        QTest::newRow("toggle") << "toggle";
        QTest::newRow("set automatic") << "set";
    }
    // One test body covers two box or button clicks and two method calls. The gate refuses while
    // it returns true.
    void automaticFocusRefusedByTheGate()
    {
        QFETCH(QString, how);
        bool refuse = true;
        // Captured by reference, so changing the variable later opens the gate without installing
        // a new one. The gate is removed at the end, before the variable goes.
        panel->setAutoFocusGate([&refuse] { return refuse; });
        control("checkBox_3")->click();
        QVERIFY(!panel->isAutoFocusAllowed());
        QSignalSpy refused(panel.get(), &CameraSetWidget2::autoFocusRefused);
        sent->clear();
        if (how == "toggle")
            panel->toggleFocusMode();
        else if (how == "set")
            QVERIFY(!panel->setAutoFocus());
        else
            control(qPrintable(how))->click();
        // Each way must report the refusal exactly once, also where it passes through the check
        // box.
        QCOMPARE(refused.size(), 1);
        // Retried while events run, because the boxes may be set back after the click has
        // returned.
        QTRY_VERIFY(control<QCheckBox>("checkBox_3")->isChecked());
        QVERIFY(!control<QCheckBox>("checkBox")->isChecked());
        QVERIFY(slider("horizontalSlider")->isEnabled());
        QCOMPARE(pairs(), Pairs());

        refuse = false;
        panel->toggleFocusMode();
        QVERIFY(control<QCheckBox>("checkBox")->isChecked());
        // The same panel accepts automatic focus once the gate opens, and the refusal count stays
        // at 1.
        QCOMPARE(pairs(), Pairs{Pair(32, 1)});
        QCOMPARE(refused.size(), 1);
        panel->setAutoFocusGate({});
    }

    // Showing the camera's focus sends nothing back.
    void showFocusIsQuiet()
    {
        // The first argument is the automatic mode, the second the focus. Boxes, slider and label
        // follow both, yet no pair goes out, or a value just read from the camera would be written
        // back to it.
        panel->showFocus(true, 250);
        QVERIFY(control<QCheckBox>("checkBox")->isChecked());
        QVERIFY(!slider("horizontalSlider")->isEnabled());
        panel->showFocus(false, 77);
        QVERIFY(control<QCheckBox>("checkBox_3")->isChecked());
        QVERIFY(!control<QCheckBox>("checkBox")->isChecked());
        QVERIFY(slider("horizontalSlider")->isEnabled());
        QCOMPARE(slider("horizontalSlider")->value(), 77);
        QCOMPARE(label("label_2"), QString("77"));
        QCOMPARE(pairs(), Pairs());
    }

    void modeFlagsAll()
    {
        clicks({"checkBox_9", "checkBox_10", "checkBox_7", "checkBox_5"});
        control<QComboBox>("comboBox")->setCurrentIndex(1);
        // All five flags together: 2 + 1 for the flips, 4 and 8 for the automatic modes, 32 for
        // the combo box, which makes 47.
        QCOMPARE(last(), Pair(8192, 47));
    }

    void eliminateReflectionAndManualExposure()
    {
        CameraSettings s = cameraRecord();
        // The backlight field holds the flags: 16 for the reflection box and 8 for automatic
        // exposure. Applying the record sends them back as 24.
        s.backlight = 16 + 8;
        panel->setSettings(s);
        QVERIFY(control<QCheckBox>("checkBox_13")->isChecked());
        QCOMPARE(last(), Pair(8192, 24));
        // Manual exposure clears it without switching back to automatic.
        sent->clear();
        control("checkBox_6")->click();
        QVERIFY(!control<QCheckBox>("checkBox_13")->isChecked());
        QVERIFY(control<QCheckBox>("checkBox_6")->isChecked());
        QVERIFY(slider("horizontalSlider_5")->isEnabled());
        // Both flags fall in a single step, from 24 to 0. A pair with 8 in between would mean that
        // automatic exposure had come back on.
        QCOMPARE(pairs().first(), Pair(8192, 0));
    }

    void focusAreaOptions()
    {
        control("checkBox_14")->click();
        QVERIFY(panel->isClickFocus());
        control<QComboBox>("comboBox")->setCurrentIndex(1);
        QCOMPARE(last(), Pair(8192, 32));
        control("checkBox_4")->click();
        // Each of the three steps emits the full state once. The arguments are click focus, the
        // combo box and checkBox_4, which turn true one after another.
        QCOMPARE(blink->count(), 3);
        QCOMPARE(blink->at(0), (QList<QVariant>{true, false, false}));
        QCOMPARE(blink->at(1), (QList<QVariant>{true, true, false}));
        QCOMPARE(blink->at(2), (QList<QVariant>{true, true, true}));

        blink->clear();
        control("pushButton_9")->click();
        QVERIFY(!panel->isClickFocus());
        // Only the last emission is checked, since the reset changes several controls and may emit
        // states in between.
        QCOMPARE(blink->last(), (QList<QVariant>{false, false, false}));

        // Setting click focus from code must work in both directions and show in isClickFocus().
        panel->setClickFocusChecked(true);
        QVERIFY(panel->isClickFocus());
        panel->setClickFocusChecked(false);
        QVERIFY(!panel->isClickFocus());
    }

    void settingsShown()
    {
        // Unlike showFocus(), applying a whole record also sends pairs. The sliders below follow
        // the field mapping of cameraRecord(), with blue again divided by ten: 5575 shows as 557.
        panel->setSettings(cameraRecord());
        QCOMPARE(slider("horizontalSlider_9")->value(), 60);
        QCOMPARE(slider("horizontalSlider_12")->value(), 45);
        QCOMPARE(slider("horizontalSlider_13")->value(), 70);
        QCOMPARE(slider("horizontalSlider")->value(), 120);
        QCOMPARE(slider("horizontalSlider_4")->value(), 30);
        QCOMPARE(slider("horizontalSlider_5")->value(), 5);
        QCOMPARE(slider("horizontalSlider_10")->value(), 3);
        QCOMPARE(slider("horizontalSlider_6")->value(), 700);
        QCOMPARE(slider("horizontalSlider_7")->value(), 300);
        QCOMPARE(slider("horizontalSlider_8")->value(), 557);
        QCOMPARE(slider("horizontalSlider_15")->value(), 20);
        QCOMPARE(label("label_33"), QString("20"));
        QVERIFY(control<QCheckBox>("checkBox_3")->isChecked());
        QVERIFY(slider("horizontalSlider")->isEnabled());
        QVERIFY(!control<QCheckBox>("checkBox_12")->isChecked());

        CameraSettings automatic = cameraRecord();
        automatic.autoFocus = 1;
        automatic.saturation = 0;
        panel->setSettings(automatic);
        QVERIFY(control<QCheckBox>("checkBox")->isChecked());
        QVERIFY(!slider("horizontalSlider")->isEnabled());
        QVERIFY(control<QCheckBox>("checkBox_12")->isChecked());
        // Zero saturation ticks the black and white box and is sent, but its place among the pairs
        // is left open. Automatic focus, in contrast, must be the last pair.
        QVERIFY(pairs().contains(Pair(8, 0)));
        QCOMPARE(last(), Pair(32, 1));
    }

    void settingsWithBacklightZero()
    {
        clicks({"checkBox_9", "checkBox_10", "checkBox_7", "checkBox_5"});
        control<QComboBox>("comboBox")->setCurrentIndex(1);
        // The zero takes white balance and exposure to manual and the combo box to its first
        // entry, but both flips stay. The flags sent last are therefore 2 + 1 = 3.
        panel->setSettings(cameraRecord());
        QVERIFY(control<QCheckBox>("checkBox_9")->isChecked());
        QVERIFY(control<QCheckBox>("checkBox_10")->isChecked());
        QVERIFY(control<QCheckBox>("checkBox_8")->isChecked());
        QVERIFY(control<QCheckBox>("checkBox_6")->isChecked());
        QCOMPARE(control<QComboBox>("comboBox")->currentIndex(), 0);
        QCOMPARE(last(), Pair(8192, 3));
    }

    void invalidSettingsChangeNothing()
    {
        // A default record is not valid, so it must be ignored as a whole: no pair is sent and no
        // slider is moved to its -1 fields.
        panel->setSettings(CameraSettings());
        QVERIFY(sent->isEmpty());
        QCOMPARE(slider("horizontalSlider_9")->value(), 0);
    }

    void noCameraReadsClampToTheMinimum()
    {
        // Without a read-back function a control counts as -1. Gain is first set to 20, so that
        // the 0 below shows the clamped -1 and not just the starting value.
        panel->setReadBack(nullptr);
        slider("horizontalSlider_5")->setValue(20);
        control("checkBox_6")->click();
        QCOMPARE(slider("horizontalSlider_5")->value(), 0);
        // Here -1 is an ordinary exposure within the slider's range, so it is converted and not
        // clamped.
        QCOMPARE(slider("horizontalSlider_14")->value(), 13);  // -1 + 14
    }

    void retranslateKeepsValues()
    {
        slider("horizontalSlider_4")->setValue(42);
        control<QComboBox>("comboBox")->setCurrentIndex(1);
        // Setting the texts anew must leave alone what the panel itself wrote: the number in a
        // value label and the selected entry. The button texts are checked to show that they are
        // still in place.
        panel->retranslate();
        QCOMPARE(label("label_9"), QString("42"));
        QCOMPARE(control<QComboBox>("comboBox")->currentIndex(), 1);
        QCOMPARE(control("pushButton_14")->text(), QString("保存"));
        QCOMPARE(control("checkBox_11")->text(), QString("50/60 HZ"));
    }

    // Scrolling the panel over a slider changes nothing (hue 50 stays 50).
    void wheelOverTheHueScrollsThePanel()
    {
        // Opens all six sections, so that the slider is laid out and can receive the event.
        for (const char *header :
             {"pushButton", "pushButton_2", "pushButton_3", "pushButton_4", "pushButton_5", "pushButton_6"})
            panel->findChild<QPushButton *>(header)->click();
        panel->resize(400, 300);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        auto *hue = panel->findChild<QSlider *>("horizontalSlider_12");
        hue->setValue(50);
        sent->clear();
        const QPoint pos = hue->rect().center();
        // An angle delta of -120 is one notch of a usual wheel, turned towards the user. The event
        // is aimed at the middle of the slider.
        QWheelEvent event(pos, hue->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Marks the event as coming from the window system, as a real wheel turn would be. An
        // event built in code does not carry that mark.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(hue, &event);
        QCOMPARE(hue->value(), 50);
        QVERIFY(sent->isEmpty());
    }
};
ZORVAT_TEST(TestCameraSetWidget2)
#include "tst_camerasetwidget2.moc"
