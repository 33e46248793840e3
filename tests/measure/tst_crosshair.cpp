// The crosshair grid: evenly spaced lines per count, dragging within the
// picture, its pen from the drawing properties, and "./corss.ini".
#include "measure/crossdialog.h"
#include "measure/crossstore.h"
#include "measure/graphicscross.h"
#include "measurefixture.h"
#include "testregistry.h"
#include "workdir.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>
#include <limits>

namespace {
// Collects the coordinate that places a line: y for horizontal lines, x for the others. The values
// keep the order of lines() and are not sorted, so expected lists have to follow that order too.
QList<double> positions(const MainScene &scene, int direction)
{
    QList<double> list;
    for (GraphicsCross *c : scene.crossGrid()->lines()) {
        if (c->directionValue() == direction)
            list.append(direction == GraphicsCross::Horizontal ? c->pos().y() : c->pos().x());
    }
    return list;
}

// Returns null when no line has the direction. Callers use the result without a check, so they set
// a count of at least one for that direction first.
GraphicsCross *firstOf(const MainScene &scene, int direction)
{
    for (GraphicsCross *c : scene.crossGrid()->lines()) {
        if (c->directionValue() == direction)
            return c;
    }
    return nullptr;
}
}  // namespace

class TestCrosshair : public QObject
{
    Q_OBJECT
private slots:
    void countsSpaceLinesEvenly_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<double>>("expected");
        // The directions are plain numbers in this table: 2 is horizontal and 1 is vertical. The
        // step is the extent divided by count + 1, here 400 / 4 = 100, so no line falls on an edge
        // of the picture.
        QTest::newRow("3 horizontal on 400 high") << 2 << 3 << QList<double>({100, 200, 300});
        QTest::newRow("1 horizontal") << 2 << 1 << QList<double>({200});
        QTest::newRow("none") << 2 << 0 << QList<double>();
        // Vertical lines share out the width: 640 / 4 = 160.
        QTest::newRow("3 vertical on 640 wide") << 1 << 3 << QList<double>({160, 320, 480});
    }
    void countsSpaceLinesEvenly()
    {
        QFETCH(int, direction);
        QFETCH(int, count);
        QFETCH(QList<double>, expected);
        SceneView sv(640, 400);
        // The grid is shown before the count is set, because the loop below expects the new lines
        // to be visible.
        sv.scene.crossGrid()->setVisible(true);
        if (direction == GraphicsCross::Horizontal)
            sv.scene.crossGrid()->setHorizontalCount(count);
        else
            sv.scene.crossGrid()->setVerticalCount(count);
        QCOMPARE(positions(sv.scene, direction), expected);
        for (GraphicsCross *c : sv.scene.crossGrid()->lines()) {
            QCOMPARE(c->type(), QGraphicsItem::UserType + 4);
            QVERIFY(c->isMovable());
            QVERIFY(c->isVisible());
            // The line is in the item's own coordinates: it starts at the origin and spans the
            // whole picture. Where it stands is held by pos() alone, so moving it does not change
            // its geometry.
            QCOMPARE(c->line(), direction == GraphicsCross::Horizontal ? QLineF(0, 0, 640, 0) : QLineF(0, 0, 0, 400));
        }
        QCOMPARE(direction == GraphicsCross::Horizontal ? sv.scene.crossGrid()->horizontalCount()
                                                        : sv.scene.crossGrid()->verticalCount(),
                 count);
    }

    void countChangeKeepsTheOtherDirection()
    {
        SceneView sv(640, 400);
        sv.scene.crossGrid()->setVisible(true);
        sv.scene.crossGrid()->setVerticalCount(2);
        sv.scene.crossGrid()->setHorizontalCount(1);
        GraphicsCross *vertical = firstOf(sv.scene, GraphicsCross::Vertical);
        vertical->setPos(50, 0);  // as a drag leaves it
        sv.scene.crossGrid()->setHorizontalCount(3);
        // Two vertical lines start at 640 / 3 and 640 * 2 / 3. The first keeps the 50 it was moved
        // to, which shows that a new horizontal count does not space the vertical lines again.
        QCOMPARE(positions(sv.scene, GraphicsCross::Vertical), QList<double>({50, 640.0 * 2 / 3}));
        QCOMPARE(positions(sv.scene, GraphicsCross::Horizontal), QList<double>({100, 200, 300}));
        QCOMPARE(sv.scene.crossGrid()->lines().size(), 5);
    }

    // A line is picked within 3 screen pixels of it, at any zoom.
    void lineIsPickedNearIt_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("offsetPixels");
        QTest::addColumn<bool>("picked");
        QTest::newRow("on it") << 1.0 << 0.0 << true;
        QTest::newRow("3 px off") << 1.0 << 3.0 << true;
        QTest::newRow("6 px off") << 1.0 << 6.0 << false;
        QTest::newRow("3 px off at 50 %") << 0.5 << 3.0 << true;
        QTest::newRow("3 px off at 200 %") << 2.0 << 3.0 << true;
        // At 200 % six screen pixels are three scene units. A reach of three measured in scene
        // units would pick the line here, so the row fails unless the reach follows the zoom.
        QTest::newRow("6 px off at 200 %") << 2.0 << 6.0 << false;
    }
    void lineIsPickedNearIt()
    {
        QFETCH(double, zoom);
        QFETCH(double, offsetPixels);
        QFETCH(bool, picked);
        SceneView sv(640, 400);
        sv.view.setTransform(QTransform::fromScale(zoom, zoom));
        sv.scene.crossGrid()->setVisible(true);
        sv.scene.crossGrid()->setHorizontalCount(1);
        GraphicsCross *line = sv.scene.crossGrid()->lines().first();
        // Dividing by the zoom turns screen pixels into scene units: 3 pixels are 6 units at 50 %
        // and 1.5 units at 200 %.
        const QPointF at(100, line->pos().y() + offsetPixels / zoom);
        bool hit = false;
        // The view's transform has to be passed along, since the scene cannot tell by itself at
        // which zoom it is being picked. The line counts as hit wherever it stands in the returned
        // list.
        for (QGraphicsItem *i : sv.scene.items(at, Qt::IntersectsItemShape, Qt::DescendingOrder, sv.view.transform()))
            hit = hit || i == line;
        QCOMPARE(hit, picked);
    }

    void hiddenGridIgnoresCountsUntilShown()
    {
        SceneView sv(640, 400);
        CrossDialog dialog(sv.scene.crossGrid());
        QCOMPARE(dialog.windowTitle(), QString("十字线"));
        // The dialog's controls are found by object name: spinBox holds the horizontal count and
        // spinBox_2 the vertical one, while pushButton shows the grid and pushButton_2 hides it.
        // Renaming one of them makes findChild() return null.
        auto *horizontal = dialog.findChild<QSpinBox *>("spinBox");
        auto *vertical = dialog.findChild<QSpinBox *>("spinBox_2");
        // A count above the most is taken as the most, and the dialog says what it is.
        horizontal->setValue(25);
        QCOMPARE(horizontal->value(), 20);
        QCOMPARE(dialog.hintText(), QString("最多 20 条"));
        // A value within the range clears the hint left by the 25 before it.
        horizontal->setValue(0);
        QVERIFY(dialog.hintText().isEmpty());
        horizontal->setValue(3);
        vertical->setValue(1);
        // While the grid is hidden the numbers stay in the dialog, and the scene has neither lines
        // nor counts. The click on the show button below applies both numbers together.
        QVERIFY(sv.scene.crossGrid()->lines().isEmpty());
        QCOMPARE(sv.scene.crossGrid()->horizontalCount(), 0);
        dialog.findChild<QPushButton *>("pushButton")->click();
        QCOMPARE(positions(sv.scene, GraphicsCross::Horizontal), QList<double>({100, 200, 300}));
        QCOMPARE(positions(sv.scene, GraphicsCross::Vertical), QList<double>({320}));
        // Hiding keeps the lines where they are.
        dialog.findChild<QPushButton *>("pushButton_2")->click();
        QVERIFY(!sv.scene.crossGrid()->isVisible());
        for (GraphicsCross *c : sv.scene.crossGrid()->lines())
            QVERIFY(!c->isVisible());
        horizontal->setValue(5);
        // The 5 typed after hiding stays in the dialog, so the grid still has the three lines it
        // was shown with.
        QCOMPARE(sv.scene.crossGrid()->horizontalCount(), 3);
        QCOMPARE(positions(sv.scene, GraphicsCross::Horizontal), QList<double>({100, 200, 300}));
        // A second dialog starts from the scene's counts and changes nothing by opening.
        CrossDialog again(sv.scene.crossGrid());
        // The new dialog starts at 3, the scene's count, and not at the 5 left in the first
        // dialog. Filling the boxes must not act like typing into them, or opening the dialog
        // could space the lines again.
        QCOMPARE(again.findChild<QSpinBox *>("spinBox")->value(), 3);
        QCOMPARE(again.findChild<QSpinBox *>("spinBox_2")->value(), 1);
        QCOMPARE(sv.scene.crossGrid()->lines().size(), 4);
    }

    void dragStaysInsideThePicture_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPointF>("expected");
        // A vertical line may go from 0 to width - 1, so 700 ends at 639. Only x follows the
        // mouse: y stays 0 although the drag ends at 300.
        QTest::newRow("vertical beyond the right edge") << 1 << QPointF(700, 300) << QPointF(639, 0);
        QTest::newRow("vertical left of the picture") << 1 << QPointF(-30, 100) << QPointF(0, 0);
        QTest::newRow("vertical inside") << 1 << QPointF(100, 300) << QPointF(100, 0);
        // The same limit holds downwards: 520 ends at height - 1 = 479, and x stays 0.
        QTest::newRow("horizontal below the picture") << 2 << QPointF(300, 520) << QPointF(0, 479);
        QTest::newRow("horizontal inside") << 2 << QPointF(10, 55) << QPointF(0, 55);
    }
    void dragStaysInsideThePicture()
    {
        QFETCH(int, direction);
        QFETCH(QPointF, to);
        QFETCH(QPointF, expected);
        SceneView sv(640, 480);
        sv.scene.crossGrid()->setVisible(true);
        if (direction == GraphicsCross::Horizontal)
            sv.scene.crossGrid()->setHorizontalCount(1);
        else
            sv.scene.crossGrid()->setVerticalCount(1);
        GraphicsCross *line = sv.scene.crossGrid()->lines().first();
        // The spy has to exist before the press, or it would miss signals sent during the drag.
        QSignalSpy moved(&sv.scene, &MainScene::crossStatusChanged);
        // Grab the line where it crosses the picture's middle and drag it.
        const QPointF grab = line->mapToScene(line->line().center());
        sv.press(grab);
        // A small step comes first, so the drag begins close to the line and the jump to the
        // target follows as a second move. drag() sends its event straight to the viewport, which
        // lets the target lie outside the picture.
        sv.drag(grab + QPointF(1, 1));
        sv.drag(to);
        sv.release(to);
        QCOMPARE(line->pos(), expected);
        QVERIFY(moved.count() > 0);
        // While the line moves the signal is sent at least once, and the last one, after the
        // release, carries a null pointer.
        QCOMPARE(moved.last().first().value<void *>(), nullptr);
    }

    void crossPenFollowsDrawProperties()
    {
        SceneView sv;
        // The colour is set before any line exists and the width further down once there are two,
        // so both new and existing lines have to follow the properties.
        sv.scene.settings()->setDrawProperty(DrawCrossColor, QColor(Qt::red));
        sv.scene.crossGrid()->setVisible(true);
        sv.scene.crossGrid()->setHorizontalCount(2);
        // The width is absent: Qt's cosmetic one-pixel pen.
        QPen pen = sv.scene.crossGrid()->lines().first()->pen();
        QCOMPARE(pen.width(), 0);
        QCOMPARE(pen.color(), QColor(Qt::red));
        QCOMPARE(pen.capStyle(), Qt::SquareCap);
        QCOMPARE(pen.joinStyle(), Qt::BevelJoin);
        sv.scene.settings()->setDrawProperty(DrawCrossWidth, 2);
        for (GraphicsCross *c : sv.scene.crossGrid()->lines())
            QCOMPARE(c->pen(), QPen(QBrush(Qt::red), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // Lines are not measurements: shape properties leave them alone.
        sv.scene.settings()->setDrawProperty(LineWidth, 3);
        // LineWidth is now 3, but the crosshair keeps the 2 it got from DrawCrossWidth.
        QCOMPARE(sv.scene.crossGrid()->lines().first()->pen().width(), 2);
    }

    void storedNonsenseNeverReachesAShape_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("expected");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Ring distances are held within 0 to 99.99. NaN has no nearest limit and becomes 0, as
        // does text that is not a number.
        QTest::newRow("ring distance NaN") << int(RingDistance1) << QVariant(nan) << 0.0;
        QTest::newRow("ring distance huge") << int(RingDistance2) << QVariant(1e300) << 99.99;
        QTest::newRow("ring distance negative") << int(RingDistance1) << QVariant(-5.0) << 0.0;
        QTest::newRow("ring distance text") << int(RingDistance1) << QVariant(QStringLiteral("wide")) << 0.0;
        // Minus infinity becomes 0 and not the lower limit, unlike the finite -1e9 in the next
        // row, which is pulled up to -99.99.
        QTest::newRow("line distance -inf") << int(LineDistance1) << QVariant(-inf) << 0.0;
        QTest::newRow("line distance far below") << int(LineDistance2) << QVariant(-1e9) << -99.99;
        QTest::newRow("line distance in range") << int(LineDistance1) << QVariant(-12.5) << -12.5;
        // The width of the crosshair is held within 0 to 3, where 0 stands for the cosmetic pen.
        QTest::newRow("cross width 50") << int(DrawCrossWidth) << QVariant(50) << 3.0;
        QTest::newRow("cross width -2") << int(DrawCrossWidth) << QVariant(-2) << 0.0;
    }
    void storedNonsenseNeverReachesAShape()
    {
        QFETCH(int, key);
        QFETCH(QVariant, value);
        QFETCH(double, expected);
        SceneView sv;
        // Once as a whole map (a new page), once as a single change.
        QMap<DrawProperty, QVariant> map;
        map[DrawProperty(key)] = value;
        // Both setters are tried because each has to correct the value on its own: a check in just
        // one of them would let the other store it as given.
        sv.scene.settings()->setDrawProperties(map);
        QCOMPARE(sv.scene.drawProperties().value(DrawProperty(key)).toDouble(), expected);
        // Empties the map, so the second comparison cannot pass on the value left by the first.
        sv.scene.settings()->setDrawProperties({});
        sv.scene.settings()->setDrawProperty(DrawProperty(key), value);
        QCOMPARE(sv.scene.drawProperties().value(DrawProperty(key)).toDouble(), expected);
        // For the width the corrected value is followed further, into the pen of a real line.
        if (key == DrawCrossWidth) {
            sv.scene.crossGrid()->setVisible(true);
            sv.scene.crossGrid()->setHorizontalCount(1);
            QCOMPARE(double(sv.scene.crossGrid()->lines().first()->pen().width()), expected);
        }
    }

    void removingALineCountsIt()
    {
        SceneView sv;
        sv.scene.crossGrid()->setVisible(true);
        sv.scene.crossGrid()->setHorizontalCount(3);
        sv.scene.crossGrid()->setVerticalCount(2);
        // Removing a line lowers the count of its own direction only: 2 becomes 1 and the three
        // horizontal lines stay. With no shapes drawn, the scene's items are exactly the 4 lines
        // left, so the removed one is gone from the scene as well.
        firstOf(sv.scene, GraphicsCross::Vertical)->remove();
        QCOMPARE(sv.scene.crossGrid()->verticalCount(), 1);
        QCOMPARE(sv.scene.crossGrid()->horizontalCount(), 3);
        QCOMPARE(sv.scene.crossGrid()->lines().size(), 4);
        QCOMPARE(sv.scene.items().size(), 4);
    }

    void liveRescaleMovesLines()
    {
        SceneView sv(640, 400);
        sv.scene.crossGrid()->setVisible(true);
        sv.scene.crossGrid()->setVerticalCount(1);
        sv.scene.crossGrid()->setHorizontalCount(1);
        // The display width and the scene rectangle are both set before rescaleItems() is called,
        // so the lines are placed against the new size of 320 by 200.
        sv.scene.setDisplayWidth(320, 1280);
        sv.scene.setSceneRect(0, 0, 320, 200);
        sv.scene.rescaleItems();
        // Lines keep their share of the picture and not their coordinate: 320 of 640 is one half,
        // which is 160 of 320. Their length changes too, so they still reach across the whole
        // picture.
        QCOMPARE(positions(sv.scene, GraphicsCross::Vertical), QList<double>({160}));
        QCOMPARE(positions(sv.scene, GraphicsCross::Horizontal), QList<double>({100}));
        QCOMPARE(firstOf(sv.scene, GraphicsCross::Horizontal)->line(), QLineF(0, 0, 320, 0));
        QCOMPARE(firstOf(sv.scene, GraphicsCross::Vertical)->line(), QLineF(0, 0, 0, 200));
    }

    void fileRoundTrip()
    {
        WorkDir work;
        // The store uses "./corss.ini", which depends on the current directory. Entering a work
        // directory first keeps this test's file apart from others.
        QVERIFY(work.enter());
        {
            SceneView sv(640, 400);
            sv.scene.crossGrid()->setVisible(true);
            sv.scene.crossGrid()->setHorizontalCount(2);
            sv.scene.crossGrid()->setVerticalCount(1);
            // The horizontal count was set first, so the first two entries are horizontal and the
            // third is vertical. The checks after loading rely on the same order.
            QList<GraphicsCross *> lines = sv.scene.crossGrid()->lines();
            // Each line gets a different change, so a value stored under the wrong line would
            // show: a pen for the first, lock, visibility and position for the second, a colour
            // for the third.
            lines[0]->setPen(QPen(QBrush(QColor(1, 2, 3)), 3));
            lines[1]->setFlag(QGraphicsItem::ItemIsMovable, false);
            lines[1]->setVisible(false);
            lines[1]->setPos(0, 250.5);
            lines[2]->setPenColor(Qt::blue);
            QString error;
            QVERIFY2(sv.scene.crossGrid()->save(&error), qPrintable(error));
        }
        // A second scene of the same size, made after the first one is gone, so what it shows can
        // only come from the file. The equal size lets positions be compared directly.
        SceneView other(640, 400);
        other.scene.crossGrid()->load();
        const QList<GraphicsCross *> lines = other.scene.crossGrid()->lines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0]->directionValue(), 1 + 1);
        QCOMPARE(lines[0]->pen().width(), 3);
        QCOMPARE(lines[0]->pen().color(), QColor(1, 2, 3));
        // This line was not moved, so it stands at its even spacing, 400 / 3.
        QCOMPARE(lines[0]->pos(), QPointF(0, 400.0 / 3));
        QVERIFY(lines[0]->isMovable());
        QCOMPARE(lines[1]->pos(), QPointF(0, 250.5));
        QVERIFY(!lines[1]->isMovable());
        QVERIFY(!lines[1]->isVisible());
        QCOMPARE(lines[2]->directionValue(), 1);
        QCOMPARE(lines[2]->pen().color(), QColor(Qt::blue));
        QCOMPARE(lines[2]->line(), QLineF(0, 0, 0, 400));
        QCOMPARE(other.scene.crossGrid()->horizontalCount(), 2);
        QCOMPARE(other.scene.crossGrid()->verticalCount(), 1);
        // The last record decides whether the grid is shown.
        QVERIFY(other.scene.crossGrid()->isVisible());
    }

    void missingFileLoadsNoLines()
    {
        WorkDir work;
        QVERIFY(work.enter());
        SceneView sv;
        sv.scene.crossGrid()->setVisible(true);
        sv.scene.crossGrid()->setHorizontalCount(2);
        // Loading replaces the lines already there. With no file the result is an empty grid and
        // not the two lines set before, and reading does not create the file.
        sv.scene.crossGrid()->load();
        QVERIFY(sv.scene.crossGrid()->lines().isEmpty());
        QCOMPARE(sv.scene.crossGrid()->horizontalCount(), 0);
        QVERIFY(sv.scene.items().isEmpty());
        QVERIFY(!QFile::exists("corss.ini"));
    }

    void hostileFileStaysInRange()
    {
        WorkDir work;
        QVERIFY(work.enter());
        QFile f("corss.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Keys use the form of a QSettings array, number, backslash, name, counted from 1. The
        // size claims a million entries, but only three have any keys.
        f.write("[corss]\nsize=1000000\n1\\direct=2\n1\\width=400\n1\\visible=true\n"
                "2\\direct=7\n2\\width=-3\n2\\pos=nonsense\n3\\direct=1\n3\\color=#00ff00\n");
        f.close();
        const QList<CrossLineRecord> records = readCrossLines();
        // The number of records follows the entries that exist and not the claimed size, which
        // would otherwise cost a million rounds and as many lines.
        QCOMPARE(records.size(), 3);
        // Widths are brought into 0 to 3 while reading: 400 becomes 3 and -3 becomes 0. A position
        // that cannot be read becomes the origin.
        QCOMPARE(records[0].width, 3);
        QCOMPARE(records[1].width, 0);
        QCOMPARE(records[1].pos, QPointF());
        QCOMPARE(records[2].color, QColor(0, 255, 0));
        SceneView sv;
        sv.scene.crossGrid()->setRecords(records);
        // Three records give one horizontal and one vertical line. The record with direction 7
        // still makes a line, so lines() has an entry more than the two counts together.
        QCOMPARE(sv.scene.crossGrid()->horizontalCount(), 1);
        QCOMPARE(sv.scene.crossGrid()->verticalCount(), 1);
        // An unknown direction gives a line of no length that counts as neither.
        QCOMPARE(sv.scene.crossGrid()->lines()[1]->line(), QLineF());
    }

    void fileIsTheOneQSettingsWrites()
    {
        WorkDir work;
        QVERIFY(work.enter());
        {
            // Written by plain QSettings and read by readCrossLines(), then the other way round
            // below, so key names and value encodings have to match in both directions. The block
            // ends before the reading because the destructor writes pending changes to disk.
            QSettings settings("./corss.ini", QSettings::IniFormat);
            settings.beginWriteArray("corss");
            settings.setArrayIndex(0);
            settings.setValue("direct", 1);
            settings.setValue("width", 2);
            settings.setValue("color", QColor(200, 100, 50));
            settings.setValue("pos", QPointF(123.25, 0));
            settings.setValue("lock", true);
            settings.setValue("visible", false);
            settings.endArray();
        }
        QList<CrossLineRecord> records = readCrossLines();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].direct, 1);
        QCOMPARE(records[0].width, 2);
        QCOMPARE(records[0].color, QColor(200, 100, 50));
        QCOMPARE(records[0].pos, QPointF(123.25, 0));
        QVERIFY(records[0].lock);
        QVERIFY(!records[0].visible);

        // The store keeps the -2 as given. Limits of the picture do not apply at this level, which
        // has no scene to measure against.
        records[0].pos = QPointF(7.5, -2);
        records[0].color = Qt::cyan;
        QVERIFY(writeCrossLines(records));
        QSettings settings("./corss.ini", QSettings::IniFormat);
        // beginReadArray() returns the stored size, so the record count has to be written along
        // with the entries.
        QCOMPARE(settings.beginReadArray("corss"), 1);
        settings.setArrayIndex(0);
        QCOMPARE(settings.value("pos").toPointF(), QPointF(7.5, -2));
        QCOMPARE(settings.value("color").value<QColor>(), QColor(Qt::cyan));
        QCOMPARE(settings.value("lock").toBool(), true);
        QCOMPARE(settings.value("width").toInt(), 2);
    }

    // Files of the earlier version hold positions only: lines load where they
    // stood, and are stored with their place on the picture from then on.
    void earlierFilesWithoutRelativePositionsStillLoad()
    {
        WorkDir work;
        QVERIFY(work.enter());
        {
            QSettings settings("./corss.ini", QSettings::IniFormat);
            settings.beginWriteArray("corss");
            settings.setArrayIndex(0);
            settings.setValue("direct", 1);
            settings.setValue("pos", QPointF(160, 0));
            settings.setValue("visible", true);
            settings.endArray();
        }
        // The entry has no relative position, and the flag says so. Without it a missing value
        // could not be told from a line standing at 0.
        QVERIFY(!readCrossLines().first().hasRelative);
        SceneView sv(640, 400);
        sv.scene.crossGrid()->load();
        QCOMPARE(sv.scene.crossGrid()->lines().first()->pos(), QPointF(160, 0));
        QVERIFY(sv.scene.crossGrid()->save());
        const CrossLineRecord stored = readCrossLines().first();
        QVERIFY(stored.hasRelative);
        // The place on the picture is stored as a share of its size: 160 / 640 = 0.25. The
        // absolute position is still written beside it.
        QCOMPARE(stored.relative, QPointF(0.25, 0));
        QCOMPARE(stored.pos, QPointF(160, 0));
    }

    void failedWriteKeepsThePreviousFile()
    {
        WorkDir work;
        QVERIFY(work.enter());
        // One record, so the read at the end can tell whether the file was replaced.
        const QByteArray old = "[corss]\nsize=1\n1\\direct=2\n";
        QVERIFY(QDir().mkdir("corss.ini.d"));
        QFile f("corss.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        // A folder where the file should be cannot be replaced.
        QString error;
        // The third argument names another target than the default file. The write has to fail
        // with a message and leave the folder as it was.
        QVERIFY(!writeCrossLines({CrossLineRecord()}, &error, "corss.ini.d"));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo("corss.ini.d").isDir());
        // An empty list is a valid thing to store: it replaces the single old record, and reading
        // then gives none.
        QVERIFY(writeCrossLines({}, &error));
        QCOMPARE(readCrossLines().size(), 0);
    }
};

ZORVAT_TEST(TestCrosshair)
#include "tst_crosshair.moc"
