// Editing finished shapes: handle and whole-shape drags, constraints, clamping,
// hit areas and labels that follow their anchors.
#include "measure/graphicsconnect.h"
#include "measure/graphicsline.h"
#include "measure/graphicspoint.h"
#include "measure/graphicstext.h"
#include "measurefixture.h"
#include "testregistry.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

// Feeds mouse input to finished shapes through a SceneView and compares handles, labels and result
// text with worked-out values. The usual course is to draw a shape, switch to tool 0, repaint,
// drag, then read the shape back. Qt Test runs a slot once for each row added by the slot of the
// same name ending in _data, so the column names there must match the QFETCH names.
class TestDrag : public QObject
{
    Q_OBJECT
private:
    // Press on `from`, drag to `to` with the left button held, release there.
    static void dragWithMouse(SceneView &sv, const QPointF &from, const QPointF &to)
    {
        sv.press(from);
        const int steps = 4;
        // Four equal moves make the drag add up over several events: from (200, 100) to (250, 150)
        // they land at (212.5, 112.5), (225, 125), (237.5, 137.5) and on the target itself.
        for (int i = 1; i <= steps; ++i)
            sv.drag(from + (to - from) * i / steps);
        sv.release(to);
        sv.paint();
    }
    // Goes back to tool 0 after drawing so that the next press grabs a shape and does not start a
    // new one. The result is the last entry of the item list, so the points given must be enough
    // to finish the shape; type 11 needs a closing double click and is drawn without this helper.
    static Base *drawn(SceneView &sv, int type, const QList<QPointF> &pts)
    {
        sv.draw(type, pts);
        sv.scene.settings()->setTool(0);
        sv.paint();
        return sv.scene.itemList().last();
    }

private slots:
    // `moved` is `by` cut down, axis by axis, to what the 640 x 480 scene leaves free. In the
    // bottom right row the far end (630, 470) leaves 640 - 630 = 10 and 480 - 470 = 10 of the 30
    // asked for.
    void wholeShapeStopsAtEdge_data()
    {
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<QPointF>("by");
        QTest::addColumn<QPointF>("moved");
        QTest::newRow("left edge") << QPointF(5, 100) << QPointF(105, 100) << QPointF(-20, 0) << QPointF(-5, 0);
        QTest::newRow("both ends at the edge")
            << QPointF(5, 100) << QPointF(5, 200) << QPointF(-20, 0) << QPointF(-5, 0);
        QTest::newRow("bottom right") << QPointF(600, 300) << QPointF(630, 470) << QPointF(30, 30) << QPointF(10, 10);
        QTest::newRow("inside") << QPointF(100, 100) << QPointF(200, 150) << QPointF(20, -30) << QPointF(20, -30);
    }
    void wholeShapeStopsAtEdge()
    {
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(QPointF, by);
        QFETCH(QPointF, moved);
        SceneView sv;
        Base *line = drawn(sv, 1, {a, b});
        // The middle of the line is clear of both end handles, so the press takes the whole shape
        // and not one end.
        const QPointF grip = (a + b) / 2;
        dragWithMouse(sv, grip, grip + by);
        QVERIFY(line->graphicsItem()->isSelected());
        const QList<GraphicsPoint *> handles = line->pointList();
        QCOMPARE(handles[0]->pos(), a + moved);
        QCOMPARE(handles[1]->pos(), b + moved);
        // A shift must not change the length. Clamping the ends one by one would: x = 5 and x =
        // 105 moved by -20 would become 0 and 85, a length of 85 instead of 100.
        QCOMPARE(line->plainText(), QStringLiteral("Len = %1px").arg(QLineF(a, b).length()));
    }

    // Two selected lines dragged against the right edge: the one nearer the
    // edge can go 20 further, so both go 20, and the gap between them stays.
    void selectionStopsTogetherAtEdge_data()
    {
        QTest::addColumn<QPointF>("by");
        QTest::addColumn<QPointF>("moved");
        QTest::newRow("right edge") << QPointF(200, 0) << QPointF(20, 0);
        // The limit holds per axis: downwards the line at y = 300 has 480 - 300 = 180 left and the
        // one at y = 100 has 380, so both move 180.
        QTest::newRow("bottom right") << QPointF(200, 400) << QPointF(20, 180);
        QTest::newRow("inside") << QPointF(10, -30) << QPointF(10, -30);
    }
    void selectionStopsTogetherAtEdge()
    {
        QFETCH(QPointF, by);
        QFETCH(QPointF, moved);
        SceneView sv;  // 640 x 480
        Base *nearEdge = drawn(sv, 1, {{560, 300}, {620, 300}});
        Base *inside = drawn(sv, 1, {{100, 100}, {200, 100}});
        const QPointF gripA(590, 300), gripB(150, 100);
        sv.click(gripA);
        // Control adds the second line to the selection; a plain click would replace the first.
        QTest::mouseClick(sv.view.viewport(), Qt::LeftButton, Qt::ControlModifier, sv.at(gripB));
        QVERIFY(nearEdge->graphicsItem()->isSelected());
        QVERIFY(inside->graphicsItem()->isSelected());
        // The drag starts on the line far from the edge, so the limit has to come from the other
        // selected line, not from the one under the mouse.
        dragWithMouse(sv, gripB, gripB + by);
        QCOMPARE(nearEdge->pointList()[0]->pos(), QPointF(560, 300) + moved);
        QCOMPARE(nearEdge->pointList()[1]->pos(), QPointF(620, 300) + moved);
        QCOMPARE(inside->pointList()[0]->pos(), QPointF(100, 100) + moved);
        QCOMPARE(inside->pointList()[1]->pos(), QPointF(200, 100) + moved);
    }

