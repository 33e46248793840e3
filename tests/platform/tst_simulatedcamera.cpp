#include "platform/cameracapture.h"
#include "platform/simulatedcamera.h"
#include "testregistry.h"
#include "testwait.h"

#include <QElapsedTimer>
#include <QSet>
#include <QtTest>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace {

// Share of pixels that differ noticeably between two frames of equal size.
double differingShare(const cv::Mat &a, const cv::Mat &b)
{
    // Both frames need the same size and three channels. A pixel counts once, by its most changed
    // channel, so a change in blue alone weighs as much as one in all three. At 320x240 a share of
    // 0.1 is 7680 pixels.
    cv::Mat diff, channels[3];
    cv::absdiff(a, b, diff);
    cv::split(diff, channels);
    const cv::Mat largest = cv::max(cv::max(channels[0], channels[1]), channels[2]);
    return double(cv::countNonZero(largest > 12)) / double(largest.total());
}

// Local detail: variance of the Laplacian.
double sharpness(const cv::Mat &frame)
{
    // The Laplacian goes to float because it has negative values, which an 8 bit result would cut
    // off at zero.
    cv::Mat grey, lap;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    cv::Laplacian(grey, lap, CV_32F);
    cv::Scalar mean, dev;
    cv::meanStdDev(lap, mean, dev);
    // meanStdDev gives the standard deviation, so squaring it yields the variance.
    return dev[0] * dev[0];
}

// The first frame of a fresh camera at `focus`, the lens already there.
cv::Mat grab(SimulatedCamera &c, int focus, cv::Size size)
{
    // Order matters: a closed camera refuses a focus write, so open() comes before the properties,
    // and automatic focus goes off before the focus is written. Speed 0 puts the lens at its
    // target for the very next frame. If the read fails, the caller gets whatever read() left in
    // the Mat.
    c.setFrameIntervalMs(0);
    c.setLensSpeed(0);
    c.open(0, QString());
    c.set(cv::CAP_PROP_FRAME_WIDTH, size.width);
    c.set(cv::CAP_PROP_FRAME_HEIGHT, size.height);
    c.set(cv::CAP_PROP_AUTOFOCUS, 0);
    c.set(cv::CAP_PROP_FOCUS, focus);
    cv::Mat f;
    c.read(f);
    return f;
}

cv::Mat greyFloat(const cv::Mat &m)
{
    cv::Mat g;
    cv::cvtColor(m, g, cv::COLOR_BGR2GRAY);
    g.convertTo(g, CV_32F);
    return g;
}

