// Pictures saved with measurements: renderItems paints what the view shows.
#include "measure/graphicsconnect.h"
#include "measure/graphicstext.h"
#include "measurefixture.h"
#include "imaging/imageconvert.h"
#include "testregistry.h"

#include <QPainter>
#include <QtTest>

using Points = QList<QPointF>;

namespace {
// A QImage made from a size and a format has undefined content, so it must be filled before
// anything is painted or compared.
QImage white(const QSize &size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}
// Pixels painted in exactly the shape colour.
QList<QPoint> redPixels(const QImage &img)
{
    QList<QPoint> out;
    // Rows first, then columns: two images with the same red pixels give lists in the same order,
    // which can be compared directly. Blended edge pixels are not exactly red and do not count.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == qRgb(255, 0, 0))
                out << QPoint(x, y);
    return out;
}
// Red shapes; handles and labels invisible, so only the shapes are compared.
void styleForComparison(MainScene &scene, int width)
{
    // Transparent ink neither adds red pixels nor hides any, so handles and labels cannot disturb
    // the comparison. The tests call this before drawing.
    scene.settings()->setDrawProperty(LineColor, QColor(Qt::red));
    scene.settings()->setDrawProperty(LineWidth, width);
    scene.settings()->setDrawProperty(PointColor, QColor(Qt::transparent));
    scene.settings()->setDrawProperty(TextColor, QColor(Qt::transparent));
}
}  // namespace

