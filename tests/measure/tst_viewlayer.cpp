// The live view's cached overlay redraws only what changed: what it shows follows
// every change of the scene, and a repaint from the picture below shows the same.
#include "measure/graphicscross.h"
#include "measurefixture.h"
#include "testregistry.h"

#include <QSignalSpy>
#include <QtTest>
#include <cstdlib>

namespace {
QColor shownAt(GraphicsView &view, int x, int y)
{
    return view.viewport()->grab().toImage().pixelColor(x, y);
}
}  // namespace

class TestViewLayer : public QObject
{
    Q_OBJECT
private slots:
    void overlayFollowsTheScene()
    {
        SceneView sv(320, 200);
        sv.view.setOverlayCache(true);
        sv.scene.settings()->setDrawProperty(DrawCrossColor, QColor(Qt::red));
        sv.scene.settings()->setDrawProperty(DrawCrossWidth, 3);
        sv.scene.crossGrid()->setVisible(true);
        sv.scene.crossGrid()->setVerticalCount(1);  // x = 160
        QTRY_COMPARE(shownAt(sv.view, 160, 50), QColor(Qt::red));

        // The picture below repaints: nothing changes.
        const QImage before = sv.view.viewport()->grab().toImage();
        sv.view.viewport()->repaint();
        QCOMPARE(sv.view.viewport()->grab().toImage(), before);

        // A moved line leaves nothing behind.
        sv.scene.crossGrid()->lines().first()->setPos(40, 0);
        QTRY_COMPARE(shownAt(sv.view, 40, 50), QColor(Qt::red));
        QVERIFY(shownAt(sv.view, 160, 50) != QColor(Qt::red));

        // A new pen, a new render hint, a removed line.
        sv.scene.settings()->setDrawProperty(DrawCrossColor, QColor(Qt::blue));
        QTRY_COMPARE(shownAt(sv.view, 40, 50), QColor(Qt::blue));
        sv.view.setRenderHint(QPainter::Antialiasing, true);
        QCOMPARE(shownAt(sv.view, 40, 50), QColor(Qt::blue));
        sv.scene.crossGrid()->lines().first()->remove();
        QTRY_VERIFY(shownAt(sv.view, 40, 50) != QColor(Qt::blue));
    }

    // A grid line dragged with the mouse is shown where it is and nowhere else,
    // whatever its width; an unset width (a fresh install) is the one-pixel pen.
    void draggedLineLeavesNoTrail_data()
    {
        QTest::addColumn<QVariant>("width");
        QTest::newRow("unset") << QVariant();
        QTest::newRow("0") << QVariant(0);
        QTest::newRow("1") << QVariant(1);
        QTest::newRow("3") << QVariant(3);
    }
    void draggedLineLeavesNoTrail()
    {
        QFETCH(QVariant, width);
        SceneView sv(320, 200);
        sv.view.setOverlayCache(true);
        sv.scene.settings()->setDrawProperty(DrawCrossColor, QColor(Qt::red));
        if (width.isValid())
            sv.scene.settings()->setDrawProperty(DrawCrossWidth, width);
        sv.scene.crossGrid()->setVisible(true);
        sv.scene.crossGrid()->setHorizontalCount(1);  // y = 100
        QTRY_COMPARE(shownAt(sv.view, 50, 100), QColor(Qt::red));
        QSignalSpy changed(&sv.scene, &QGraphicsScene::changed);
        sv.press(QPointF(50, 100));
        for (int y = 95; y >= 40; y -= 5) {
            const int before = changed.count();
            sv.drag(QPointF(50, y));
            QTRY_VERIFY(changed.count() > before);
            sv.paint();  // a camera frame beneath repaints the view at every step
        }
        sv.release(QPointF(50, 40));
        QCOMPARE(sv.scene.crossGrid()->lines().first()->pos(), QPointF(0, 40));
        const QImage shown = sv.view.viewport()->grab().toImage();
        const int lineWidth = qMax(1, width.toInt());
        for (int y = 0; y < 200; ++y) {
            const bool onLine = std::abs(y - 40) <= lineWidth;
            if (!onLine)
                QVERIFY2(shown.pixelColor(50, y) != QColor(Qt::red), qPrintable(QString("left at y = %1").arg(y)));
        }
        QCOMPARE(shown.pixelColor(50, 40), QColor(Qt::red));
    }

    void partialRedrawsMatchAFullOne()
    {
        SceneView sv(320, 200);
        sv.view.setOverlayCache(true);
        sv.scene.settings()->setDrawProperty(LineColor, QColor(Qt::green));
        sv.scene.settings()->setDrawProperty(TextColor, QColor(Qt::yellow));
        sv.draw(1, {{20, 30}, {280, 30}});
        sv.draw(9, {{100, 150}, {130, 120}, {160, 150}});
        sv.draw(1, {{20, 80}, {280, 80}});
        sv.scene.settings()->setTool(0);
        QTRY_COMPARE(shownAt(sv.view, 150, 80), QColor(Qt::green));
        // Dragging a handle redraws its part only.
        sv.press(QPointF(280, 80));
        sv.drag(QPointF(285, 100));
        sv.drag(QPointF(280, 120));
        sv.release(QPointF(280, 120));
        QTRY_VERIFY(shownAt(sv.view, 270, 80) != QColor(Qt::green));
        QCOMPARE(shownAt(sv.view, 150, 30), QColor(Qt::green));
        QCoreApplication::processEvents();
        // Outside its shapes the overlay paints nothing, so only their part is compared.
        const QRect shapes =
            sv.view.mapFromScene(sv.scene.itemsBoundingRect()).boundingRect() & sv.view.viewport()->rect();
        const QImage partial = sv.view.viewport()->grab().toImage().copy(shapes);
        // Drawn again as a whole, the picture is the same.
        sv.view.setOverlayCache(false);
        sv.view.setOverlayCache(true);
        QCOMPARE(sv.view.viewport()->grab().toImage().copy(shapes), partial);
    }
};

ZORVAT_TEST(TestViewLayer)
#include "tst_viewlayer.moc"
