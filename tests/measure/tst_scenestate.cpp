// The drawing state machine driven with real mouse events on a view.
#include "common/types.h"
#include "measure/graphicsconnect.h"
#include "measure/graphicspoint.h"
#include "measure/graphicstext.h"
#include "measurefixture.h"
#include "testregistry.h"

#include <QGraphicsRectItem>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Distinct points, no three on one line (on a parabola).
QPointF spot(int i)
{
    // Spot 0 is (40, 325), spot 5 the lowest on screen at (290, 400), and spot 9 is (490, 352).
    // Neighbours are 50 apart in x, so no two clicks fall on the same place, which the scene would
    // refuse.
    return QPointF(40 + 50 * i, 400 - 3 * (i - 5) * (i - 5));
}
// Gives spots 0 to n - 1, so spot(n) is the next unused one; polygonDoubleClick relies on that for
// its last vertex.
QList<QPointF> spots(int n)
{
    QList<QPointF> pts;
    for (int i = 0; i < n; ++i)
        pts << spot(i);
    return pts;
}
}  // namespace

// Follows a shape from its first click until it is listed, dropped or handed over as a
// calibration. The first click creates the current shape with a fixed point and a floating one;
// moving carries the floating point, and a further click fixes it and adds the next. The last
// click moves the shape from currentShape() to itemList() and sends itemInsert. Later tests cover
// undo, editing, deleting and focus picking on the same scene.
class TestSceneState : public QObject
{
    Q_OBJECT
private slots:
    void clicksPerShape_data()
    {
        // The clicks column is also the number of points the finished shape must have. Type 13 has
        // no row as it makes no shape, and 16 and 17 have none as they end in a calibration
        // instead.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("name");
        QTest::newRow("Line") << 1 << 2 << "Line";
        QTest::newRow("HLine") << 2 << 2 << "HLine";
        QTest::newRow("VLine") << 3 << 2 << "VLine";
        QTest::newRow("Par") << 4 << 3 << "Par";
        QTest::newRow("Ver") << 5 << 3 << "Ver";
        QTest::newRow("Ang") << 6 << 4 << "Ang";
        QTest::newRow("Rect") << 7 << 2 << "Rect";
        QTest::newRow("Arc") << 8 << 3 << "Arc";
        QTest::newRow("Cir") << 9 << 3 << "Cir";
        QTest::newRow("Ring") << 10 << 3 << "Ring";
        // Ten is where a polygon closes by itself; a smaller one needs a double click.
        QTest::newRow("Poly") << 11 << 10 << "Poly";
        QTest::newRow("LCir") << 12 << 4 << "LCir";
        QTest::newRow("TCir") << 14 << 6 << "TCir";
        QTest::newRow("LText") << 15 << 2 << "LText";
    }
    void clicksPerShape()
    {
        QFETCH(int, type);
        QFETCH(int, clicks);
        QFETCH(QString, name);
        SceneView sv;
        QSignalSpy inserted(&sv.scene, &MainScene::itemInsert);
        const QList<QPointF> pts = spots(clicks);
        // Stops one click short, to show that the shape is still in progress and not yet listed
        // before the final click.
        sv.draw(type, pts.mid(0, clicks - 1));
        QVERIFY(sv.scene.currentShape());
        QVERIFY(sv.scene.itemList().isEmpty());
        sv.move(pts.last());
        sv.click(pts.last());
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(sv.scene.itemList().size(), 1);
        QVERIFY(!sv.scene.currentShape());
        Base *b = sv.scene.itemList().first();
        // The signal carries the same object that the list holds, so a receiver can look it up
        // with indexOf.
        QCOMPARE(inserted.first().first().value<Base *>(), b);
        QCOMPARE(b->typeName(), name);
        QCOMPARE(b->typeId(), type);
        // The last click fixed the floating point; no extra point was added.
        QCOMPARE(b->pointCount(), clicks);
        for (int i = 0; i < clicks; ++i) {
            QPointF expected = pts[i];
            // With spots (40, 325) and (90, 352) the horizontal line must end at (90, 325) and the
            // vertical one at (40, 352): the first point fixes the shared coordinate.
            if (type == 2 && i > 0)
                expected.setY(pts[0].y());  // y fixed
            if (type == 3 && i > 0)
                expected.setX(pts[0].x());  // x fixed
            QCOMPARE(b->pointList()[i]->pos(), expected);
        }
        // A text label shows typed text instead of a computed result, so it is left out of this
        // check.
        if (type != 15)
            QVERIFY(!b->plainText().isEmpty());
    }

