// The measurement document: records written by the scene and read back.
#include "everyshape.h"
#include "measure/graphicspoint.h"
#include "measure/graphicstext.h"
#include "measurefixture.h"
#include "testregistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Lists the handle positions in pointList order, so comparing two results checks their number,
// order and coordinates at once.
QList<QPointF> positions(Base *b)
{
    QList<QPointF> out;
    for (GraphicsPoint *p : b->pointList())
        out << p->pos();
    return out;
}
}  // namespace

class TestJson : public QObject
{
    Q_OBJECT
private slots:
    // Draws every shape in one scene, writes it, reads the document into a second scene and
    // compares the two by index. The order of records therefore has to be kept as well as their
    // content.
    void roundTripEveryType()
    {
        SceneView sv(1000, 1000);
        MainScene &a = sv.scene;
        const auto shapes = oneOfEveryShape();
        for (const auto &s : shapes) {
            // Type 11 is finished by a double click. All points but the last go to draw, then the
            // pointer moves to the last one and double-clicks there.
            if (s.first == 11) {
                sv.draw(11, s.second.mid(0, s.second.size() - 1));
                sv.move(s.second.last());
                sv.doubleClick(s.second.last());
            } else {
                sv.draw(s.first, s.second);
            }
        }
        // The loop below indexes both lists by this size, so a gesture that made no shape has to
        // stop the test here.
        QCOMPARE(a.itemList().size(), shapes.size());
        a.setLastText(QStringLiteral("pit 3"));
        const QByteArray doc = a.toJson();
        QVERIFY(!doc.contains('\n'));  // compact form

        MainScene b;
        // Reading limits points to the scene rectangle, as lineRecord shows. A smaller rectangle
        // could shift handles and break the position comparison.
        b.setSceneRect(0, 0, 1000, 1000);
        // A tool chosen before reading shows that fromJson makes shapes of other types without
        // changing the selection.
        b.settings()->setTool(7);
        QSignalSpy inserted(&b, &MainScene::itemInsert);
        b.fromJson(doc);
        QCOMPARE(b.currentDrawType(), 7);
        // The count is checked without running an event loop, so each record's itemInsert must
        // have been emitted before fromJson returns.
        QCOMPARE(inserted.count(), shapes.size());
        QCOMPARE(b.itemList().size(), shapes.size());
        for (int i = 0; i < shapes.size(); ++i) {
            Base *x = a.itemList()[i];
            Base *y = b.itemList()[i];
            QCOMPARE(y->typeId(), x->typeId());
            QCOMPARE(positions(y), positions(x));
            QCOMPARE(y->plainText(), x->plainText());
        }
        // Writing the restored scene must give the same bytes, which also covers record fields
        // that the getters above don't compare.
        QCOMPARE(b.toJson(), doc);
    }

    void lineRecord_data()
    {
        QTest::addColumn<QRectF>("picture");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<QPointF>("placed");
        QTest::addColumn<QString>("label");
        QTest::newRow("picture") << QRectF(0, 0, 640, 480) << QPointF(110, 20) << QPointF(110, 20) << "Len = 100px";
        // The end is pulled back from x = 700 to the edge at 640, and the length follows the
        // placed handle: 640 - 10 = 630.
        QTest::newRow("end beyond the picture")
            << QRectF(0, 0, 640, 480) << QPointF(700, 20) << QPointF(640, 20) << "Len = 630px";
        // Read before the page has laid out its picture: the points land as written.
        QTest::newRow("no scene rectangle yet") << QRectF() << QPointF(110, 20) << QPointF(110, 20) << "Len = 100px";
        // Without a rectangle there is no edge to stop at, so the full 700 - 10 = 690 is kept.
        QTest::newRow("no scene rectangle, far end")
            << QRectF() << QPointF(700, 20) << QPointF(700, 20) << "Len = 690px";
    }
    void lineRecord()
    {
        QFETCH(QRectF, picture);
        QFETCH(QPointF, end);
        QFETCH(QPointF, placed);
        QFETCH(QString, label);
        MainScene s;
        s.settings()->setCalibration(1.0);
        s.settings()->setUnit(1);
        // A null rectangle stands for a page without a picture, so the scene is left as
        // constructed.
        if (!picture.isNull())
            s.setSceneRect(picture);
        s.fromJson(recordDocument(1, {{10, 20}, end}));
        QCOMPARE(s.itemList().size(), 1);
        Base *b = s.itemList().first();
        QCOMPARE(positions(b), QList<QPointF>({{10, 20}, placed}));
        QCOMPARE(b->plainText(), label);
        // Once the picture is known, handles stop at its edge again.
        s.setSceneRect(0, 0, 640, 480);
        // In the far end row the handle was at 700, outside the picture. The next move still
        // brings it to 640, so the limit is the rectangle at the time of the move, not at reading.
        b->moveLastPoint(QPointF(900, 20));
        QCOMPARE(b->pointList().last()->pos(), QPointF(640, 20));
    }

