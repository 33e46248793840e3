// The scale bar: its length in 1-2-5 steps at the picture's scale, and where it
// is painted (calibrated pictures only, the same bar on screen and in pictures).
#include "measure/measuresettings.h"
#include "measure/scalebar.h"
#include "measurefixture.h"
#include "testregistry.h"

#include <QtTest>

namespace {
QImage grey(const QSize &size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(128, 128, 128));
    return img;
}
// The longest run of pixels of exactly `color` in any row, and that row.
int longestRun(const QImage &img, QRgb color, int *atRow = nullptr)
{
    int best = 0;
    for (int y = 0; y < img.height(); ++y) {
        int run = 0;
        for (int x = 0; x < img.width(); ++x) {
            run = img.pixel(x, y) == color ? run + 1 : 0;
            if (run > best) {
                best = run;
                if (atRow)
                    *atRow = y;
            }
        }
    }
    return best;
}
ScaleBarStyle redBar(Qt::Corner corner = Qt::BottomRightCorner)
{
    ScaleBarStyle style;
    style.shown = true;
    style.corner = corner;
    style.color = Qt::red;
    return style;
}
}  // namespace

class TestScaleBar : public QObject
{
    Q_OBJECT

private slots:
    // The step nearest a fifth of the width, written exactly, in the calibration's unit.
    void lengthFollowsTheCalibration_data()
    {
        QTest::addColumn<double>("umPerPixel");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("length");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("pixels");
        // 1920 / 5 * 0.5 = 192 um: 200 um, 400 pixels.
        QTest::newRow("um, 2") << 0.5 << 1920 << int(UnitMicrometre) << 200.0 << "200 um" << 400.0;
        // 4000 / 5 * 1.25 = 1000 um = 1 mm.
        QTest::newRow("mm, 1") << 1.25 << 4000 << int(UnitMillimetre) << 1.0 << "1 mm" << 800.0;
        // 640 / 5 * 10 = 1280 um = 50.4 mil: 50 mil, 127 pixels.
        QTest::newRow("mil, 5") << 10.0 << 640 << int(UnitMil) << 50.0 << "50 mil" << 127.0;
        // 1280 / 5 * 0.3 = 76.8 um = 0.0768 mm: 0.1 mm is nearer than 0.05 mm.
        QTest::newRow("mm, fraction") << 0.3 << 1280 << int(UnitMillimetre) << 0.1 << "0.1 mm" << 100 / 0.3;
        // 3.3 um: 5 is nearer than 2 on a logarithmic scale.
        QTest::newRow("um, between 2 and 5") << 0.033 << 500 << int(UnitMicrometre) << 5.0 << "5 um" << 5 / 0.033;
        // A calibration entered in pixels' unit code is shown in micrometres.
        QTest::newRow("no unit") << 2.0 << 1000 << int(UnitPixel) << 500.0 << "500 um" << 250.0;
    }
    void lengthFollowsTheCalibration()
    {
        QFETCH(double, umPerPixel);
        QFETCH(int, width);
        QFETCH(int, unit);
        QFETCH(double, length);
        QFETCH(QString, text);
        QFETCH(double, pixels);
        const ScaleBar bar = ScaleBar::choose(umPerPixel, width, unit);
        QVERIFY(bar.isValid());
        QCOMPARE(bar.length(), length);
        QCOMPARE(bar.text(), text);
        QCOMPARE(bar.pixels(), pixels);
        // About a fifth of the width.
        QVERIFY(bar.pixels() > width / 5.0 / 1.6 && bar.pixels() < width / 5.0 * 1.6);
    }

    void noBarWithoutAScale_data()
    {
        QTest::addColumn<double>("umPerPixel");
        QTest::addColumn<int>("width");
        QTest::newRow("zero") << 0.0 << 1920;
        QTest::newRow("negative") << -1.0 << 1920;
        QTest::newRow("not a number") << qQNaN() << 1920;
        QTest::newRow("infinite") << qInf() << 1920;
        QTest::newRow("no picture") << 0.5 << 0;
    }
    void noBarWithoutAScale()
    {
        QFETCH(double, umPerPixel);
        QFETCH(int, width);
        QVERIFY(!ScaleBar::choose(umPerPixel, width, UnitMicrometre).isValid());
    }

    // Painted into the picture as long as it says, in the chosen corner, only
    // while a calibration holds for the picture and the bar is switched on.
    void paintedIntoCalibratedPicturesOnly()
    {
        MeasureSettings settings;
        MainScene scene;
        scene.setSettings(&settings);
        scene.setSceneRect(0, 0, 1000, 600);
        scene.setPictureSize(QSize(1000, 600));
        auto painted = [&] {
            QImage picture = grey({1000, 600});
            scene.renderItems(&picture);
            return picture;
        };
        settings.setScaleBarStyle(redBar());
        QCOMPARE(painted(), grey({1000, 600}));  // no calibration
        settings.setCalibration(0.8, 1000, "obj", 600, UnitMicrometre);
        int row = -1;
        QImage picture = painted();
        // 1000 / 5 * 0.8 = 160 um: 200 um, 250 pixels.
        QCOMPARE(scene.scaleBar().text(), QString("200 um"));
        QCOMPARE(longestRun(picture, qRgb(255, 0, 0), &row), 250);
        QVERIFY2(row > 500, qPrintable(QString::number(row)));
        QCOMPARE(picture.pixel(999, 599), qRgb(128, 128, 128));  // a margin to the edge

        settings.setScaleBarStyle(redBar(Qt::TopLeftCorner));
        picture = painted();
        QCOMPARE(longestRun(picture, qRgb(255, 0, 0), &row), 250);
        QVERIFY2(row < 100, qPrintable(QString::number(row)));

        // Made at another aspect ratio: it does not hold, so no bar.
        settings.setCalibration(0.8, 1920, "obj", 1080, UnitMicrometre);
        QCOMPARE(painted(), grey({1000, 600}));
        settings.setCalibration(0.8, 1000, "obj", 600, UnitMicrometre);
        ScaleBarStyle off = redBar();
        off.shown = false;
        settings.setScaleBarStyle(off);
        QCOMPARE(painted(), grey({1000, 600}));
    }

    // The view draws the bar of the picture it shows: at 50 % zoom half as long.
    void viewShowsTheSameBar()
    {
        SceneView sv(800, 600);
        MeasureSettings settings;
        sv.scene.setSettings(&settings);
        sv.scene.setPictureSize(QSize(800, 600));
        sv.scene.setBackgroundBrush(QColor(128, 128, 128));
        settings.setCalibration(2.0, 800, "obj", 600, UnitMillimetre);
        QImage shown = sv.view.viewport()->grab().toImage();
        QCOMPARE(longestRun(shown, qRgb(255, 0, 0)), 0);
        settings.setScaleBarStyle(redBar());
        // 800 / 5 * 2 = 320 um: 0.5 mm is nearer than 0.2 mm, 250 pixels.
        QCOMPARE(sv.scene.scaleBar().text(), QString("0.5 mm"));
        shown = sv.view.viewport()->grab().toImage();
        QCOMPARE(longestRun(shown, qRgb(255, 0, 0)), 250);
        sv.view.setTransform(QTransform::fromScale(0.5, 0.5));
        shown = sv.view.viewport()->grab().toImage();
        QCOMPARE(longestRun(shown, qRgb(255, 0, 0)), 125);
    }
};
ZORVAT_TEST(TestScaleBar)
#include "tst_scalebar.moc"