    void floatingPointFollowsMouse()
    {
        SceneView sv;
        sv.scene.settings()->setTool(1);
        sv.click(QPointF(10, 10));
        Base *b = sv.scene.currentShape();
        // One click already makes two points: the fixed one and the floating one that the next
        // move carries along.
        QCOMPARE(b->pointCount(), 2);
        sv.move(QPointF(40, 50));
        QCOMPARE(b->pointList().last()->pos(), QPointF(40, 50));
        // 30 across and 40 down make 50, and the text is up to date before the second click.
        QCOMPARE(b->plainText(), QStringLiteral("Len = 50px"));
    }

    void clickOnSameSpotIsRefused()
    {
        SceneView sv;
        sv.scene.settings()->setTool(1);
        sv.click(QPointF(100, 100));
        sv.click(QPointF(100, 100));
        QVERIFY(sv.scene.currentShape());
        // A refused click changes nothing: the floating point stays floating, the count stays 2
        // and the line can still be finished elsewhere.
        QCOMPARE(sv.scene.currentShape()->pointCount(), 2);
        QVERIFY(sv.scene.itemList().isEmpty());
        // A circle's third click on its first point is refused as well.
        sv.scene.settings()->setTool(9);
        sv.draw(9, {{100, 100}, {200, 100}});
        sv.move(QPointF(100, 100));
        sv.click(QPointF(100, 100));
        // Two fixed points and the floating one. Had the click been taken, the circle would be
        // complete and there would be no current shape.
        QCOMPARE(sv.scene.currentShape()->pointCount(), 3);
        QVERIFY(sv.scene.itemList().isEmpty());
    }

    void polygonDoubleClick_data()
    {
        QTest::addColumn<int>("singleClicks");
        QTest::addColumn<int>("vertices");  // 0: discarded
        // The double click sets a vertex itself, so the total is the single clicks plus one. One
        // click gives two vertices, which make no polygon, and the shape is dropped; two clicks
        // give a triangle.
        QTest::newRow("one click then double click") << 1 << 0;
        QTest::newRow("triangle") << 2 << 3;
        QTest::newRow("four vertices") << 3 << 4;
    }
    void polygonDoubleClick()
    {
        QFETCH(int, singleClicks);
        QFETCH(int, vertices);
        SceneView sv;
        QSignalSpy inserted(&sv.scene, &MainScene::itemInsert);
        const QList<QPointF> pts = spots(singleClicks);
        sv.draw(11, pts);
        const QPointF last = spot(singleClicks);
        sv.move(last);
        sv.doubleClick(last);
        QVERIFY(!sv.scene.currentShape());
        QCOMPARE(sv.scene.itemList().size(), vertices ? 1 : 0);
        // A dropped polygon must not be announced either, so the signal count follows the list.
        QCOMPARE(inserted.count(), vertices ? 1 : 0);
        if (vertices) {
            Base *b = sv.scene.itemList().first();
            QCOMPARE(b->pointCount(), vertices);
            QCOMPARE(b->pointList().last()->pos(), last);
        }
        // The double click started nothing new.
        sv.move(QPointF(5, 5));
        QVERIFY(!sv.scene.currentShape());
    }

