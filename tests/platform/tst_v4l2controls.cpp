// The control table on generic UVC cameras, against fakes of two real control
// lists: what each pass of setting pairs writes (control, value, order), what
// the camera is said to have, and that readers never wait for a write.
#include "fakeuvc.h"
#include "platform/cameracontrols.h"
#include "platform/v4l2controls.h"
#include "testregistry.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cmath>
#include <thread>

#include <linux/videodev2.h>

namespace {

using Pairs = QVector<QPair<int, int>>;

// Test rows hold plain int pairs because QFETCH needs a registered type. This copies them into the
// type apply() takes, keeping order and duplicates, since several rows depend on both.
SettingPairs toPairs(const Pairs &pairs)
{
    SettingPairs out;
    for (const auto &p : pairs)
        out.emplace_back(p.first, p.second);
    return out;
}

// Any name other than "microscope" gives the webcam, so a misspelt camera column would quietly
// test the webcam.
std::shared_ptr<FakeUvcNode> node(const QString &camera)
{
    return FakeUvcNode::fromListing(camera == "microscope" ? microscopeListing() : webcamListing());
}

// The node shared with the test, behind the interface the controls own.
class Forward : public V4l2ControlIo
{
public:
    // V4l2Controls takes its interface as a unique_ptr, while a test must still inspect the node
    // afterwards. Sharing the node through this forwarder serves both: the controls own the
    // Forward, and the test keeps its own reference to set up failures and look at the writes.
    explicit Forward(std::shared_ptr<FakeUvcNode> theNode) : node(std::move(theNode)) { }
    bool query(uint32_t c, V4l2Range &r) override { return node->query(c, r); }
    int get(uint32_t c, int32_t &v) override { return node->get(c, v); }
    int set(uint32_t c, int32_t v) override { return node->set(c, v); }
    std::shared_ptr<FakeUvcNode> node;
};

// Loads before returning, so each test starts with the camera's values already read. Faults, drift
// or a closed gate set on the node afterwards affect only later calls; anything load() has to see
// must be set on the node before this call. Tests pass differing device names because missing
// controls are logged once per device, not once per object.
std::unique_ptr<V4l2Controls> controlsOn(const std::shared_ptr<FakeUvcNode> &fake, const QString &device)
{
    auto controls = std::make_unique<V4l2Controls>(std::make_unique<Forward>(fake), device);
    controls->load();
    return controls;
}

// A global, because a Qt message handler is a plain function pointer with no room for a context.
// Several tests install the handler and so add to the count; a test that checks it must set it to
// zero first.
int warnings = 0;
// While installed, this replaces the normal output altogether: messages of every type are
// swallowed, and only warnings are counted.
void countWarnings(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtWarningMsg)
        ++warnings;
}

}  // namespace

// Needed so that QTest::addColumn and QFETCH can carry the type. It stands outside the anonymous
// namespace because the macro specialises a Qt template, and it takes the alias because the comma
// inside QPair<int, int> would split the macro's argument.
Q_DECLARE_METATYPE(Pairs)

class TestV4l2Controls : public QObject
{
    Q_OBJECT
private slots:
    // Checks the fakes themselves: the starting values, inactive flags and steps that later tests
    // take for granted. If this fails, failures further down probably come from the listings and
    // not from the controls.
    void listingsLoad()
    {
        auto microscope = node("microscope");
        auto webcam = node("webcam");
        QVERIFY(microscope && webcam);
        QCOMPARE(microscope->value("brightness"), 0);
        QVERIFY(microscope->inactive("exposure_time_absolute"));
        QVERIFY(!microscope->has("focus_absolute"));
        QCOMPARE(webcam->value("exposure_dynamic_framerate"), 1);
        V4l2Range range;
        QVERIFY(webcam->query(V4L2_CID_EXPOSURE_AUTO, range));
        // Bit n stands for menu item n, so items 1 and 3 give 2 + 8 = 10.
        QCOMPARE(range.menuItems, uint64_t((1 << 1) | (1 << 3)));
        QVERIFY(webcam->query(V4L2_CID_FOCUS_ABSOLUTE, range));
        QCOMPARE(range.step, 5);
        QVERIFY(!microscope->query(V4L2_CID_FOCUS_ABSOLUTE, range));  // EINVAL
    }

