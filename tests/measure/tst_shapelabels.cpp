// What each shape measures: the exact label lines per type, unit, scale and factor.
#include "measure/graphicsarc.h"
#include "measure/graphicsline.h"
#include "measure/graphicstext.h"
#include "measurefixture.h"
#include "testregistry.h"

#include <QPainterPath>
#include <QtTest>
#include <cmath>

using Points = QList<QPointF>;
// QtTest keeps table columns by metatype, so the Points alias has to be known to QMetaType before
// addColumn<Points> and QFETCH can use it.
Q_DECLARE_METATYPE(Points)

namespace {
// All three points lie exactly 10 from the centre, which keeps every expected radius a round
// number. Screen y grows downwards, so (100, 110) is the lowest point.
const Points circleA{{100, 110}, {110, 100}, {100, 90}};   // centre (100, 100), r 10
const Points circleB{{300, 310}, {310, 300}, {300, 290}};  // centre (300, 300), r 10
// The points lie on the diagonal y = x, so no circle passes through them. Shapes built on a circle
// must treat this as "no result".
const Points collinear{{100, 100}, {200, 200}, {300, 300}};
// First block of a two-circle label for circleA: 2 pi 10 = 62.8319 and pi 10^2 = 314.159. It has
// no newline at the end, unlike the ring labels, and the comparison is exact.
const QString a10 = QStringLiteral("R1 = 10px\nCLen1 = 62.8319px\nArea1 = 314.159px²");
}  // namespace

// QtTest runs a slot once per row of its matching _data slot. Every test builds its own MainScene,
// so unit, scale and draw properties set in one row can't leak into the next. Because Q_OBJECT
// stands in a .cpp file, the generated .moc has to be included after the class.
class TestShapeLabels : public QObject
{
    Q_OBJECT
private slots:
    // A label length is pixels x factor x scale, shown with six significant digits and the unit's
    // suffix. As the rows show, unit 1 gives px and ignores micrometres, 3 gives mm, 4 um and 5
    // mil.
    void labels_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Points>("points");
        QTest::addColumn<int>("unit");
        // Micrometres per pixel: 500 px at 0.5 reads 250um, and the mm and mil rows convert from
        // that same micrometre value.
        QTest::addColumn<double>("scale");
        // Multiplies the pixel length before the scale is applied, and also affects plain px
        // labels: 500 px at factor 2 reads 1000px.
        QTest::addColumn<double>("factor");
        // One pair of distances feeds both the ring and the line setters in labels(), so a row
        // needn't say which kind its type uses.
        QTest::addColumn<double>("distance1");
        QTest::addColumn<double>("distance2");
        // The literals given in the rows are char strings. QtTest turns them into QString from
        // UTF-8, which is why the degree and square signs survive.
        QTest::addColumn<QString>("expected");