    void polygonFinishesAfterTenPoints()
    {
        SceneView sv;
        const QList<QPointF> pts = spots(9);
        sv.draw(11, pts);
        Base *b = sv.scene.currentShape();
        // Nine fixed points and the floating tenth. The polygon is already complete in its number
        // of points, but stays in progress until the tenth click fixes the last one.
        QCOMPARE(b->pointCount(), 10);
        QVERIFY(b->isComplete());
        // A complete shape ignores further points, which keeps the limit of ten even when addPoint
        // is called directly.
        b->addPoint(QPointF(1, 1));
        QCOMPARE(b->pointCount(), 10);
        sv.move(spot(9));
        sv.click(spot(9));
        QCOMPARE(sv.scene.itemList().size(), 1);
        QCOMPARE(sv.scene.itemList().first()->pointCount(), 10);
    }

    void lineCalibration()
    {
        SceneView sv;
        QSignalSpy cali(&sv.scene, &MainScene::caliOver);
        QSignalSpy inserted(&sv.scene, &MainScene::itemInsert);
        sv.draw(16, {{100, 100}, {400, 500 - 100}});
        QCOMPARE(cali.count(), 1);
        // The signal carries the plain distance in the scene, here 300 times the square root of 2,
        // about 424.26.
        QCOMPARE(cali.first().first().toDouble(), QLineF(100, 100, 400, 400).length());
        // A calibration line serves to deliver its length: it is not announced as a measurement
        // and not listed.
        QCOMPARE(inserted.count(), 0);
        QVERIFY(sv.scene.itemList().isEmpty());
        QVERIFY(!sv.scene.currentShape());
        // Nothing is left in the scene.
        QCOMPARE(sv.scene.items().size(), 0);
    }

    void circleCalibration()
    {
        SceneView sv;
        QSignalSpy cali(&sv.scene, &MainScene::caliOver);
        sv.draw(17, {{100, 120}, {120, 100}, {100, 80}});
        QCOMPARE(cali.count(), 1);
        // The points lie on a circle of radius 20 around (100, 100), and the value sent is the
        // diameter, 40. It comes out of floating-point geometry, hence the fuzzy comparison.
        QVERIFY(qFuzzyCompare(cali.first().first().toDouble(), 40.0));
        QCOMPARE(sv.scene.items().size(), 0);
        // Collinear points define no circle: the length 0, which the dialog
        // refuses with its message, and still no shape left behind.
        sv.draw(17, {{100, 100}, {200, 200}, {300, 300}});
        QCOMPARE(cali.count(), 2);
        QCOMPARE(cali.at(1).first().toDouble(), 0.0);
        QVERIFY(!sv.scene.currentShape());
        QCOMPARE(sv.scene.items().size(), 0);
    }

    // Unit and calibration changed while a line is being drawn: it is finished
    // with the page's current ones, like the lines drawn before it.
    void shapeInProgressTakesCurrentScaleAndUnit()
    {
        SceneView sv;
        sv.scene.settings()->setUnit(UnitMicrometre);
        sv.scene.settings()->setCalibration(5);
        // This line is finished under the first unit and scale, so it has to be converted when
        // they change.
        sv.draw(1, {{100, 100}, {250, 100}});
        sv.scene.settings()->setTool(1);
        // The second line is clicked step by step so that the change of unit and scale falls
        // between its two clicks.
        sv.move({100, 200});
        sv.click({100, 200});
        sv.move({250, 200});
        sv.scene.settings()->setUnit(UnitMillimetre);
        sv.scene.settings()->setCalibration(2);
        sv.click({250, 200});
        QCOMPARE(sv.scene.itemList().size(), 2);
        // 150 px at 2 um per pixel = 300 um = 0.3 mm, for both.
        QCOMPARE(sv.scene.itemList().at(0)->plainText(), QStringLiteral("Len = 0.3mm"));
        QCOMPARE(sv.scene.itemList().at(1)->plainText(), QStringLiteral("Len = 0.3mm"));
    }