// How much larger `b` is than `a` about the centre: the scale that, with the
// shift phase correlation finds for it, brings `a` closest to `b` (correlation
// inside a margin of a tenth), to a thousandth.
double measuredScale(const cv::Mat &a, const cv::Mat &b)
{
    const cv::Mat ga = greyFloat(a), gb = greyFloat(b);
    cv::Mat window;
    cv::createHanningWindow(window, ga.size(), CV_32F);
    const cv::Point2f centre(0.5f * (ga.cols - 1), 0.5f * (ga.rows - 1));
    // For 640x480 this is 512x384 at (64, 48). Scaling down or shifting brings reflected border
    // into the outer part, which must not count in the score.
    const cv::Rect inner(ga.cols / 10, ga.rows / 10, ga.cols * 8 / 10, ga.rows * 8 / 10);
    auto fit = [&](double s) {
        // The matrix holds doubles, with the translation in its last column. The first warp scales
        // about the centre only; phase correlation then tells how far that result still lies from
        // `b`.
        cv::Mat m = cv::getRotationMatrix2D(centre, 0, s), scaled;
        cv::warpAffine(ga, scaled, m, ga.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        // A copy: phaseCorrelate multiplies its inputs by the window in place.
        const cv::Point2d shift = cv::phaseCorrelate(scaled, gb.clone(), window);
        // Adding the shift to the matrix and warping `ga` afresh interpolates the picture once,
        // where warping `scaled` again would soften it twice.
        m.at<double>(0, 2) += shift.x;
        m.at<double>(1, 2) += shift.y;
        cv::warpAffine(ga, scaled, m, ga.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        cv::Mat score;
        // Image and template have the same size, so the score is a single value. It is normalised,
        // from -1 to 1, and ignores an even change of brightness or contrast.
        cv::matchTemplate(gb(inner), scaled(inner), score, cv::TM_CCOEFF_NORMED);
        return score.at<float>(0, 0);
    };
    // -2 lies below any possible correlation, so the first scale tried replaces it.
    double best = 1, bestFit = -2;
    // The coarse pass tries 0.80 to 1.50 by hundredths, the fine one a hundredth either side of
    // the winner by thousandths. A coarse best of 1.23 is refined over 1.220 to 1.240. Scales well
    // outside 0.8 to 1.5 can't be found.
    for (const double step : {0.01, 0.001}) {
        const double from = step > 0.005 ? 0.8 : best - 0.01, to = step > 0.005 ? 1.5 : best + 0.01;
        // The small allowance keeps the last step when rounding puts it just above `to`. `from`
        // and `to` are fixed before the loop, so changing `best` inside it doesn't move the range.
        for (int i = 0; from + i * step <= to + 1e-9; ++i) {
            const double s = from + i * step, f = fit(s);
            if (f > bestFit) {
                bestFit = f;
                best = s;
            }
        }
    }
    return best;
}

// Where the picture of `region` in `blurred` lies against `sharp`: the offset
// from the sharp view's best match (blurred alike, which moves nothing) to the
// region, searched 15 pixels about it.
cv::Point2d blurredOffset(const cv::Mat &blurred, const cv::Mat &sharp, const cv::Rect &region)
{
    // The largest offset that can be found on either axis. `region` must lie at least this far
    // inside the frame, or cutting out `around` fails.
    const int reach = 15;
    cv::Mat soft;
    cv::GaussianBlur(greyFloat(sharp), soft, cv::Size(), 6);
    const cv::Rect around = region + cv::Point(-reach, -reach) + cv::Size(2 * reach, 2 * reach);
    cv::Mat score;
    // The blurred region slides over an area 30 pixels wider and higher, giving a 31x31 score
    // whose entry (15, 15) means no offset.
    cv::matchTemplate(soft(around), greyFloat(blurred)(region), score, cv::TM_CCOEFF_NORMED);
    cv::Point best;
    cv::minMaxLoc(score, nullptr, nullptr, nullptr, &best);
    // Sub-pixel: the peak of a parabola through the neighbours.
    auto refine = [&](int at, float m, float c, float p) {
        const float curve = m - 2 * c + p;
        return at + (curve < 0 ? 0.5 * (m - p) / curve : 0.0);
    };
    double x = best.x, y = best.y;
    // A best match on the rim of the score has a neighbour on one side only, so it keeps its whole
    // pixel.
    if (best.x > 0 && best.x < score.cols - 1)
        x = refine(best.x, score.at<float>(best.y, best.x - 1), score.at<float>(best.y, best.x),
                   score.at<float>(best.y, best.x + 1));
    if (best.y > 0 && best.y < score.rows - 1)
        y = refine(best.y, score.at<float>(best.y - 1, best.x), score.at<float>(best.y, best.x),
                   score.at<float>(best.y + 1, best.x));
    // The sign turns round here: a match at x = 8 means the blurred detail is found 7 pixels
    // further left in the sharp view, so it lies 15 - 8 = 7 pixels to the right of its sharp
    // place.
    return cv::Point2d(reach - x, reach - y);
}

}  // namespace

class TestSimulatedCamera : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimulatedCamera> camera;

    // A failed read becomes an empty Mat, so tests can check for failure with empty().
    cv::Mat frame()
    {
        cv::Mat f;
        if (!camera->read(f))
            return cv::Mat();
        return f;
    }

private slots:
    // QtTest calls this before each test and each data row, so no property, lens position or
    // unplugged state carries over. Interval 0 keeps the tests from waiting for frames.
    void init()
    {
        camera = std::make_unique<SimulatedCamera>();
        camera->setFrameIntervalMs(0);
    }

    void closedCameraAnswersLikeAClosedCapture()
    {
        // Starts with content, so that the empty() check proves the failed read cleared it.
        cv::Mat f(4, 4, CV_8UC3);
        QVERIFY(!camera->read(f));
        QVERIFY(f.empty());
        QCOMPARE(camera->get(cv::CAP_PROP_TILT), 0.0);
        QVERIFY(!camera->set(cv::CAP_PROP_FOCUS, 100));
    }

    void streamsAtTheRequestedSize()
    {
        QVERIFY(camera->open(0, SimulatedCamera::devicePath()));
        // No size has been written yet, so this frame shows the default one.
        cv::Mat f = frame();
        QCOMPARE(f.cols, 1920);
        QCOMPARE(f.rows, 1080);
        QCOMPARE(f.type(), CV_8UC3);
        QVERIFY(camera->set(cv::CAP_PROP_FRAME_WIDTH, 640));
        QVERIFY(camera->set(cv::CAP_PROP_FRAME_HEIGHT, 480));
        f = frame();
        QCOMPARE(f.cols, 640);
        QCOMPARE(f.rows, 480);
        QCOMPARE(camera->get(cv::CAP_PROP_FRAME_WIDTH), 640.0);
    }

    void remembersWrittenProperties_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<double>("value");
        QTest::newRow("focus") << int(cv::CAP_PROP_FOCUS) << 321.0;
        QTest::newRow("blue gain") << int(cv::CAP_PROP_IRIS) << 4090.0;
        QTest::newRow("exposure") << int(cv::CAP_PROP_EXPOSURE) << -14.0;
        QTest::newRow("focus cell") << int(cv::CAP_PROP_PAN) << 4367.0;
        QTest::newRow("save command") << int(cv::CAP_PROP_SHARPNESS) << 20.0;
        QTest::newRow("unused id") << int(cv::CAP_PROP_SETTINGS) << 1.0;
    }
    void remembersWrittenProperties()
    {
        QFETCH(int, property);
        QFETCH(double, value);
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_AUTOFOCUS, 0);  // focus reads the lens under automatic focus
        QVERIFY(camera->set(property, value));
        camera->release();
        QVERIFY(camera->open(0, QString()));  // kept across a reopen, like the device
        QCOMPARE(camera->get(property), value);
        // The write log must end with this pair, so release(), open() and get() may not add
        // entries of their own.
        QCOMPARE(camera->writes().back(), std::make_pair(property, value));
    }

    void answersTheFirmwareNumber()
    {
        QVERIFY(camera->open(0, QString()));
        QCOMPARE(camera->get(cv::CAP_PROP_TILT), SimulatedCamera::firmwareNumber);
        QVERIFY(!camera->set(cv::CAP_PROP_TILT, 99));
        QCOMPARE(camera->get(cv::CAP_PROP_TILT), SimulatedCamera::firmwareNumber);
    }

    void flipBitsMirrorThePicture_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("flipCode");
        // Bit 1 mirrors top to bottom and bit 2 left to right; flipCode 0, 1 and -1 are OpenCV's
        // codes for the same. Bits 4 and 8 are set in every row.
        QTest::newRow("vertical") << (1 | 4 | 8) << 0;
        QTest::newRow("horizontal") << (2 | 4 | 8) << 1;
        QTest::newRow("both") << (1 | 2 | 4 | 8) << -1;
    }
    void flipBitsMirrorThePicture()
    {
        QFETCH(int, flags);
        QFETCH(int, flipCode);
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 320);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 240);
        // Taken before the flags are written, so the comparison also demands that bits 4 and 8
        // leave this picture nearly unchanged.
        const cv::Mat plain = frame();
        camera->set(cv::CAP_PROP_BACKLIGHT, flags);
        const cv::Mat flipped = frame();
        cv::Mat expected;
        cv::flip(plain, expected, flipCode);
        // Only the drifting speck may differ from the mirrored picture.
        QVERIFY(cv::norm(expected, flipped, cv::NORM_L1) < 0.05 * cv::norm(plain, flipped, cv::NORM_L1));
    }

    void focusSharpensTheMatchingDepth()
    {
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 640);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 480);
        camera->set(cv::CAP_PROP_AUTOFOCUS, 0);
        camera->setLensSpeed(0);
        // The outer quarters of the picture, where the depths differ most. Comparing them within
        // one frame needs no absolute sharpness limit.
        const cv::Rect left(0, 0, 160, 480), right(480, 0, 160, 480);
        // The specimen tilts: near on the left, far on the right.
        camera->set(cv::CAP_PROP_FOCUS, 80);
        cv::Mat f = frame();
        QVERIFY(sharpness(f(left)) > 2 * sharpness(f(right)));
        camera->set(cv::CAP_PROP_FOCUS, 330);
        f = frame();
        QVERIFY(sharpness(f(right)) > 2 * sharpness(f(left)));
    }

    // Breathing moves the picture by breathingWarp: where the specimen is in
    // focus, the frame is the plain frame at that focus seen through it.
    void breathingMovesThePicture_data()
    {
        QTest::addColumn<int>("focus");
        QTest::newRow("near") << 100;
        QTest::newRow("far") << 300;
    }
    void breathingMovesThePicture()
    {
        QFETCH(int, focus);
        const cv::Size size(640, 480);
        // The matrix leads from a pixel of the moved picture to its place in the plain one, which
        // is why the warps below use WARP_INVERSE_MAP.
        const cv::Matx23d warp = SimulatedCamera::breathingWarp(focus, size);
        SimulatedCamera still;
        // Each camera is fresh and gives its first frame, so the speck stands at the same point in
        // both.
        const cv::Mat plain = grab(still, focus, size);
        const cv::Mat sharp = still.sharpView(focus, size);
        SimulatedCamera breathing;
        breathing.setBreathing(true);
        const cv::Mat moved = grab(breathing, focus, size);
        QCOMPARE(moved.size(), size);
        cv::Mat expected;
        cv::warpAffine(plain, expected, cv::Mat(warp), size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                       cv::BORDER_REFLECT);
        // In focus: where the plain frame shows the sharp specimen (this leaves
        // out the speck), inside a margin the reflected border stays out of.
        cv::Mat diff, inFocus, mask;
        cv::absdiff(plain, sharp, diff);
        cv::cvtColor(diff, diff, cv::COLOR_BGR2GRAY);
        inFocus = diff < 3;
        // Two rounds trim the mask by two pixels, so that interpolation at its edge doesn't draw
        // in blurred neighbours.
        cv::erode(inFocus, inFocus, cv::Mat(), cv::Point(-1, -1), 2);
        // The mask goes through the same warp as the picture, to cover the same specimen detail.
        // Nearest neighbour keeps it at 0 or 255.
        cv::warpAffine(inFocus, mask, cv::Mat(warp), size, cv::INTER_NEAREST | cv::WARP_INVERSE_MAP);
        mask(cv::Rect(0, 0, 640, 40)).setTo(0);
        mask(cv::Rect(0, 440, 640, 40)).setTo(0);
        // Guards against an almost empty mask, over which the sums below would say little.
        QVERIFY(cv::countNonZero(mask) > 5000);
        // The error is judged against what ignoring the warp would cost, so the limit doesn't
        // depend on the contrast or the mask's area.
        const double unmoved = cv::norm(plain, moved, cv::NORM_L1, mask);
        const double left = cv::norm(expected, moved, cv::NORM_L1, mask);
        QVERIFY2(left < 0.1 * unmoved, qPrintable(QString("%1 of %2").arg(left).arg(unmoved)));
        // The corners move by more than a pixel from the middle of the travel.
        QVERIFY(std::abs(warp(0, 0) * 639 + warp(0, 2) - 639) > 1);
    }

    // Over the whole focus travel the picture grows by a fifth or more, as a real
    // lens breathes: by breathingWarp, and as the rendered pictures show it.
    void breathingScalesAFifthEndToEnd()
    {
        for (const cv::Size size : {cv::Size(640, 480), cv::Size(1920, 1080), cv::Size(4000, 3000)}) {
            const double ratio =
                SimulatedCamera::breathingWarp(0, size)(0, 0) / SimulatedCamera::breathingWarp(400, size)(0, 0);
            QVERIFY2(ratio >= 1.2, qPrintable(QString::number(ratio)));
        }
        const cv::Size size(640, 480);
        SimulatedCamera lens;
        lens.setBreathing(true);
        const double measured = measuredScale(lens.sharpView(0, size), lens.sharpView(400, size));
        qInfo("focus 0 to 400: picture scaled %.3f", measured);
        QVERIFY2(measured >= 1.2, qPrintable(QString::number(measured)));
    }

    // Blurred detail lies off where its sharp picture would be: the farther from
    // the focal plane the more, along (0.8, 0.6) behind it and the other way in
    // front of it. `along` is how far the blurred picture of a region lies from
    // the sharp view along that direction, in pixels.
    void outOfFocusDetailLiesOff_data()
    {
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("left");  // of the region, which spans 80 columns
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        // The substrate lies at 60 (left) to 340 (right).
        QTest::newRow("far behind") << 0 << 540 << 7.0 << 12.0;
        QTest::newRow("far in front") << 400 << 20 << -12.5 << -7.0;
        QTest::newRow("behind, half as far") << 200 << 470 << 2.0 << 8.5;
        QTest::newRow("in focus") << 200 << 280 << -1.0 << 1.0;
    }
    void outOfFocusDetailLiesOff()
    {
        QFETCH(int, focus);
        QFETCH(int, left);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        const cv::Size size(640, 480);
        SimulatedCamera lens;
        lens.setBreathing(true);
        const cv::Mat frame = grab(lens, focus, size);
        const cv::Mat sharp = lens.sharpView(focus, size);
        // Below the speck of the first frame, above the scale bar.
        const cv::Rect region(left, 240, 80, 160);
        const cv::Point2d off = blurredOffset(frame, sharp, region);
        qInfo("blurred picture %.1f, %.1f px off", off.x, off.y);
        const double along = 0.8 * off.x + 0.6 * off.y, across = -0.6 * off.x + 0.8 * off.y;
        QVERIFY2(along >= minimum && along <= maximum, qPrintable(QString::number(along)));
        QVERIFY2(std::abs(across) <= 2.5, qPrintable(QString::number(across)));
    }

    // Like a real camera's sensor: every 16:9 size shows the same field (the 1 mm
    // bar spans the same share of the width), 4:3 a crop of it that keeps the
    // height (the bar spans the same share of the height, more of the width).
    void fieldOfViewFollowsTheSensor_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("sameField");
        QTest::newRow("1280x720") << QSize(1280, 720) << true;
        QTest::newRow("3840x2160") << QSize(3840, 2160) << true;
        QTest::newRow("4000x3000") << QSize(4000, 3000) << false;
        QTest::newRow("640x480") << QSize(640, 480) << false;
    }
    void fieldOfViewFollowsTheSensor()
    {
        QFETCH(QSize, size);
        QFETCH(bool, sameField);
        SimulatedCamera lens;
        // The longest run of white along the bar's row, below the picture's middle.
        auto barLength = [&lens](const cv::Size &at) {
            const cv::Mat view = lens.sharpView(200, at);
            int best = 0;
            for (int y = view.rows / 2; y < view.rows; ++y) {
                int run = 0;
                for (int x = 0; x < view.cols; ++x) {
                    const cv::Vec3b p = view.at<cv::Vec3b>(y, x);
                    run = p[0] > 240 && p[1] > 240 && p[2] > 240 ? run + 1 : 0;
                    best = std::max(best, run);
                }
            }
            return best;
        };
        const double reference = barLength({1920, 1080});
        QVERIFY2(std::abs(reference - 500) <= 8, qPrintable(QString::number(reference)));
        const double bar = barLength({size.width(), size.height()});
        const double expected = sameField ? reference * size.width() / 1920 : reference * size.height() / 1080;
        QVERIFY2(std::abs(bar - expected) <= 2 + 0.005 * expected,
                 qPrintable(QString("%1 against %2").arg(bar).arg(expected)));
        if (!sameField)
            QVERIFY(bar > reference * size.width() / 1920 * 1.1);  // a width rule would be wrong here
    }

    // A still lens keeps its picture whatever breathing did before.
    void stillLensAfterBreathingIsThePlainPicture()
    {
        const cv::Size size(320, 240);
        SimulatedCamera plain, switched;
        switched.setBreathing(true);
        grab(plain, 40, size);  // the speck moves on with every frame
        grab(switched, 40, size);
        switched.setBreathing(false);
        // Both cameras have given one frame by now, so their specks are level and the pictures
        // must agree to the last value.
        QCOMPARE(cv::norm(grab(plain, 40, size), grab(switched, 40, size), cv::NORM_INF), 0.0);
    }

    void breathingIsOffByDefaultAndStillAtMidTravel()
    {
        const cv::Matx23d w = SimulatedCamera::breathingWarp(200, cv::Size(640, 480));
        QCOMPARE(cv::norm(cv::Mat(w), cv::Mat(cv::Matx23d(1, 0, 0, 0, 1, 0))), 0.0);
        SimulatedCamera plain, breathing;
        breathing.setBreathing(true);
        QCOMPARE(cv::norm(plain.sharpView(200, cv::Size(320, 240)), breathing.sharpView(200, cv::Size(320, 240)),
                          cv::NORM_INF),
                 0.0);
        QVERIFY(cv::norm(plain.sharpView(300, cv::Size(320, 240)), breathing.sharpView(300, cv::Size(320, 240)),
                         cv::NORM_INF)
                > 0);
        QVERIFY(
            cv::norm(plain.sharpView(200, cv::Size(320, 240)), plain.sharpView(300, cv::Size(320, 240)), cv::NORM_INF)
            == 0);
    }

    void pictureSettingsChangeThePicture_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<double>("value");
        QTest::newRow("brightness") << int(cv::CAP_PROP_BRIGHTNESS) << 90.0;
        QTest::newRow("contrast") << int(cv::CAP_PROP_CONTRAST) << 10.0;
        QTest::newRow("saturation") << int(cv::CAP_PROP_SATURATION) << 0.0;
        QTest::newRow("hue") << int(cv::CAP_PROP_HUE) << 80.0;
        QTest::newRow("zoom") << int(cv::CAP_PROP_ZOOM) << 60.0;
    }
    void pictureSettingsChangeThePicture()
    {
        QFETCH(int, property);
        QFETCH(double, value);
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 320);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 240);
        const cv::Mat before = frame();
        camera->set(property, value);
        QVERIFY(differingShare(before, frame()) > 0.1);
    }

    void manualExposureNeedsAutoExposureOff()
    {
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 320);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 240);
        const cv::Mat before = frame();
        // Automatic exposure is still on, so the value is stored but must not show.
        camera->set(cv::CAP_PROP_EXPOSURE, 3);
        QVERIFY(differingShare(before, frame()) < 0.01);
        camera->set(cv::CAP_PROP_BACKLIGHT, 4);  // automatic exposure off
        // The exposure of 3 written earlier takes effect without a second write. Channel 1 is
        // green, and its mean must rise by more than 20 levels.
        QVERIFY(cv::mean(frame())[1] > cv::mean(before)[1] + 20);
    }

    // A motor's lens: it travels, passes the target in the frame it arrives
    // with, is short of it in the next, and rests from then on.
    void lensSwingsBeforeItRests()
    {
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 160);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 120);
        camera->set(cv::CAP_PROP_AUTOFOCUS, 0);
        camera->set(cv::CAP_PROP_FOCUS, 200);
        camera->setLensSpeed(2000);
        // Shows the lens at rest on 200, so the travel measured below is known to be 100.
        QVERIFY(!frame().empty());
        QCOMPARE(camera->lastFrameFocus(), 200);
        camera->set(cv::CAP_PROP_FOCUS, 300);
        QList<int> seen;
        // Five frames in a row at the target count as rest. One would not do, as the lens may pass
        // 300 on its way.
        const auto resting = [&seen] {
            return seen.size() >= 5 && seen.mid(seen.size() - 5) == QList<int>({300, 300, 300, 300, 300});
        };
        // The limit of 400 frames ends the loop even if the lens doesn't settle; the checks below
        // then fail with the trace.
        for (int i = 0; i < 400 && !resting(); ++i) {
            QTest::qSleep(2);
            QVERIFY(!frame().empty());
            seen << camera->lastFrameFocus();
        }
        QStringList trace;
        for (int v : seen)
            trace << QString::number(v);
        // A quarter of the travel of 100 would be 25, so the cap of 3 applies and the lens arrives
        // at 303.
        const int arrived = seen.indexOf(303);  // a quarter of the travel, at most 3
        QVERIFY2(arrived >= 0, qPrintable(trace.join(' ')));
        for (int i = 0; i < arrived; ++i)
            QVERIFY(seen[i] >= 200 && seen[i] <= 300 && (i == 0 || seen[i] >= seen[i - 1]));
        // value() gives 0 past the end of the list, so a missing frame fails the comparison
        // instead of reading out of range.
        QCOMPARE(seen.value(arrived + 1), 299);
        for (int i = arrived + 2; i < seen.size(); ++i)
            QCOMPARE(seen[i], 300);
    }

    // A sensor takes each frame at its time, however long the camera then takes
    // to deliver it (here the first frame at a new size renders the specimen
    // anew, elsewhere a busy machine holds the thread): frames of a moving lens
    // are at least an interval of travel apart, so a still picture means a lens
    // at rest.
    void movingLensMovesBetweenAnyTwoFrames()
    {
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 320);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 240);
        camera->set(cv::CAP_PROP_AUTOFOCUS, 0);
        camera->set(cv::CAP_PROP_FOCUS, 0);
        camera->setLensSpeed(0);
        QVERIFY(!frame().empty());
        camera->setFrameIntervalMs(20);
        camera->setLensSpeed(150);  // 3 units a frame
        camera->set(cv::CAP_PROP_FOCUS, 400);
        QVERIFY(!frame().empty());  // the first frame on the camera's pace
        QList<int> seen;
        for (int i = 0; i < 12; ++i) {
            if (i == 4) {
                camera->set(cv::CAP_PROP_FRAME_WIDTH, 1920);
                camera->set(cv::CAP_PROP_FRAME_HEIGHT, 1080);
            }
            QVERIFY(!frame().empty());
            seen << camera->lastFrameFocus();
        }
        QStringList trace;
        for (int v : seen)
            trace << QString::number(v);
        QVERIFY2(seen.last() < 400, qPrintable(trace.join(' ')));
        for (int i = 1; i < seen.size(); ++i)
            QVERIFY2(seen[i] >= seen[i - 1] + 3, qPrintable(trace.join(' ')));
    }

    void pausedPictureRepeatsItself()
    {
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 320);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 240);
        camera->set(cv::CAP_PROP_AUTOFOCUS, 0);
        camera->setLensSpeed(0);
        camera->set(cv::CAP_PROP_FOCUS, 100);
        // The first frame read after this is the one that repeats. It shows focus 100, since the
        // lens is already there.
        camera->setPictureFrozen(true);
        const cv::Mat paused = frame().clone();
        camera->set(cv::CAP_PROP_FOCUS, 300);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(cv::norm(frame(), paused, cv::NORM_INF), 0.0);
        // The reported focus belongs to the picture shown, not to the 300 written meanwhile.
        QCOMPARE(camera->lastFrameFocus(), 100);
        camera->setPictureFrozen(false);
        QVERIFY(cv::norm(frame(), paused, cv::NORM_L1) > 0);
        QCOMPARE(camera->lastFrameFocus(), 300);
    }

    void noiseMakesEveryFrameNew()
    {
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 320);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 240);
        camera->setLensSpeed(0);
        camera->setPictureNoise(10);
        const cv::Mat a = frame().clone(), b = frame().clone();
        // The norm sums over all channels, so it is divided by 320 * 240 * 3 = 230400 values to
        // give the mean change of one value.
        const double perPixel = cv::norm(a, b, cv::NORM_L1) / double(a.total() * a.channels());
        QVERIFY2(perPixel > 4, qPrintable(QString::number(perPixel)));
        camera->setPictureNoise(0);
        // The limit is 0.5 rather than 0 because the speck drifts between frames even without
        // noise.
        const cv::Mat c = frame().clone(), d = frame().clone();
        QVERIFY(cv::norm(c, d, cv::NORM_L1) / double(c.total() * c.channels()) < 0.5);
    }

    void tellsWhichFocusAFrameShows()
    {
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 320);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 240);
        camera->set(cv::CAP_PROP_AUTOFOCUS, 0);
        camera->setLensSpeed(0);
        camera->set(cv::CAP_PROP_FOCUS, 150);
        const cv::Mat at150 = frame().clone();
        camera->set(cv::CAP_PROP_FOCUS, 152);
        const cv::Mat at152 = frame().clone();
        // The last two arguments bound the focus values considered. Frames only two steps apart
        // must still be told from each other.
        QCOMPARE(camera->focusShownBy(at150, 100, 200), 150);
        QCOMPARE(camera->focusShownBy(at152, 100, 200), 152);
        QCOMPARE(camera->focusShownBy(at150, 151, 200), 151);  // the nearest it may say
        // A frame of another size than the camera's present one can't be matched, and -1 says so.
        cv::Mat small;
        cv::resize(at150, small, cv::Size(160, 120));
        QCOMPARE(camera->focusShownBy(small, 100, 200), -1);
    }

    void unpluggedCameraFailsUntilReplugged()
    {
        QVERIFY(camera->open(0, QString()));
        QVERIFY(!frame().empty());
        camera->unplug();
        QVERIFY(frame().empty());
        // Releasing isn't enough to recover: open() keeps failing until replug().
        camera->release();
        QVERIFY(!camera->open(0, QString()));
        camera->replug();
        QVERIFY(camera->open(0, QString()));
        QVERIFY(!frame().empty());
    }

    void unplugEndsAHeldRead()
    {
        QVERIFY(camera->open(0, QString()));
        camera->setFramesHeld(true);
        std::atomic<bool> result{true};
        std::thread reader([&] {
            cv::Mat f;
            result = camera->read(f);
        });
        QTRY_VERIFY_WITH_TIMEOUT(camera->isReaderWaiting(), threadWaitMs);
        camera->unplug();
        reader.join();
        QVERIFY(!result);
    }

    // Focused by hand: no focus control to write, the knob moves the lens.
    void handFocusHasNoFocusControl()
    {
        camera->setLensSpeed(0);
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 320);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 240);
        QVERIFY(camera->set(cv::CAP_PROP_AUTOFOCUS, 0));
        QVERIFY(camera->set(cv::CAP_PROP_FOCUS, 100));
        frame();
        QCOMPARE(camera->lastFrameFocus(), 100);
        camera->setHandFocus(SimulatedCamera::HandFocus::Knob);
        QVERIFY(!camera->controls()[int(CameraControl::Focus)].present);
        QVERIFY(!camera->controls()[int(CameraControl::AutoFocus)].present);
        QVERIFY(camera->controls()[int(CameraControl::Brightness)].present);
        int value = 0;
        QVERIFY(!camera->readControl(CameraControl::Focus, value));
        QVERIFY(!camera->set(cv::CAP_PROP_FOCUS, 300));
        frame();
        QCOMPARE(camera->lastFrameFocus(), 100);  // the knob stays where the lens was
        camera->turnKnob(12);
        frame();
        QCOMPARE(camera->lastFrameFocus(), 112);
        camera->turnKnob(-500);  // the lens's travel ends at 0
        frame();
        QCOMPARE(camera->lastFrameFocus(), 0);
    }

    // The sweeping hand turns the knob from 0 towards 400 with a shake of a few
    // pixels, never more.
    void sweepTurnsTheKnobWithAShake()
    {
        QVERIFY(camera->open(0, QString()));
        camera->set(cv::CAP_PROP_FRAME_WIDTH, 320);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, 240);
        camera->setLensSpeed(0);
        camera->setHandFocus(SimulatedCamera::HandFocus::Sweep);
        int last = -1, rising = 0;
        QSet<QPair<int, int>> shakes;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1500) {
            QVERIFY(!frame().empty());
            const int focus = camera->lastFrameFocus();
            rising += focus > last ? 1 : 0;
            QVERIFY(focus >= last);
            last = focus;
            const cv::Point shake = camera->lastShake();
            QVERIFY(std::abs(shake.x) <= 3 && std::abs(shake.y) <= 3);
            shakes.insert({shake.x, shake.y});
            QTest::qWait(20);
        }
        QVERIFY(rising > 5);
        QVERIFY(last > 20 && last < 200);
        QVERIFY(shakes.size() > 1);
    }

    void processCameraRoutesTheSimulatedPath()
    {
        // Shared ownership lets the test keep looking at the simulated camera after handing it
        // over, to see that release() reaches it.
        auto sim = std::make_shared<SimulatedCamera>();
        sim->setFrameIntervalMs(0);
        cameraCapture.setSimulatedCamera(sim);
        {
            // The mutex is held for the capture calls only; the block ends before the simulated
            // camera is taken out again.
            QMutexLocker locker(&captureMutex);
            QVERIFY(cameraCapture.open(0, SimulatedCamera::devicePath()));
            QVERIFY(cameraCapture.isOpened());
            QCOMPARE(cameraCapture.get(cv::CAP_PROP_TILT), SimulatedCamera::firmwareNumber);
            cv::Mat f;
            QVERIFY(cameraCapture.read(f));
            cameraCapture.release();
            QVERIFY(!cameraCapture.isOpened());
            QVERIFY(!sim->isOpened());
        }
        // cameraCapture outlives this test, so the simulated camera must be removed or later users
        // would still be routed to it.
        cameraCapture.setSimulatedCamera(nullptr);
    }
};
// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below,
// after the class.
ZORVAT_TEST(TestSimulatedCamera)
#include "tst_simulatedcamera.moc"