// Compares two ways to the same picture: the view's grabbed viewport and an image painted by
// renderItems. Shapes are drawn in red by mouse, both images are reduced to their red pixels, and
// the two lists must agree.
class TestRender : public QObject
{
    Q_OBJECT
private slots:
    void sameAsScreen_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Points>("points");
        QTest::addColumn<int>("width");
        // Each entry is a name, a type code and the points to click. Some rows aim at special
        // geometry: the rectangle is drawn from its lower right corner to its upper left, and "Arc
        // through zero" passes the rightmost point of its circle, where the angle wraps round.
        const QList<QPair<const char *, QPair<int, Points>>> shapes{
            {"Line", {1, {{40, 50}, {500, 300}}}},
            {"HLine", {2, {{40, 50}, {500, 300}}}},
            {"VLine", {3, {{40, 50}, {500, 300}}}},
            {"Par", {4, {{100, 100}, {400, 160}, {300, 300}}}},
            {"Ver inside", {5, {{100, 100}, {400, 160}, {300, 350}}}},
            {"Ver beyond", {5, {{100, 100}, {300, 160}, {500, 400}}}},
            {"Ang", {6, {{100, 100}, {250, 120}, {420, 300}, {500, 150}}}},
            {"Rect", {7, {{400, 350}, {120, 80}}}},
            {"Arc", {8, {{100, 300}, {300, 100}, {500, 300}}}},
            {"Arc through zero", {8, {{300, 100}, {500, 300}, {300, 450}}}},
            {"Cir", {9, {{200, 100}, {350, 250}, {200, 400}}}},
            {"Ring", {10, {{200, 100}, {350, 250}, {200, 400}}}},
            {"Poly", {11, {{100, 100}, {400, 120}, {450, 400}, {150, 350}}}},
            {"LCir", {12, {{200, 100}, {300, 200}, {200, 300}, {500, 400}}}},
            {"TCir", {14, {{150, 100}, {200, 150}, {150, 200}, {450, 300}, {500, 350}, {450, 400}}}},
            {"LText", {15, {{100, 100}, {400, 300}}}},
        };
        // Two widths for 16 entries make 32 rows, named like "Line width 3".
        for (int width : {1, 3})
            for (const auto &s : shapes)
                QTest::addRow("%s width %d", s.first, width) << s.second.first << s.second.second << width;
    }
    void sameAsScreen()
    {
        QFETCH(int, type);
        QFETCH(Points, points);
        QFETCH(int, width);
        SceneView sv;
        styleForComparison(sv.scene, width);
        // Offset lines and inner rings do not exist in pixels, so a length unit is needed before
        // the distances below have any effect.
        sv.scene.settings()->setUnit(4);
        // The ring row has radius 150: a distance of 20 gives a second circle of radius 130, while
        // 300 would pass the centre.
        sv.scene.settings()->setDrawProperty(RingDistance1, 20.0);
        sv.scene.settings()->setDrawProperty(RingDistance2, 300.0);  // beyond the centre: not drawn
        sv.scene.settings()->setDrawProperty(LineDistance1, 15.0);
        sv.scene.settings()->setDrawProperty(LineDistance2, -25.0);
        // A polygon of four points does not end by itself. Its last vertex is set by a double
        // click, while the other types finish with their last single click.
        if (type == 11) {
            sv.draw(11, points.mid(0, points.size() - 1));
            sv.move(points.last());
            sv.doubleClick(points.last());
        } else {
            sv.draw(type, points);
        }
        QCOMPARE(sv.scene.itemList().size(), 1);
        sv.scene.settings()->setTool(0);
        sv.paint();
        Base *b = sv.scene.itemList().first();
        const QImage screen = convertedImage(sv.view.viewport()->grab().toImage(), QImage::Format_RGB32);
        QImage picture = white(screen.size());
        sv.scene.renderItems(&picture);
        const QList<QPoint> shown = redPixels(screen);
        const QList<QPoint> saved = redPixels(picture);
        // Two empty lists would be equal as well, so a minimum of red pixels has to be on screen
        // first.
        QVERIFY(shown.size() > 100);
        // Comparing the counts first gives a short message when the pictures differ.
        QCOMPARE(saved.size(), shown.size());
        QCOMPARE(saved, shown);
        // The label text lands where the label is shown.
        sv.scene.settings()->setDrawProperty(TextColor, QColor(Qt::blue));
        // A new white image, as the old one still holds the shapes painted before.
        picture = white(screen.size());
        sv.scene.renderItems(&picture);
        {
            const QRect r = b->textItem()->sceneBoundingRect().toAlignedRect();
            // Blue ink is high in blue and low in red. White fails on red and the red shape on
            // blue, so what counts is the label's text; the bounds check allows for a label
            // reaching over the picture's edge.
            int ink = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (picture.rect().contains(x, y) && qBlue(picture.pixel(x, y)) > 128
                        && qRed(picture.pixel(x, y)) < 128)
                        ++ink;
            QVERIFY(ink > 3);
        }
    }

    void movedShapeRendersWhereShown()
    {
        SceneView sv;
        styleForComparison(sv.scene, 1);
        sv.draw(9, {{200, 100}, {300, 200}, {200, 300}});
        sv.scene.settings()->setTool(0);
        // Painted once before the drag, with the tool already off, so that the press takes hold of
        // the circle and does not start a new one.
        sv.paint();
        // Drag the whole circle by its outline.
        const QPointF grip(271, 271);
        sv.press(grip);
        sv.drag(grip + QPointF(40, 30));
        sv.release(grip + QPointF(40, 30));
        // A click on empty space, away from the circle, ends the work on it before the view is
        // grabbed.
        sv.click(QPointF(600, 20));
        sv.paint();
        const QImage screen = convertedImage(sv.view.viewport()->grab().toImage(), QImage::Format_RGB32);
        QImage picture = white(screen.size());
        sv.scene.renderItems(&picture);
        QCOMPARE(redPixels(picture), redPixels(screen));
        QCOMPARE(picture.pixel(340, 230), qRgb(255, 0, 0));  // rightmost point, moved by (40, 30)
    }

    void frameRatioScalesCoordinatesNotPens()
    {
        SceneView sv;
        styleForComparison(sv.scene, 1);
        sv.scene.setDisplayWidth(640, 1280);
        sv.draw(1, {{10, 10}, {100, 10}});
        QImage picture = white(QSize(1280, 960));
        sv.scene.renderItems(&picture);
        // The ratio 1280 / 640 = 2 moves the line from y 10 to y 20 and its ends to x 20 and 200.
        // The pixel at x 199 lies beyond the unscaled end of 100, and the one at y 10 shows that
        // nothing is painted at the unscaled place.
        QCOMPARE(picture.pixel(100, 20), qRgb(255, 0, 0));
        QCOMPARE(picture.pixel(199, 20), qRgb(255, 0, 0));
        QCOMPARE(picture.pixel(100, 10), qRgb(255, 255, 255));
        QCOMPARE(picture.pixel(100, 21), qRgb(255, 255, 255));  // still one pixel wide
    }
};
ZORVAT_TEST(TestRender)
#include "tst_render.moc"