    // A shape taken away by undo misses the page's changes meanwhile; back, it
    // shows the unit, scale and frame ratio of the moment, its construction too.
    void shapeBackFromUndoShowsPageValues_data()
    {
        // Unit, scale in um per pixel and frame factor are the values the page has when the shape
        // comes back. Each line row changes one of them from the starting state of um, 1 and 1,
        // or, for pixels, the unit along with the factor.
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("expected");
        const QList<QPointF> line{{100, 100}, {250, 100}};
        const QList<QPointF> ring{{110, 100}, {100, 110}, {90, 100}};  // r 10 px
        // The line is 150 units long: 150 um are 0.15 mm, a scale of 2 makes 300 um, and a frame
        // factor of 2 makes 300 px.
        QTest::newRow("line, unit") << 1 << line << int(UnitMillimetre) << 1.0 << 1.0 << "Len = 0.15mm";
        QTest::newRow("line, scale") << 1 << line << int(UnitMicrometre) << 2.0 << 1.0 << "Len = 300um";
        QTest::newRow("line, frame ratio") << 1 << line << int(UnitPixel) << 1.0 << 2.0 << "Len = 300px";
        // The 2 um ring distance is 1 px at 2 um per pixel.
        QTest::newRow("ring, scale") << 10 << ring << int(UnitMicrometre) << 2.0 << 1.0
                                     << "R1 = 20um\nCLen1 = 125.664um\nArea1 = 1256.64um²\n"
                                        "R2 = 18um\nCLen2 = 113.097um\nArea2 = 1017.88um²\n";
        // In pixels the ring distance does not apply, so the second group of results has to
        // disappear and not just change its unit.
        QTest::newRow("ring, pixels") << 10 << ring << int(UnitPixel) << 1.0 << 1.0
                                      << "R1 = 10px\nCLen1 = 62.8319px\nArea1 = 314.159px²\n";
    }
    void shapeBackFromUndoShowsPageValues()
    {
        QFETCH(int, type);
        QFETCH(QList<QPointF>, points);
        QFETCH(int, unit);
        QFETCH(double, scale);
        QFETCH(double, factor);
        QFETCH(QString, expected);
        SceneView sv;
        sv.scene.settings()->setUnit(UnitMicrometre);
        // The distance is set for the line rows too, where it has no effect.
        sv.scene.settings()->setDrawProperty(RingDistance1, 2.0);
        sv.draw(type, points);
        QCOMPARE(sv.scene.itemList().size(), 1);
        const QString before = sv.scene.itemList().first()->plainText();
        // Undo takes the shape out of the list, so the three changes below find no listed shape to
        // update. The new values have to be applied on redo.
        sv.scene.undoStack()->undo();
        QVERIFY(sv.scene.itemList().isEmpty());
        sv.scene.settings()->setUnit(unit);
        sv.scene.settings()->setCalibration(scale);
        setFrameRatio(sv.scene, factor);
        sv.scene.undoStack()->redo();
        QCOMPARE(sv.scene.itemList().size(), 1);
        // Guards the row itself: if the expected text were the old one, a shape that came back
        // without an update would pass.
        QVERIFY(expected != before);
        QCOMPARE(sv.scene.itemList().first()->plainText(), expected);
    }

    // The live picture's frame factor changes while a circle is drawn.
    void shapeInProgressTakesCurrentFrameFactor()
    {
        SceneView sv;
        sv.scene.settings()->setTool(9);
        // Two points are fixed and the third is left floating, so the frame factor changes while
        // the circle is incomplete.
        for (const QPointF &p : {QPointF(100, 110), QPointF(110, 100)}) {
            sv.move(p);
            sv.click(p);
        }
        sv.move({100, 90});
        // Same display size, a camera twice as wide: 2 frame pixels per scene unit.
        sv.scene.setDisplayWidth(640, 1280);
        // The display width equals the scene's, so no point moves and the final click still lands
        // on the floating point; just the factor for the results goes from 1 to 2.
        sv.scene.rescaleItems();
        sv.click({100, 90});
        QCOMPARE(sv.scene.itemList().size(), 1);
        // r = 10 display px = 20 frame px: 2 pi 20 = 125.664, pi 20^2 = 1256.64.
        QCOMPARE(sv.scene.itemList().at(0)->plainText(),
                 QStringLiteral("R = 20px\nCLen = 125.664px\nArea = 1256.64px²"));
    }