    // A selected measurement shows it: its handles and its label are drawn
    // in the selection colour, whichever part was clicked.
    void selectedMeasurementIsHighlighted()
    {
        SceneView sv;
        Base *line = drawn(sv, 1, {{100, 100}, {300, 100}});
        Base *other = drawn(sv, 1, {{100, 300}, {300, 300}});
        auto *item = line->graphicsItem();
        QVERIFY(!item->isHighlighted());
        const QImage before = sv.view.grab().toImage();
        sv.click(QPointF(200, 100));
        QVERIFY(item->isSelected());
        QVERIFY(item->isHighlighted());
        QVERIFY(!other->graphicsItem()->isHighlighted());
        sv.paint();
        const QImage after = sv.view.grab().toImage();
        const QColor mark = GraphicsConnect::highlightColor();
        // One matching pixel is enough, strong in blue and weak in red: (0, 100, 200) counts,
        // while white fails on red and black on blue. The rectangle must lie inside the image.
        auto tinted = [&mark](const QImage &img, const QRect &r) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (QColor(img.pixel(x, y)).blue() > 150 && QColor(img.pixel(x, y)).red() < 100)
                        return true;
            Q_UNUSED(mark);
            return false;
        };
        // A square of 15 x 15 pixels around the right end. The click went to the middle of the
        // line, so a tint here shows that the highlight reaches parts that were not clicked.
        const QRect handle = QRect(sv.at(QPointF(300, 100)), QSize(1, 1)).adjusted(-7, -7, 7, 7);
        QVERIFY(!tinted(before, handle));
        QVERIFY(tinted(after, handle));
        const QRect label = sv.view.mapFromScene(line->textItem()->sceneBoundingRect()).boundingRect();
        QVERIFY(tinted(after, label));
        // A click on empty ground ends it; clicking a handle brings it back.
        sv.click(QPointF(500, 200));
        QVERIFY(!item->isHighlighted());
        sv.click(QPointF(100, 100));
        QVERIFY(line->pointList()[0]->isSelected());
        QVERIFY(item->isHighlighted());
    }

    // An HLine handle keeps its y and a VLine handle its x, whatever the mouse does on that axis;
    // the free axis is clamped to the scene. The last row combines both: (-40, 300) gives x = 0
    // from the clamp and y = 100 from the constraint.
    void handleConstraintsAndClamping_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPointF>("expected");
        // Handle 1 of a shape from (100, 100) to (300, 200) (HLine: (300, 100); VLine: (100, 200)).
        QTest::newRow("HLine moves only horizontally") << 2 << QPointF(350, 260) << QPointF(350, 100);
        QTest::newRow("VLine moves only vertically") << 3 << QPointF(160, 260) << QPointF(100, 260);
        QTest::newRow("Line beyond the right edge") << 1 << QPointF(700, 250) << QPointF(640, 250);
        QTest::newRow("Line beyond the bottom") << 1 << QPointF(300, 520) << QPointF(300, 480);
        QTest::newRow("HLine beyond the left edge") << 2 << QPointF(-40, 300) << QPointF(0, 100);
    }
    void handleConstraintsAndClamping()
    {
        QFETCH(int, type);
        QFETCH(QPointF, to);
        QFETCH(QPointF, expected);
        SceneView sv;
        Base *b = drawn(sv, type, {{100, 100}, {300, 200}});
        GraphicsPoint *h = b->pointList()[1];
        QSignalSpy updated(&sv.scene, &MainScene::itemUpdate);
        // The view clips mouse positions to nothing; drive the drag in scene terms.
        sv.press(h->pos());
        QVERIFY(h->isSelected());
        // One move straight to the target, without dragWithMouse, because that helper ends with a
        // paint and would hide a late update.
        sv.drag(to);
        sv.release(to);
        QCOMPARE(h->pos(), expected);
        // The shape and its result followed at once, before any repaint.
        QVERIFY(updated.count() > 0);
        QCOMPARE(b->plainText(), QStringLiteral("Len = %1px").arg(QLineF(b->pointList()[0]->pos(), expected).length()));
    }

    // The label sits at its anchor plus the offset the user dragged it by. The anchor is the
    // middle of the line: (200, 100) at first, and (250, 200) once the right end has gone to (400,
    // 300). With the offset (30, 40) the label must end at (280, 240).
    void labelKeepsUserOffset()
    {
        SceneView sv;
        Base *b = drawn(sv, 1, {{100, 100}, {300, 100}});
        GraphicsText *label = b->textItem();
        QCOMPARE(label->pos(), QPointF(200, 100));
        const QPointF grip = label->sceneBoundingRect().center();
        dragWithMouse(sv, grip, grip + QPointF(30, 40));
        QCOMPARE(label->pos(), QPointF(230, 140));
        sv.click(QPointF(500, 400));  // deselect
        // Editing the shape moves the label with its anchor, offset kept.
        dragWithMouse(sv, QPointF(300, 100), QPointF(400, 300));
        sv.paint();
        QCOMPARE(label->pos(), QPointF(250, 200) + QPointF(30, 40));
    }

    // A label moved by the mouse is one step back: undo puts it where it was,
    // with the offset it had, so that editing the shape afterwards keeps it there.
    void labelDragIsUndoable()
    {
        SceneView sv;
        Base *b = drawn(sv, 1, {{100, 100}, {300, 100}});
        GraphicsText *label = b->textItem();
        QUndoStack *undo = sv.scene.undoStack();
        const int steps = undo->count();
        QSignalSpy edited(&sv.scene, &MainScene::shapesEdited);
        const QPointF grip = label->sceneBoundingRect().center();
        dragWithMouse(sv, grip, grip + QPointF(30, 40));
        QCOMPARE(label->pos(), QPointF(230, 140));
        // The four mouse moves of one drag must give a single undo step and a single shapesEdited
        // signal.
        QCOMPARE(undo->count(), steps + 1);
        QCOMPARE(edited.count(), 1);
        undo->undo();
        sv.paint();
        QCOMPARE(label->pos(), QPointF(200, 100));
        // The offset is checked apart from the position, because a left-over offset would not show
        // until the shape is next edited.
        QCOMPARE(label->offsetValue(), QPointF());
        undo->redo();
        sv.paint();
        QCOMPARE(label->pos(), QPointF(230, 140));
        // Undone again so that the edit below starts from a zero offset: the label has to land on
        // the bare anchor ((100 + 400) / 2, (100 + 300) / 2) = (250, 200).
        undo->undo();
        sv.click(QPointF(500, 400));  // deselect
        dragWithMouse(sv, QPointF(300, 100), QPointF(400, 300));
        sv.paint();
        QCOMPARE(label->pos(), QPointF(250, 200));
        // A click on the label that moves nothing adds no step.
        const int now = undo->count();
        sv.click(label->sceneBoundingRect().center());
        QCOMPARE(undo->count(), now);
    }

    // The grip lies on the outline, and the test moves it 20 to the right to miss the handles. For
    // the circle with centre (200, 200) and radius 100, the point (220, 100) is about 101.98 from
    // the centre, so it still falls within the 2 px that a stroke of width 4 reaches.
    void handlesFollowDraggedShape_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QPointF>("grip");
        QTest::newRow("Par") << 4 << QList<QPointF>{{100, 100}, {300, 100}, {250, 150}} << QPointF(200, 100);
        QTest::newRow("Ver") << 5 << QList<QPointF>{{100, 100}, {300, 100}, {250, 150}} << QPointF(200, 100);
        QTest::newRow("Ang") << 6 << QList<QPointF>{{100, 100}, {300, 100}, {100, 200}, {300, 300}}
                             << QPointF(200, 100);
        QTest::newRow("Rect") << 7 << QList<QPointF>{{100, 100}, {300, 200}} << QPointF(200, 100);
        QTest::newRow("Cir") << 9 << QList<QPointF>{{200, 100}, {300, 200}, {200, 300}} << QPointF(200, 100);
        QTest::newRow("Poly") << 11 << QList<QPointF>{{100, 100}, {300, 100}, {300, 300}, {200, 350}}
                              << QPointF(200, 100);
    }
    void handlesFollowDraggedShape()
    {
        QFETCH(int, type);
        QFETCH(QList<QPointF>, points);
        QFETCH(QPointF, grip);
        SceneView sv;
        sv.draw(type, points);
        // The polygon is ended by a double click on its last point; the other types here finish
        // with their last point.
        if (type == 11)
            sv.doubleClick(points.last());
        sv.scene.settings()->setTool(0);
        sv.paint();
        Base *b = sv.scene.itemList().last();
        const QString before = b->plainText();
        // Keep the grip off any handle.
        const QPointF start = grip + QPointF(20, 0);
        dragWithMouse(sv, start, start + QPointF(30, 40));
        QVERIFY(b->graphicsItem()->isSelected());
        for (int i = 0; i < points.size(); ++i)
            QCOMPARE(b->pointList()[i]->pos(), points[i] + QPointF(30, 40));
        QCOMPARE(b->plainText(), before);
    }

    // The stroke reaches half its width to either side of the outline. Pen width 1 gives 4, so 1.9
    // hits and 2.2 misses; pen width 3 gives 6, so 2.9 hits and 3.2 misses. The last row shows
    // that the inside of the circle does not belong to the hit area.
    void hitAreaIsTheStroke_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("off");
        QTest::addColumn<bool>("hit");
        // Stroke width: pen width + 3 above 1, else 4.
        QTest::newRow("width 1 inside stroke") << 1 << 1.9 << true;
        QTest::newRow("width 1 outside stroke") << 1 << 2.2 << false;
        QTest::newRow("width 3 inside stroke") << 3 << 2.9 << true;
        QTest::newRow("width 3 outside stroke") << 3 << 3.2 << false;
        QTest::newRow("centre of the circle") << 3 << 100.0 << false;
    }
    void hitAreaIsTheStroke()
    {
        QFETCH(int, width);
        QFETCH(double, off);
        QFETCH(bool, hit);
        MainScene scene;
        scene.setSceneRect(0, 0, 640, 480);
        scene.settings()->setDrawProperty(LineWidth, width);
        Base *b = buildShape(scene, 9, {{300, 100}, {400, 200}, {300, 300}});  // centre (300, 200), r 100
        GraphicsConnect *item = b->graphicsItem();
        // Just inside the outline at the top of the circle.
        QCOMPARE(item->contains(item->mapFromScene(QPointF(300, 100 + off))), hit);
        delete b;
    }

    // Recomputing or painting a shape that did not change must not emit itemUpdate. The spy is
    // connected after drawing, so the signals of drawing are not counted.
    void unchangedItemIsSilent()
    {
        SceneView sv;
        Base *b = drawn(sv, 1, {{100, 100}, {300, 100}});
        Base *c = drawn(sv, 9, {{300, 300}, {350, 350}, {300, 400}});
        QSignalSpy updated(&sv.scene, &MainScene::itemUpdate);
        b->graphicsItem()->updateGeometry();
        c->graphicsItem()->updateGeometry();
        sv.paint();
        QCOMPARE(updated.count(), 0);
    }

    void lockedShapeCannotBeDragged()
    {
        SceneView sv;
        Base *b = drawn(sv, 1, {{100, 100}, {300, 100}});
        // Locking the line item must hold for its parts too, so the end handle, the middle of the
        // line and the label are dragged in turn.
        b->graphicsItem()->setMovable(false);
        QVERIFY(!b->graphicsItem()->isMovable());
        dragWithMouse(sv, QPointF(300, 100), QPointF(350, 150));
        dragWithMouse(sv, QPointF(200, 100), QPointF(250, 150));
        QCOMPARE(b->pointList()[0]->pos(), QPointF(100, 100));
        QCOMPARE(b->pointList()[1]->pos(), QPointF(300, 100));
        const QPointF labelPos = b->textItem()->pos();
        const QPointF grip = b->textItem()->sceneBoundingRect().center();
        dragWithMouse(sv, grip, grip + QPointF(30, 30));
        QCOMPARE(b->textItem()->pos(), labelPos);
    }

    // Three points on one straight line define no circle, so there is no outline and no result.
    // The label is then parked at (0, -500), above the scene, with empty text.
    void emptyPathPlacesNoLabel()
    {
        SceneView sv;
        sv.draw(9, {{100, 100}, {200, 200}, {300, 300}});
        sv.scene.settings()->setTool(0);
        sv.paint();
        Base *b = sv.scene.itemList().last();
        QCOMPARE(b->textItem()->pos(), QPointF(0, -500));
        QCOMPARE(b->plainText(), QString());
        // Drag a handle off the line: the circle and its label come back.
        dragWithMouse(sv, QPointF(200, 200), QPointF(100, 300));
        // With the middle handle at (100, 300) the three points form a right angle there, which
        // gives a circle with centre (200, 200) and a radius of about 141.4.
        QVERIFY(b->plainText().startsWith("R = "));
        QVERIFY(b->textItem()->pos().y() >= 0);
    }
};
ZORVAT_TEST(TestDrag)
#include "tst_drag.moc"
