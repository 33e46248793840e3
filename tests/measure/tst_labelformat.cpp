// Number formatting and unit conversion of result labels.
#include "measure/graphicstext.h"
#include "measure/mainscene.h"
#include "measure/measuresettings.h"
#include "measurefixture.h"
#include "testregistry.h"

#include <QGraphicsScene>
#include <QtTest>
#include <limits>

// A label on a page of the given unit, scale and frame ratio: what it formats
// with comes from the page.
struct LabelPage {
    MainScene scene;
    // Owned by the scene once addItem has run, so it is not deleted here and must not be used
    // after the page is gone.
    GraphicsText *label;
    // Unit, scale and ratio are set before the label exists, so it never formats with other
    // values. The label must be in the scene to find them.
    explicit LabelPage(int unit, double scale = 1.0, double factor = 1.0, int fixedUnit = -1)
    {
        scene.settings()->setUnit(unit);
        scene.settings()->setCalibration(scale);
        setFrameRatio(scene, factor);
        label = new GraphicsText(fixedUnit);
        scene.addItem(label);
    }
};

class TestLabelFormat : public QObject
{
    Q_OBJECT
private slots:
    void format_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("isArea");
        QTest::addColumn<bool>("isAngle");
        QTest::addColumn<QString>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("px") << 1 << 1.0 << 1.0 << 500.0 << false << false << "L = 500px";
        // Pixels follow the frame ratio but not the scale: 500 × 2 = 1000, and the 7 has no
        // effect.
        QTest::newRow("px factor 2") << 1 << 7.0 << 2.0 << 500.0 << false << false << "L = 1000px";
        // Areas take the ratio squared: 100 × 2² = 400.
        QTest::newRow("px area factor 2") << 1 << 7.0 << 2.0 << 100.0 << true << false << "L = 400px²";
        QTest::newRow("um") << 4 << 0.5 << 1.0 << 500.0 << false << false << "L = 250um";
        // Scale and ratio are multiplied before squaring: 100 × (2 × 2)² = 1600.
        QTest::newRow("um area scale and factor") << 4 << 2.0 << 2.0 << 100.0 << true << false << "L = 1600um²";
        QTest::newRow("mm") << 3 << 0.5 << 1.0 << 500.0 << false << false << "L = 0.25mm";
        // 5000 × 2² = 20000 µm², and a square millimetre has 1000² of them, which leaves 0.02.
        QTest::newRow("mm area") << 3 << 2.0 << 1.0 << 5000.0 << true << false << "L = 0.02mm²";
        QTest::newRow("mil") << 5 << 25.4 << 1.0 << 10.0 << false << false << "L = 10mil";
        // One mil is 25.4 µm, so the area is 645.16 × 2² / 25.4² = 4.
        QTest::newRow("mil area factor") << 5 << 1.0 << 2.0 << 645.16 << true << false << "L = 4mil²";
        // Degrees are shown as given; neither the scale nor the ratio of 3 touches them.
        QTest::newRow("degree unit") << 2 << 3.0 << 3.0 << 45.0 << false << false << "L = 45\u00b0";
        // The angle flag wins over the page's unit, so an angle stays in degrees on a millimetre
        // page.
        QTest::newRow("angle under mm") << 3 << 2.0 << 2.0 << 33.5 << false << true << "L = 33.5\u00b0";
        QTest::newRow("six digits") << 1 << 1.0 << 1.0 << 3.14159265 << false << false << "L = 3.14159px";
        // Numbers have six significant digits and change to exponent form when the integer part
        // needs more.
        QTest::newRow("million") << 1 << 1.0 << 1.0 << 1234567.0 << false << false << "L = 1.23457e+06px";
        QTest::newRow("tiny") << 4 << 0.001 << 1.0 << 0.0001234567 << false << false << "L = 1.23457e-07um";
        // Without a usable unit the whole result is empty, including the fixed "L = " part of the
        // template. Values that are not finite give the same.
        QTest::newRow("unit none") << 0 << 1.0 << 1.0 << 5.0 << false << false << "";
        QTest::newRow("unknown unit") << 7 << 1.0 << 1.0 << 5.0 << false << false << "";
        QTest::newRow("infinite scale") << 4 << inf << 1.0 << 5.0 << false << false << "";
        QTest::newRow("nan value") << 1 << 1.0 << 1.0 << nan << false << false << "";
        // The scale itself is finite, but its square, 1e400, exceeds the range of a double. The
        // check therefore has to look at the result, not just the inputs.
        QTest::newRow("overflowing area") << 4 << 1e200 << 1.0 << 1.0 << true << false << "";
    }
    void format()
    {
        QFETCH(int, unit);
        QFETCH(double, scale);
        QFETCH(double, factor);
        QFETCH(double, value);
        QFETCH(bool, isArea);
        QFETCH(bool, isAngle);
        QFETCH(QString, expected);
        LabelPage page(unit, scale, factor);
        // In the template %1 takes the number and %2 the unit sign.
        QCOMPARE(page.label->format({QStringLiteral("L = %1%2"), value, isArea, isAngle}), expected);
    }

    void toPixels_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("pixels");
        // The reverse of formatting: a physical distance is divided by scale and ratio, here 10 /
        // 2 = 5.
        QTest::newRow("um") << 4 << 2.0 << 1.0 << 10.0 << 5.0;
        QTest::newRow("um factor") << 4 << 1.0 << 2.0 << 10.0 << 5.0;
        // The distance is in the page's unit, so 1 mm is first 1000 µm and then 1000 / 2 = 500
        // pixels.
        QTest::newRow("mm") << 3 << 2.0 << 1.0 << 1.0 << 500.0;
        QTest::newRow("mil") << 5 << 1.0 << 1.0 << 1.0 << 25.4;
        QTest::newRow("px has no physical distance") << 1 << 1.0 << 1.0 << 10.0 << 0.0;
        QTest::newRow("degrees") << 2 << 1.0 << 1.0 << 10.0 << 0.0;
        // Dividing by this scale would give infinity; the result is 0 instead, as for units
        // without a physical length.
        QTest::newRow("zero scale gives no offset") << 4 << 0.0 << 1.0 << 10.0 << 0.0;
    }
    void toPixels()
    {
        QFETCH(int, unit);
        QFETCH(double, scale);
        QFETCH(double, factor);
        QFETCH(double, distance);
        QFETCH(double, pixels);
        LabelPage page(unit, scale, factor);
        QCOMPARE(page.label->toPixels(distance), pixels);
    }

    void textIsReplacedOnlyWhenItDiffers()
    {
        LabelPage page(UnitPixel);
        GraphicsText &t = *page.label;
        // The return value tells whether the text changed. Parts are joined as they are, so the
        // line break has to be in the first template.
        QVERIFY(t.setValues(
            {{QStringLiteral("A = %1%2\n"), 2, false, false}, {QStringLiteral("B = %1%2"), 3, true, false}}));
        QCOMPARE(t.toPlainText(), QStringLiteral("A = 2px\nB = 3px²"));
        QVERIFY(!t.setValues(
            {{QStringLiteral("A = %1%2\n"), 2, false, false}, {QStringLiteral("B = %1%2"), 3, true, false}}));
    }

    void unitAndScaleRebuildFromLatestValues()
    {
        LabelPage page(UnitMicrometre, 2.0);
        GraphicsText &t = *page.label;
        t.setValue({QStringLiteral("Len = %1%2"), 100.0, false, false});
        // 100 × 2 = 200. The slightly larger value set next prints the same in six digits.
        QCOMPARE(t.toPlainText(), QStringLiteral("Len = 200um"));
        // Same text, newer value: a later change must start from the newer one.
        t.setValue({QStringLiteral("Len = %1%2"), 100.0000001, false, false});
        page.scene.settings()->setCalibration(0.5);
        t.rebuild();
        QCOMPARE(t.toPlainText(), QStringLiteral("Len = 50um"));
        page.scene.settings()->setUnit(3);
        t.rebuild();
        // Each rebuild starts from the stored measurement, not from the shown text: 100 × 0.5 = 50
        // µm, which is 0.05 mm.
        QCOMPARE(t.toPlainText(), QStringLiteral("Len = 0.05mm"));
        // The frame ratio waits for the next measurement.
        setFrameRatio(page.scene, 10);
        QCOMPARE(t.toPlainText(), QStringLiteral("Len = 0.05mm"));
    }

    void unitChangeRebuilds_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mm") << 3 << "Len = 0.2mm\nArea = 0.04mm²";
        // 200 / 25.4 = 7.87402 and 40000 / 25.4² = 62.0001, both from the micrometre values.
        QTest::newRow("mil") << 5 << "Len = 7.87402mil\nArea = 62.0001mil²";
        QTest::newRow("px") << 1 << "Len = 100px\nArea = 10000px²";
        // Both values return to the unscaled measurement, and the area gets the plain degree sign
        // without a square.
        QTest::newRow("degrees") << 2 << "Len = 100\u00b0\nArea = 10000\u00b0";
        // Outside 1..5 a measurement shows no numbers, unit 0 included.
        QTest::newRow("none") << 0 << "";
        QTest::newRow("unknown") << 9 << "";
    }
    void unitChangeRebuilds()
    {
        QFETCH(int, unit);
        QFETCH(QString, expected);
        LabelPage page(UnitMicrometre, 2.0);
        GraphicsText &t = *page.label;
        t.setValues(
            {{QStringLiteral("Len = %1%2\n"), 100, false, false}, {QStringLiteral("Area = %1%2"), 10000, true, false}});
        QCOMPARE(t.toPlainText(), QStringLiteral("Len = 200um\nArea = 40000um²"));
        page.scene.settings()->setUnit(unit);
        t.rebuild();
        QCOMPARE(t.toPlainText(), expected);
    }

    void freeTextSurvivesScaleAndUnitChanges()
    {
        // The label's own unit is UnitNone, which makes it free text: it starts as "..." and
        // rebuild leaves its content alone. A measurement on a page with unit 0 is blanked
        // instead.
        LabelPage page(UnitMicrometre, 1.0, 1.0, UnitNone);
        GraphicsText &t = *page.label;
        QCOMPARE(t.toPlainText(), QStringLiteral("..."));
        t.setPlainText(QStringLiteral("crack"));
        page.scene.settings()->setCalibration(3);
        page.scene.settings()->setUnit(UnitMillimetre);
        t.rebuild();
        QCOMPARE(t.toPlainText(), QStringLiteral("crack"));
    }

    void anchorKeepsUserOffset()
    {
        QGraphicsScene scene;
        auto *t = new GraphicsText;
        scene.addItem(t);
        t->setPos(0, -500);
        // The first anchor replaces the earlier position entirely; (0,-500) is not taken as a user
        // offset.
        t->setAnchor(QPointF(100, 100));
        QCOMPARE(t->pos(), QPointF(100, 100));
        // The user drags the label.
        t->setSelected(true);
        // A move made while selected counts as a drag. Its distance from the anchor is kept:
        // (130,80) - (100,100) = (30,-20).
        t->setPos(130, 80);
        t->setSelected(false);
        QCOMPARE(t->offsetValue(), QPointF(30, -20));
        // The offset is added to the new anchor: (200,50) + (30,-20) = (230,30).
        t->setAnchor(QPointF(200, 50));
        QCOMPARE(t->pos(), QPointF(230, 30));
        // A selected label stays where the user holds it.
        t->setSelected(true);
        t->setAnchor(QPointF(0, 0));
        QCOMPARE(t->pos(), QPointF(230, 30));
        t->setSelected(false);
        // Position and offset shrink together, so their difference, the anchor, does too: 115 - 15
        // = 100, half of 200.
        t->rescale(0.5);
        QCOMPARE(t->pos(), QPointF(115, 15));
        QCOMPARE(t->offsetValue(), QPointF(15, -10));
    }
};
ZORVAT_TEST(TestLabelFormat)
#include "tst_labelformat.moc"