    // A circle tool with its points on one line says so while they are.
    void collinearCirclePointsAreReported()
    {
        SceneView sv;
        QSignalSpy hint(&sv.scene, &MainScene::collinearPoints);
        sv.scene.settings()->setTool(9);
        for (const QPointF &p : {QPointF(100, 100), QPointF(200, 200)}) {
            sv.move(p);
            sv.click(p);
        }
        QCOMPARE(hint.count(), 0);  // the floating point still stands on the second
        sv.move({300, 300});
        // The floating point at (300, 300) is on the line through the two fixed ones, and the
        // signal says so with true.
        QCOMPARE(hint.count(), 1);
        QCOMPARE(hint.last().first().toBool(), true);
        sv.move({300, 250});
        // Leaving the line takes the hint back with false.
        QCOMPARE(hint.count(), 2);
        QCOMPARE(hint.last().first().toBool(), false);
        sv.move({300, 300});
        sv.click({300, 300});  // finished on the line: the hint stays
        QCOMPARE(hint.count(), 3);
        QCOMPARE(hint.last().first().toBool(), true);
        // Dropping the tool withdraws the hint, even though the shape it was about is already
        // finished.
        sv.scene.settings()->setTool(0);
        QCOMPARE(hint.count(), 4);
        QCOMPARE(hint.last().first().toBool(), false);
    }

    void rightClickCancelsThenDropsTool()
    {
        SceneView sv;
        QSignalSpy clear(&sv.scene, &MainScene::clearDrawType);
        sv.draw(9, {{100, 100}, {200, 100}});
        QVERIFY(sv.scene.currentShape());
        // The first right click is used up by the shape in progress: it goes, but clearDrawType is
        // not sent, so the tool stays. With nothing left to cancel, the second one asks for the
        // tool to be dropped.
        sv.click(QPointF(150, 150), Qt::RightButton);
        QVERIFY(!sv.scene.currentShape());
        QCOMPARE(clear.count(), 0);
        QCOMPARE(sv.scene.items().size(), 0);
        sv.click(QPointF(150, 150), Qt::RightButton);
        QCOMPARE(clear.count(), 1);
    }

    void toolChangeDropsShapeInProgress()
    {
        SceneView sv;
        sv.draw(1, {{100, 100}});
        QVERIFY(sv.scene.currentShape());
        sv.scene.settings()->setTool(1);  // same tool: kept
        QVERIFY(sv.scene.currentShape());
        // Another tool cannot go on with the points of a line, so the line is removed together
        // with its items.
        sv.scene.settings()->setTool(9);
        QVERIFY(!sv.scene.currentShape());
        QCOMPARE(sv.scene.items().size(), 0);
    }

    void toolWithoutShapeDoesNothing()
    {
        SceneView sv;
        // Type 13 is a gap in the type codes: clicks with it must leave neither a current shape
        // nor stray items.
        sv.draw(13, {{100, 100}, {200, 200}, {300, 100}});
        QVERIFY(!sv.scene.currentShape());
        QCOMPARE(sv.scene.items().size(), 0);
    }

    void textLabelAsksForText()
    {
        SceneView sv;
        QStringList order;
        connect(&sv.scene, &MainScene::itemInsert, this, [&](Base *) { order << "insert"; });
        connect(&sv.scene, &MainScene::ltextEdit, this, [&] { order << "edit"; });
        sv.draw(15, {{100, 100}, {200, 200}});
        // The order matters: setLastText writes to the last shape in the list, so the label must
        // be inserted before its text is asked for.
        QCOMPARE(order, QStringList({"insert", "edit"}));
        sv.scene.setLastText(QStringLiteral("burr"));
        QCOMPARE(sv.scene.itemList().last()->plainText(), QStringLiteral("burr"));
        QCOMPARE(QString::fromUtf8(sv.scene.toJson()).contains("\"text\":\"burr\""), true);
    }

