// The settings panel on generic UVC cameras (fakes of two real control lists)
// and on the simulated camera of our make: each panel action must reach the
// camera as the exact writes its driver needs, the panel must show only what
// the camera has, and a write that blocks must keep no GUI call waiting.
#include "app/camerapanelflow.h"
#include "app/zorvatplatform.h"
#include "camera/camerasetwidget2.h"
#include "camera/deviceinfowidget.h"
#include "camera/devicewidget.h"
#include "camera/mycamera.h"
#include "panels/fusionwidget.h"
#include "platform/cameracapture.h"
#include "platform/simulatedcamera.h"
#include "settings/settingsstore.h"
#include "cameradevices.h"
#include "fakeuvc.h"
#include "testregistry.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QtTest>
#include <memory>
#include <opencv2/videoio.hpp>

namespace {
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
    std::shared_ptr<FakeUvcNode> node;  // null for the simulated camera
    std::shared_ptr<SimulatedCamera> sim;
    std::unique_ptr<MyCamera> camera;
    std::unique_ptr<CameraSetWidget2> panel;
    std::unique_ptr<CameraPanelFlow> flow;

    bool start(const QString &which)
    {
        QString path;
        if (which == "simulator") {
            sim = installSimulator();
            path = SimulatedCamera::devicePath();
        } else {
            node = FakeUvcNode::fromListing(which == "microscope" ? microscopeListing() : webcamListing());
            if (!node)
                return false;
            cameraCapture.setSimulatedCamera(nullptr);
            cameraCapture.setDevice(std::make_shared<FakeUvcCamera>(node));
            path = "/dev/v4l/by-id/usb-fake-" + which + "-video-index0";
        }
        camera = std::make_unique<MyCamera>();
        camera->setOpenRetryInterval(10);
        panel = std::make_unique<CameraSetWidget2>();
        flow = std::make_unique<CameraPanelFlow>(panel.get(), camera.get());
        QSignalSpy opened(camera.get(), &MyCamera::cameraStatusChange);
        camera->cameraChange(0, path);
        if (!QTest::qWaitFor([&] { return !opened.isEmpty() && camera->isCameraOpen(); }, waitMs))
            return false;
        flow->cameraOpened();
        return settle();
    }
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
        for (const auto &[property, value] : sim->writes())
            out << propertyName(property) + "=" + QString::number(value);
        return out;
    }
    template <typename T = QWidget> T *widget(const QString &name) const
    {
        T *w = panel->findChild<T *>(name);
        if (!w)
            qFatal("no panel widget %s", qPrintable(name));
        return w;
    }
    // "click:checkBox_6", "slider:horizontalSlider_14=8", "wheel:up".
    void act(const QString &action)
    {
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

private slots:
    void panelActionsWrite_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("expected");

        // Manual exposure clears "消除反光" (backlight compensation on the
        // microscope, which starts with it on), then the shutter at 8 (-6:
        // 1/64 s) takes effect: 156 x 100 us, inside 1...5000.
        QTest::newRow("microscope manual exposure, shutter 8")
            << "microscope" << QStringList{"click:checkBox_6", "slider:horizontalSlider_14=8"}
            << QStringList{"auto_exposure=1", "backlight_compensation=0", "exposure_time_absolute=156"};
        QTest::newRow("microscope shortest shutter")
            << "microscope" << QStringList{"click:checkBox_6", "slider:horizontalSlider_14=0"}
            << QStringList{"auto_exposure=1", "backlight_compensation=0", "exposure_time_absolute=156",
                           "exposure_time_absolute=1"};
        // Switching to manual starts from the camera's 250 to the nearest whole stop (1/32 s).
        QTest::newRow("webcam manual exposure, shutter 8")
            << "webcam" << QStringList{"click:checkBox_6", "slider:horizontalSlider_14=8"}
            << QStringList{"auto_exposure=1", "exposure_time_absolute=313", "exposure_time_absolute=156"};
        QTest::newRow("simulator manual exposure, shutter 8")
            << "simulator" << QStringList{"click:checkBox_6", "slider:horizontalSlider_14=8"}
            << QStringList{"backlight=4", "exposure=-7", "exposure=-6"};

        QTest::newRow("microscope manual white balance, 5200 K")
            << "microscope" << QStringList{"click:checkBox_8", "slider:horizontalSlider_16=5200"}
            << QStringList{"white_balance_automatic=0", "white_balance_temperature=4600",
                           "white_balance_temperature=5200"};
        QTest::newRow("webcam white balance reset")
            << "webcam" << QStringList{"click:checkBox_8", "slider:horizontalSlider_16=3000", "click:pushButton_11"}
            << QStringList{"white_balance_automatic=0", "white_balance_temperature=4000",
                           "white_balance_temperature=3000", "white_balance_temperature=4000",
                           "white_balance_automatic=1"};
        QTest::newRow("simulator manual white balance keeps its gains")
            << "simulator" << QStringList{"click:checkBox_8", "slider:horizontalSlider_6=700"}
            << QStringList{"backlight=8", "gamma=700"};

        // Neither fake camera flips: the program flips the frames.
        QTest::newRow("microscope flip") << "microscope" << QStringList{"click:checkBox_9"} << QStringList{};
        QTest::newRow("simulator flip") << "simulator" << QStringList{"click:checkBox_9"}
                                        << QStringList{"backlight=14"};

        QTest::newRow("webcam focus position")
            << "webcam" << QStringList{"click:checkBox_3", "slider:horizontalSlider=123"}
            << QStringList{"focus_automatic_continuous=0", "focus_absolute=125"};
        QTest::newRow("webcam wheel steps by the focus step")
            << "webcam" << QStringList{"click:checkBox_3", "wheel:up", "wheel:up"}
            << QStringList{"focus_automatic_continuous=0", "focus_absolute=5", "focus_absolute=10"};
        QTest::newRow("microscope has no focus")
            << "microscope" << QStringList{"click:checkBox_3", "wheel:up", "click:pushButton_12"} << QStringList{};
        QTest::newRow("simulator focus position")
            << "simulator" << QStringList{"click:checkBox_3", "slider:horizontalSlider=123"}
            << QStringList{"autofocus=0", "autofocus=0", "focus=123"};

        QTest::newRow("microscope signed brightness")
            << "microscope" << QStringList{"click:checkBox_5", "slider:horizontalSlider_4=-20"}
            << QStringList{"brightness=-20"};
        QTest::newRow("microscope function reset")
            << "microscope"
            << QStringList{"slider:horizontalSlider_9=10", "slider:horizontalSlider_10=1", "click:pushButton_13"}
            << QStringList{"contrast=10", "sharpness=1", "contrast=32", "sharpness=3"};
        QTest::newRow("webcam save does not touch sharpness")
            << "webcam" << QStringList{"click:pushButton_14"} << QStringList{};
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
        rig.clearWrites();
        for (const QString &action : actions) {
            rig.act(action);
            // One pass per action, as a user's clicks come.
            QVERIFY(rig.settle());
        }
        if (rig.writes() != expected)
            qWarning().noquote() << "writes:" << rig.writes().join(", ");
        QCOMPARE(rig.writes(), expected);
    }

    void microscopePanel()
    {
        Rig microscope;
        QVERIFY(microscope.start("microscope"));
        auto *focus = microscope.widget<QSlider>("horizontalSlider");
        QVERIFY(!focus->isEnabled());
        QCOMPARE(focus->toolTip(), QString("此相机不支持"));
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
        QCOMPARE(focus->maximum(), 250);
        QCOMPARE(focus->singleStep(), 5);
        QVERIFY(!focus->isEnabled());  // continuous autofocus on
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
        QVERIFY(!sim.widget("horizontalSlider_6")->isHidden());
        QVERIFY(sim.widget("horizontalSlider_16")->isHidden());
        QVERIFY(sim.widget("checkBox_13")->isHidden());
        QVERIFY(sim.widget("pushButton_14")->isEnabled());
        QCOMPARE(sim.widget<QSlider>("horizontalSlider_8")->maximum(), 4096);
        QCOMPARE(sim.widget<QSlider>("horizontalSlider_14")->maximum(), 17);
        QVERIFY(sim.widget("focusNote")->isHidden());
    }

    // The program flips what the camera cannot.
    void framesFlippedByTheProgram()
    {
        Rig rig;
        QVERIFY(rig.start("microscope"));
        auto brightCorner = [&rig] {
            const QImage frame = rig.camera->currentImage().convertToFormat(QImage::Format_RGB32);
            return frame.isNull() ? -1 : qGray(frame.pixel(frame.width() - 1, 0));
        };
        QTRY_VERIFY_WITH_TIMEOUT(brightCorner() == 40, waitMs);
        rig.act("click:checkBox_9");
        QTRY_VERIFY_WITH_TIMEOUT(brightCorner() == 250, waitMs);
        int flip = 0;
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
        rig.act("click:checkBox_3");
        QVERIFY(rig.settle());
        rig.node->setGateClosed(true);
        rig.act("slider:horizontalSlider_4=90");
        QTRY_VERIFY_WITH_TIMEOUT(rig.node->writeWaiting(), waitMs);
        for (int i = 0; i < 20; ++i) {
            QVERIFY(rig.camera->currentSettings().valid);
            QCOMPARE(rig.camera->getBrightness(), 128);
            rig.flow->stepFocus(true);
        }
        QVERIFY(rig.node->writeWaiting());
        rig.node->setGateClosed(false);
        QVERIFY(rig.settle());
        QCOMPARE(rig.camera->getBrightness(), 90);
        QCOMPARE(rig.node->value("focus_absolute"), 100);  // 20 notches of 5
    }

    // The whole window: a generic camera is listed once the box is ticked, and
    // without a focus control the focus series cannot be started.
    void genericCameraChosenInTheWindow()
    {
        auto node = FakeUvcNode::fromListing(microscopeListing());
        QVERIFY(node);
        cameraCapture.setDevice(std::make_shared<FakeUvcCamera>(node));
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
        QTRY_COMPARE_WITH_TIMEOUT(list->deviceRows().size(), 1, waitMs);
        QVERIFY(!list->otherCamerasLabel()->isHidden());
        QCOMPARE(list->otherCamerasLabel()->text(), QString("发现 1 个其他相机，勾选“显示所有相机”即可使用"));
        list->showAllBox()->click();
        QCOMPARE(list->deviceRows().size(), 2);
        QCOMPARE(list->deviceRows().at(0)->name(), QString("Keltra_Other"));  // ours first
        DeviceInfoWidget *row = list->deviceRows().at(1);
        QCOMPARE(row->name(), QString("USB 2.0 Camera"));
        QCOMPARE(row->deviceIndex(), 0);
        QVERIFY(list->otherCamerasLabel()->isHidden());
        auto *radio = row->findChild<QRadioButton *>("radioButton");
        QTRY_VERIFY_WITH_TIMEOUT(radio->isVisible(), waitMs);
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, radio->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(w->liveCamera()->isCameraOpen(), waitMs);
        auto *panel = child<CameraSetWidget2>(w.get(), "page_2");
        QTRY_VERIFY_WITH_TIMEOUT(panel->isEnabled(), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!child<QWidget>(w.get(), "page_4")->isEnabled(), waitMs);
        QVERIFY(!panel->hasControl(CameraControl::Focus));
        // Remembered for the next start.
        w.reset();
        removeCameras();
        DeviceWidget again;
        QVERIFY(again.showAllBox()->isChecked());
        again.showAllBox()->click();
        DeviceWidget cleared;
        QVERIFY(!cleared.showAllBox()->isChecked());
    }
};
ZORVAT_TEST(TestUvcCameras)
#include "tst_uvccameras.moc"
