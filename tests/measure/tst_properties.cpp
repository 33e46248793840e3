// Drawing properties reaching shapes, and live rescaling of the scene.
#include "measure/graphicsconnect.h"
#include "measure/graphicsline.h"
#include "measure/graphicspoint.h"
#include "measure/graphicsring.h"
#include "measure/graphicstext.h"
#include "measurefixture.h"
#include "testregistry.h"

#include <QGraphicsRectItem>
#include <QPainterPath>
#include <QSignalSpy>
#include <QtTest>

// Checks that values put into the scene's settings arrive in the shapes, and that results stay
// right when the display or the frame changes size. QtTest runs each private slot as a test and
// feeds it the rows of the slot with the same name plus _data. Tests share no state: each builds
// its own scene, so a property set in one cannot reach another. Shapes are drawn by type code and
// read back through itemList(), in the order of drawing.
class TestProperties : public QObject
{
    Q_OBJECT
private slots:
    void clamps_data()
    {
        // The key travels as an int and is cast back to DrawProperty in the test. The rows pin the
        // bounds: line widths end between 1 and 3, text sizes between 13 and 400, and a value
        // inside the range passes unchanged.
        QTest::addColumn<int>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("line width 7") << int(LineWidth) << QVariant(7) << 3;
        QTest::newRow("line width 0") << int(LineWidth) << QVariant(0) << 1;
        QTest::newRow("line width 2") << int(LineWidth) << QVariant(2) << 2;
        // An unset value ends at the lower bound, with the same result as 0.
        QTest::newRow("line width unset") << int(LineWidth) << QVariant() << 1;
        QTest::newRow("point width 9") << int(PointWidth) << QVariant(9) << 3;
        QTest::newRow("point width text") << int(PointWidth) << QVariant(QStringLiteral("2")) << 2;
        QTest::newRow("text size 8") << int(TextSize) << QVariant(8) << 13;
        QTest::newRow("text size 40") << int(TextSize) << QVariant(40) << 40;
        QTest::newRow("text size 500") << int(TextSize) << QVariant(500) << 400;
        QTest::newRow("text size 20") << int(TextSize) << QVariant(20) << 20;
    }
    void clamps()
    {
        QFETCH(int, key);
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        // Once as a default for new shapes, once applied to a finished one.
        for (bool later : {false, true}) {
            // A new scene for each pass: the property set in the first pass would otherwise still
            // be the default in the second, and the late change would prove nothing.
            SceneView sv;
            if (!later)
                sv.scene.settings()->setDrawProperty(DrawProperty(key), value);
            sv.draw(1, {{10, 10}, {200, 10}});
            if (later)
                sv.scene.settings()->setDrawProperty(DrawProperty(key), value);
            Base *b = sv.scene.itemList().first();
            int actual = 0;
            // Each property shows in another item: the shape's own pen, the pen of its points, or
            // the label's font, whose size is held in pixels.
            if (key == LineWidth)
                actual = b->graphicsItem()->pen().width();
            else if (key == PointWidth)
                actual = b->pointList().first()->pen().width();
            else
                actual = b->textItem()->font().pixelSize();
            QCOMPARE(actual, expected);
        }
    }