    void editTextInPlace()
    {
        SceneView sv;
        sv.draw(15, {{100, 100}, {300, 100}});
        // With a tool selected a double click would draw, so the tool is put away before the label
        // is edited.
        sv.scene.settings()->setTool(0);
        sv.paint();
        GraphicsText *label = sv.scene.itemList().first()->textItem();
        const QPointF inside = label->sceneBoundingRect().center();
        sv.doubleClick(inside);
        QCOMPARE(label->textInteractionFlags(), Qt::TextEditorInteraction);
        // Losing the focus ends the editing. A text of blanks would leave a label that cannot be
        // seen or hit, so it is replaced by "...".
        label->setPlainText(QStringLiteral("   "));
        label->clearFocus();
        QCOMPARE(label->textInteractionFlags(), Qt::NoTextInteraction);
        QCOMPARE(label->toPlainText(), QStringLiteral("..."));
        // A text typed in place is the measurement's text: told, undoable, saved.
        QSignalSpy updated(&sv.scene, &MainScene::itemUpdate);
        // Counted after the first edit, so the comparison below covers the second one alone: one
        // text typed in place is one undo step.
        const int steps = sv.scene.undoStack()->count();
        sv.doubleClick(inside);
        label->setPlainText(QStringLiteral("crack"));
        label->clearFocus();
        QCOMPARE(sv.scene.itemList().first()->plainText(), QStringLiteral("crack"));
        QVERIFY(updated.count() >= 1);
        QCOMPARE(sv.scene.undoStack()->count(), steps + 1);
        QVERIFY(sv.scene.toJson().contains("\"text\":\"crack\""));
        // Undo goes back to the text before this edit, the "..." left by the blank one.
        sv.scene.undoStack()->undo();
        QCOMPARE(label->toPlainText(), QStringLiteral("..."));
    }

    // Esc drops the shape half drawn; the tool stays chosen for the next one.
    void cancelDrawingDropsTheShapeInProgress()
    {
        SceneView sv;
        // Three single clicks leave the polygon open, as it would need a double click or ten
        // points to end.
        sv.draw(ShapePoly, {{100, 100}, {200, 100}, {200, 200}});
        QVERIFY(sv.scene.currentShape());
        sv.scene.cancelDrawing();
        QVERIFY(!sv.scene.currentShape());
        QVERIFY(sv.scene.itemList().isEmpty());
        // Unlike setTool(0), cancelling keeps the draw type.
        QCOMPARE(sv.scene.currentDrawType(), int(ShapePoly));
        // A new shape drawn afterwards is finished and listed alone, so nothing of the cancelled
        // polygon is left in the way.
        sv.draw(ShapeLine, {{10, 10}, {60, 10}});
        QCOMPARE(sv.scene.itemList().size(), 1);
    }

    // The angle's second line may start on the first line's end: its vertex.
    void angleLinesMayShareTheirVertex()
    {
        SceneView sv;
        // The second and third clicks are on the same spot. It ends the first line and starts the
        // second, so the repeated place is accepted here; the lines run right and down from it, at
        // 90 degrees.
        sv.draw(ShapeAng, {{100, 100}, {200, 100}, {200, 100}, {200, 200}});
        QCOMPARE(sv.scene.itemList().size(), 1);
        QCOMPARE(sv.scene.itemList().first()->plainText(), QStringLiteral("Ang = 90\u00b0"));
        // A line of one point is still refused.
        sv.draw(ShapeAng, {{300, 300}, {300, 300}});
        // The first click made two points. Had the second been accepted, a third would have been
        // added.
        QCOMPARE(sv.scene.currentShape()->pointCount(), 2);
    }

    void emptyListIgnoresLastText()
    {
        SceneView sv;
        // There is no last shape to take the text, so the call must return without touching the
        // list.
        sv.scene.setLastText(QStringLiteral("x"));
        QVERIFY(sv.scene.itemList().isEmpty());
    }