    // A dragged label's place is part of its record and comes back with it;
    // records without it (older files) and damaged ones leave it at its anchor.
    void labelPlaceRoundTrips_data()
    {
        // An empty label means drag it in the scene, "none" means leave the record without the
        // key, and other text is parsed as the object to insert. The offset column is what the
        // second scene must report.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("dragged") << "" << QPointF(40, -25);
        QTest::newRow("older record") << "none" << QPointF();
        QTest::newRow("not a number") << R"({"dx":"x","dy":1e999})" << QPointF(0, 0);
        // One coordinate out of range drops the whole offset: the usable dy of 5 is not kept
        // either.
        QTest::newRow("far away") << R"({"dx":1e12,"dy":5})" << QPointF();
    }
    void labelPlaceRoundTrips()
    {
        QFETCH(QString, label);
        QFETCH(QPointF, offset);
        MainScene s;
        s.setSceneRect(0, 0, 640, 480);
        s.fromJson(recordDocument(1, {{10, 20}, {200, 20}}));
        QCOMPARE(s.itemList().size(), 1);
        GraphicsText *text = s.itemList().first()->textItem();
        QByteArray document;
        if (label.isEmpty()) {
            // The label gets its new position together with the offset that led there. The offset
            // is what the second scene is later asked for.
            s.placeLabel(s.itemList().first(), text->pos() + offset, offset);
            document = s.toJson();
            QVERIFY(document.contains("\"label\""));
        } else {
            QJsonArray records = QJsonDocument::fromJson(recordDocument(1, {{10, 20}, {200, 20}})).array();
            if (label != "none") {
                QJsonObject record = records.at(0).toObject();
                // QJsonArray::at returns a value, not a reference, so the changed record has to be
                // assigned back to the array to take effect.
                record.insert("label", QJsonDocument::fromJson(label.toUtf8()).object());
                records[0] = record;
            }
            document = QJsonDocument(records).toJson();
        }
        MainScene again;
        again.setSceneRect(0, 0, 640, 480);
        again.fromJson(document);
        QCOMPARE(again.itemList().size(), 1);
        QCOMPARE(again.itemList().first()->textItem()->offsetValue(), offset);
        // Without a drag the record stays as older readers know it.
        if (offset.isNull())
            QVERIFY(!again.toJson().contains("label"));
    }

    void polygonRecord()
    {
        MainScene s;
        s.setSceneRect(0, 0, 640, 480);
        s.fromJson(
            R"([{"type":11,"point":[{"x":100,"y":100},{"x":200,"y":100},{"x":200,"y":200},{"x":100,"y":200}]}])");
        QCOMPARE(s.itemList().size(), 1);
        QCOMPARE(s.itemList().first()->pointCount(), 4);
        // The last side, from (100,200) back to (100,100), is implied by the record and counted: 4
        // × 100 = 400. The area is 100 × 100 = 10000.
        QCOMPARE(s.itemList().first()->plainText(), QStringLiteral("CLen = 400px\nArea = 10000px²"));
    }