        // A 3-4-5 triangle: sqrt(300^2 + 400^2) = 500 exactly, so any deviation in the label comes
        // from conversion or formatting.
        const Points line{{0, 0}, {300, 400}};
        QTest::newRow("Line px") << 1 << line << 1 << 1.0 << 1.0 << 0.0 << 0.0 << "Len = 500px";
        QTest::newRow("Line factor 2") << 1 << line << 1 << 1.0 << 2.0 << 0.0 << 0.0 << "Len = 1000px";
        QTest::newRow("Line um") << 1 << line << 4 << 0.5 << 1.0 << 0.0 << 0.0 << "Len = 250um";
        // 500 px x 0.5 = 250 um, and 250 / 1000 = 0.25 mm.
        QTest::newRow("Line mm") << 1 << line << 3 << 0.5 << 1.0 << 0.0 << 0.0 << "Len = 0.25mm";
        // 500 px x 25.4 = 12700 um; one mil is 25.4 um, so the result returns to 500.
        QTest::newRow("Line mil") << 1 << line << 5 << 25.4 << 1.0 << 0.0 << 0.0 << "Len = 500mil";
        // 1234.567 x 1000 = 1234567 needs seven digits. With six significant digits the number
        // switches to exponent form.
        QTest::newRow("Line exponent") << 1 << Points{{0, 0}, {1234.567, 0}} << 1 << 1.0 << 1000.0 << 0.0 << 0.0
                                       << "Len = 1.23457e+06px";
        // The distances 3 and -3 only add parallel lines to the drawing; the label still holds
        // just the main length.
        QTest::newRow("Line with offsets") << 1 << line << 4 << 1.0 << 1.0 << 3.0 << -3.0 << "Len = 500um";
        // The second point takes over the y of the first, so the length is 110 - 10 = 100 and not
        // the slanted 116.6.
        QTest::newRow("HLine keeps y") << 2 << Points{{10, 20}, {110, 80}} << 1 << 1.0 << 1.0 << 0.0 << 0.0
                                       << "Len = 100px";
        // Here x is held, which leaves 80 - 20 = 60.
        QTest::newRow("VLine keeps x") << 3 << Points{{10, 20}, {110, 80}} << 1 << 1.0 << 1.0 << 0.0 << 0.0
                                       << "Len = 60px";
        // Dis is the perpendicular distance of the third point from the first line: y 110 against
        // y 100. Its x of 180 has no influence.
        QTest::newRow("Par") << 4 << Points{{100, 100}, {200, 100}, {180, 110}} << 1 << 1.0 << 1.0 << 0.0 << 0.0
                             << "Len = 100px\nDis = 10px";
        QTest::newRow("Par um") << 4 << Points{{100, 100}, {200, 100}, {180, 110}} << 4 << 2.0 << 1.0 << 0.0 << 0.0
                                << "Len = 200um\nDis = 20um";
        QTest::newRow("Ver") << 5 << Points{{100, 100}, {200, 100}, {150, 160}} << 1 << 1.0 << 1.0 << 0.0 << 0.0
                             << "Len = 100px\nDis = 60px";
        // The foot of the perpendicular, x = 250, lies past the end of the line at x = 200. The
        // distance is taken to the extended line, so it is 30, not the 58.3 to the nearest end
        // point.
        QTest::newRow("Ver beyond the end") << 5 << Points{{100, 100}, {200, 100}, {250, 130}} << 1 << 1.0 << 1.0 << 0.0
                                            << 0.0 << "Len = 100px\nDis = 30px";
        // The first ray runs along (1, 0), the second from (300, 300) straight up the screen to
        // (300, 200). The two needn't share a starting point, since only their directions count.
        const Points right{{100, 100}, {200, 100}, {300, 300}, {300, 200}};
        QTest::newRow("Ang 90") << 6 << right << 1 << 1.0 << 1.0 << 0.0 << 0.0 << "Ang = 90\u00b0";
        // The angle between the rays, whichever line comes first: 90, not 270.
        QTest::newRow("Ang swapped 90") << 6 << Points{right[2], right[3], right[0], right[1]} << 1 << 1.0 << 1.0 << 0.0
                                        << 0.0 << "Ang = 90\u00b0";
        // Second ray along (3, -4) on screen: atan(4/3) = 53.1301 degrees from the
        // first, in either order (counter-clockwise it would be 306.87).
        const Points acute{{100, 100}, {200, 100}, {100, 100}, {130, 60}};
        QTest::newRow("Ang acute") << 6 << acute << 1 << 1.0 << 1.0 << 0.0 << 0.0 << "Ang = 53.1301\u00b0";
        QTest::newRow("Ang acute swapped") << 6 << Points{acute[2], acute[3], acute[0], acute[1]} << 1 << 1.0 << 1.0
                                           << 0.0 << 0.0 << "Ang = 53.1301\u00b0";
        // Along (-3, -4): 180 - 53.1301 = 126.87; counter-clockwise the other way 233.13.
        const Points obtuse{{100, 100}, {200, 100}, {100, 100}, {70, 60}};
        QTest::newRow("Ang obtuse swapped") << 6 << Points{obtuse[2], obtuse[3], obtuse[0], obtuse[1]} << 1 << 1.0
                                            << 1.0 << 0.0 << 0.0 << "Ang = 126.87\u00b0";
        // Opposite rays: a straight angle.
        QTest::newRow("Ang straight") << 6 << Points{{100, 100}, {200, 100}, {100, 200}, {0, 200}} << 1 << 1.0 << 1.0
                                      << 0.0 << 0.0 << "Ang = 180\u00b0";
        // Neither unit, scale 3 nor factor 2 may change an angle, because scaling both rays alike
        // leaves their directions as they were.
        QTest::newRow("Ang ignores unit") << 6 << right << 4 << 3.0 << 2.0 << 0.0 << 0.0 << "Ang = 90\u00b0";
        // At 2 um per pixel the 100 x 50 px rectangle is 200 x 100 um. The area grows with the
        // square of the scale: 5000 px² x 4 = 20000.
        const QString rectUm = QStringLiteral("Wid = 200um\nHei = 100um\nCLen = 600um\nArea = 20000um²");
        QTest::newRow("Rect um") << 7 << Points{{100, 100}, {200, 150}} << 4 << 2.0 << 1.0 << 0.0 << 0.0 << rectUm;
        // With the corners in the opposite order the coordinate differences are negative, yet the
        // sides, outline and area must come out the same.
        QTest::newRow("Rect reversed") << 7 << Points{{200, 150}, {100, 100}} << 4 << 2.0 << 1.0 << 0.0 << 0.0
                                       << rectUm;
        // Lengths divide by 1000 but areas by 1000^2: 1000000 um² is 1 mm².
        QTest::newRow("Rect mm") << 7 << Points{{0, 0}, {1000, 1000}} << 3 << 1.0 << 1.0 << 0.0 << 0.0
                                 << "Wid = 1mm\nHei = 1mm\nCLen = 4mm\nArea = 1mm²";
        // Circumference 2 pi r = 62.8319 for r = 10 (the drawn outline is 62.8659).
        QTest::newRow("Cir") << 9 << circleA << 1 << 1.0 << 1.0 << 0.0 << 0.0
                             << "R = 10px\nCLen = 62.8319px\nArea = 314.159px²";
        // r = 10 px at 2 um per pixel: R 20 um, 2 pi 20 = 125.664, pi 20^2 = 1256.64.
        QTest::newRow("Cir um") << 9 << circleA << 4 << 2.0 << 1.0 << 0.0 << 0.0
                                << "R = 20um\nCLen = 125.664um\nArea = 1256.64um²";
        // r = 100: 2 pi 100 = 628.319, as Ring and LCir through the same points.
        QTest::newRow("Cir r 100") << 9 << Points{{200, 300}, {300, 200}, {200, 100}} << 1 << 1.0 << 1.0 << 0.0 << 0.0
                                   << "R = 100px\nCLen = 628.319px\nArea = 31415.9px²";
        // Live page, 1.5 frame pixels per display pixel: 2 pi 15 = 94.2478.
        QTest::newRow("Cir factor") << 9 << circleA << 1 << 1.0 << 1.5 << 0.0 << 0.0
                                    << "R = 15px\nCLen = 94.2478px\nArea = 706.858px²";
        // Arc length r x sweep: half circle of r 10 = 10 pi = 31.4159.
        QTest::newRow("Arc half") << 8 << Points{{110, 100}, {100, 90}, {90, 100}} << 1 << 1.0 << 1.0 << 0.0 << 0.0
                                  << "CLen = 180\u00b0\nLen = 31.4159px\nR = 10px";
        // Three quarters through 0 degrees: 270 deg of r 10 = 15 pi = 47.1239; at
        // 3 um per pixel 141.372 um and R 30 um.
        QTest::newRow("Arc three quarters um") << 8 << Points{{100, 90}, {90, 100}, {110, 100}} << 4 << 3.0 << 1.0
                                               << 0.0 << 0.0 << "CLen = 270\u00b0\nLen = 141.372um\nR = 30um";
        // 30 degrees of r 20 (points at 0, 15 and 30 degrees): 20 pi / 6 = 10.472,
        // not the 11.3395 of the drawn path.
        QTest::newRow("Arc 30 degrees") << 8
                                        << Points{{120, 100},
                                                  {100 + 20 * std::cos(M_PI / 12), 100 - 20 * std::sin(M_PI / 12)},
                                                  {100 + 20 * std::cos(M_PI / 6), 100 - 20 * std::sin(M_PI / 6)}}
                                        << 1 << 1.0 << 1.0 << 0.0 << 0.0 << "CLen = 30\u00b0\nLen = 10.472px\nR = 20px";
        // A fourth point on the centre after a rescale by 0.7: the centre comes out
        // 4.02e-14 away, far below 1e-9 of the 2828 px diagonal: Len = 0. R is
        // 28.000000000000014, shown 28; 2 pi 28 = 175.929; pi 28^2 = 2463.01.
        QTest::newRow("LCir point on centre")
            << 12
            << Points{{130 * 0.7, 170 * 0.7}, {170 * 0.7, 130 * 0.7}, {130 * 0.7, 90 * 0.7}, {130 * 0.7, 130 * 0.7}}
            << 1 << 1.0 << 1.0 << 0.0 << 0.0 << "R = 28px\nCLen = 175.929px\nArea = 2463.01px²\nLen = 0px";
        // Small but real results stay: 0.001 px is 3.5e-7 of the diagonal.
        QTest::newRow("Line short") << 1 << Points{{10, 10}, {10.001, 10}} << 1 << 1.0 << 1.0 << 0.0 << 0.0
                                    << "Len = 0.001px";
        // Without a circle the label is an empty string rather than zeros or a partial result.
        QTest::newRow("Cir collinear") << 9 << collinear << 1 << 1.0 << 1.0 << 0.0 << 0.0 << "";
        // A distance of 0 means no inner ring. The label then keeps the newline that would
        // separate the next block.
        QTest::newRow("Ring no distances")
            << 10 << circleA << 4 << 1.0 << 1.0 << 0.0 << 0.0 << "R1 = 10um\nCLen1 = 62.8319um\nArea1 = 314.159um²\n";
        // Both distances are measured inwards from the outer radius, not from one another: 10 - 2
        // = 8 and 10 - 5 = 5. Chaining them would give 3 for the last ring. Only the third block
        // ends without a newline.
        QTest::newRow("Ring two inner") << 10 << circleA << 4 << 1.0 << 1.0 << 2.0 << 5.0
                                        << "R1 = 10um\nCLen1 = 62.8319um\nArea1 = 314.159um²\n"
                                           "R2 = 8um\nCLen2 = 50.2655um\nArea2 = 201.062um²\n"
                                           "R3 = 5um\nCLen3 = 31.4159um\nArea3 = 78.5398um²";
        // 10 - 15 is negative, so the third block is dropped while the second, with radius 8,
        // stays.
        QTest::newRow("Ring inner beyond centre") << 10 << circleA << 4 << 1.0 << 1.0 << 2.0 << 15.0
                                                  << "R1 = 10um\nCLen1 = 62.8319um\nArea1 = 314.159um²\n"
                                                     "R2 = 8um\nCLen2 = 50.2655um\nArea2 = 201.062um²\n";
        // Same distances as in the row with two inner rings, but in pixels they add no blocks:
        // inner rings appear only with a physical unit such as um here.
        QTest::newRow("Ring px has no inner")
            << 10 << circleA << 1 << 1.0 << 1.0 << 2.0 << 5.0 << "R1 = 10px\nCLen1 = 62.8319px\nArea1 = 314.159px²\n";
        QTest::newRow("Ring collinear") << 10 << collinear << 4 << 1.0 << 1.0 << 2.0 << 5.0 << "";
        // The side from the last point back to the first counts too, which makes four sides of 100
        // and not three.
        QTest::newRow("Poly") << 11 << Points{{100, 100}, {200, 100}, {200, 200}, {100, 200}} << 1 << 1.0 << 1.0 << 0.0
                              << 0.0 << "CLen = 400px\nArea = 10000px²";
        // Legs of 1 mm and a hypotenuse of sqrt(2) mm give an outline of 3.41421 mm. The area is
        // 500000 um², or 0.5 mm².
        QTest::newRow("Poly mm") << 11 << Points{{0, 0}, {1000, 0}, {0, 1000}} << 3 << 1.0 << 1.0 << 0.0 << 0.0
                                 << QStringLiteral("CLen = %1mm\nArea = 0.5mm²").arg(2 + std::sqrt(2.0), 0, 'g', 6);
        // Len runs from the circle's centre to the fourth point: offsets 30 and 40 give 50.
        // Measured from the rim it would be 40.
        QTest::newRow("LCir") << 12 << (Points(circleA) << QPointF(130, 140)) << 1 << 1.0 << 1.0 << 0.0 << 0.0
                              << "R = 10px\nCLen = 62.8319px\nArea = 314.159px²\nLen = 50px";
        // Len needs the centre, so without a circle it disappears along with the other lines.
        QTest::newRow("LCir collinear") << 12 << (Points(collinear) << QPointF(130, 140)) << 1 << 1.0 << 1.0 << 0.0
                                        << 0.0 << "";
        // Dis joins the two centres, (100, 100) and (300, 300): 200 x sqrt(2) = 282.843.
        QTest::newRow("TCir") << 14 << (Points(circleA) + circleB) << 1 << 1.0 << 1.0 << 0.0 << 0.0
                              << "R1 = 10px\nCLen1 = 62.8319px\nArea1 = 314.159px²\n"
                                 "R2 = 10px\nCLen2 = 62.8319px\nArea2 = 314.159px²\nDis = 282.843px";
        // Two distinct points don't fix the second circle. The label falls back to the first
        // circle alone, with no R2, no Dis and no newline at the end.
        QTest::newRow("TCir last two equal") << 14 << (Points(circleA) << circleB[0] << circleB[1] << circleB[1]) << 1
                                             << 1.0 << 1.0 << 0.0 << 0.0 << a10;
        QTest::newRow("TCir second collinear") << 14 << (Points(circleA) + Points{{300, 300}, {310, 310}, {320, 320}})
                                               << 1 << 1.0 << 1.0 << 0.0 << 0.0 << a10;
        // The dependence is one-sided: if the first circle is missing the label is empty, even
        // though the second circle is well defined.
        QTest::newRow("TCir first collinear") << 14 << (collinear + circleB) << 1 << 1.0 << 1.0 << 0.0 << 0.0 << "";
        // A text shape that was given no text shows three dots, whatever the unit and scale.
        QTest::newRow("LText") << 15 << Points{{10, 10}, {100, 100}} << 4 << 2.0 << 1.0 << 0.0 << 0.0 << "...";
    }
    void labels()
    {
        QFETCH(int, type);
        QFETCH(Points, points);
        QFETCH(int, unit);
        QFETCH(double, scale);
        QFETCH(double, factor);
        QFETCH(double, distance1);
        QFETCH(double, distance2);
        QFETCH(QString, expected);
        MainScene scene;
        scene.setSceneRect(0, 0, 2000, 2000);
        // Scale, unit and factor are in place before the shape is built, so its first computation
        // already uses them.
        scene.settings()->setCalibration(scale);
        scene.settings()->setUnit(unit);
        setFrameRatio(scene, factor);
        Base *b = buildShape(scene, type, points);
        QVERIFY(b);
        // All four setters are called for every type. Those that have no use for a distance must
        // leave their label unchanged, which the rows with nonzero distances rely on.
        b->setRingDistance1(distance1);
        b->setRingDistance2(distance2);
        b->setLineDistance1(distance1);
        b->setLineDistance2(distance2);
        // The comparison is exact, so a missing or extra newline at the end fails as much as a
        // wrong digit.
        QCOMPARE(b->plainText(), expected);
        // The shape is deleted while the scene, declared earlier in the function, is still alive.
        delete b;
    }

    // Ring and line distances reach only the types whose results use them.
    void distancesReachTheirTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Points>("points");
        // The DrawProperty value travels as int, a type QtTest already knows, and is cast back
        // just before setDistance.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("changes");
        const Points line{{100, 100}, {200, 100}};
        const Points three{{100, 100}, {200, 100}, {150, 160}};
        QTest::newRow("Line, line distance") << 1 << line << int(LineDistance1) << true;
        // Uses the second line distance, so that both keys are exercised on line types.
        QTest::newRow("VLine, line distance") << 3 << Points{{100, 100}, {100, 200}} << int(LineDistance2) << true;
        QTest::newRow("Line, ring distance") << 1 << line << int(RingDistance1) << false;
        QTest::newRow("Par, line distance") << 4 << three << int(LineDistance1) << false;
        QTest::newRow("Ver, line distance") << 5 << three << int(LineDistance1) << false;
        // These three points give a circle of radius about 50.8, so a distance of 5 leaves room
        // for an inner ring.
        QTest::newRow("Ring, ring distance") << 10 << three << int(RingDistance1) << true;
        QTest::newRow("Ring, line distance") << 10 << three << int(LineDistance1) << false;
        QTest::newRow("Cir, ring distance") << 9 << three << int(RingDistance1) << false;
    }
    void distancesReachTheirTypes()
    {
        QFETCH(int, type);
        QFETCH(Points, points);
        QFETCH(int, key);
        QFETCH(bool, changes);
        MainScene scene;
        scene.setSceneRect(0, 0, 500, 500);
        scene.settings()->setCalibration(1.0);
        // Rings show no inner blocks in pixels, so a physical unit is needed for a ring distance
        // to have an effect.
        scene.settings()->setUnit(UnitMicrometre);
        Base *b = buildShape(scene, type, points);
        QVERIFY(b);
        // Lines show their distances as extra lines, rings in their results.
        const QString text = b->plainText();
        // Bounds are recorded along with the text because a line's distance shows only in the
        // drawing and would be missed by comparing labels.
        const QRectF bounds = b->graphicsItem()->boundingRect();
        b->setDistance(DrawProperty(key), 5.0);
        // Either difference counts as a change. For the rows expecting false this means that both
        // label and bounds must have stayed the same.
        QCOMPARE(b->plainText() != text || b->graphicsItem()->boundingRect() != bounds, changes);
        delete b;
    }

    // Handles moved one after another without the shape being told in between,
    // as a live rescale or a drag of several selected handles does.
    void editedHandles_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Points>("points");
        // Indices into pointList(); targets holds the new position for the handle at the same
        // place in this list, so both must be equally long.
        QTest::addColumn<QList<int>>("moved");
        QTest::addColumn<Points>("targets");
        QTest::addColumn<QString>("expected");
        const Points par{{100, 100}, {200, 100}, {180, 110}};
        // The line moves from y = 100 to 105 while the third handle stays at y = 110, so Dis
        // shrinks from 10 to 5. The shift of 30 along the line changes nothing.
        QTest::newRow("Par first line along and across")
            << 4 << par << QList<int>{0, 1} << Points{{130, 105}, {230, 105}} << "Len = 100px\nDis = 5px";
        // Only the third handle moves; y = 130 against the line at y = 100 gives 30.
        QTest::newRow("Par copy moved") << 4 << par << QList<int>{2} << Points{{120, 130}} << "Len = 100px\nDis = 30px";
        // The third handle stays at y = 160, and the line now lies at y = 130.
        QTest::newRow("Ver first line moved") << 5 << Points{{100, 100}, {200, 100}, {150, 160}} << QList<int>{0, 1}
                                              << Points{{100, 130}, {200, 130}} << "Len = 100px\nDis = 30px";
        // The first ray now points from (100, 100) straight up, just as the second does, so the
        // angle falls from 90 to 0.
        QTest::newRow("Ang first line turned") << 6 << Points{{100, 100}, {200, 100}, {300, 300}, {300, 200}}
                                               << QList<int>{1} << Points{{100, 0}} << "Ang = 0\u00b0";
    }
    void editedHandles()
    {
        QFETCH(int, type);
        QFETCH(Points, points);
        QFETCH(QList<int>, moved);
        QFETCH(Points, targets);
        QFETCH(QString, expected);
        MainScene scene;
        scene.setSceneRect(0, 0, 500, 500);
        Base *b = buildShape(scene, type, points);
        for (int i = 0; i < moved.size(); ++i)
            b->pointList()[moved[i]]->setBasePos(targets[i]);
        // A single update follows all the moves, so the label has to be worked out from the final
        // handle positions and not from steps in between.
        b->graphicsItem()->updateGeometry();
        QCOMPARE(b->plainText(), expected);
        delete b;
    }

    void arc_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<double>("sweep");
        // Index of the input point at which the drawn path must begin. Arcs run counter-clockwise
        // on screen, so this can be the last point given.
        QTest::addColumn<int>("startIndex");
        // Centre (100, 100), radius 10: angles 0, 90 and 180 degrees.
        QTest::newRow("upper half") << Points{{110, 100}, {100, 90}, {90, 100}} << 180.0 << 0;
        // The same arc entered from the other end: the path still starts at (110, 100), now the
        // third point.
        QTest::newRow("upper half reversed") << Points{{90, 100}, {100, 90}, {110, 100}} << 180.0 << 2;
        // Through 0 degrees: 90 -> 0 -> 270.
        QTest::newRow("through zero") << Points{{100, 90}, {110, 100}, {100, 110}} << 180.0 << 2;
        // From 90 degrees through 180 on to 360, which is 270 degrees. The middle point decides
        // between this and the 90 degree arc on the other side.
        QTest::newRow("three quarters") << Points{{100, 90}, {90, 100}, {110, 100}} << 270.0 << 0;
    }
    void arc()
    {
        QFETCH(Points, points);
        QFETCH(double, sweep);
        QFETCH(int, startIndex);
        MainScene scene;
        scene.setSceneRect(0, 0, 500, 500);
        Base *b = buildShape(scene, 8, points);
        // The label has a fixed order: sweep, length, radius. The indices below depend on it.
        const QStringList lines = b->plainText().split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("CLen = %1\u00b0").arg(sweep));
        QCOMPARE(lines[2], QStringLiteral("R = 10px"));
        // The length is r times the sweep, whatever outline is drawn.
        QCOMPARE(lines[1], QStringLiteral("Len = %1px").arg(10 * sweep * M_PI / 180));
        const QPainterPath path = static_cast<GraphicsArc *>(b->graphicsItem())->pathValue();
        // Element 0 of a painter path is the move to its start, so it shows from which end the arc
        // was drawn.
        QCOMPARE(path.elementAt(0).x, points[startIndex].x());
        QCOMPARE(path.elementAt(0).y, points[startIndex].y());
        delete b;
    }

    void circleUndefinedDrawsNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("Arc") << 8;
        QTest::newRow("Cir") << 9;
        QTest::newRow("Ring") << 10;
        QTest::newRow("LCir") << 12;
        QTest::newRow("TCir") << 14;
        QTest::newRow("CCali") << 17;
    }
    void circleUndefinedDrawsNothing()
    {
        QFETCH(int, type);
        MainScene scene;
        scene.setSceneRect(0, 0, 500, 500);
        Points pts = collinear;
        // Type 14 takes six points and type 12 four. The padding points all have y = 400, so for
        // type 14 the second circle is undefined as well.
        while (pts.size() < (type == 14 ? 6 : type == 12 ? 4 : 3))
            pts << QPointF(50 + pts.size(), 400);
        Base *b = buildShape(scene, type, pts);
        auto *item = static_cast<GraphicsArc *>(b->graphicsItem());
        QVERIFY(item->pathValue().isEmpty());
        QCOMPARE(b->plainText(), QString());
        // Moving a point off the line brings the circle back.
        b->moveLastPoint(QPointF(100, 300));
        // For types 12 and 14 the last point isn't one of the first circle's three, so that circle
        // stays undefined after the move. For the others (100, 100), (200, 200) and (100, 300) now
        // form a circle.
        if (type != 14 && type != 12)
            QVERIFY(!item->pathValue().isEmpty());
        delete b;
    }

    void noLabelShowsNanOrInf_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("scale");
        for (int t = 1; t <= 17; ++t) {
            if (t == 13)
                continue;
            // Scale 0 is the hard case: turning a distance in micrometres into pixels means
            // dividing by the scale.
            QTest::addRow("type %d scale 0", t) << t << 0.0;
            QTest::addRow("type %d scale 1", t) << t << 1.0;
        }
    }
    void noLabelShowsNanOrInf()
    {
        QFETCH(int, type);
        QFETCH(double, scale);
        MainScene scene;
        scene.setSceneRect(0, 0, 500, 500);
        scene.settings()->setCalibration(scale);
        scene.settings()->setUnit(4);
        scene.settings()->setDrawProperty(LineDistance1, 5.0);
        scene.settings()->setDrawProperty(RingDistance1, 5.0);
        // Every point on one spot: zero lengths, no circle, no direction.
        Base *b = scene.createShape(type);
        // The distances are set after the first point and before the rest, so the shape is also
        // computed with them while it is still incomplete.
        b->addPoint(QPointF(50, 50));
        b->setLineDistance1(5.0);
        b->setRingDistance1(5.0);
        // The loop relies on the shape to say when it has enough points, which spares a table of
        // point counts per type.
        while (!b->isComplete())
            b->addPoint(QPointF(50, 50));
        b->moveLastPoint(QPointF(50, 50));
        for (const QString &s : {b->plainText()}) {
            // The search ignores case and covers the whole label, so neither spelling of a
            // non-finite number gets through.
            QVERIFY2(!s.contains("nan", Qt::CaseInsensitive), qPrintable(s));
            QVERIFY2(!s.contains("inf", Qt::CaseInsensitive), qPrintable(s));
        }
        // Only shapes drawn by a GraphicsLine have offset lines. With both ends on one spot there
        // is no direction to offset along, yet the coordinates must stay finite.
        if (auto *line = dynamic_cast<GraphicsLine *>(b->graphicsItem())) {
            QVERIFY(std::isfinite(line->line2Value().x1()) && std::isfinite(line->line2Value().y2()));
        }
        // The scene uses the bounding rectangle to place and repaint the item, so a NaN or
        // infinite size would do harm beyond this shape.
        const QRectF r = b->graphicsItem()->boundingRect();
        QVERIFY(std::isfinite(r.width()) && std::isfinite(r.height()));
        delete b;
    }

    void lineOffsetsFollowDistanceAndScale()
    {
        MainScene scene;
        scene.setSceneRect(0, 0, 500, 500);
        scene.settings()->setUnit(4);
        scene.settings()->setCalibration(1.0);
        Base *b = buildShape(scene, 1, {{100, 100}, {200, 100}});
        scene.settings()->setDrawProperty(LineDistance1, 1.0);  // not in the list: nothing happens
        auto *line = static_cast<GraphicsLine *>(b->graphicsItem());
        QVERIFY(lineAbsentForTest(line->line2Value()));
        // Set on the shape itself, the distance takes effect: 1 um at 1 um per pixel moves the
        // line by 1 px, from y = 100 to 101.
        b->setLineDistance1(1.0);
        QCOMPARE(line->line2Value(), QLineF(100, 101, 200, 101));
        // The second distance drives line3, independently of line2. A negative value goes to the
        // other side: 100 - 10 = 90.
        b->setLineDistance2(-10.0);
        QCOMPARE(line->line3Value(), QLineF(100, 90, 200, 90));
        // Going back to 0 must remove the extra line, not leave it lying on top of the main one.
        b->setLineDistance1(0.0);
        QVERIFY(lineAbsentForTest(line->line2Value()));
        delete b;
    }

    void unitChangesKeepAngleAndText()
    {
        MainScene scene;
        scene.setSceneRect(0, 0, 500, 500);
        QJsonArray records;
        // Each recordDocument is a JSON array of its own. Taking the first record out of each and
        // joining them lets one fromJson call load all three shapes.
        for (const QByteArray &d : {recordDocument(6, {{100, 100}, {200, 100}, {300, 300}, {300, 200}}),
                                    recordDocument(15, {{10, 10}, {50, 50}}), recordDocument(1, {{0, 0}, {30, 40}})})
            records.append(QJsonDocument::fromJson(d).array().first());
        // toObject() returns a copy, so the changed record has to be written back into the array.
        QJsonObject note = records[1].toObject();
        note.insert("text", "crack");
        records[1] = note;
        scene.fromJson(QJsonDocument(records).toJson());
        // The restore is brought to its end before the item list is read; the count and the
        // indices below need all three shapes.
        scene.recordRestore()->finish();
        QCOMPARE(scene.itemList().size(), 3);
        Base *ang = scene.itemList()[0], *text = scene.itemList()[1], *line = scene.itemList()[2];
        // Scale and unit change only after loading, so this checks that the change reaches shapes
        // already in the scene's list.
        scene.settings()->setCalibration(1.0);
        scene.settings()->setUnit(4);
        // The angle keeps unit code 2 and the text 0; only the line takes over the new code 4. Its
        // label follows: sqrt(30^2 + 40^2) = 50 px at 1 um per pixel.
        QCOMPARE(ang->unitCode(), 2);
        QCOMPARE(text->unitCode(), 0);
        QCOMPARE(line->unitCode(), 4);
        QCOMPARE(line->plainText(), QStringLiteral("Len = 50um"));
        QCOMPARE(ang->plainText(), QStringLiteral("Ang = 90\u00b0"));
        QCOMPARE(text->plainText(), QStringLiteral("crack"));
    }

private:
    // A default-constructed QLineF, with both ends at the origin, stands for "no extra line".
    static bool lineAbsentForTest(const QLineF &l) { return l == QLineF(); }
};
ZORVAT_TEST(TestShapeLabels)
#include "tst_shapelabels.moc"