    void doubleClickOnItemAsksForProperties()
    {
        SceneView sv;
        QSignalSpy props(&sv.scene, &MainScene::changeProperty);
        sv.draw(1, {{100, 100}, {300, 100}});
        sv.scene.settings()->setTool(0);
        sv.paint();
        // The middle of the line, away from both end points and their handles.
        sv.doubleClick(QPointF(200, 100));
        QCOMPARE(props.count(), 1);
        GraphicsConnect *item = sv.scene.itemList().first()->graphicsItem();
        // The signal carries an untyped pointer, so a receiver must cast it back to the type it
        // was sent as. Here it has to be the address of the shape's GraphicsConnect item.
        QCOMPARE(props.first().first().value<void *>(), static_cast<void *>(item));
        // Empty space: nothing selected, nothing asked.
        sv.doubleClick(QPointF(200, 300));
        QCOMPARE(props.count(), 1);
    }

    void doubleClickOnCrosshairLine()
    {
        // Any item of the crosshair-line type is handed on as it is.
        struct CrossLine : QGraphicsLineItem {
            using QGraphicsLineItem::QGraphicsLineItem;
            // The scene tells a crosshair line by this type number, not by its C++ class, which is
            // why a local stand-alone item can be used.
            int type() const override { return QGraphicsItem::UserType + 4; }
        };
        SceneView sv;
        QSignalSpy cross(&sv.scene, &MainScene::crossStatusChanged);
        QSignalSpy props(&sv.scene, &MainScene::changeProperty);
        auto *line = new CrossLine(0, 0, 640, 0);
        line->setPen(QPen(Qt::red, 3));
        line->setFlag(QGraphicsItem::ItemIsSelectable);
        line->setPos(0, 200);
        // The scene takes ownership of the item, so it is not deleted here.
        sv.scene.addItem(line);
        sv.doubleClick(QPointF(300, 200));
        QCOMPARE(cross.count(), 1);
        // Converted to QGraphicsItem * before void *, as the address compared is that of the base
        // class.
        QCOMPARE(cross.first().first().value<void *>(), static_cast<void *>(static_cast<QGraphicsItem *>(line)));
        QCOMPARE(props.count(), 0);
        // While a tool is selected a double click draws, it does not edit.
        sv.scene.settings()->setTool(1);
        sv.doubleClick(QPointF(300, 200));
        QCOMPARE(cross.count(), 1);
    }

