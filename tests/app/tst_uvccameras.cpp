// The settings panel on generic UVC cameras (fakes of two real control lists)
// and on the simulated camera of our make: each panel action must reach the
// camera as the exact writes its driver needs, the panel must show only what
// the camera has, and a write that blocks must keep no GUI call waiting.
#include "app/camerapanelflow.h"
#include "stacking/focusseries.h"
#include "app/zorvatplatform.h"
#include "camera/camerasetwidget2.h"
#include "camera/deviceinfowidget.h"
#include "camera/devicewidget.h"
#include "camera/mycamera.h"
#include "stacking/fusionwidget.h"
#include "platform/cameracapture.h"
#include "platform/simulatedcamera.h"
#include "settings/settingsstore.h"
#include "cameradevices.h"
#include "fakeuvc.h"
#include "imaging/imageconvert.h"
#include "testregistry.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>
#include <cerrno>
#include <memory>
#include <opencv2/videoio.hpp>

namespace {
// Upper limit for the waits. They end as soon as their condition holds, so its length costs time
// only when something fails.
constexpr int waitMs = 20000;

// Capture property names of our cameras' firmware, for readable write logs.
QString propertyName(int property)
{
    switch (property) {
    case cv::CAP_PROP_BRIGHTNESS: return "brightness";
    case cv::CAP_PROP_CONTRAST: return "contrast";
    case cv::CAP_PROP_HUE: return "hue";
    case cv::CAP_PROP_SATURATION: return "saturation";
    case cv::CAP_PROP_GAIN: return "gain";
    case cv::CAP_PROP_EXPOSURE: return "exposure";
    case cv::CAP_PROP_SHARPNESS: return "sharpness";
    case cv::CAP_PROP_GAMMA: return "gamma";
    case cv::CAP_PROP_ROLL: return "roll";
    case cv::CAP_PROP_IRIS: return "iris";
    case cv::CAP_PROP_BACKLIGHT: return "backlight";
    case cv::CAP_PROP_FOCUS: return "focus";
    case cv::CAP_PROP_AUTOFOCUS: return "autofocus";
    case cv::CAP_PROP_ZOOM: return "zoom";
    case cv::CAP_PROP_PAN: return "pan";
    default: return QString::number(property);
    }
}

// One camera behind the process-wide capture object, streaming, with the
// panel wired to it as the main window wires it.
struct Rig {
    // Also tells the two kinds of rig apart: clearWrites() and writes() go to the node when there
    // is one and to the simulator otherwise.
    std::shared_ptr<FakeUvcNode> node;  // null for the simulated camera
    std::shared_ptr<SimulatedCamera> sim;
    std::unique_ptr<MyCamera> camera;
    std::unique_ptr<CameraSetWidget2> panel;
    std::unique_ptr<CameraPanelFlow> flow;

    std::shared_ptr<FakeUvcCamera> device;
    QString path;
    QStringList notices;  // the flow's notes for the status row

    // `which`: "simulator", "microscope", "webcam", or a listing file.
    bool start(const QString &which)
    {
        if (which == "simulator") {
            sim = installSimulator();
            path = SimulatedCamera::devicePath();
        } else {
            // Any other text is taken as the path of a listing file, which
            // exposureWithoutAutomatic() uses for a camera of its own.
            const QString listing = which == "microscope" ? microscopeListing()
                                    : which == "webcam"   ? webcamListing()
                                                          : which;
            node = FakeUvcNode::fromListing(listing);
            if (!node)
                return false;
            // The capture object is shared by the whole process, so a simulator set earlier is
            // taken off before the fake device is put in.
            cameraCapture.setSimulatedCamera(nullptr);
            device = std::make_shared<FakeUvcCamera>(node);
            cameraCapture.setDevice(device);
            // The base name turns "webcam" into usb-fake-webcam-video-index0, and a listing path
            // ending in manual-only.txt into usb-fake-manual-only-video-index0.
            path = "/dev/v4l/by-id/usb-fake-" + QFileInfo(which).baseName() + "-video-index0";
        }
        camera = std::make_unique<MyCamera>();
        camera->setOpenRetryInterval(10);
        panel = std::make_unique<CameraSetWidget2>();
        // The flow gets plain pointers to the panel and the camera, so both must exist before it
        // and outlive it.
        flow = std::make_unique<CameraPanelFlow>(panel.get(), camera.get());
        // The lambda keeps a pointer to this rig, so a rig must stay at the address where it was
        // started. The connection ends with the flow.
        QObject::connect(flow.get(), &CameraPanelFlow::notice, [this](const QString &text) { notices << text; });
        return open();
    }
    // Opens the camera again (as after a replug), as the window does.
    bool open()
    {
        // The spy is set up before the camera is asked to open, so the status signal cannot be
        // missed. The signal alone does not say that the camera is open, so isCameraOpen() is
        // asked as well.
        QSignalSpy opened(camera.get(), &MyCamera::cameraStatusChange);
        camera->cameraChange(0, path);
        if (!QTest::qWaitFor([&] { return !opened.isEmpty() && camera->isCameraOpen(); }, waitMs))
            return false;
        // No main window is present, so the rig tells the flow itself that the camera is open,
        // then waits until no setting is pending.
        flow->cameraOpened();
        return settle();
    }
    bool close()
    {
        // Stops the camera and waits for it to finish, so that open() can start the same object
        // again.
        camera->stopCamera();
        return camera->wait(waitMs);
    }
    // Runs the event loop until the camera has no setting left to carry out; false when that takes
    // longer than waitMs. Writes are compared after this, since they do not reach the camera
    // within the panel's own call.
    bool settle()
    {
        return QTest::qWaitFor([&] { return !camera->settingsPending(); }, waitMs);
    }
    void clearWrites()
    {
        if (node)
            node->clearWrites();
        else
            sim->clearWrites();
    }
    QStringList writes() const
    {
        if (node)
            return node->writes();
        QStringList out;
        // The simulator reports pairs of property and value. They are put into the name=value form
        // of the fake node, so one expected list format serves both.
        for (const auto &[property, value] : sim->writes())
            out << propertyName(property) + "=" + QString::number(value);
        return out;
    }
    template <typename T = QWidget> T *widget(const QString &name) const
    {
        // Finds nothing when the name is wrong or the widget is of another type. Either is a
        // mistake in the test, so the run ends with the name and callers need no null check.
        T *w = panel->findChild<T *>(name);
        if (!w)
            qFatal("no panel widget %s", qPrintable(name));
        return w;
    }
    // "click:checkBox_6", "slider:horizontalSlider_14=8", "wheel:up".
    void act(const QString &action)
    {
        // "slider:horizontalSlider_14=8" gives the kind "slider" and the rest
        // "horizontalSlider_14=8", which is split again at the equals sign. A QSlider keeps the
        // value within its range and signals only a change, so setting the value it already has
        // does nothing.
        const QString kind = action.section(':', 0, 0), what = action.section(':', 1);
        if (kind == "click")
            widget<QAbstractButton>(what)->click();
        else if (kind == "slider")
            widget<QSlider>(what.section('=', 0, 0))->setValue(what.section('=', 1).toInt());
        else if (kind == "wheel")
            flow->stepFocus(what == "up");
        else
            qFatal("unknown action %s", qPrintable(action));
    }
    ~Rig()
    {
        // The flow goes first because it points to the other two, and the capture object is
        // emptied once the camera is gone. This also runs when a failed check leaves the test
        // early.
        flow.reset();
        panel.reset();
        camera.reset();
        removeCameras();
    }
};
}  // namespace