    // New labels on a large picture start at about 2 % of its height, so that
    // they read at fit zoom; a larger default stays as it is.
    void labelsReadOnLargePictures_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("expected");
        // 2 % of 1080 is 21.6, rounded to 22, and 2 % of 3000 is 60. For 480 it is 9.6, below the
        // default of 16, so 16 stays, just as 90 stays above 60.
        QTest::newRow("1080p") << QSize(1920, 1080) << 16 << 22;
        QTest::newRow("4000x3000") << QSize(4000, 3000) << 16 << 60;
        QTest::newRow("small picture") << QSize(640, 480) << 16 << 16;
        QTest::newRow("larger default") << QSize(4000, 3000) << 90 << 90;
    }
    void labelsReadOnLargePictures()
    {
        QFETCH(QSize, picture);
        QFETCH(int, size);
        QFETCH(int, expected);
        MainScene scene;
        // Picture size and default text size must both be set before the shape is loaded, because
        // the label's starting size is worked out from the two.
        scene.setSceneRect(QRectF(QPointF(0, 0), picture));
        scene.settings()->setDrawProperty(TextSize, size);
        scene.fromJson(recordDocument(ShapeLine, {{10, 10}, {200, 10}}));
        QCOMPARE(scene.itemList().size(), 1);
        QCOMPARE(scene.itemList().first()->textItem()->font().pixelSize(), expected);
    }

    void colours_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("colour") << QVariant(QColor(10, 20, 30)) << QColor(10, 20, 30);
        QTest::newRow("unset is black") << QVariant() << QColor(Qt::black);
        QTest::newRow("name") << QVariant(QStringLiteral("#ff0000")) << QColor(Qt::red);
        // An invalid QColor does not compare equal to black, so this row keeps an unreadable name
        // apart from an unset value.
        QTest::newRow("garbage is invalid") << QVariant(QStringLiteral("nonsense")) << QColor();
    }
    void colours()
    {
        QFETCH(QVariant, value);
        QFETCH(QColor, expected);
        SceneView sv;
        sv.scene.settings()->setDrawProperty(LineColor, value);
        sv.scene.settings()->setDrawProperty(PointColor, value);
        sv.scene.settings()->setDrawProperty(TextColor, value);
        sv.draw(1, {{10, 10}, {200, 10}});
        Base *b = sv.scene.itemList().first();
        QCOMPARE(b->graphicsItem()->pen().color(), expected);
        // The last point is the one that followed the mouse until the final click, so points made
        // while drawing are covered too.
        QCOMPARE(b->pointList().last()->pen().color(), expected);
        QCOMPARE(b->textItem()->defaultTextColor(), expected);
    }

    void distancesReachOnlyTheirShapes()
    {
        SceneView sv;
        // Unit 4 gives results in um. At the starting scale one um is one pixel, so the distances
        // below can be read directly as pixel offsets.
        sv.scene.settings()->setUnit(4);
        sv.draw(1, {{10, 100}, {200, 100}});
        sv.draw(2, {{10, 200}, {200, 200}});
        sv.draw(7, {{300, 300}, {400, 400}});
        sv.draw(10, {{500, 110}, {510, 100}, {500, 90}});
        // The casts are unchecked, so the indices must follow the draw calls above: 0 line, 1
        // horizontal line, 2 rectangle, 3 ring.
        auto line = static_cast<GraphicsLine *>(sv.scene.itemList()[0]->graphicsItem());
        auto hline = static_cast<GraphicsLine *>(sv.scene.itemList()[1]->graphicsItem());
        auto ring = static_cast<GraphicsRing *>(sv.scene.itemList()[3]->graphicsItem());
        // Kept from before the first distance is set and compared after both, since a rectangle
        // has no use for either.
        const QString rect = sv.scene.itemList()[2]->plainText();
        sv.scene.settings()->setDrawProperty(LineDistance1, 5.0);
        QCOMPARE(line->line2Value(), QLineF(10, 105, 200, 105));
        QCOMPARE(hline->line2Value(), QLineF(10, 205, 200, 205));
        QCOMPARE(ring->ringDistance1Value(), 0.0);
        sv.scene.settings()->setDrawProperty(RingDistance1, 3.0);
        QCOMPARE(ring->ringDistance1Value(), 3.0);
        // The three clicks lie on a circle of radius 10 around (500, 100); a distance of 3 inwards
        // leaves a second radius of 7.
        QVERIFY(sv.scene.itemList()[3]->plainText().contains("R2 = 7um"));
        QCOMPARE(sv.scene.itemList()[2]->plainText(), rect);
        // A scale change moves the offset line: 5 um at 2.5 um per pixel is 2 px.
        sv.scene.settings()->setCalibration(2.5);
        QCOMPARE(line->line2Value(), QLineF(10, 102, 200, 102));
        // In pixels there are no offset lines.
        sv.scene.settings()->setUnit(1);
        QCOMPARE(line->line2Value(), QLineF());
        QVERIFY(!sv.scene.itemList()[3]->plainText().contains("R2"));
    }

    void newShapesTakeDistancesAfterEachClick()
    {
        SceneView sv;
        sv.scene.settings()->setUnit(4);
        QMap<DrawProperty, QVariant> map;
        map[LineDistance1] = 4.0;
        map[LineWidth] = 2;
        sv.scene.settings()->setDrawProperties(map);
        sv.draw(1, {{10, 100}, {200, 100}});
        auto line = static_cast<GraphicsLine *>(sv.scene.itemList()[0]->graphicsItem());
        // The distance of 4 um is 4 pixels here, which moves the second line from y 100 to y 104.
        QCOMPARE(line->line2Value(), QLineF(10, 104, 200, 104));
        QCOMPARE(line->pen().width(), 2);
        // Replacing the whole map leaves finished shapes alone.
        sv.scene.settings()->setDrawProperties({});
        QCOMPARE(line->pen().width(), 2);
    }

    void shapeInProgressKeepsItsProperties()
    {
        SceneView sv;
        // A single click leaves the line half drawn. It has its pen by then, so the width of 3 set
        // next does not touch it and the finished line still has width 1.
        sv.draw(1, {{10, 100}});
        sv.scene.settings()->setDrawProperty(LineWidth, 3);
        sv.move(QPointF(100, 100));
        sv.click(QPointF(100, 100));
        QCOMPARE(sv.scene.itemList()[0]->graphicsItem()->pen().width(), 1);
    }

    void liveRescaleKeepsShapesAndResults()
    {
        SceneView sv;
        sv.scene.setDisplayWidth(640, 1280);  // frame twice the display
        sv.scene.rescaleItems();
        sv.draw(1, {{10, 20}, {110, 20}});
        sv.draw(2, {{100, 100}, {300, 140}});
        sv.draw(9, {{400, 110}, {410, 100}, {400, 90}});
        sv.scene.setFocusAreaMode(true, false, true);
        // This click picks the focus area in the middle of the picture instead of drawing; its
        // point has to follow the rescale like the shapes do.
        sv.click(QPointF(320, 240));
        sv.scene.settings()->setTool(0);
        sv.paint();
        const QStringList before{sv.scene.itemList()[0]->plainText(), sv.scene.itemList()[1]->plainText(),
                                 sv.scene.itemList()[2]->plainText()};
        QCOMPARE(before[0], QStringLiteral("Len = 200px"));
        QCOMPARE(before[1], QStringLiteral("Len = 400px"));
        const QPointF label = sv.scene.itemList()[0]->textItem()->pos();

        // The display shrinks to half: 320 wide, the frame stays 1280.
        sv.scene.setDisplayWidth(320, 1280);
        sv.scene.setSceneRect(0, 0, 320, 240);
        sv.scene.rescaleItems();
        // The display goes from 640 to 320, a ratio of 0.5, and the frame ratio becomes 1280 / 320
        // = 4. The first line is now 50 units long instead of 100, and 50 * 4 is again 200 px,
        // which is why the texts must not change.
        QCOMPARE(sv.scene.currentDisplayRatio(), 0.5);
        QCOMPARE(sv.scene.currentFrameRatio(), 4.0);
        QCOMPARE(sv.scene.itemList()[0]->pointList()[1]->pos(), QPointF(55, 10));
        // The horizontal line stays horizontal.
        QCOMPARE(sv.scene.itemList()[1]->pointList()[0]->pos(), QPointF(50, 50));
        QCOMPARE(sv.scene.itemList()[1]->pointList()[1]->pos(), QPointF(150, 50));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(sv.scene.itemList()[i]->plainText(), before[i]);
        QCOMPARE(sv.scene.itemList()[0]->textItem()->pos(), label / 2);
        QCOMPARE(sv.scene.focusPoint(), QPointF(160, 120));
        QCOMPARE(sv.scene.focusArea()->rect().center().x(), 160.0);
        // The saved frame still gets the shapes at frame coordinates.
        QImage frame(1280, 960, QImage::Format_RGB32);
        frame.fill(Qt::white);
        // Transparent text keeps the label from painting over the pixel sampled below.
        sv.scene.settings()->setDrawProperty(TextColor, QColor(Qt::transparent));
        sv.scene.renderItems(&frame);
        // The line's y of 20 was halved to 10 and is painted at 10 * 4 = 40. It runs from x 20 to
        // x 220 in the frame, so 120 lies well inside it.
        QCOMPARE(frame.pixel(120, 40), qRgb(0, 0, 0));
    }

    // The camera delivers another frame width while the display keeps its size:
    // no point moves, yet every result is counted in frame pixels.
    void frameWidthChangeRefreshesResults_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QString>("expected");
        const QList<QPointF> circle{{400, 110}, {410, 100}, {400, 90}};
        QTest::newRow("Line") << 1 << QList<QPointF>{{10, 20}, {110, 20}} << "Len = 200px";
        // The frame ratio of 2 doubles lengths and quadruples areas: 100 by 50 units become 200 by
        // 100 px, with an outline of 600 and an area of 20000.
        QTest::newRow("Rect") << 7 << QList<QPointF>{{100, 100}, {200, 150}}
                              << "Wid = 200px\nHei = 100px\nCLen = 600px\nArea = 20000px²";
        QTest::newRow("Cir") << 9 << circle << "R = 20px\nCLen = 125.664px\nArea = 1256.64px²";
        QTest::newRow("Ring") << 10 << circle << "R1 = 20px\nCLen1 = 125.664px\nArea1 = 1256.64px²\n";
        // The parentheses append the fourth point to a copy of the circle; without them it would
        // be streamed into the row as the next column. The point is 50 units from the centre (400,
        // 100), hence 100 px.
        QTest::newRow("LCir") << 12 << (QList<QPointF>(circle) << QPointF(430, 140))
                              << "R = 20px\nCLen = 125.664px\nArea = 1256.64px²\nLen = 100px";
        QTest::newRow("Poly") << 11 << QList<QPointF>{{100, 300}, {200, 300}, {200, 400}, {100, 400}}
                              << "CLen = 800px\nArea = 40000px²";
    }
    void frameWidthChangeRefreshesResults()
    {
        QFETCH(int, type);
        QFETCH(QList<QPointF>, points);
        QFETCH(QString, expected);
        MainScene s;
        s.setSceneRect(0, 0, 640, 480);
        s.fromJson(recordDocument(type, points));
        QCOMPARE(s.itemList().size(), 1);
        Base *b = s.itemList().first();
        // Created after loading, so the spy holds just what the change of frame width sends.
        QSignalSpy updated(&s, &MainScene::itemUpdate);
        s.setDisplayWidth(640, 1280);
        s.rescaleItems();
        QCOMPARE(b->plainText(), expected);
        // The page hears of it and refreshes the row.
        QVERIFY(updated.contains(QVariantList{QVariant::fromValue(b)}));
    }

    void firstLayoutLeavesRatiosFinite()
    {
        MainScene s;  // no scene rectangle yet
        s.setDisplayWidth(800, 1920);
        // With no scene rectangle there is no former width to divide by, and the display ratio
        // stays 1.
        QCOMPARE(s.currentDisplayRatio(), 1.0);
        QCOMPARE(s.currentFrameRatio(), 1920.0 / 800);
        s.setDisplayWidth(0, 1920);
        // A display width of 0 is not taken over: the ratio of 2.4 from the call before remains,
        // where dividing by 0 would have given infinity.
        QCOMPARE(s.currentFrameRatio(), 1920.0 / 800);
    }
};
ZORVAT_TEST(TestProperties)
#include "tst_properties.moc"
