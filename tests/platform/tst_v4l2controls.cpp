#include "platform/v4l2controls.h"
#include "testregistry.h"

#include <QtTest>
#include <cmath>
#include <opencv2/videoio.hpp>

#include <linux/videodev2.h>

namespace {

// A device node's controls in memory; records every write.
class FakeControls : public V4l2ControlIo
{
public:
    std::map<uint32_t, V4l2ControlRange> ranges;
    std::map<uint32_t, int32_t> values;
    std::vector<std::pair<uint32_t, int32_t>> writes;
    int queries = 0;

    bool query(uint32_t control, V4l2ControlRange &range) override
    {
        ++queries;
        auto it = ranges.find(control);
        if (it == ranges.end())
            return false;
        range = it->second;
        return true;
    }
    bool get(uint32_t control, int32_t &value) override
    {
        auto it = values.find(control);
        if (it == values.end())
            return false;
        value = it->second;
        return true;
    }
    bool set(uint32_t control, int32_t value) override
    {
        writes.emplace_back(control, value);
        values[control] = value;
        return true;
    }
};

int warnings = 0;
void countWarnings(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtWarningMsg)
        ++warnings;
}

}  // namespace

class TestV4l2Controls : public QObject
{
    Q_OBJECT
private slots:
    // What the program writes (a Windows driver's units) against what V4L2 gets.
    void convertsUnits_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<uint>("control");
        QTest::addColumn<double>("program");
        QTest::addColumn<double>("device");
        const uint exposure = V4L2_CID_EXPOSURE_ABSOLUTE;
        QTest::newRow("exposure 1 s") << int(cv::CAP_PROP_EXPOSURE) << exposure << 0.0 << 10000.0;
        QTest::newRow("exposure 8 s") << int(cv::CAP_PROP_EXPOSURE) << exposure << 3.0 << 80000.0;
        QTest::newRow("exposure 1/128 s") << int(cv::CAP_PROP_EXPOSURE) << exposure << -7.0 << 78.125;
        QTest::newRow("exposure 1/16384 s") << int(cv::CAP_PROP_EXPOSURE) << exposure << -14.0
                                            << 10000.0 / 16384;
        QTest::newRow("pan 1 degree") << int(cv::CAP_PROP_PAN) << uint(V4L2_CID_PAN_ABSOLUTE) << 1.0 << 3600.0;
        QTest::newRow("pan cell 17, 15") << int(cv::CAP_PROP_PAN) << uint(V4L2_CID_PAN_ABSOLUTE) << 4367.0
                                         << 4367.0 * 3600;
        QTest::newRow("tilt -2 degrees") << int(cv::CAP_PROP_TILT) << uint(V4L2_CID_TILT_ABSOLUTE) << -2.0
                                         << -7200.0;
        QTest::newRow("brightness") << int(cv::CAP_PROP_BRIGHTNESS) << uint(V4L2_CID_BRIGHTNESS) << 56.0 << 56.0;
        QTest::newRow("contrast") << int(cv::CAP_PROP_CONTRAST) << uint(V4L2_CID_CONTRAST) << 50.0 << 50.0;
        QTest::newRow("hue") << int(cv::CAP_PROP_HUE) << uint(V4L2_CID_HUE) << 30.0 << 30.0;
        QTest::newRow("saturation") << int(cv::CAP_PROP_SATURATION) << uint(V4L2_CID_SATURATION) << 0.0 << 0.0;
        QTest::newRow("gain") << int(cv::CAP_PROP_GAIN) << uint(V4L2_CID_GAIN) << 7.0 << 7.0;
        QTest::newRow("gamma") << int(cv::CAP_PROP_GAMMA) << uint(V4L2_CID_GAMMA) << 668.0 << 668.0;
        QTest::newRow("sharpness") << int(cv::CAP_PROP_SHARPNESS) << uint(V4L2_CID_SHARPNESS) << 20.0 << 20.0;
        QTest::newRow("backlight") << int(cv::CAP_PROP_BACKLIGHT)
                                   << uint(V4L2_CID_BACKLIGHT_COMPENSATION) << 47.0 << 47.0;
        QTest::newRow("zoom") << int(cv::CAP_PROP_ZOOM) << uint(V4L2_CID_ZOOM_ABSOLUTE) << 130.0 << 130.0;
        QTest::newRow("focus") << int(cv::CAP_PROP_FOCUS) << uint(V4L2_CID_FOCUS_ABSOLUTE) << 200.0 << 200.0;
        QTest::newRow("automatic focus") << int(cv::CAP_PROP_AUTOFOCUS) << uint(V4L2_CID_FOCUS_AUTO) << 1.0 << 1.0;
        QTest::newRow("iris") << int(cv::CAP_PROP_IRIS) << uint(V4L2_CID_IRIS_ABSOLUTE) << 5570.0 << 5570.0;
        QTest::newRow("red balance") << int(cv::CAP_PROP_WHITE_BALANCE_RED_V)
                                     << uint(V4L2_CID_RED_BALANCE) << 4600.0 << 4600.0;
    }
    void convertsUnits()
    {
        QFETCH(int, property);
        QFETCH(uint, control);
        QFETCH(double, program);
        QFETCH(double, device);
        const V4l2ControlMapping *mapping = v4l2Mapping(property);
        QVERIFY(mapping);
        QCOMPARE(mapping->control, uint32_t(control));
        QCOMPARE(mapping->toDevice(program), device);
        QCOMPARE(mapping->fromDevice(device), program);
    }

    void clampsToTheDeviceRange_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("written");
        QTest::newRow("inside") << 0 << 255 << 1 << 56.0 << 56;
        QTest::newRow("above") << 0 << 255 << 1 << 4096.0 << 255;
        QTest::newRow("below") << -64 << 64 << 1 << -100.0 << -64;
        QTest::newRow("rounded") << 0 << 100 << 1 << 78.6 << 79;
        QTest::newRow("step") << 0 << 255 << 10 << 47.0 << 50;
        QTest::newRow("step below the top") << 0 << 255 << 10 << 254.0 << 250;
        QTest::newRow("offset step") << 3 << 2047 << 4 << 10.0 << 11;
        QTest::newRow("not a number") << 1 << 5000 << 1 << std::nan("") << 1;
    }
    void clampsToTheDeviceRange()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, step);
        QFETCH(double, value);
        QFETCH(int, written);
        V4l2ControlRange range;
        range.minimum = minimum;
        range.maximum = maximum;
        range.step = step;
        QCOMPARE(V4l2Controls::clampToRange(value, range), int32_t(written));
    }

    void writesConvertedAndClampedValues()
    {
        auto fake = std::make_unique<FakeControls>();
        FakeControls &io = *fake;
        io.ranges[V4L2_CID_EXPOSURE_ABSOLUTE] = {3, 2047, 1, false};
        io.ranges[V4L2_CID_FOCUS_AUTO] = {0, 1, 1, true};
        io.ranges[V4L2_CID_PAN_ABSOLUTE] = {-36000, 36000, 3600, false};
        V4l2Controls controls(std::move(fake), "/dev/v4l/by-id/usb-test-video-index0");
        QVERIFY(controls.set(cv::CAP_PROP_EXPOSURE, -7));  // 78.125 x 100 us
        QVERIFY(controls.set(cv::CAP_PROP_EXPOSURE, -14));  // shorter than the device allows
        QVERIFY(controls.set(cv::CAP_PROP_EXPOSURE, 3));    // longer
        QVERIFY(controls.set(cv::CAP_PROP_AUTOFOCUS, 1));
        QVERIFY(controls.set(cv::CAP_PROP_PAN, 4.4));
        const std::vector<std::pair<uint32_t, int32_t>> expected{
            {V4L2_CID_EXPOSURE_ABSOLUTE, 78}, {V4L2_CID_EXPOSURE_ABSOLUTE, 3},
            {V4L2_CID_EXPOSURE_ABSOLUTE, 2047}, {V4L2_CID_FOCUS_AUTO, 1},
            {V4L2_CID_PAN_ABSOLUTE, 14400}};
        QVERIFY(io.writes == expected);
        double v = 0;
        QVERIFY(controls.get(cv::CAP_PROP_PAN, v));
        QCOMPARE(v, 4.0);
        io.values[V4L2_CID_EXPOSURE_ABSOLUTE] = 156;  // 15.6 ms: log2 -6.0
        QVERIFY(controls.get(cv::CAP_PROP_EXPOSURE, v));
        QCOMPARE(v, -6.0);
        // Each range is asked for once.
        QCOMPARE(io.queries, 3);
    }

    void missingControlIsDroppedAndLoggedOnce()
    {
        auto fake = std::make_unique<FakeControls>();
        FakeControls &io = *fake;
        io.ranges[V4L2_CID_BRIGHTNESS] = {0, 255, 1, false};
        V4l2Controls controls(std::move(fake), "/dev/video42");
        warnings = 0;
        const QtMessageHandler previous = qInstallMessageHandler(countWarnings);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!controls.set(cv::CAP_PROP_ROLL, 269));  // no V4L2 control at all
            QVERIFY(!controls.set(cv::CAP_PROP_ZOOM, 20));   // this camera has none
            QVERIFY(controls.set(cv::CAP_PROP_BRIGHTNESS, 56));
        }
        double v = 0;
        QVERIFY(!controls.get(cv::CAP_PROP_ZOOM, v));
        // A second object for the same device does not log again.
        V4l2Controls again(std::make_unique<FakeControls>(), "/dev/video42");
        QVERIFY(!again.set(cv::CAP_PROP_ROLL, 1));
        qInstallMessageHandler(previous);
        QCOMPARE(warnings, 2);
        QCOMPARE(io.writes.size(), size_t(3));
        // Stream properties are not controls.
        QVERIFY(!V4l2Controls::handles(cv::CAP_PROP_FRAME_WIDTH));
        QVERIFY(!V4l2Controls::handles(cv::CAP_PROP_FOURCC));
    }
};
ZORVAT_TEST(TestV4l2Controls)
#include "tst_v4l2controls.moc"
