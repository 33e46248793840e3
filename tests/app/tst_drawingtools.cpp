// Tools that explain themselves: the status row counts the clicks a tool still
// needs, says when clicks only refocus and where ring distances are set, tool
// names differ, and press-drag-release draws two-point shapes.
#include "app/measurestatus.h"
#include "app/zorvatplatform.h"
#include "measure/base.h"
#include "measure/graphicspoint.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "measure/measuresettings.h"
#include "page/showwidget.h"
#include "pagehelpers.h"
#include "testregistry.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSet>
#include <QTranslator>
#include <QtTest>

namespace {
ShowWidget *addStill(TestWindow &w)
{
    auto *page = new ShowWidget(nullptr, false, tabs(&w));
    w.pageTabs()->add(page, "a.png");
    QPixmap picture(400, 300);
    picture.fill(Qt::gray);
    page->setPixmap(picture);
    w.refreshState();
    return page;
}

// Finds the status row by its type, not by an object name. The result is used without a check, so
// the window must contain one.
QString status(QWidget *w)
{
    return w->findChild<MeasureStatus *>()->text();
}
}  // namespace

class TestDrawingTools : public QObject
{
    Q_OBJECT
    WorkDir work;

private slots:
    void initTestCase() { registerCommonTypes(); }
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    void statusCountsClicks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("texts");  // before the first click, after each click
        QTest::newRow("angle") << "angle" << QStringList{"角度：再点击 4 次", "角度：再点击 3 次", "角度：再点击 2 次"};
        QTest::newRow("line") << "line" << QStringList{"直线：再点击 2 次", "直线：再点击 1 次", "直线：再点击 2 次"};
        QTest::newRow("polygon") << "poly"
                                 << QStringList{"多边形：最多再点击 10 次，双击结束",
                                                "多边形：最多再点击 9 次，双击结束",
                                                "多边形：最多再点击 8 次，双击结束"};
    }
    void statusCountsClicks()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, texts);
        TestWindow w;
        w.resize(1400, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ShowWidget *page = addStill(w);
        child(&w, qPrintable(button))->click();
        QCOMPARE(status(&w), texts[0]);
        QList<QPointF> points{QPointF(50, 50), QPointF(150, 60)};
        for (int i = 0; i < points.size(); ++i) {
            clickOn(page, {points[i]});
            QCOMPARE(status(&w), texts[i + 1]);
        }
        child(&w, "hand")->click();
        QVERIFY(status(&w).isEmpty());
    }

    // Ring distances unset: the ring tool says where to set them; ticked click
    // focus: a tool says clicks only refocus.
    void statusExplainsTool()
    {
        TestWindow w;
        w.resize(1400, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ShowWidget *page = addStill(w);
        // A distance of 0 counts as not set. Both are cleared here, as setting just one of them is
        // enough to make the hint go away below.
        w.DrawChange(RingDistance1, 0.0);
        w.DrawChange(RingDistance2, 0.0);
        child(&w, "ring")->click();
        QVERIFY2(status(&w).contains("同心圆间距配置"), qPrintable(status(&w)));
        w.DrawChange(RingDistance1, 5.0);
        QVERIFY(!status(&w).contains("同心圆间距配置"));

        page->blinkChange(true, false, true);
        QCOMPARE(status(&w), QString("已勾选点击聚焦：点击只对焦，不测量"));
        clickOn(page, {QPointF(50, 50)});
        // The click only refocused, so it must leave no measurement behind.
        QVERIFY(page->measureScene()->itemList().isEmpty());
        page->blinkChange(false, false, true);
        // Still 3 clicks to go: the refocusing click was not counted as the ring's first point.
        QCOMPARE(status(&w), QString("同心圆：再点击 3 次"));
    }

    void toolNamesDiffer()
    {
        // Checks the names twice, first in the source language with no translator installed, then
        // in English.
        for (bool english : {false, true}) {
            QTranslator translator;
            if (english) {
                QVERIFY(translator.load(":/language_en.qm"));
                QApplication::installTranslator(&translator);
            }
            QSet<QString> names;
            for (int t = ShapeLine; t <= ShapeCCali; ++t) {
                if (t != ShapeVerCircle)
                    names.insert(MeasureStatus::toolName(t));
            }
            // The loop visits ShapeCCali - ShapeLine + 1 types and skips one, which leaves
            // ShapeCCali - ShapeLine names. The set drops duplicates, so a smaller size means that
            // two tools share a name.
            QCOMPARE(names.size(), ShapeCCali - ShapeLine);
            if (english)
                QCOMPARE(MeasureStatus::toolName(ShapeAng), QString("Angle"));
            // In the first round nothing was installed, and removing an unknown translator has no
            // effect.
            QApplication::removeTranslator(&translator);
        }
    }

    // The status row's names of every tool, as users read them in both languages.
    void toolNamesInBothLanguages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        QTest::newRow("Line") << int(ShapeLine) << "直线"
                              << "Line";
        QTest::newRow("HLine") << int(ShapeHLine) << "水平线"
                               << "Horizontal line";
        QTest::newRow("VLine") << int(ShapeVLine) << "竖直线"
                               << "Vertical line";
        QTest::newRow("Par") << int(ShapePar) << "平行线"
                             << "Parallel lines";
        QTest::newRow("Ver") << int(ShapeVer) << "垂线"
                             << "Perpendicular";
        QTest::newRow("Ang") << int(ShapeAng) << "角度"
                             << "Angle";
        QTest::newRow("Rect") << int(ShapeRect) << "矩形"
                              << "Rectangle";
        QTest::newRow("Arc") << int(ShapeArc) << "弧线"
                             << "Arc";
        QTest::newRow("Cir") << int(ShapeCir) << "圆"
                             << "Circle";
        QTest::newRow("Ring") << int(ShapeRing) << "同心圆"
                              << "Concentric circles";
        QTest::newRow("Poly") << int(ShapePoly) << "多边形"
                              << "Polygon";
        QTest::newRow("LCir") << int(ShapeLCir) << "线圆"
                              << "Line to circle";
        QTest::newRow("TCir") << int(ShapeTCir) << "双圆"
                              << "Two circles";
        QTest::newRow("LText") << int(ShapeLText) << "文字"
                               << "Text";
        QTest::newRow("LCali") << int(ShapeLCali) << "直线标定"
                               << "Line calibration";
        QTest::newRow("CCali") << int(ShapeCCali) << "圆标定"
                               << "Circle calibration";
        QTest::newRow("no tool") << int(ShapeNone) << ""
                                 << "";
        QTest::newRow("hidden button") << int(ShapeVerCircle) << ""
                                       << "";
    }
    void toolNamesInBothLanguages()
    {
        QFETCH(int, type);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        QCOMPARE(MeasureStatus::toolName(type), chinese);
        QTranslator translator;
        QVERIFY(translator.load(":/language_en.qm"));
        QApplication::installTranslator(&translator);
        const QString translated = MeasureStatus::toolName(type);
        QApplication::removeTranslator(&translator);
        QCOMPARE(translated, english);
    }

    // Press, drag, release draws a two-point shape; the same press and release
    // without a drag leaves it following the pointer as before.
    void pressDragReleaseDraws_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<int>("finished");
        QTest::newRow("line dragged") << int(ShapeLine) << QPointF(200, 120) << 1;
        QTest::newRow("rectangle dragged") << int(ShapeRect) << QPointF(200, 120) << 1;
        QTest::newRow("line not dragged") << int(ShapeLine) << QPointF(50, 50) << 0;
        QTest::newRow("angle dragged") << int(ShapeAng) << QPointF(200, 120) << 0;
    }
    void pressDragReleaseDraws()
    {
        QFETCH(int, type);
        QFETCH(QPointF, to);
        QFETCH(int, finished);
        ShowWidget page(nullptr, false);
        QPixmap picture(400, 300);
        picture.fill(Qt::gray);
        page.setPixmap(picture);
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.measureScene()->settings()->setTool(type);
        GraphicsView *view = page.graphicsView();
        QWidget *viewport = view->viewport();
        const QPoint a = view->mapFromScene(QPointF(50, 50));
        const QPoint b = view->mapFromScene(to);
        QTest::mouseMove(viewport, a);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, a);
        for (int i = 1; i <= 3; ++i) {
            const QPoint p = a + (b - a) * i / 3;
            QMouseEvent e(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &e);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, b);
        MainScene *scene = page.measureScene();
        QCOMPARE(scene->itemList().size(), finished);
        if (finished) {
            QCOMPARE(scene->itemList().first()->pointList().last()->scenePos(), view->mapToScene(b));
            QVERIFY(!scene->currentShape());
        } else {
            QVERIFY(scene->currentShape());
        }
    }
};

ZORVAT_TEST(TestDrawingTools)
#include "tst_drawingtools.moc"
