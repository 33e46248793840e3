#include "measure/base.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "page/showlabel.h"
#include "page/showwidget.h"
#include "page/videowidget.h"
#include "pagehelpers.h"
#include "testregistry.h"
#include "workdir.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

namespace {
// A still page showing a 400x300 picture at 100 % in an 800x600 area.
void showPicture(ShowWidget *page)
{
    setDisplayArea(page, 800, 600);
    QPixmap picture(400, 300);
    picture.fill(Qt::gray);
    page->setPixmap(picture);
}
}  // namespace

class TestShowWidget : public QObject
{
    Q_OBJECT
    WorkDir work;

private slots:
    void initTestCase()
    {
        registerCommonTypes();
        QVERIFY(work.enter());
    }
    void cleanupTestCase() { work.leave(); }

    void liveLayout_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("fitMode");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QRect>("display");
        QTest::addColumn<QSize>("content");

        QTest::newRow("full hd in 960x800: half size, centred vertically")
            << QSize(1920, 1080) << QSize(960, 800) << -1 << 0.5 << QRect(0, 130, 960, 540) << QSize(960, 540);
        QTest::newRow("height-limited 4000x3000 in 1000x600")
            << QSize(4000, 3000) << QSize(1000, 600) << -1 << 0.2 << QRect(100, 0, 800, 600) << QSize(800, 600);
        QTest::newRow("small frame is never enlarged")
            << QSize(640, 480) << QSize(960, 800) << -1 << 1.0 << QRect(160, 160, 640, 480) << QSize(640, 480);
        QTest::newRow("100 % larger than the area scrolls")
            << QSize(1920, 1080) << QSize(960, 800) << 3 << 1.0 << QRect(0, 0, 960, 800) << QSize(1920, 1080);
        QTest::newRow("fit width wider than the fit scale")
            << QSize(1920, 1080) << QSize(960, 400) << 1 << 0.5 << QRect(0, 0, 960, 400) << QSize(960, 540);
        QTest::newRow("fit height of a tall area")
            << QSize(1920, 1080) << QSize(400, 960) << 2 << 960.0 / 1080 << QRect(0, 0, 400, 960) << QSize(1706, 960);
        QTest::newRow("fit width capped at 100 %")
            << QSize(1280, 720) << QSize(2000, 1000) << 1 << 1.0 << QRect(360, 140, 1280, 720) << QSize(1280, 720);
        QTest::newRow("unknown fit mode only lays out")
            << QSize(1920, 1080) << QSize(960, 800) << 7 << 0.5 << QRect(0, 130, 960, 540) << QSize(960, 540);
    }
    void liveLayout()
    {
        QFETCH(QSize, frame);
        QFETCH(QSize, area);
        QFETCH(int, fitMode);
        QFETCH(double, zoom);
        QFETCH(QRect, display);
        QFETCH(QSize, content);

        ShowWidget page(nullptr, true);
        page.setFrameSize(frame);
        setDisplayArea(&page, area.width(), area.height());
        if (fitMode >= 0)
            page.setFitMode(fitMode);

        QVERIFY(qFuzzyCompare(page.liveZoom(), zoom));
        QCOMPARE(page.display()->geometry(), display);
        QCOMPARE(page.display()->showLabel()->size(), content);
        QCOMPARE(page.graphicsView()->geometry(), QRect(QPoint(0, 0), content));
        QCOMPARE(page.graphicsView()->parentWidget(), page.display()->showLabel());
        QCOMPARE(page.measureScene()->sceneRect(), QRectF(QPointF(0, 0), content));
        QCOMPARE(page.display()->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff,
                 content.width() > area.width());
        QCOMPARE(page.display()->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff,
                 content.height() > area.height());
    }

    void liveZoomStaysBetweenFitAndFullSize()
    {
        ShowWidget page(nullptr, true);
        setDisplayArea(&page, 960, 800);
        QCOMPARE(page.liveZoom(), 0.5);
        page.zoomStep(false);
        QCOMPARE(page.liveZoom(), 0.5);
        for (int i = 0; i < 40; ++i)
            page.zoomStep(true);
        QCOMPARE(page.liveZoom(), 1.0);
    }

    void liveZoomFollowsTheWindowOnlyWhileFitted()
    {
        ShowWidget page(nullptr, true);
        setDisplayArea(&page, 960, 800);
        setDisplayArea(&page, 480, 800);
        QCOMPARE(page.liveZoom(), 0.25);  // fitted: follows the smaller area

        page.zoomStep(true);  // beyond the fit scale: kept on resize
        const double chosen = page.liveZoom();
        setDisplayArea(&page, 520, 800);
        QCOMPARE(page.liveZoom(), chosen);
        setDisplayArea(&page, 1500, 900);  // new fit above the choice wins
        QCOMPARE(page.liveZoom(), 1500.0 / 1920);
    }

    void fullSizeStaysWhenTheAreaGrows()
    {
        ShowWidget page(nullptr, true);
        setDisplayArea(&page, 960, 800);
        page.setFitMode(3);
        setDisplayArea(&page, 2400, 1400);
        QCOMPARE(page.liveZoom(), 1.0);
        QCOMPARE(page.display()->geometry(), QRect(240, 160, 1920, 1080));
    }

    void stillLayout_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QRect>("viewRect");
        QTest::addColumn<bool>("hScroll");
        QTest::addColumn<bool>("vScroll");

        QTest::newRow("4000x3000 at 25 %") << QSize(4000, 3000) << 0.25 << QRect(100, 75, 1000, 750) << false << false;
        QTest::newRow("4000x3000 at 100 %") << QSize(4000, 3000) << 1.0 << QRect(0, 0, 1200, 900) << true << true;
        QTest::newRow("800x600 at 50 %") << QSize(800, 600) << 0.5 << QRect(400, 300, 400, 300) << false << false;
        QTest::newRow("wide picture scrolls sideways only")
            << QSize(3000, 400) << 1.0 << QRect(0, 250, 1200, 400) << true << false;
        QTest::newRow("no picture fills the area") << QSize() << 1.0 << QRect(0, 0, 1200, 900) << false << false;
    }
    void stillLayout()
    {
        QFETCH(QSize, image);
        QFETCH(double, zoom);
        QFETCH(QRect, viewRect);
        QFETCH(bool, hScroll);
        QFETCH(bool, vScroll);

        ShowWidget page(nullptr, false);
        setDisplayArea(&page, 1200, 900);
        if (image.isValid()) {
            QPixmap picture(image);
            picture.fill(Qt::darkGreen);
            page.setPixmap(picture);
        }
        page.setZoomLevel(zoom);

        GraphicsView *view = page.graphicsView();
        QCOMPARE(page.display()->geometry(), QRect(0, 0, 1200, 900));
        QCOMPARE(view->parentWidget(), page.display());
        QCOMPARE(view->geometry(), viewRect);
        QCOMPARE(view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, hScroll);
        QCOMPARE(view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, vScroll);
        const QSize sceneSize = image.isValid() ? image : QSize(1200, 900);
        QCOMPARE(page.measureScene()->sceneRect(), QRectF(QPointF(0, 0), sceneSize));
        QCOMPARE(view->transform(), QTransform::fromScale(zoom, zoom));
    }

    void liveZoomIgnoresStillZoom()
    {
        ShowWidget page(nullptr, true);
        page.setZoomLevel(0.25);
        QCOMPARE(page.zoomLevel(), 1.0);
    }

    void liveFrameIsScaledToTheLabel()
    {
        ShowWidget page(nullptr, true);
        setDisplayArea(&page, 960, 800);
        QPixmap frame(1920, 1080);
        frame.fill(Qt::red);
        page.setLiveFrame(&frame);
        QCOMPARE(page.display()->showLabel()->shownPixmap().size(), QSize(960, 540));
    }

    void drawingMarksModifiedOncePerTransition()
    {
        ShowWidget page(nullptr, false);
        showPicture(&page);
        QSignalSpy spy(&page, &ShowWidget::modified);

        drawLine(&page, QPointF(20, 20), QPointF(120, 20));
        QCOMPARE(list(&page)->count(), 1);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<ShowWidget *>(), &page);
        drawLine(&page, QPointF(20, 60), QPointF(20, 160));
        QCOMPARE(list(&page)->count(), 2);
        QCOMPARE(spy.count(), 1);

        page.setModified(false);  // saved
        QCOMPARE(spy.count(), 1);
        drawLine(&page, QPointF(50, 60), QPointF(150, 160));
        QCOMPARE(spy.count(), 2);
        QVERIFY(page.isModified());
    }

    void rowShowsTypeAndResult()
    {
        ShowWidget page(nullptr, false);
        showPicture(&page);
        drawLine(&page, QPointF(20, 20), QPointF(120, 20));
        Base *line = page.measureScene()->itemList().value(0);
        QVERIFY(line);
        QVERIFY(!line->plainText().isEmpty());
        QCOMPARE(list(&page)->item(0)->text(), "Line\n" + line->plainText());
    }

    void restoredMeasurementsAreNotModifications()
    {
        ShowWidget page(nullptr, false);
        QSignalSpy spy(&page, &ShowWidget::modified);
        page.measureScene()->fromJson(twoLines);  // while the page is being loaded
        QCOMPARE(list(&page)->count(), 2);
        showPicture(&page);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!page.isModified());

        drawLine(&page, QPointF(50, 60), QPointF(150, 160));
        QCOMPARE(spy.count(), 1);
    }

    void onlyChangedResultsAreModifications()
    {
        ShowWidget page(nullptr, false);
        page.measureScene()->fromJson(twoLines);
        showPicture(&page);
        const QString before = list(&page)->item(0)->text();

        page.setCalibration(1.0);  // results recomputed but unchanged
        QVERIFY(!page.isModified());
        QCOMPARE(list(&page)->item(0)->text(), before);

        page.setCalibration(2.0);
        page.setUnit(UnitMicrometre);
        QVERIFY(page.isModified());
        QVERIFY(list(&page)->item(0)->text() != before);
        const Base *first = page.measureScene()->itemList().at(0);
        QCOMPARE(list(&page)->item(0)->text(), "Line\n" + first->plainText());
    }

    void deletingKeepsListAndSceneInStep()
    {
        ShowWidget page(nullptr, false);
        page.measureScene()->fromJson(twoLines);
        showPicture(&page);
        drawLine(&page, QPointF(50, 60), QPointF(150, 160));
        page.setModified(false);
        MainScene *scene = page.measureScene();
        QCOMPARE(scene->itemList().size(), 3);
        const Base *last = scene->itemList().at(2);

        page.delItem();  // no current row: nothing
        QCOMPARE(list(&page)->count(), 3);
        QVERIFY(!page.isModified());

        list(&page)->setCurrentRow(1);
        page.delItem();
        QCOMPARE(list(&page)->count(), 2);
        QCOMPARE(scene->itemList().size(), 2);
        QCOMPARE(scene->itemList().at(1), last);
        QVERIFY(page.isModified());

        page.undo();
        QCOMPARE(list(&page)->count(), 1);
        QCOMPARE(scene->itemList().size(), 1);
        QVERIFY(!scene->itemList().contains(const_cast<Base *>(last)));

        page.delAllItem();
        QCOMPARE(list(&page)->count(), 0);
        QVERIFY(scene->itemList().isEmpty());
        QVERIFY(!page.hasRows());
        page.undo();  // empty: nothing
        QCOMPARE(list(&page)->count(), 0);
    }

    void filePathOfPages()
    {
        QVERIFY(ShowWidget(nullptr, true).hasFilePath());
        QVERIFY(!ShowWidget(nullptr, false).hasFilePath());
    }

    void wheelTravelsOnAndReportsDirection_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("still page") << false;
        QTest::newRow("live page") << true;
    }
    void wheelTravelsOnAndReportsDirection()
    {
        QFETCH(bool, live);
        ShowWidget page(nullptr, live);
        setDisplayArea(&page, 400, 300);
        QSignalSpy spy(&page, &ShowWidget::wheelAdd);
        QWidget *viewport = page.graphicsView()->viewport();
        for (int delta : {120, -120, 0})
            QVERIFY(!turnWheel(viewport, delta));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QCOMPARE(spy.at(1).at(0).toBool(), true);
        QCOMPARE(spy.at(2).at(0).toBool(), true);
    }

    void listColumnToggles()
    {
        ShowWidget page(nullptr, false);
        page.resize(800, 500);
        page.show();
        auto *list = page.findChild<QListWidget *>("listWidget");
        auto *toggle = page.findChild<QPushButton *>("pushButton");
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(list->isHidden());
        QTRY_COMPARE(page.display()->width(), page.findChild<QWidget *>("widget")->width());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!list->isHidden());
    }
};
ZORVAT_TEST(TestShowWidget)
#include "tst_showwidget.moc"