    void textRecordKeys()
    {
        SceneView sv;
        sv.draw(15, {{100, 100}, {200, 200}});
        sv.scene.setLastText(QStringLiteral("abc"));
        const QJsonArray doc = QJsonDocument::fromJson(sv.scene.toJson()).array();
        QCOMPARE(doc.size(), 1);
        QJsonObject o = doc.first().toObject();
        // QJsonObject returns its keys sorted, so this checks which keys exist, not the order they
        // were written in. A label that was not dragged adds no key.
        QCOMPARE(o.keys(), QStringList({"point", "text", "type"}));
        QCOMPARE(o.value("text").toString(), QStringLiteral("abc"));
        QCOMPARE(o.value("type").toInt(), 15);
        // Other records carry no text.
        sv.draw(1, {{10, 10}, {50, 10}});
        // Records follow drawing order, so the line just drawn is the last one.
        o = QJsonDocument::fromJson(sv.scene.toJson()).array().last().toObject();
        QCOMPARE(o.keys(), QStringList({"point", "type"}));
    }

    void frameRatioScalesRecords()
    {
        MainScene s;
        s.setSceneRect(0, 0, 640, 480);
        // The frame ratio becomes 1280 / 640 = 2. Records are written in frame coordinates, so the
        // end (110,20) comes out as (220,40).
        s.setDisplayWidth(640, 1280);
        Base *b = buildShape(s, 1, {{10, 20}, {110, 20}});
        const QJsonObject o = b->toJson(s.currentFrameRatio());
        QCOMPARE(o.value("point").toArray().at(1).toObject().value("x").toDouble(), 220.0);
        QCOMPARE(o.value("point").toArray().at(1).toObject().value("y").toDouble(), 40.0);
        delete b;
    }

    void readerSkipsAndDefaults_data()
    {
        QTest::addColumn<QByteArray>("doc");
        // Types and texts are parallel lists of the shapes expected to survive, in document order.
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QStringList>("texts");
        // A valid line with sides 30 and 40, hence 50px long. Placed after a bad record, it shows
        // that reading goes on past it.
        const QByteArray line = R"({"type":1,"point":[{"x":10,"y":10},{"x":40,"y":50}]})";
        QTest::newRow("unknown types skipped")
            << QByteArray("[{\"type\":13,\"point\":[{\"x\":1,\"y\":1}]},{\"type\":0,\"point\":[{\"x\":1,\"y\":1}]},"
                          "{\"type\":99,\"point\":[{\"x\":1,\"y\":1}]},"
                          + line + "]")
            << QList<int>{1} << QStringList{"Len = 50px"};
        QTest::newRow("missing type") << QByteArray(R"([{"point":[{"x":1,"y":1}]},)" + line + "]") << QList<int>{1}
                                      << QStringList{"Len = 50px"};
        // The first point becomes (0,30) and the second (40,0), which again gives a length of 50.
        QTest::newRow("missing coordinates read 0")
            << QByteArray(R"([{"type":1,"point":[{"y":30},{"x":40}]}])") << QList<int>{1} << QStringList{"Len = 50px"};
        // A record without the point key and one with an empty list are treated alike: neither
        // makes a shape.
        QTest::newRow("missing points") << QByteArray(R"([{"type":1},{"type":9,"point":[]}])") << QList<int>{}
                                        << QStringList{};
        QTest::newRow("missing text") << QByteArray(R"([{"type":15,"point":[{"x":1,"y":1},{"x":9,"y":9}]}])")
                                      << QList<int>{15} << QStringList{""};
        QTest::newRow("calibration shapes are not measurements")
            << QByteArray(R"([{"type":16,"point":[{"x":1,"y":1},{"x":9,"y":9}]},)" + line + "]") << QList<int>{1}
            << QStringList{"Len = 50px"};
        QTest::newRow("not json") << QByteArray("[{\"type\":1,") << QList<int>{} << QStringList{};
        // A single valid record is still refused when it is not inside an array.
        QTest::newRow("not an array") << QByteArray(line) << QList<int>{} << QStringList{};
        // The length is given because the data starts with a zero byte. Without it QByteArray
        // would stop there and the row would test empty input.
        QTest::newRow("garbage bytes") << QByteArray("\x00\xff\x13garbage", 10) << QList<int>{} << QStringList{};
        QTest::newRow("elements not objects") << QByteArray("[1, \"x\", null, []]") << QList<int>{} << QStringList{};
        // The good second point does not save the record; no shape is made from half of it.
        QTest::newRow("overflowing number")
            << QByteArray(R"([{"type":1,"point":[{"x":1e999,"y":1},{"x":9,"y":9}]}])") << QList<int>{} << QStringList{};
    }
    void readerSkipsAndDefaults()
    {
        QFETCH(QByteArray, doc);
        QFETCH(QList<int>, types);
        QFETCH(QStringList, texts);
        MainScene s;
        s.setSceneRect(0, 0, 640, 480);
        s.fromJson(doc);
        // Comparing sizes first keeps the indexing below within both lists.
        QCOMPARE(s.itemList().size(), types.size());
        for (int i = 0; i < types.size(); ++i) {
            QCOMPARE(s.itemList()[i]->typeId(), types[i]);
            QCOMPARE(s.itemList()[i]->plainText(), texts[i]);
        }
        // No tool was chosen here, so a type left behind by a restored record would show as a
        // value other than 0.
        QCOMPARE(s.currentDrawType(), 0);
        // Nothing half-built stays behind in the scene.
        int pieces = 0;
        // Each shape accounts for its handles and two more items, so one line gives 2 + 2 = 4. For
        // a refused document the sum is 0 and the scene must be empty.
        for (Base *b : s.itemList())
            pieces += b->pointCount() + 2;
        QCOMPARE(s.items().size(), pieces);
    }