class TestUvcCameras : public QObject
{
    Q_OBJECT
    WorkDir work;
    const QString webcamPath = "/dev/v4l/by-id/usb-fake-webcam-video-index0";
    const QString microscopePath = "/dev/v4l/by-id/usb-fake-microscope-video-index0";

    using Devices = QList<QPair<QString, QString>>;  // name, path
    // Replaces the device list that the detector reads, also for a window already running. The
    // list is captured by value because the detector calls the lambda long after this function has
    // returned. Names and paths are filled in step, and a device's position is its index.
    static void setDevices(TestWindow &w, const Devices &devices)
    {
        w.liveCamera()->deviceDetector().setEnumerator([devices](QStringList &names, QStringList &paths) {
            for (const auto &[name, path] : devices) {
                names << name;
                paths << path;
            }
            return int(devices.size());
        });
    }
    // A window listing every camera of these, the device list shown.
    std::unique_ptr<TestWindow> windowOn(const Devices &devices)
    {
        // Written before the window exists, because the device list takes the tick from the
        // settings when it is built.
        if (!writeShowAllCameras(true))
            return nullptr;
        auto w = makeShownWindow();
        setDevices(*w, devices);
        child(w.get(), "deviceManager")->click();
        auto *list = child<DeviceWidget>(w.get(), "page_1");
        // Waits until the list has a row for every device. A null window tells the caller that
        // this failed.
        if (!QTest::qWaitFor([&] { return list->deviceRows().size() == devices.size(); }, waitMs))
            return nullptr;
        return w;
    }
    // Clicks the row as a user does; true once the camera is open.
    static bool chooseRow(TestWindow &w, int index)
    {
        // The index must be that of a listed row, which windowOn() has already waited for. The
        // radio button has to be visible before it can be clicked.
        auto *list = child<DeviceWidget>(&w, "page_1");
        auto *radio = list->deviceRows().value(index)->findChild<QRadioButton *>("radioButton");
        if (!radio || !QTest::qWaitFor([&] { return radio->isVisible(); }, waitMs))
            return false;
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, radio->rect().center());
        return QTest::qWaitFor([&] { return w.liveCamera()->isCameraOpen(); }, waitMs);
    }