    // Protocol value to V4L2 value and back.
    void convertsUnits_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<uint>("id");
        QTest::addColumn<double>("program");
        QTest::addColumn<double>("device");
        const int exposure = int(CameraControl::Exposure);
        const uint exposureId = V4L2_CID_EXPOSURE_ABSOLUTE;
        // The protocol's exposure is a power of two in seconds and V4L2 counts units of 100 us, so
        // the device value is 10000 * 2^n: n = 3 gives 80000, n = -7 gives 78.125. The fraction is
        // kept here because rounding belongs to clampToRange().
        QTest::newRow("exposure 1 s") << exposure << exposureId << 0.0 << 10000.0;
        QTest::newRow("exposure 8 s") << exposure << exposureId << 3.0 << 80000.0;
        QTest::newRow("exposure 1/128 s") << exposure << exposureId << -7.0 << 78.125;
        QTest::newRow("exposure 1/16384 s") << exposure << exposureId << -14.0 << 10000.0 / 16384;
        // Blue gain is ten times the device value in the protocol, 5570 for 557, while red gain in
        // the next row passes unchanged.
        QTest::newRow("blue gain") << int(CameraControl::BlueGain) << uint(V4L2_CID_BLUE_BALANCE) << 5570.0 << 557.0;
        QTest::newRow("red gain") << int(CameraControl::RedGain) << uint(V4L2_CID_RED_BALANCE) << 668.0 << 668.0;
        QTest::newRow("colour temperature")
            << int(CameraControl::ColourTemperature) << uint(V4L2_CID_WHITE_BALANCE_TEMPERATURE) << 4600.0 << 4600.0;
        // The protocol has a 0/1 switch where V4L2 has a menu: 0 is item 1 (manual), and 1 is item
        // 3 (aperture priority) when the range given is a default one.
        QTest::newRow("manual exposure") << int(CameraControl::AutoExposure) << uint(V4L2_CID_EXPOSURE_AUTO) << 0.0
                                         << 1.0;
        QTest::newRow("automatic exposure")
            << int(CameraControl::AutoExposure) << uint(V4L2_CID_EXPOSURE_AUTO) << 1.0 << 3.0;
        QTest::newRow("automatic white balance")
            << int(CameraControl::AutoWhiteBalance) << uint(V4L2_CID_AUTO_WHITE_BALANCE) << 1.0 << 1.0;
        QTest::newRow("horizontal flip") << int(CameraControl::HorizontalFlip) << uint(V4L2_CID_HFLIP) << 1.0 << 1.0;
        QTest::newRow("backlight compensation")
            << int(CameraControl::Backlight) << uint(V4L2_CID_BACKLIGHT_COMPENSATION) << 1.0 << 1.0;
        QTest::newRow("automatic focus") << int(CameraControl::AutoFocus) << uint(V4L2_CID_FOCUS_AUTO) << 0.0 << 0.0;
        QTest::newRow("brightness") << int(CameraControl::Brightness) << uint(V4L2_CID_BRIGHTNESS) << -20.0 << -20.0;
    }
    // Each row is checked in both directions, and the lookup by V4L2 id must return the very same
    // table entry, as the addresses are compared. QCOMPARE on doubles allows a small relative
    // error, so the powers of two need not match to the last bit.
    void convertsUnits()
    {
        QFETCH(int, control);
        QFETCH(uint, id);
        QFETCH(double, program);
        QFETCH(double, device);
        const CameraControlRow &row = controlRow(CameraControl(control));
        QCOMPARE(row.v4l2, uint32_t(id));
        QCOMPARE(rowOfV4l2(id), &row);
        QCOMPARE(row.toV4l2(program, V4l2Range{}), device);
        QCOMPARE(row.fromV4l2(device), program);
    }

    // Automatic has no fixed V4L2 value: it becomes item 3 if the menu has it, and item 0 if the
    // menu offers only 0 and 1. On the way back, item 2 counts as manual, because there the
    // exposure time is still set by the user.
    void automaticExposureIsWhatTheCameraOffers()
    {
        V4l2Range menu;
        menu.menu = true;
        menu.menuItems = (1 << 0) | (1 << 1);  // auto and manual only
        QCOMPARE(autoExposureToV4l2(1, menu), 0.0);
        menu.menuItems = (1 << 1) | (1 << 3);
        QCOMPARE(autoExposureToV4l2(1, menu), 3.0);
        QCOMPARE(autoExposureFromV4l2(2), 0.0);  // shutter priority: the time is ours
    }

    void clampsToTheDeviceRange_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("written");
        // The value is limited to the range and rounded to the nearest step, with steps counted
        // from the minimum and not from zero. For the range 3 to 2047 with step 4, the value 10 is
        // 1.75 steps above 3, rounds to 2 steps and gives 3 + 8 = 11.
        QTest::newRow("inside") << 0 << 255 << 1 << 56.0 << 56;
        QTest::newRow("above") << 0 << 255 << 1 << 4096.0 << 255;
        QTest::newRow("below") << -64 << 64 << 1 << -100.0 << -64;
        QTest::newRow("rounded") << 0 << 100 << 1 << 78.6 << 79;
        QTest::newRow("step") << 0 << 255 << 10 << 47.0 << 50;
        // The maximum is not on the step grid here: 254 goes to 250, the last multiple of 10 that
        // fits below 255.
        QTest::newRow("step below the top") << 0 << 255 << 10 << 254.0 << 250;
        QTest::newRow("offset step") << 3 << 2047 << 4 << 10.0 << 11;
        // NaN compares false with everything and converting it to an integer is undefined in C++,
        // so it needs a defined result of its own, the minimum.
        QTest::newRow("not a number") << 1 << 5000 << 1 << std::nan("") << 1;
    }
    void clampsToTheDeviceRange()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, step);
        QFETCH(double, value);
        QFETCH(int, written);
        V4l2Range range;
        range.minimum = minimum;
        range.maximum = maximum;
        range.step = step;
        QCOMPARE(V4l2Controls::clampToRange(value, range), int32_t(written));
    }

    // One pass of pairs (in the pass's order) -> the node's writes.
    void passWrites_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<Pairs>("pairs");
        // Entries read "control=value" in the order written. The flags pair states all modes at
        // once and only a mode that differs from the camera's is written, so rows repeat the flags
        // that should stay: the microscope starts with backlight on and needs 16, the webcam
        // starts with it off. In the first row 8 - 14 = -6, and 10000 / 64 = 156.25 is written as
        // 156.
        QTest::addColumn<QStringList>("expected");
        // Mode flags: 8 auto exposure, 4 auto white balance, 2/1 flips, 16 backlight.
        QTest::newRow("microscope manual exposure, shutter 8")
            << "microscope" << Pairs{{8192, 4 | 16}, {65536, 8 - 14}}
            << QStringList{"auto_exposure=1", "exposure_time_absolute=156"};
        // 10000 / 16384 is about 0.61, which ends at 1, the shortest time the camera accepts.
        QTest::newRow("microscope shortest shutter is clamped")
            << "microscope" << Pairs{{8192, 4 | 16}, {65536, -14}}
            << QStringList{"auto_exposure=1", "exposure_time_absolute=1"};
        // 2^3 seconds would be 80000 units; the webcam stops at 2047.
        QTest::newRow("webcam longest shutter is clamped")
            << "webcam" << Pairs{{8192, 4}, {65536, 3}}
            << QStringList{"auto_exposure=1", "exposure_time_absolute=2047"};
        // The exposure arrives before the flags in a pass of the panel's order.
        QTest::newRow("mode before value, whatever the pair order")
            << "microscope" << Pairs{{65536, -6}, {8192, 4 | 16}}
            << QStringList{"auto_exposure=1", "exposure_time_absolute=156"};
        // Two pairs of the same type, so passWrites() sends them as two passes. No exposure time
        // is written in either, since none was asked for.
        QTest::newRow("back to automatic exposure") << "microscope" << Pairs{{8192, 4 | 16}, {8192, 8 | 4 | 16}}
                                                    << QStringList{"auto_exposure=1", "auto_exposure=3"};
        // The temperature comes first in the pairs but must be written second: the mode has to be
        // manual before the value is sent. Leaving out flag 4 is what turns automatic white
        // balance off.
        QTest::newRow("microscope manual white balance by temperature")
            << "microscope" << Pairs{{4096, 5200}, {8192, 8 | 16}}
            << QStringList{"white_balance_automatic=0", "white_balance_temperature=5200"};
        // The microscope has no control for these three gains. They are dropped without stopping
        // the pass, so the mode change in the same pass still gets through.
        QTest::newRow("gains where there are none")
            << "microscope" << Pairs{{512, 668}, {16384, 269}, {32768, 5570}, {8192, 8 | 16}}
            << QStringList{"white_balance_automatic=0"};
        // No write is expected although both flip flags are set: the camera cannot flip, so the
        // program does it on the frame, and the other modes already match.
        QTest::newRow("webcam flips") << "webcam" << Pairs{{8192, 8 | 4 | 2 | 1}} << QStringList{};
        QTest::newRow("microscope backlight off")
            << "microscope" << Pairs{{8192, 8 | 4}} << QStringList{"backlight_compensation=0"};
        QTest::newRow("webcam backlight on")
            << "webcam" << Pairs{{8192, 8 | 4 | 16}} << QStringList{"backlight_compensation=1"};
        QTest::newRow("large area is the program's own") << "webcam" << Pairs{{8192, 8 | 4 | 32}} << QStringList{};
        // A focus position on its own implies manual focus, so automatic is switched off first
        // without a pair asking for it. The webcam's step is 5, and 123 is 24.6 steps, which
        // rounds to 25 and gives 125.
        QTest::newRow("webcam focus position")
            << "webcam" << Pairs{{16, 123}} << QStringList{"focus_automatic_continuous=0", "focus_absolute=125"};
        // Both pairs go in one pass. The position is still sent to the camera before automatic
        // focus comes back on, so turning it on must be the last write and not be merged with the
        // switch to manual.
        QTest::newRow("webcam focus position then automatic")
            << "webcam" << Pairs{{16, 100}, {32, 1}}
            << QStringList{"focus_automatic_continuous=0", "focus_absolute=100", "focus_automatic_continuous=1"};
        QTest::newRow("microscope has no focus") << "microscope" << Pairs{{16, 100}, {32, 0}} << QStringList{};
        // Negative values pass unchanged, while 70 and 20 lie above the microscope's limits for
        // contrast and sharpness and are cut to 64 and 6.
        QTest::newRow("signed brightness")
            << "microscope" << Pairs{{1, -20}, {2, 70}, {4, 30}, {8, 0}, {2048, 20}}
            << QStringList{"brightness=-20", "contrast=64", "hue=30", "saturation=0", "sharpness=6"};
        QTest::newRow("webcam zoom and gain")
            << "webcam" << Pairs{{256, 130}, {1024, 300}} << QStringList{"zoom_absolute=130", "gain=255"};
        QTest::newRow("focus area is no pan") << "webcam" << Pairs{{64, 4367}} << QStringList{};
        QTest::newRow("gamma is never a gain") << "microscope" << Pairs{{512, 4096}} << QStringList{};
    }
    // Plays a row's pairs against a fresh set of controls and compares the node's complete list of
    // writes, so an extra or repeated write fails as much as a missing one.
    void passWrites()
    {
        QFETCH(QString, camera);
        QFETCH(Pairs, pairs);
        QFETCH(QStringList, expected);
        auto fake = node(camera);
        auto controls = controlsOn(fake, "/dev/fake-" + camera);
        // Rows with controls the camera lacks make the program log warnings; they are expected
        // here and kept out of the test output.
        const QtMessageHandler previous = qInstallMessageHandler(countWarnings);
        // Pairs of one type coalesce in a pass: split them into passes of one each.
        SettingPairs pass;
        // Collects pairs until a type comes up a second time, then applies what it has and starts
        // a new pass with the repeated pair. {8192, 20}, {8192, 28} thus becomes two passes, while
        // {16, 100}, {32, 1} stays one.
        for (const auto &p : toPairs(pairs)) {
            for (const auto &q : pass)
                if (q.first == p.first) {
                    controls->apply(pass);
                    pass.clear();
                    // Clearing the vector invalidates the iterators of this inner loop, so it must
                    // end here.
                    break;
                }
            pass.push_back(p);
        }
        // The loop only applies a pass when a type repeats, so the last pass, often the only one,
        // is still pending.
        controls->apply(pass);
        // Restored before the comparison because a failing QCOMPARE returns from the function at
        // once, which would leave the counting handler installed for the tests that follow.
        qInstallMessageHandler(previous);
        QCOMPARE(fake->writes(), expected);
    }

    // A value sent while its mode is automatic waits, and follows the mode.
    void valueWaitsForItsMode()
    {
        auto fake = node("webcam");
        auto controls = controlsOn(fake, "/dev/fake-wait");
        // The webcam starts in automatic exposure, so the value is held back: nothing is written,
        // and read() must go on giving what the camera really uses.
        controls->apply({{TypeExposure, -6}});
        QVERIFY(fake->writes().isEmpty());
        int v = 0;
        QVERIFY(controls->read(CameraControl::Exposure, v));
        // 250 units are 25 ms, and log2(0.025) is about -5.3, which rounds to -5.
        QCOMPARE(v, -5);  // still the camera's 250
        // Flag 8 is missing, so exposure turns manual, and the value held since the first pass is
        // written right after the mode. Flag 4 keeps white balance automatic and so adds no write.
        controls->apply({{TypeModeFlags, 4}});
        QCOMPARE(fake->writes(), (QStringList{"auto_exposure=1", "exposure_time_absolute=156"}));
        QVERIFY(controls->read(CameraControl::Exposure, v));
        QCOMPARE(v, -6);
        QVERIFY(controls->read(CameraControl::AutoExposure, v));
        QCOMPARE(v, 0);
    }

    // Flips and the large focus area appear for both cameras because the program provides them
    // itself; hue, zoom and the focus controls appear only where the node has them.
    void controlsOfEachCamera_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QStringList>("present");
        QTest::newRow("microscope") << "microscope"
                                    << QStringList{"brightness",
                                                   "contrast",
                                                   "hue",
                                                   "saturation",
                                                   "sharpness",
                                                   "automatic exposure",
                                                   "gain",
                                                   "exposure",
                                                   "backlight compensation",
                                                   "automatic white balance",
                                                   "white balance temperature",
                                                   "horizontal flip",
                                                   "vertical flip",
                                                   "large focus area"};
        QTest::newRow("webcam") << "webcam"
                                << QStringList{"brightness",
                                               "contrast",
                                               "saturation",
                                               "sharpness",
                                               "zoom",
                                               "automatic focus",
                                               "focus",
                                               "automatic exposure",
                                               "gain",
                                               "exposure",
                                               "backlight compensation",
                                               "automatic white balance",
                                               "white balance temperature",
                                               "horizontal flip",
                                               "vertical flip",
                                               "large focus area"};
    }
    void controlsOfEachCamera()
    {
        QFETCH(QString, camera);
        QFETCH(QStringList, present);
        auto controls = controlsOn(node(camera), "/dev/fake-list-" + camera);
        const CameraControlSet set = controls->controls();
        QStringList shown;
        // Names are gathered in table order, so the comparison also fixes the order of
        // cameraControlTable: moving a row there means changing the lists above.
        for (const auto &row : cameraControlTable)
            if (set[int(row.control)].present)
                shown << row.name;
        QCOMPARE(shown, present);
    }

    // Ranges and defaults in protocol units.
    void rangesInProtocolUnits()
    {
        // The controls object is a temporary that dies at the end of this statement. The set is
        // kept by value, so the references taken from it below stay valid.
        const CameraControlSet microscope = controlsOn(node("microscope"), "/dev/fake-m")->controls();
        const ControlInfo &brightness = microscope[int(CameraControl::Brightness)];
        QCOMPARE(brightness.minimum, -64);
        QCOMPARE(brightness.maximum, 64);
        QCOMPARE(brightness.defaultValue, 0);
        const ControlInfo &exposure = microscope[int(CameraControl::Exposure)];
        // log2(0.0001) is about -13.3 and rounds to -13. Limits in whole powers of two are
        // therefore approximate, and the exact limit is applied when the device value is clamped.
        QCOMPARE(exposure.minimum, -13);  // 100 us
        QCOMPARE(exposure.maximum, -1);   // 0.5 s
        QCOMPARE(exposure.defaultValue, -6);
        const ControlInfo &temperature = microscope[int(CameraControl::ColourTemperature)];
        QCOMPARE(temperature.minimum, 2800);
        QCOMPARE(temperature.maximum, 6500);
        QCOMPARE(temperature.defaultValue, 4600);
        // The device's menu is shown as a 0/1 switch: a default of item 3, aperture priority,
        // appears as 1.
        const ControlInfo &automatic = microscope[int(CameraControl::AutoExposure)];
        QCOMPARE(automatic.defaultValue, 1);
        QCOMPARE(automatic.maximum, 1);

        const CameraControlSet webcam = controlsOn(node("webcam"), "/dev/fake-w")->controls();
        const ControlInfo &focus = webcam[int(CameraControl::Focus)];
        QCOMPARE(focus.minimum, 0);
        QCOMPARE(focus.maximum, 250);
        QCOMPARE(focus.step, 5);
        QCOMPARE(webcam[int(CameraControl::Zoom)].maximum, 500);

        // Our own cameras: the panel's ranges and reset values.
        const CameraControlSet ours = firmwareControls();
        // firmwareControls() needs no device, so these values are fixed by the program and not
        // read from a node.
        QCOMPARE(ours[int(CameraControl::BlueGain)].maximum, 40960);
        QCOMPARE(ours[int(CameraControl::Exposure)].defaultValue, -13);
        QVERIFY(!ours[int(CameraControl::ColourTemperature)].present);
        QVERIFY(ours[int(CameraControl::SaveSettings)].present);
    }

    void programFlipsWhereTheCameraCannot()
    {
        auto controls = controlsOn(node("microscope"), "/dev/fake-flip");
        // A single white pixel in a frame that is not square shows exactly where it lands: with
        // both flips, (0, 0) must move to (3, 5), and a mix-up of rows and columns would put it
        // elsewhere.
        cv::Mat frame(4, 6, CV_8UC3, cv::Scalar(0, 0, 0));
        frame.at<cv::Vec3b>(0, 0) = cv::Vec3b(255, 255, 255);
        // Without flip flags the frame must come back unchanged; this first call is the baseline
        // for the one after apply().
        controls->finishFrame(frame);
        QCOMPARE(frame.at<cv::Vec3b>(0, 0)[0], uchar(255));
        controls->apply({{TypeModeFlags, 8 | 4 | 16 | 2 | 1}});
        int v = 0;
        // The flip is reported like any camera control, although no device control stands behind
        // it.
        QVERIFY(controls->read(CameraControl::HorizontalFlip, v));
        QCOMPARE(v, 1);
        controls->finishFrame(frame);
        QCOMPARE(frame.at<cv::Vec3b>(3, 5)[0], uchar(255));
        QCOMPARE(frame.at<cv::Vec3b>(0, 0)[0], uchar(0));
    }

    // A write that blocks in the driver keeps no reader waiting: the readers
    // below run while the write is still at the gate.
    void readersDoNotWaitForAWrite()
    {
        auto fake = node("webcam");
        auto controls = controlsOn(fake, "/dev/fake-block");
        // Closed only after load(), so it is the write below that stops at the gate.
        fake->setGateClosed(true);
        std::thread writer([&] { controls->apply({{TypeBrightness, 90}}); });
        // Wait until the write has really reached the driver. Otherwise the reads could all run
        // before it starts, and the test would pass without proving anything.
        QTRY_VERIFY_WITH_TIMEOUT(fake->writeWaiting(), 20000);
        int v = 0;
        for (int i = 0; i < 100; ++i) {
            QVERIFY(controls->read(CameraControl::Brightness, v));
            QVERIFY(controls->controls()[int(CameraControl::Focus)].present);
        }
        // Until the write completes, readers get the value from before it, not the 90 that was
        // asked for.
        QCOMPARE(v, 128);
        // The gate is still holding the write, so all the reads above did finish during it.
        QVERIFY(fake->writeWaiting());
        fake->setGateClosed(false);
        // apply() updates the cache before it returns, so the new value can be relied on only once
        // the thread has been joined.
        writer.join();
        QVERIFY(controls->read(CameraControl::Brightness, v));
        QCOMPARE(v, 90);  // refreshed after the write
    }

    // What the driver answers besides success: each refusal is a pass result,
    // and the cache then holds the camera's value, not the one asked for.
    void refusedWritesAreNotDone_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QString>("failing");  // node control that fails
        QTest::addColumn<int>("error");
        // True makes every write to that control fail, false only the first one, which lets the
        // test try again.
        QTest::addColumn<bool>("always");
        QTest::addColumn<Pairs>("pairs");
        // A bit mask of the pair types that failed; the types are powers of two, so the results of
        // several passes can be combined with OR.
        QTest::addColumn<uint>("refusedTypes");
        QTest::addColumn<int>("control");  // the refused one, and read back
        QTest::addColumn<int>("shown");    // what read() gives afterwards
        const int focus = int(CameraControl::Focus), brightness = int(CameraControl::Brightness);
        // Switching automatic focus off succeeds here and only the position fails, so the refusal
        // names the focus control and its old position 0 is shown.
        QTest::newRow("webcam focus stalls (EIO)")
            << "webcam"
            << "focus_absolute" << EIO << true << Pairs{{16, 100}} << 16u << focus << 0;
        QTest::newRow("webcam focus, pipe stall (EPIPE)")
            << "webcam"
            << "focus_absolute" << EPIPE << false << Pairs{{16, 100}} << 16u << focus << 0;
        // The step that fails is the implied switch to manual. The refusal is reported under type
        // 16, the pair that was sent, but names the automatic focus control, which stays at 1.
        // Only one refusal is expected, so the position is not reported as a second one.
        QTest::newRow("webcam autofocus cannot be left (EIO)")
            << "webcam"
            << "focus_automatic_continuous" << EIO << true << Pairs{{16, 100}} << 16u << int(CameraControl::AutoFocus)
            << 1;
        QTest::newRow("webcam brightness times out (ETIMEDOUT)")
            << "webcam"
            << "brightness" << ETIMEDOUT << true << Pairs{{1, 90}} << 1u << brightness << 128;
        // The mode pair comes first and succeeds, so the temperature is really attempted in the
        // second pass rather than held back. Only type 4096 is refused.
        QTest::newRow("microscope temperature (EPIPE)")
            << "microscope"
            << "white_balance_temperature" << EPIPE << true << Pairs{{8192, 8 | 16}, {4096, 5200}} << 4096u
            << int(CameraControl::ColourTemperature) << 4600;
        QTest::newRow("microscope manual exposure (EBUSY)") << "microscope"
                                                            << "auto_exposure" << EBUSY << true << Pairs{{8192, 4 | 16}}
                                                            << 8192u << int(CameraControl::AutoExposure) << 1;
        QTest::newRow("microscope gain (EACCES)")
            << "microscope"
            << "gain" << EACCES << true << Pairs{{1024, 10}} << 1024u << int(CameraControl::Gain) << 0;
    }
    void refusedWritesAreNotDone()
    {
        QFETCH(QString, camera);
        QFETCH(QString, failing);
        QFETCH(int, error);
        QFETCH(bool, always);
        QFETCH(Pairs, pairs);
        QFETCH(uint, refusedTypes);
        QFETCH(int, control);
        QFETCH(int, shown);
        auto fake = node(camera);
        auto controls = controlsOn(fake, "/dev/fake-refusing-" + camera);
        fake->failWrites(failing, error, always);
        const QtMessageHandler previous = qInstallMessageHandler(countWarnings);
        PassResult result;
        // Each pair is its own pass, and the refusals are added up. This keeps the row's order and
        // shows that a pair which succeeds adds nothing to the result.
        for (const auto &pair : toPairs(pairs)) {
            const PassResult one = controls->apply({pair});
            result.refusedTypes |= one.refusedTypes;
            result.refused.insert(result.refused.end(), one.refused.begin(), one.refused.end());
        }
        qInstallMessageHandler(previous);
        QCOMPARE(result.refusedTypes, refusedTypes);
        QCOMPARE(int(result.refused.size()), 1);
        QCOMPARE(int(result.refused.front().control), control);
        // No row expects -1, so a value left unset by read() cannot pass for a correct one.
        int v = -1;
        QVERIFY(controls->read(CameraControl(control), v));
        QCOMPARE(v, shown);
        // Once only: the next try goes through.
        if (!always) {
            // The same pairs again: a refused value must not be remembered as already set, or this
            // second try would write nothing and the old value would remain.
            QCOMPARE(controls->apply(toPairs(pairs)).refusedTypes, 0u);
            QVERIFY(controls->read(CameraControl(control), v));
            QVERIFY(v != shown);
        }
    }

    // Values the camera sets in an automatic mode are read again: by a
    // refresh, and always right before the switch to manual, which writes
    // nothing else (manual starts where automatic was).
    void manualStartsWhereAutomaticWas_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QString>("drifting");
        QTest::addColumn<int>("cameraValue");
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("shown");  // in protocol units
        QTest::addColumn<Pairs>("toManual");
        QTest::addColumn<QStringList>("writes");
        // 40 units are 4 ms, and log2(0.004) is about -7.97, shown as -8. Flag 4 without 8 makes
        // exposure manual and leaves white balance automatic.
        QTest::newRow("webcam exposure") << "webcam"
                                         << "exposure_time_absolute" << 40 << int(CameraControl::Exposure) << -8
                                         << Pairs{{8192, 4}} << QStringList{"auto_exposure=1"};
        QTest::newRow("webcam white balance")
            << "webcam"
            << "white_balance_temperature" << 5600 << int(CameraControl::ColourTemperature) << 5600 << Pairs{{8192, 8}}
            << QStringList{"white_balance_automatic=0"};
        // Focus has its own pair type, 32, for the automatic mode, so the flags pair is not
        // involved.
        QTest::newRow("webcam focus") << "webcam"
                                      << "focus_absolute" << 130 << int(CameraControl::Focus) << 130 << Pairs{{32, 0}}
                                      << QStringList{"focus_automatic_continuous=0"};
        QTest::newRow("microscope exposure") << "microscope"
                                             << "exposure_time_absolute" << 1250 << int(CameraControl::Exposure) << -3
                                             << Pairs{{8192, 4 | 16}} << QStringList{"auto_exposure=1"};
    }
    void manualStartsWhereAutomaticWas()
    {
        QFETCH(QString, camera);
        QFETCH(QString, drifting);
        QFETCH(int, cameraValue);
        QFETCH(int, control);
        QFETCH(int, shown);
        QFETCH(Pairs, toManual);
        QFETCH(QStringList, writes);
        // A refresh follows the camera.
        {
            auto fake = node(camera);
            auto controls = controlsOn(fake, "/dev/fake-drift-" + camera);
            // Changes the node's value as the camera itself would in automatic mode. It does not
            // count as a write, so the list of writes later holds only what the controls sent.
            QVERIFY(fake->drift(drifting, cameraValue));
            int v = 0;
            QVERIFY(controls->read(CameraControl(control), v));
            QVERIFY(v != shown);  // the cache is stale until read again
            controls->refresh();
            QVERIFY(controls->read(CameraControl(control), v));
            QCOMPARE(v, shown);
        }
        // The switch reads first, without a refresh.
        auto fake = node(camera);
        auto controls = controlsOn(fake, "/dev/fake-switch-" + camera);
        QVERIFY(fake->drift(drifting, cameraValue));
        QCOMPARE(controls->apply(toPairs(toManual)).refusedTypes, 0u);
        // Only the mode may be written. Sending the shown value back would move the picture: -8
        // converts to 10000 / 256 = 39, while the camera was at 40.
        QCOMPARE(fake->writes(), writes);
        int v = 0;
        QVERIFY(controls->read(CameraControl(control), v));
        QCOMPARE(v, shown);
        // Compared in device units, because the protocol value is too coarse to notice a change
        // from 40 to 39.
        QCOMPARE(fake->value(drifting), cameraValue);
    }

    void refreshReadsOnlyWhatChangesByItself()
    {
        auto fake = node("webcam");
        auto controls = controlsOn(fake, "/dev/fake-refresh");
        // Loading has already read the controls, so only the difference from here on belongs to
        // refresh().
        const int before = fake->readsDone();
        controls->refresh();
        // The four auto-update controls (exposure, white balance, focus, zoom); not
        // brightness, gain or the rest the camera leaves alone.
        QCOMPARE(fake->readsDone() - before, 4);
        // A camera that does not answer keeps its last value.
        fake->failReads("zoom_absolute", EIO);
        // Without the drift, a kept value and one read again would both be 100, and the failed
        // read would prove nothing.
        QVERIFY(fake->drift("zoom_absolute", 300));
        controls->refresh();
        int v = 0;
        QVERIFY(controls->read(CameraControl::Zoom, v));
        QCOMPARE(v, 100);
    }

    void readOnlyAndWriteOnlyControls()
    {
        auto fake = node("webcam");
        // The flags are readable, then writable: gain becomes read-only and sharpness write-only.
        // Both are set before controlsOn() so that load() already meets them.
        fake->setAccess("gain", true, false);
        fake->setAccess("sharpness", false, true);
        auto controls = controlsOn(fake, "/dev/fake-access");
        const CameraControlSet set = controls->controls();
        QVERIFY(set[int(CameraControl::Gain)].present);
        QVERIFY(set[int(CameraControl::Gain)].readOnly);
        // Both go in one pass, to show that refusing the gain does not keep sharpness from being
        // written.
        const PassResult result = controls->apply({{TypeGain, 10}, {TypeSharpness, 7}});
        QCOMPARE(result.refusedTypes, unsigned(TypeGain));
        QCOMPARE(fake->writes(), QStringList{"sharpness=7"});  // the read-only one is not even tried
        int v = 0;
        QVERIFY(controls->read(CameraControl::Sharpness, v));
        QCOMPARE(v, 7);  // never read back: what was written
    }

    // A menu without an automatic item: manual only, and automatic is refused unwritten.
    void exposureMenuWithoutAutomatic()
    {
        QFile listing(microscopeListing());
        QVERIFY(listing.open(QIODevice::ReadOnly | QIODevice::Text));
        QString text = QString::fromUtf8(listing.readAll());
        // Removes the menu item, and the next line moves the default and current value to 1, so
        // the listing does not stand on an item it no longer offers. Both edits depend on the
        // listing's exact wording and do nothing if it changes; the check for a maximum of 0 would
        // then fail.
        text.remove(QRegularExpression(QStringLiteral("\\s*3: Aperture Priority Mode")));
        text.replace(QStringLiteral("default=3 value=3 (Aperture Priority Mode)"), QStringLiteral("default=1 value=1"));
        QTemporaryDir dir;
        QFile copy(dir.filePath("manual-only.txt"));
        QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Text));
        copy.write(text.toUtf8());
        // Closing flushes the text to disk before fromListing() opens the file by name.
        copy.close();
        auto fake = FakeUvcNode::fromListing(copy.fileName());
        QVERIFY(fake);
        auto controls = controlsOn(fake, "/dev/fake-manual-only");
        const ControlInfo automatic = controls->controls()[int(CameraControl::AutoExposure)];
        QVERIFY(automatic.present);
        // The switch is still present, but 0 is its only position, so the range itself says that
        // automatic is not to be had.
        QCOMPARE(automatic.maximum, 0);
        const QtMessageHandler previous = qInstallMessageHandler(countWarnings);
        const PassResult result = controls->apply({{TypeModeFlags, 8 | 16}});
        qInstallMessageHandler(previous);
        QCOMPARE(result.refusedTypes, unsigned(TypeModeFlags));
        // Flag 4 is missing from the pair, so a white balance write is allowed here; only a write
        // to auto_exposure would be wrong.
        QVERIFY(fake->writes().isEmpty() || !fake->writes().join(',').contains("auto_exposure"));
        QCOMPARE(fake->value("auto_exposure"), 1);
    }

    void missingControlIsDroppedAndLoggedOnce()
    {
        auto fake = node("microscope");
        // No other test here uses this device name. Since logging is once per device, a shared
        // name could have used up the warnings before the count starts.
        auto controls = controlsOn(fake, "/dev/video42");
        warnings = 0;
        const QtMessageHandler previous = qInstallMessageHandler(countWarnings);
        // Brightness changes on each round, so every pass has a real write to show that missing
        // controls do not hold up the rest.
        for (int i = 0; i < 3; ++i)
            controls->apply({{TypeBrightness, 5 + i}, {TypeZoom, 20}, {TypeRed, 100}});
        // A second object for the same device does not log again.
        auto again = controlsOn(node("microscope"), "/dev/video42");
        again->apply({{TypeZoom, 1}});
        qInstallMessageHandler(previous);
        // Zoom is tried four times and red gain three times, over two objects, yet each gives a
        // single warning.
        QCOMPARE(warnings, 2);  // zoom, red gain
        QCOMPARE(fake->writes(), (QStringList{"brightness=5", "brightness=6", "brightness=7"}));
        int v = 0;
        QVERIFY(!controls->read(CameraControl::Zoom, v));
    }
};
ZORVAT_TEST(TestV4l2Controls)
#include "tst_v4l2controls.moc"