    // Unlike an empty point list, which makes no shape, a list that is too short for type 9 keeps
    // its points and leaves the shape incomplete.
    void shortRecordKeepsIncompleteShape()
    {
        MainScene s;
        s.setSceneRect(0, 0, 640, 480);
        s.fromJson(R"([{"type":9,"point":[{"x":100,"y":100},{"x":200,"y":100}]}])");
        QCOMPARE(s.itemList().size(), 1);
        QCOMPARE(s.itemList().first()->pointCount(), 2);
        QVERIFY(!s.itemList().first()->isComplete());
    }

    // Restored shapes are made by their records' types; the user's tool stays
    // selected throughout, also while the records are applied.
    void restoreLeavesTheToolAlone()
    {
        SceneView sv;
        sv.scene.settings()->setTool(ShapeRing);
        QList<int> toolSeen;
        // The tool is read inside the signal, while records are being applied. A check after
        // fromJson alone would miss a tool that was switched and then put back.
        connect(&sv.scene, &MainScene::itemInsert, this, [&] { toolSeen << sv.scene.currentDrawType(); });
        QSignalSpy finished(&sv.scene, &MainScene::restoreFinished);
        sv.scene.fromJson(R"([{"type":1,"point":[{"x":10,"y":10},{"x":90,"y":10}]},)"
                          R"({"type":15,"point":[{"x":20,"y":20},{"x":60,"y":60}],"text":"a"}])");
        // The signal may come during fromJson or later. Waiting when it has already come would
        // only time out, so the count is looked at first.
        QVERIFY(finished.count() == 1 || finished.wait());
        QCOMPARE(sv.scene.itemList().size(), 2);
        QCOMPARE(sv.scene.itemList().at(0)->typeId(), int(ShapeLine));
        QCOMPARE(sv.scene.itemList().at(1)->typeId(), int(ShapeLText));
        QCOMPARE(toolSeen, (QList<int>{ShapeRing, ShapeRing}));
        QCOMPARE(sv.scene.currentDrawType(), int(ShapeRing));
        // The next clicks draw a ring.
        sv.draw(ShapeRing, {{300, 300}, {400, 300}, {350, 380}});
        // The ring is added to the two restored shapes, which shows that drawing starts a new
        // shape after a restore.
        QCOMPARE(sv.scene.itemList().size(), 3);
        QCOMPARE(sv.scene.itemList().last()->typeId(), int(ShapeRing));
    }
};
ZORVAT_TEST(TestJson)
#include "tst_json.moc"