    void wheelIsLeftToThePage()
    {
        MainScene scene;
        scene.setSceneRect(0, 0, 2000, 2000);  // larger than the view: it could scroll
        GraphicsView view;
        view.setScene(&scene);
        view.resize(640, 480);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int before = view.verticalScrollBar()->value();
        // One notch downwards, which an ordinary QGraphicsView of this size would turn into
        // scrolling.
        QWheelEvent e(QPointF(100, 100), view.viewport()->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers at once and leaves the event with the caller, so its accepted state
        // can be read right after.
        QApplication::sendEvent(view.viewport(), &e);
        // Unaccepted, so Qt hands it on to the page; the view neither scrolls nor zooms.
        QVERIFY(!e.isAccepted());
        QCOMPARE(view.verticalScrollBar()->value(), before);
        QCOMPARE(view.transform(), QTransform());
    }

    void deleteAndClear()
    {
        SceneView sv;
        sv.draw(1, {{100, 100}, {300, 100}});
        sv.draw(9, {{100, 210}, {110, 200}, {100, 190}});
        sv.draw(7, {{400, 400}, {450, 450}});
        QCOMPARE(sv.scene.itemList().size(), 3);
        // Taken from the middle of the list, so that removal has to close the gap between its
        // neighbours.
        Base *cir = sv.scene.itemList()[1];
        QCOMPARE(sv.scene.indexOf(cir), 1);
        sv.scene.removeShapes({cir});
        // -1 stands for a shape that is not in the list; the pointer serves here just as a key for
        // the search.
        QCOMPARE(sv.scene.indexOf(cir), -1);
        QCOMPARE(sv.scene.itemList().size(), 2);
        // What the page no longer lists cannot go twice.
        sv.scene.removeShapes({cir});
        sv.scene.removeShapes({});
        QCOMPARE(sv.scene.itemList().size(), 2);
        sv.scene.clearItems();
        QVERIFY(sv.scene.itemList().isEmpty());
        // Points, labels and outlines must leave the scene along with the shapes, not just the
        // list entries.
        QCOMPARE(sv.scene.items().size(), 0);
    }

    void calibrationAndUnitReachFinishedShapes()
    {
        SceneView sv;
        sv.draw(1, {{10, 10}, {310, 410}});
        sv.draw(6, {{100, 100}, {200, 100}, {300, 300}, {300, 200}});
        QSignalSpy updated(&sv.scene, &MainScene::itemUpdate);
        sv.scene.settings()->setUnit(4);
        // One itemUpdate for each of the two finished shapes, the angle included, although its
        // text does not depend on the unit.
        QCOMPARE(updated.count(), 2);
        sv.scene.settings()->setCalibration(2.0);
        QCOMPARE(sv.scene.calibration(), 2.0);
        // 300 across and 400 down make 500 px, at 2 um per pixel 1000 um.
        QCOMPARE(sv.scene.itemList()[0]->plainText(), QStringLiteral("Len = 1000um"));
        QCOMPARE(sv.scene.itemList()[1]->plainText(), QStringLiteral("Ang = 90\u00b0"));
        // An angle keeps its own unit code; the page's unit 4 does not replace it.
        QCOMPARE(sv.scene.itemList()[1]->unitCode(), 2);
        // New shapes take the scene's unit and scale.
        sv.draw(1, {{10, 10}, {13, 14}});
        QCOMPARE(sv.scene.itemList()[2]->plainText(), QStringLiteral("Len = 10um"));
    }

    void focusAreaPicking()
    {
        SceneView sv(1700, 1500);
        sv.view.resize(850, 750);
        // At half size the whole scene of 1700 by 1500 fits into the view of 850 by 750, so clicks
        // near its borders can be reached.
        sv.view.scale(0.5, 0.5);
        QSignalSpy blink(&sv.scene, &MainScene::blinkArea);
        sv.scene.settings()->setTool(1);
        sv.scene.setFocusAreaMode(true, false, true);
        sv.click(QPointF(150, 1450));
        QCOMPARE(blink.count(), 1);
        // The small area splits each side into 15 parts, counted from 1. In x a part is 113.3
        // wide, so 150 is in part 2; in y it is 100 high, so 1450 is in part 15.
        QCOMPARE(blink.first()[0].toInt(), 2);
        QCOMPARE(blink.first()[1].toInt(), 15);
        QVERIFY(!sv.scene.currentShape());  // nothing drawn
        QGraphicsRectItem *r = sv.scene.focusArea();
        QVERIFY(r);
        // The rectangle is half a unit larger than its part, yet its lower edge must stay on the
        // scene's border.
        QCOMPARE(r->rect().height(), 1500.0 / 15 + 0.5);
        QCOMPARE(r->rect().bottom(), 1500.0);
        // A large area near the right edge ends at the border.
        sv.scene.setFocusAreaMode(true, true, true);
        sv.click(QPointF(1690, 700));
        QCOMPARE(sv.scene.focusArea()->rect().right(), 1700.0);
        // The large area is a fifth of each side, 340 plus the half unit. Centred on x 1690 it
        // would reach past 1700, so it is held at the border with its full width.
        QCOMPARE(sv.scene.focusArea()->rect().width(), 1700.0 / 5 + 0.5);
        // Switching the mode off also removes the rectangle.
        sv.scene.setFocusAreaMode(false, true, false);
        QVERIFY(!sv.scene.focusArea());
        // Clicking draws again once picking is off.
        sv.click(QPointF(100, 100));
        // The line tool set at the start was kept all through the picking, so this click begins a
        // line.
        QVERIFY(sv.scene.currentShape());
    }
};
ZORVAT_TEST(TestSceneState)
#include "tst_scenestate.moc"