private slots:
    void panelActionsWrite_data()
    {
        // Each row gives the camera, the actions in the form act() reads, and the complete list of
        // writes in order. A missing, extra or swapped write fails the row, and an empty list
        // means the camera must be told nothing.
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("expected");

        // Manual exposure leaves "消除反光" (backlight compensation, on at the
        // microscope's start) and the exposure the camera had (157, shutter 8)
        // alone; the shutter at 7 (-7: 1/128 s) then takes effect: 78 x 100 us.
        QTest::newRow("microscope manual exposure, shutter 7")
            << "microscope" << QStringList{"click:checkBox_6", "slider:horizontalSlider_14=7"}
            << QStringList{"auto_exposure=1", "exposure_time_absolute=78"};
        // The microscope's shutter slider starts at 1, so the 0 asked for becomes 1. A position p
        // stands for 2^(p - 14) seconds: 2^-13 s is 0.12 ms, or 1.2 units of 100 us, and 1 is
        // written.
        QTest::newRow("microscope shortest shutter")
            << "microscope" << QStringList{"click:checkBox_6", "slider:horizontalSlider_14=0"}
            << QStringList{"auto_exposure=1", "exposure_time_absolute=1"};
        // Manual starts where automatic was (250): nothing but the switch is written.
        QTest::newRow("webcam manual exposure, shutter 8")
            << "webcam" << QStringList{"click:checkBox_6", "slider:horizontalSlider_14=8"}
            << QStringList{"auto_exposure=1", "exposure_time_absolute=156"};
        // Switching the compensation off writes that one control. The exposure mode is not written
        // a second time, and the brightness follows with its sign.
        QTest::newRow("microscope backlight compensation leaves the exposure mode")
            << "microscope" << QStringList{"click:checkBox_6", "click:checkBox_13", "slider:horizontalSlider_4=-20"}
            << QStringList{"auto_exposure=1", "backlight_compensation=0", "brightness=-20"};
        // The simulator takes its switches as bits of one backlight value: 4 remains once exposure
        // is manual, 8 once white balance is manual, and a flip from the start gives 14 = 8 + 4 +
        // 2. Its exposure is written as the exponent, so position 8 becomes -6.
        QTest::newRow("simulator manual exposure, shutter 8")
            << "simulator" << QStringList{"click:checkBox_6", "slider:horizontalSlider_14=8"}
            << QStringList{"backlight=4", "exposure=-7", "exposure=-6"};

        QTest::newRow("microscope manual white balance, 5200 K")
            << "microscope" << QStringList{"click:checkBox_8", "slider:horizontalSlider_16=5200"}
            << QStringList{"white_balance_automatic=0", "white_balance_temperature=5200"};
        // The reset puts the temperature back to 4000 while white balance is still manual, and
        // only then returns to automatic.
        QTest::newRow("webcam white balance reset")
            << "webcam" << QStringList{"click:checkBox_8", "slider:horizontalSlider_16=3000", "click:pushButton_11"}
            << QStringList{"white_balance_automatic=0", "white_balance_temperature=3000",
                           "white_balance_temperature=4000", "white_balance_automatic=1"};
        QTest::newRow("simulator manual white balance keeps its gains")
            << "simulator" << QStringList{"click:checkBox_8", "slider:horizontalSlider_6=700"}
            << QStringList{"backlight=8", "gamma=700"};

        // Neither fake camera flips: the program flips the frames.
        QTest::newRow("microscope flip") << "microscope" << QStringList{"click:checkBox_9"} << QStringList{};
        // The simulator is told to flip through the backlight value, in contrast to the microscope
        // above.
        QTest::newRow("simulator flip") << "simulator" << QStringList{"click:checkBox_9"}
                                        << QStringList{"backlight=14"};

        // The lens moves in steps of 5, so 123 is rounded to the nearest one: 123 / 5 is 24.6,
        // which gives 25 steps or 125.
        QTest::newRow("webcam focus position")
            << "webcam" << QStringList{"click:checkBox_3", "slider:horizontalSlider=123"}
            << QStringList{"focus_automatic_continuous=0", "focus_absolute=125"};
        QTest::newRow("webcam wheel steps by the focus step")
            << "webcam" << QStringList{"click:checkBox_3", "wheel:up", "wheel:up"}
            << QStringList{"focus_automatic_continuous=0", "focus_absolute=5", "focus_absolute=10"};
        // The focus box, the wheel and the button may all be used, but without a focus control
        // none of them may cause a write.
        QTest::newRow("microscope has no focus")
            << "microscope" << QStringList{"click:checkBox_3", "wheel:up", "click:pushButton_12"} << QStringList{};
        // Here the position goes out as set: 123 is not rounded to steps of 5 as on the webcam.
        QTest::newRow("simulator focus position")
            << "simulator" << QStringList{"click:checkBox_3", "slider:horizontalSlider=123"}
            << QStringList{"autofocus=0", "autofocus=0", "focus=123"};

        QTest::newRow("microscope signed brightness")
            << "microscope" << QStringList{"click:checkBox_5", "slider:horizontalSlider_4=-20"}
            << QStringList{"brightness=-20"};
        // The reset writes back the two controls that were moved, contrast to 32 and sharpness to
        // 3, and leaves the untouched ones alone.
        QTest::newRow("microscope function reset")
            << "microscope"
            << QStringList{"slider:horizontalSlider_9=10", "slider:horizontalSlider_10=1", "click:pushButton_13"}
            << QStringList{"contrast=10", "sharpness=1", "contrast=32", "sharpness=3"};
        QTest::newRow("webcam save does not touch sharpness")
            << "webcam" << QStringList{"click:pushButton_14"} << QStringList{};
        // Saving on the simulator is a write to sharpness. A generic camera would take the same
        // write as a change of its picture, hence the empty list in the webcam row.
        QTest::newRow("simulator save") << "simulator" << QStringList{"click:pushButton_14"}
                                        << QStringList{"sharpness=20"};
    }
    void panelActionsWrite()
    {
        QFETCH(QString, camera);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, expected);
        Rig rig;
        QVERIFY(rig.start(camera));
        // Starts the log afresh, so the comparison covers the actions alone.
        rig.clearWrites();
        for (const QString &action : actions) {
            rig.act(action);
            // One pass per action, as a user's clicks come.
            QVERIFY(rig.settle());
        }
        // QCOMPARE points out the first difference between two lists; the whole log is printed so
        // the full order can be seen.
        if (rig.writes() != expected)
            qWarning().noquote() << "writes:" << rig.writes().join(", ");
        QCOMPARE(rig.writes(), expected);
    }

    void microscopePanel()
    {
        Rig microscope;
        QVERIFY(microscope.start("microscope"));
        auto *focus = microscope.widget<QSlider>("horizontalSlider");
        // A control the camera lacks is disabled and says so in its tooltip. For focus a note
        // appears as well.
        QVERIFY(!focus->isEnabled());
        QCOMPARE(focus->toolTip(), QString("此相机不支持"));
        // isHidden() is used because the panel itself is not shown in this test, and isVisible()
        // would be false for every widget in it.
        QVERIFY(!microscope.widget("focusNote")->isHidden());
        QVERIFY(!microscope.widget("horizontalSlider_15")->isEnabled());  // zoom
        QVERIFY(!microscope.widget("pushButton_14")->isEnabled());        // save
        QVERIFY(!microscope.widget("checkBox_14")->isEnabled());          // click focus
        // White balance as one colour temperature over the camera's range.
        QVERIFY(microscope.widget("horizontalSlider_6")->isHidden());
        QVERIFY(microscope.widget("horizontalSlider_8")->isHidden());
        auto *temperature = microscope.widget<QSlider>("horizontalSlider_16");
        QVERIFY(!temperature->isHidden());
        QCOMPARE(temperature->minimum(), 2800);
        QCOMPARE(temperature->maximum(), 6500);
        QCOMPARE(temperature->value(), 4600);
        QCOMPARE(microscope.widget<QLabel>("label_35")->text(), QString("色温"));
        auto *brightness = microscope.widget<QSlider>("horizontalSlider_4");
        QCOMPARE(brightness->minimum(), -64);
        QCOMPARE(brightness->maximum(), 64);
        QCOMPARE(brightness->value(), 0);
        auto *shutter = microscope.widget<QSlider>("horizontalSlider_14");
        // Positions 1 to 13 stand for 2^-13 s to 2^-1 s.
        QCOMPARE(shutter->minimum(), 1);
        QCOMPARE(shutter->maximum(), 13);
        QVERIFY(microscope.widget<QCheckBox>("checkBox_5")->isChecked());  // aperture priority
        QVERIFY(!microscope.widget("checkBox_13")->isHidden());            // backlight compensation
        QVERIFY(microscope.widget<QCheckBox>("checkBox_13")->isChecked());
        QVERIFY(!microscope.flow->cameraHasFocus());
    }

    void webcamPanel()
    {
        Rig webcam;
        QSlider *focus;
        QVERIFY(webcam.start("webcam"));
        focus = webcam.widget<QSlider>("horizontalSlider");
        // The range and the step are the camera's, so the arrow keys move the lens by one real
        // step.
        QCOMPARE(focus->maximum(), 250);
        QCOMPARE(focus->singleStep(), 5);
        QVERIFY(!focus->isEnabled());  // continuous autofocus on
        // The slider is off because autofocus is on, not because the camera lacks focus, so no
        // tooltip appears. Hue, checked below, is really missing and has one.
        QVERIFY(focus->toolTip().isEmpty());
        QVERIFY(webcam.widget("focusNote")->isHidden());
        QCOMPARE(webcam.widget<QSlider>("horizontalSlider_15")->minimum(), 100);
        QVERIFY(webcam.widget("horizontalSlider_15")->isEnabled());
        QCOMPARE(webcam.widget<QSlider>("horizontalSlider_12")->toolTip(), QString("此相机不支持"));  // hue
        QVERIFY(webcam.flow->cameraHasFocus());
    }

    void simulatorKeepsItsPanel()
    {
        Rig sim;
        QVERIFY(sim.start("simulator"));
        // The reverse of the microscope: gain sliders shown, temperature and compensation hidden,
        // saving possible.
        QVERIFY(!sim.widget("horizontalSlider_6")->isHidden());
        QVERIFY(sim.widget("horizontalSlider_16")->isHidden());
        QVERIFY(sim.widget("checkBox_13")->isHidden());
        QVERIFY(sim.widget("pushButton_14")->isEnabled());
        QCOMPARE(sim.widget<QSlider>("horizontalSlider_8")->maximum(), 4096);
        // The simulator's shutter reaches 17, where the microscope's ends at 13.
        QCOMPARE(sim.widget<QSlider>("horizontalSlider_14")->maximum(), 17);
        QVERIFY(sim.widget("focusNote")->isHidden());
    }

    // The program flips what the camera cannot.
    void framesFlippedByTheProgram()
    {
        Rig rig;
        QVERIFY(rig.start("microscope"));
        // Grey level of the top right pixel, or -1 while there is no frame, which matches neither
        // awaited value. A horizontal flip brings the bright left corner here, so 40 turns into
        // 250.
        auto brightCorner = [&rig] {
            const QImage frame = convertedImage(rig.camera->currentImage(), QImage::Format_RGB32);
            return frame.isNull() ? -1 : qGray(frame.pixel(frame.width() - 1, 0));
        };
        // The unflipped value is awaited first, so the 250 after the click must come from the
        // flip.
        QTRY_VERIFY_WITH_TIMEOUT(brightCorner() == 40, waitMs);
        rig.act("click:checkBox_9");
        QTRY_VERIFY_WITH_TIMEOUT(brightCorner() == 250, waitMs);
        int flip = 0;
        // Reading the control reports the flip as on although the program does it, and bit 2 of
        // the settings' backlight agrees. The panel need not know who does the flipping.
        QVERIFY(cameraCapture.readControl(CameraControl::HorizontalFlip, flip));
        QCOMPARE(flip, 1);
        QCOMPARE(rig.camera->currentSettings().backlight & 2, 2);
    }

    // A write stuck in the driver: read-backs and a wheel notch still answer
    // from the cache, while the write is still waiting.
    void blockedWriteKeepsNoCallWaiting()
    {
        Rig rig;
        QVERIFY(rig.start("webcam"));
        // Focus goes manual before the gate closes, so the mode switch is already done when the
        // wheel is turned.
        rig.act("click:checkBox_3");
        QVERIFY(rig.settle());
        // From here a write to the fake camera is held back until the gate opens again.
        rig.node->setGateClosed(true);
        rig.act("slider:horizontalSlider_4=90");
        // Waits until the brightness write is really stuck; before that the loop would prove
        // nothing.
        QTRY_VERIFY_WITH_TIMEOUT(rig.node->writeWaiting(), waitMs);
        for (int i = 0; i < 20; ++i) {
            QVERIFY(rig.camera->currentSettings().valid);
            // The cache still gives the old 128, because the 90 has not gone through.
            QCOMPARE(rig.camera->control(CameraControl::Brightness), 128);
            rig.flow->stepFocus(true);
        }
        // The write is still stuck after the loop, so all these calls returned without waiting for
        // it.
        QVERIFY(rig.node->writeWaiting());
        rig.node->setGateClosed(false);
        QVERIFY(rig.settle());
        QCOMPARE(rig.camera->control(CameraControl::Brightness), 90);
        QCOMPARE(rig.node->value("focus_absolute"), 100);  // 20 notches of 5
    }

    // An opening only looks: the panel shows the camera's values and writes
    // nothing back (no focus drive, no mode switch).
    void openingWritesNothing_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::newRow("microscope") << "microscope";
        QTest::newRow("webcam") << "webcam";
    }
    void openingWritesNothing()
    {
        QFETCH(QString, camera);
        Rig rig;
        QVERIFY(rig.start(camera));
        // The log was not cleared after start(), so this covers the first opening. The second
        // comparison adds a close and a reopening.
        QCOMPARE(rig.writes(), QStringList());
        QVERIFY(rig.close());
        QVERIFY(rig.open());
        QCOMPARE(rig.writes(), QStringList());
    }

    // A write the camera refuses: the panel shows the camera's value again and
    // the status row names the control, once.
    void refusedWriteShowsTheCamerasValue_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("before");  // actions that succeed
        QTest::addColumn<QString>("action");      // twice, refused each time
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("notice");
        // The value in shown is what the camera had before the refused write, here 128. The rows
        // use three different error codes, and each must be handled in the same way.
        QTest::newRow("webcam brightness times out")
            << "webcam"
            << "brightness" << ETIMEDOUT << QStringList{} << "slider:horizontalSlider_4=90"
            << "horizontalSlider_4" << 128 << "相机拒绝了设置：亮度";
        QTest::newRow("webcam focus stalls")
            << "webcam"
            << "focus_absolute" << EIO << QStringList{"click:checkBox_3"} << "slider:horizontalSlider=100"
            << "horizontalSlider" << 0 << "相机拒绝了设置：聚焦";
        QTest::newRow("microscope colour temperature")
            << "microscope"
            << "white_balance_temperature" << EPIPE << QStringList{"click:checkBox_8"}
            << "slider:horizontalSlider_16=5200"
            << "horizontalSlider_16" << 4600 << "相机拒绝了设置：色温";
    }
    void refusedWriteShowsTheCamerasValue()
    {
        QFETCH(QString, camera);
        QFETCH(QString, failing);
        QFETCH(int, error);
        QFETCH(QStringList, before);
        QFETCH(QString, action);
        QFETCH(QString, slider);
        QFETCH(int, shown);
        QFETCH(QString, notice);
        Rig rig;
        QVERIFY(rig.start(camera));
        // These actions have to succeed, so the failure is set up only after them.
        for (const QString &a : before) {
            rig.act(a);
            QVERIFY(rig.settle());
        }
        rig.node->failWrites(failing, error);
        rig.act(action);
        QVERIFY(rig.settle());
        QTRY_COMPARE_WITH_TIMEOUT(rig.widget<QSlider>(slider)->value(), shown, waitMs);
        // One notice and no other: the whole list is compared, so a second one would fail here
        // too.
        QTRY_COMPARE_WITH_TIMEOUT(rig.notices, QStringList{notice}, waitMs);
        // Again: shown again, told no more.
        rig.act(action.section('=', 0, 0) + "=" + QString::number(action.section('=', 1).toInt() + 10));
        QVERIFY(rig.settle());
        QTRY_COMPARE_WITH_TIMEOUT(rig.widget<QSlider>(slider)->value(), shown, waitMs);
        // Leaves time for a second notice, which must not come.
        QTest::qWait(50);
        QCOMPARE(rig.notices, QStringList{notice});
    }

    // In an automatic mode the camera moves its values: the panel follows while
    // shown, and manual starts there (only the switch is written).
    void manualStartsWhereTheCameraWas_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QString>("drifting");
        QTest::addColumn<int>("cameraValue");
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("manual");
        QTest::addColumn<QString>("written");
        // 40 units of 100 us are 4 ms, close to 2^-8 s, so the shutter slider shows 14 - 8 = 6.
        // The other rows show the camera's value itself.
        QTest::newRow("webcam exposure") << "webcam"
                                         << "exposure_time_absolute" << 40 << "horizontalSlider_14" << 6 << "checkBox_6"
                                         << "auto_exposure=1";
        QTest::newRow("webcam white balance")
            << "webcam"
            << "white_balance_temperature" << 5600 << "horizontalSlider_16" << 5600 << "checkBox_8"
            << "white_balance_automatic=0";
        QTest::newRow("webcam focus") << "webcam"
                                      << "focus_absolute" << 130 << "horizontalSlider" << 130 << "checkBox_3"
                                      << "focus_automatic_continuous=0";
        QTest::newRow("microscope white balance")
            << "microscope"
            << "white_balance_temperature" << 3100 << "horizontalSlider_16" << 3100 << "checkBox_8"
            << "white_balance_automatic=0";
    }
    void manualStartsWhereTheCameraWas()
    {
        QFETCH(QString, camera);
        QFETCH(QString, drifting);
        QFETCH(int, cameraValue);
        QFETCH(QString, slider);
        QFETCH(int, shown);
        QFETCH(QString, manual);
        QFETCH(QString, written);
        Rig rig;
        QVERIFY(rig.start(camera));
        // The panel follows these values while it is shown, so it has to be visible for the slider
        // to move.
        rig.panel->show();
        QVERIFY(rig.node->drift(drifting, cameraValue));
        QTRY_COMPARE_WITH_TIMEOUT(rig.widget<QSlider>(slider)->value(), shown, waitMs);
        // The camera has moved on and the panel may still show the older value. Going manual must
        // not write that older value back, so the log holds the switch alone and the camera keeps
        // its latest value.
        QVERIFY(rig.node->drift(drifting, cameraValue + 10));  // and on, just before the click
        rig.act("click:" + manual);
        QVERIFY(rig.settle());
        QCOMPARE(rig.writes(), QStringList{written});
        QCOMPARE(rig.node->value(drifting), cameraValue + 10);
        // The shutter slider is left out because it shows a power of two and not the camera's
        // number.
        if (camera == "webcam" && slider != "horizontalSlider_14")
            QTRY_COMPARE_WITH_TIMEOUT(rig.widget<QSlider>(slider)->value(), cameraValue + 10, waitMs);
    }

    // A zoom moved on the camera itself (an auto-update control) is followed too.
    void zoomFollowsTheCamera()
    {
        Rig rig;
        QVERIFY(rig.start("webcam"));
        rig.panel->show();
        // The change comes from the camera's side, as if its own zoom had been turned.
        QVERIFY(rig.node->drift("zoom_absolute", 300));
        QTRY_COMPARE_WITH_TIMEOUT(rig.widget<QSlider>("horizontalSlider_15")->value(), 300, waitMs);
        QCOMPARE(rig.widget<QLabel>("label_33")->text(), QString("300"));
        // Moving the slider to follow the camera must not count as a user's action, or the value
        // would be sent back.
        QCOMPARE(rig.writes(), QStringList());
    }

    // A lens in automatic focus: the wheel steps from where the lens is.
    void wheelStepsFromTheAutomaticLens()
    {
        Rig rig;
        QVERIFY(rig.start("webcam"));
        QVERIFY(rig.node->drift("focus_absolute", 130));
        // The panel is not shown here, yet the focus slider follows. The wheel needs the lens's
        // real place: one notch from 130 gives 135, and the step also turns continuous autofocus
        // off.
        QTRY_COMPARE_WITH_TIMEOUT(rig.widget<QSlider>("horizontalSlider")->value(), 130, waitMs);
        rig.act("wheel:up");
        QVERIFY(rig.settle());
        QCOMPARE(rig.node->value("focus_absolute"), 135);
        QCOMPARE(rig.node->value("focus_automatic_continuous"), 0);
    }

    // The program flips what the camera cannot, again after a replug.
    void ownFlipsComeBackWithTheCamera()
    {
        Rig rig;
        QVERIFY(rig.start("microscope"));
        auto brightCorner = [&rig] {
            const QImage frame = convertedImage(rig.camera->currentImage(), QImage::Format_RGB32);
            return frame.isNull() ? -1 : qGray(frame.pixel(frame.width() - 1, 0));
        };
        rig.act("click:checkBox_9");
        QTRY_VERIFY_WITH_TIMEOUT(brightCorner() == 250, waitMs);
        // Closing and opening stand in for unplugging the camera and plugging it in again.
        QVERIFY(rig.close());
        QVERIFY(rig.open());
        QVERIFY(rig.widget<QCheckBox>("checkBox_9")->isChecked());
        // Waits for more than two new frames, so the corner is not read from a picture taken
        // before the camera was closed.
        const quint64 reopened = rig.camera->frameSerial();
        QTRY_VERIFY_WITH_TIMEOUT(rig.camera->frameSerial() > reopened + 2, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(brightCorner() == 250, waitMs);
        QCOMPARE(rig.node->writes(), QStringList());  // the camera itself was told nothing
    }

    // The size the camera gives, not the one asked for, is what counts.
    void deliveredSizeIsTold()
    {
        Rig rig;
        QVERIFY(rig.start("webcam"));
        // The camera no longer offers the 1920*1080 asked for below and delivers 1280*720 instead.
        rig.device->setOfferedSizes({QSize(1280, 720), QSize(640, 480)});
        // Both spies are set up before the request, so no signal is missed.
        QSignalSpy differs(rig.camera.get(), &MyCamera::resolutionDiffers);
        QSignalSpy texts(rig.camera.get(), &MyCamera::resolutionChange);
        rig.camera->setCameraInfo(TypeResolution, 0);  // 1920*1080
        QVERIFY(rig.settle());
        QTRY_COMPARE_WITH_TIMEOUT(differs.size(), 1, waitMs);
        // The signal carries the size asked for, then the size delivered. The text, the stored
        // frame size and the frames themselves must all show the delivered one.
        QCOMPARE(differs.first(), (QList<QVariant>{1920, 1080, 1280, 720}));
        QCOMPARE(texts.last().first().toString(), QString("1280*720"));
        QCOMPARE(QSize(rig.camera->frameWidth(), rig.camera->frameHeight()), QSize(1280, 720));
        QTRY_COMPARE_WITH_TIMEOUT(rig.camera->currentImage().size(), QSize(1280, 720), waitMs);
        rig.camera->setCameraInfo(TypeResolution, 3);  // 1280*720: given
        QVERIFY(rig.settle());
        QTest::qWait(50);
        // This time the size asked for is the size given, so no second report may follow.
        QCOMPARE(differs.size(), 1);
    }

    // A camera whose exposure menu has no automatic item: manual only.
    void exposureWithoutAutomatic()
    {
        QFile listing(microscopeListing());
        QVERIFY(listing.open(QIODevice::ReadOnly | QIODevice::Text));
        QString text = QString::fromUtf8(listing.readAll());
        // Takes the automatic item out of the menu. The control's default and value are then set
        // to 1, since they pointed at the removed item.
        text.remove(QRegularExpression("\\s*3: Aperture Priority Mode"));
        text.replace("default=3 value=3 (Aperture Priority Mode)", "default=1 value=1");
        QTemporaryDir dir;
        const QString path = dir.filePath("manual-only.txt");
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Text));
        copy.write(text.toUtf8());
        // Closed before the rig reads the listing, so that all of the text is in the file.
        copy.close();
        Rig rig;
        QVERIFY(rig.start(path));
        auto *automatic = rig.widget<QCheckBox>("checkBox_5");
        // Automatic exposure cannot be chosen and says why, while manual is ticked from the start
        // and its shutter can be moved.
        QVERIFY(!automatic->isEnabled());
        QCOMPARE(automatic->toolTip(), QString("此相机不支持"));
        QVERIFY(rig.widget<QCheckBox>("checkBox_6")->isChecked());
        QVERIFY(rig.widget("horizontalSlider_14")->isEnabled());
        QVERIFY(rig.widget("horizontalSlider_4")->isEnabled());  // brightness is its own
    }

    // A series on a camera whose focus writes fail: it stops and says so; it
    // never reports a result as complete.
    void seriesOnARefusingFocusStops()
    {
        auto node = FakeUvcNode::fromListing(webcamListing());
        QVERIFY(node);
        // The fake is installed before the window is built, so the camera chosen there is this
        // one.
        cameraCapture.setDevice(std::make_shared<FakeUvcCamera>(node));
        auto w = windowOn({{"HD USB Camera", webcamPath}});
        QVERIFY(w);
        QVERIFY(chooseRow(*w, 0));
        auto *series = child<FusionWidget>(w.get(), "page_4");
        QTRY_VERIFY_WITH_TIMEOUT(series->isEnabled(), waitMs);
        // The series covers the camera's focus travel (0...250 in steps of 5).
        for (const char *name : {"horizontalSlider", "horizontalSlider_2"}) {
            QCOMPARE(child<QSlider>(series, name)->maximum(), 250);
            QCOMPARE(child<QSlider>(series, name)->singleStep(), 5);
        }
        // The step between pictures can be no smaller than one step of the lens.
        QCOMPARE(child<QSpinBox>(series, "spinBox_3")->minimum(), 5);
        QCOMPARE(child<QSpinBox>(series, "spinBox_3")->singleStep(), 5);
        child(w.get(), "compose")->click();
        child<QSlider>(series, "horizontalSlider_2")->setValue(0);
        child<QSlider>(series, "horizontalSlider")->setValue(200);
        // What is still pending is written first, so the refusal starts with the series and not
        // with setting its ends.
        QTRY_VERIFY_WITH_TIMEOUT(!w->liveCamera()->settingsPending(), waitMs);
        node->failWrites("focus_absolute", EIO);
        // Set up before the start, so that a notice sent early in the series is still caught.
        QSignalSpy notes(w->focusSeries(), &FocusSeries::notice);
        QTest::mouseClick(child(series, "pushButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->focusSeries()->isRunning(), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!notes.isEmpty(), waitMs);
        QCOMPARE(notes.first().first().toString(), QString("相机拒绝了对焦，合成已停止"));
        QTRY_COMPARE_WITH_TIMEOUT(w->statusNotice(), QString("相机拒绝了对焦，合成已停止"), waitMs);
        // Time for a late message. The success text must be missing even after this wait.
        QTest::qWait(200);
        QVERIFY(!w->told.contains("提醒|融合完成"));
        // The start button can be used again and no picture is counted.
        QVERIFY(child(series, "pushButton")->isEnabled());
        QVERIFY(w->focusSeries()->count() == 0);
    }

    // Linux opens a camera by its path: another camera coming or going leaves
    // the one in use streaming, even when its index moves.
    void unpluggingAnotherCameraKeepsTheOneInUse()
    {
        auto node = FakeUvcNode::fromListing(microscopeListing());
        QVERIFY(node);
        auto device = std::make_shared<FakeUvcCamera>(node);
        cameraCapture.setDevice(device);
        const QString other = "/dev/v4l/by-id/usb-other-video-index0";
        auto w = windowOn({{"HD USB Camera", other}, {"USB 2.0 Camera", microscopePath}});
        QVERIFY(w);
        QVERIFY(chooseRow(*w, 1));
        QTRY_VERIFY_WITH_TIMEOUT(w->liveFramesArrive(), waitMs);
        // The number to hold on to: it must still be 1 at the end, which shows that the camera was
        // not closed and opened again unnoticed.
        QCOMPARE(device->opens(), 1);
        // Created after the opening, so any status signal it records is an unwanted one.
        QSignalSpy status(w->liveCamera(), &MyCamera::cameraStatusChange);
        // The other camera goes, and the one in use moves from index 1 to index 0 with its path
        // unchanged.
        setDevices(*w, {{"USB 2.0 Camera", microscopePath}});  // now at index 0
        auto *list = child<DeviceWidget>(w.get(), "page_1");
        QTRY_COMPARE_WITH_TIMEOUT(list->deviceRows().size(), 1, waitMs);
        QTest::qWait(200);  // several polls
        QVERIFY(status.isEmpty());
        QCOMPARE(device->opens(), 1);
        QVERIFY(w->liveCamera()->isCameraOpen());
        QVERIFY(!w->told.contains("提醒|断开连接"));
        // The row that is left is still marked as the chosen one.
        QVERIFY(list->deviceRows().first()->isSelected());
        // The other camera returns behind it, which again must not disturb the stream.
        setDevices(*w, {{"USB 2.0 Camera", microscopePath}, {"HD USB Camera", other}});
        QTRY_COMPARE_WITH_TIMEOUT(list->deviceRows().size(), 2, waitMs);
        QTest::qWait(200);
        QVERIFY(status.isEmpty());
        QCOMPARE(device->opens(), 1);
    }

    // Two cameras of one name: a second line says which is which, from the
    // serial number or the USB port; they keep it, and their numbers, when
    // one of them goes.
    void identicalCamerasAreToldApart()
    {
        cameraCapture.setDevice(std::make_shared<FakeUvcCamera>(FakeUvcNode::fromListing(microscopeListing())));
        // Two paths that differ in the USB port, 1.2 and 1.3. The port becomes the second line of
        // the row because these paths hold no serial number.
        const QString left = "/dev/v4l/by-path/pci-0000:00:14.0-usb-0:1.2:1.0-video-index0";
        const QString right = "/dev/v4l/by-path/pci-0000:00:14.0-usb-0:1.3:1.0-video-index0";
        const QString serial = "/dev/v4l/by-id/usb-Generic_USB_2.0_Camera_200901010001-video-index0";
        auto w = windowOn({{"USB 2.0 Camera", left}, {"USB 2.0 Camera", right}, {"HD USB Camera", webcamPath}});
        QVERIFY(w);
        auto *list = child<DeviceWidget>(w.get(), "page_1");
        QTRY_COMPARE_WITH_TIMEOUT(list->deviceRows().size(), 3, waitMs);
        QCOMPARE(list->deviceRows().at(0)->detail(), QString("USB 端口 1.2"));
        QCOMPARE(list->deviceRows().at(1)->detail(), QString("USB 端口 1.3"));
        QCOMPARE(list->deviceRows().at(2)->detail(), QString());  // one of its name
        // The full path is kept in the tooltip.
        QCOMPARE(list->deviceRows().at(1)->toolTip(), right);
        // The first camera goes and one with a serial number in its path comes.
        setDevices(*w, {{"USB 2.0 Camera", right}, {"USB 2.0 Camera", serial}, {"HD USB Camera", webcamPath}});
        // The number of rows stays at 3, so the change is recognised by the path of the first row.
        QTRY_COMPARE_WITH_TIMEOUT(list->deviceRows().at(0)->path(), right, waitMs);
        QCOMPARE(list->deviceRows().at(0)->detail(), QString("USB 端口 1.3"));
        // Numbers stay with their cameras: the second keeps 2 although it is now in the first row,
        // and the webcam keeps 3. The newcomer gets 4 and not the 1 that was given up.
        QCOMPARE(list->deviceRows().at(0)->numberText(), QString("2"));
        QCOMPARE(list->deviceRows().at(1)->detail(), QString("序列号 200901010001"));
        QCOMPARE(list->deviceRows().at(1)->numberText(), QString("4"));
        QCOMPARE(list->deviceRows().at(2)->numberText(), QString("3"));
    }

    // The whole window: a generic camera is listed once the box is ticked, and
    // without a focus control the focus series cannot be started.
    void genericCameraChosenInTheWindow()
    {
        auto node = FakeUvcNode::fromListing(microscopeListing());
        QVERIFY(node);
        cameraCapture.setDevice(std::make_shared<FakeUvcCamera>(node));
        // Starts with the box unticked, whatever an earlier test has stored.
        QVERIFY(writeShowAllCameras(false));
        auto w = makeShownWindow();
        const QString path = "/dev/v4l/by-id/usb-fake-microscope-video-index0";
        w->liveCamera()->deviceDetector().setEnumerator([path](QStringList &names, QStringList &paths) {
            names << "USB 2.0 Camera"
                  << "Keltra_Other";
            paths << path << "/dev/v4l/by-id/usb-keltra-video-index0";
            return 2;
        });
        auto *list = child<DeviceWidget>(w.get(), "page_1");
        child(w.get(), "deviceManager")->click();
        // Two cameras are reported but one is listed. The generic one is counted in the label
        // below.
        QTRY_COMPARE_WITH_TIMEOUT(list->deviceRows().size(), 1, waitMs);
        QVERIFY(!list->otherCamerasLabel()->isHidden());
        QCOMPARE(list->otherCamerasLabel()->text(), QString("发现 1 个其他相机，勾选“显示所有相机”即可使用"));
        list->showAllBox()->click();
        // The list is filled within the click, so no wait is needed.
        QCOMPARE(list->deviceRows().size(), 2);
        QCOMPARE(list->deviceRows().at(0)->name(), QString("Keltra_Other"));  // ours first
        DeviceInfoWidget *row = list->deviceRows().at(1);
        QCOMPARE(row->name(), QString("USB 2.0 Camera"));
        // The row order and the device index differ here: the generic camera is in row 1 but keeps
        // index 0 from the enumerator.
        QCOMPARE(row->deviceIndex(), 0);
        QVERIFY(list->otherCamerasLabel()->isHidden());
        auto *radio = row->findChild<QRadioButton *>("radioButton");
        QTRY_VERIFY_WITH_TIMEOUT(radio->isVisible(), waitMs);
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, radio->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(w->liveCamera()->isCameraOpen(), waitMs);
        auto *panel = child<CameraSetWidget2>(w.get(), "page_2");
        QTRY_VERIFY_WITH_TIMEOUT(panel->isEnabled(), waitMs);
        // The camera page is usable while the page of the focus series is switched off, because
        // this camera has no focus control.
        QTRY_VERIFY_WITH_TIMEOUT(!child<QWidget>(w.get(), "page_4")->isEnabled(), waitMs);
        QVERIFY(!panel->hasControl(CameraControl::Focus));
        // Remembered for the next start.
        w.reset();
        // The capture object is emptied after the window that used it has gone.
        removeCameras();
        // A new device list reads the stored tick when it is built. Unticking it is stored at
        // once, so the next list starts without it.
        DeviceWidget again;
        QVERIFY(again.showAllBox()->isChecked());
        again.showAllBox()->click();
        DeviceWidget cleared;
        QVERIFY(!cleared.showAllBox()->isChecked());
    }
};
ZORVAT_TEST(TestUvcCameras)
#include "tst_uvccameras.moc"
