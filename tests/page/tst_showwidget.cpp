/*
 * Drives a ShowWidget in its two modes, chosen by the second constructor argument: true for a live
 * page fed with camera frames, false for a still page holding one picture. A live page scales its
 * label to the zoom and lays the measuring view over it, so the scene is in label pixels; a still
 * page keeps the scene in picture pixels and zooms through the view's transform. The tests size a
 * page first, then act through its scene, its methods or synthetic mouse and key events, and
 * compare geometry, list rows, scene items and the modified state. Pages are built anew in each
 * test; the working directory entered at the start is shared, and pictures are saved there.
 */
#include "measure/base.h"
#include "measure/graphicscross.h"
#include "measure/graphicspoint.h"
#include "measure/graphicstext.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "measure/measuresettings.h"
#include "page/showlabel.h"
#include "page/showwidget.h"
#include "page/videowidget.h"
#include "pagehelpers.h"
#include "testregistry.h"
#include "workdir.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>

namespace {
// Asks the style for the scroll bar thickness on a real view's bar, so that the expected numbers
// follow the style in use instead of a fixed pixel count. The data functions of the still pages
// build their rows from it.
int barExtent()
{
    ShowWidget page(nullptr, false);
    QWidget *bar = page.graphicsView()->verticalScrollBar();
    return bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
}

// A still page showing a 400x300 picture at 100 % in an 800x600 area.
void showPicture(ShowWidget *page)
{
    // The area is larger than the picture both ways, so the view needs no scroll bars and every
    // scene point from (0,0) to (400,300) can be clicked without scrolling.
    setDisplayArea(page, 800, 600);
    QPixmap picture(400, 300);
    picture.fill(Qt::gray);
    page->setPixmap(picture);
}
}  // namespace

// QtTest runs the private slots in the order of declaration and calls a test once for each row of
// its _data function. Nothing but the work directory is carried from one slot to the next.
class TestShowWidget : public QObject
{
    Q_OBJECT
    WorkDir work;

private slots:
    void initTestCase()
    {
        registerCommonTypes();
        // A failure here makes QtTest skip the tests, so none of them writes its files into
        // whatever directory the program was started in.
        QVERIFY(work.enter());
    }
    void cleanupTestCase() { work.leave(); }

    // The fit scale is the smaller of area width / frame width and area height / frame height, at
    // most 1. Content is the frame at that scale; display is the content cut to the area and
    // centred in it. First row: min(960/1920, 800/1080) = 0.5, giving 960x540 with (800 - 540) / 2
    // = 130 above it. A fit mode of -1 means that none is set.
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
        // min(1000/4000, 600/3000) = 0.2, so the content is 800x600 and (1000 - 800) / 2 = 100
        // pixels stay free on the left.
        QTest::newRow("height-limited 4000x3000 in 1000x600")
            << QSize(4000, 3000) << QSize(1000, 600) << -1 << 0.2 << QRect(100, 0, 800, 600) << QSize(800, 600);
        // The area would allow min(960/640, 800/480) = 1.5; the cap at 1 leaves a margin of 160 on
        // every side.
        QTest::newRow("small frame is never enlarged")
            << QSize(640, 480) << QSize(960, 800) << -1 << 1.0 << QRect(160, 160, 640, 480) << QSize(640, 480);
        // Mode 3 asks for 100 %. The content keeps the full 1920x1080 while the display is cut to
        // the area, which calls for both scroll bars.
        QTest::newRow("100 % larger than the area scrolls")
            << QSize(1920, 1080) << QSize(960, 800) << 3 << 1.0 << QRect(0, 0, 960, 800) << QSize(1920, 1080);
        // Mode 1 looks at the width alone: 960/1920 = 0.5, although the height would allow just
        // 400/1080. The content is 540 high in an area of 400, so it scrolls vertically.
        QTest::newRow("fit width wider than the fit scale")
            << QSize(1920, 1080) << QSize(960, 400) << 1 << 0.5 << QRect(0, 0, 960, 400) << QSize(960, 540);
        // Mode 2 looks at the height alone: 960/1080 = 0.889. The width comes to 1706.67 and is
        // cut down to 1706, not rounded up.
        QTest::newRow("fit height of a tall area")
            << QSize(1920, 1080) << QSize(400, 960) << 2 << 960.0 / 1080 << QRect(0, 0, 400, 960) << QSize(1706, 960);
        // 2000/1280 would be 1.56. Capped at 1, the frame is centred with (2000 - 1280) / 2 = 360
        // and (1000 - 720) / 2 = 140.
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
        // Given before the area, so that the layout already works with this row's frame. Tests
        // that leave this out rely on the page starting with 1920x1080.
        page.setFrameSize(frame);
        setDisplayArea(&page, area.width(), area.height());
        if (fitMode >= 0)
            page.setFitMode(fitMode);

        QVERIFY(qFuzzyCompare(page.liveZoom(), zoom));
        QCOMPARE(page.display()->geometry(), display);
        QCOMPARE(page.display()->showLabel()->size(), content);
        // The view covers the whole content, not just the visible part. It is a child of the
        // label, so scrolling the display moves picture and shapes together.
        QCOMPARE(page.graphicsView()->geometry(), QRect(QPoint(0, 0), content));
        QCOMPARE(page.graphicsView()->parentWidget(), page.display()->showLabel());
        // On a live page the scene is as large as the scaled content, so shape positions are in
        // label pixels and have to be rescaled when the zoom changes.
        QCOMPARE(page.measureScene()->sceneRect(), QRectF(QPointF(0, 0), content));
        // Comparing with AlwaysOff accepts either of the other two policies. The comparison is
        // strict: content exactly as wide as the area gets no bar.
        QCOMPARE(page.display()->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, content.width() > area.width());
        QCOMPARE(page.display()->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, content.height() > area.height());
    }

    // The live page's grid is stored, the window resized, the program started
    // again at the new size: the grid comes back where it was on the picture,
    // and many resizes make it drift by no pixel.
    void gridComesBackWhereItWasAfterResizeAndRestart()
    {
        // Keeps the order of lines(). The comparisons below depend on it: the horizontal line,
        // placed by its y, comes before the vertical one, placed by its x.
        auto centres = [](ShowWidget &page) {
            QList<QPointF> list;
            for (GraphicsCross *c : page.measureScene()->crossGrid()->lines())
                list << c->pos();
            return list;
        };
        {
            ShowWidget page(nullptr, true);
            // 960x540 is 1920x1080 at one half, so the content fills the area without margins and
            // one line each way goes through the centre, (480,270).
            setDisplayArea(&page, 960, 540);
            MainScene *scene = page.measureScene();
            scene->crossGrid()->setVisible(true);
            scene->crossGrid()->setHorizontalCount(1);
            scene->crossGrid()->setVerticalCount(1);
            QCOMPARE(centres(page), QList<QPointF>({QPointF(0, 270), QPointF(480, 0)}));
            // The widths run from 700 to 1588 at a fixed height. The first eight, up to 959, give
            // a scale below 0.5 and move the grid each time; from 996 on the height holds the
            // scale at 0.5. Rounding that added up over these steps would show once the page is
            // back at 960.
            for (int i = 0; i < 25; ++i)
                setDisplayArea(&page, 700 + 37 * i, 540);
            setDisplayArea(&page, 960, 540);
            QCOMPARE(centres(page), QList<QPointF>({QPointF(0, 270), QPointF(480, 0)}));
            // At 1280x720 the scale is 2/3 and the content fills the area again, so the centre
            // lies at (640,360).
            setDisplayArea(&page, 1280, 720);
            QCOMPARE(centres(page), QList<QPointF>({QPointF(0, 360), QPointF(640, 0)}));
            QString error;
            QVERIFY2(scene->crossGrid()->save(&error), qPrintable(error));
        }
        // The first page is gone by now, so the grid can come from nothing but what save() stored.
        ShowWidget again(nullptr, true);
        setDisplayArea(&again, 1280, 720);
        again.measureScene()->crossGrid()->load();
        QCOMPARE(centres(again), QList<QPointF>({QPointF(0, 360), QPointF(640, 0)}));
        // Loaded before the first layout, it still lands on the centre.
        ShowWidget early(nullptr, true);
        early.measureScene()->crossGrid()->load();
        // Stored at 1280x720 and laid out at 960x540: 360 becomes 270 and 640 becomes 480, both by
        // a factor of 3/4. What is loaded must therefore be tied to the size of the picture, not
        // to pixels.
        setDisplayArea(&early, 960, 540);
        QCOMPARE(centres(early), QList<QPointF>({QPointF(0, 270), QPointF(480, 0)}));
    }

    void liveZoomStaysBetweenFitAndFullSize()
    {
        ShowWidget page(nullptr, true);
        setDisplayArea(&page, 960, 800);
        QCOMPARE(page.liveZoom(), 0.5);
        // The page is already at its fit scale, 960/1920 = 0.5, which is the lower limit, so a
        // step out changes nothing.
        page.zoomStep(false);
        QCOMPARE(page.liveZoom(), 0.5);
        // More steps than the way from 0.5 to 1 needs, so the value has to stop exactly at the
        // upper limit.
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
        // The fit scale here is 520/1920 = 0.27, still below the chosen zoom, so the choice
        // stands.
        setDisplayArea(&page, 520, 800);
        QCOMPARE(page.liveZoom(), chosen);
        // Now the fit scale is min(1500/1920, 900/1080) = 0.78. The chosen zoom lies below it and
        // would leave the picture smaller than the window allows, so it is raised.
        setDisplayArea(&page, 1500, 900);  // new fit above the choice wins
        QCOMPARE(page.liveZoom(), 1500.0 / 1920);
    }

    void fullSizeStaysWhenTheAreaGrows()
    {
        ShowWidget page(nullptr, true);
        setDisplayArea(&page, 960, 800);
        page.setFitMode(3);
        // The whole frame now fits, so it is centred at full size: (2400 - 1920) / 2 = 240 and
        // (1400 - 1080) / 2 = 160.
        setDisplayArea(&page, 2400, 1400);
        QCOMPARE(page.liveZoom(), 1.0);
        QCOMPARE(page.display()->geometry(), QRect(240, 160, 1920, 1080));
    }

    // The area is 1200x900 in every row. viewRect is the zoomed picture centred in it, or the area
    // itself where the picture is larger. A bar lying along the picture adds its thickness to the
    // view: with one of 16 pixels, the 400 pixel high picture gets a view 416 high at y = 250 - 8
    // = 242.
    void stillLayout_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QRect>("viewRect");
        QTest::addColumn<bool>("hScroll");
        QTest::addColumn<bool>("vScroll");

        // 4000x3000 at a quarter is 1000x750, which leaves (1200 - 1000) / 2 = 100 and (900 - 750)
        // / 2 = 75.
        QTest::newRow("4000x3000 at 25 %") << QSize(4000, 3000) << 0.25 << QRect(100, 75, 1000, 750) << false << false;
        QTest::newRow("4000x3000 at 100 %") << QSize(4000, 3000) << 1.0 << QRect(0, 0, 1200, 900) << true << true;
        QTest::newRow("800x600 at 50 %") << QSize(800, 600) << 0.5 << QRect(400, 300, 400, 300) << false << false;
        // The bottom rows stay above the scroll bar: the view is that much taller.
        QTest::newRow("wide picture scrolls sideways only")
            << QSize(3000, 400) << 1.0 << QRect(0, 250 - barExtent() / 2, 1200, 400 + barExtent()) << true << false;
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
        // A default QSize is invalid and marks the row without a picture; the page then keeps the
        // state it was built with, and its scene takes the size of the area.
        if (image.isValid()) {
            QPixmap picture(image);
            picture.fill(Qt::darkGreen);
            page.setPixmap(picture);
        }
        page.setZoomLevel(zoom);

        GraphicsView *view = page.graphicsView();
        // Unlike on a live page, the display itself always fills the area here; it is the view
        // inside it that shrinks and is centred.
        QCOMPARE(page.display()->geometry(), QRect(0, 0, 1200, 900));
        QCOMPARE(view->parentWidget(), page.display());
        QCOMPARE(view->geometry(), viewRect);
        QCOMPARE(view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, hScroll);
        QCOMPARE(view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, vScroll);
        const QSize sceneSize = image.isValid() ? image : QSize(1200, 900);
        // The scene keeps the picture's own size at every zoom, which is applied by the view's
        // transform alone. Shape coordinates are thus picture pixels and need no change when
        // zooming.
        QCOMPARE(page.measureScene()->sceneRect(), QRectF(QPointF(0, 0), sceneSize));
        QCOMPARE(view->transform(), QTransform::fromScale(zoom, zoom));
    }

    // The zoom of still pages has no effect on a live page, where zoomLevel() stays at 1; the
    // scale of a live picture is read from liveZoom().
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
        // The label holds the frame already scaled, here by 0.5, and not the full 1920x1080
        // picture.
        QCOMPARE(page.display()->showLabel()->shownPixmap().size(), QSize(960, 540));
    }

    // The signal tells of the change from unmodified to modified. The second line finds the page
    // modified already and sends nothing; after setModified(false), which is itself silent, the
    // next line sends it again.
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
        // value() gives null for an empty list where at() would assert, so a line that was not
        // drawn ends in a failed check and not in a crash.
        Base *line = page.measureScene()->itemList().value(0);
        QVERIFY(line);
        QVERIFY(!line->plainText().isEmpty());
        QCOMPARE(list(&page)->item(0)->text(), "Line\n" + line->plainText());
    }

    void restoredMeasurementsAreNotModifications()
    {
        ShowWidget page(nullptr, false);
        QSignalSpy spy(&page, &ShowWidget::modified);
        // Measurements are restored before the picture is set. Neither step may mark the page, or
        // a page would count as changed merely by being opened.
        page.measureScene()->fromJson(twoLines);  // while the page is being loaded
        QCOMPARE(list(&page)->count(), 2);
        showPicture(&page);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!page.isModified());

        // The restored rows must not silence the signal for good: the first line drawn by hand
        // still reports.
        drawLine(&page, QPointF(50, 60), QPointF(150, 160));
        QCOMPARE(spy.count(), 1);
    }

    // Another unit or scale shows the results anew: the rows follow, but the
    // measurements (and so the page's saved state) are as they were.
    void resultsShownAnewAreNoModifications()
    {
        ShowWidget page(nullptr, false);
        page.measureScene()->fromJson(twoLines);
        showPicture(&page);
        const QString before = list(&page)->item(0)->text();

        page.measureScene()->settings()->setCalibration(1.0);  // results recomputed but unchanged
        QVERIFY(!page.isModified());
        QCOMPARE(list(&page)->item(0)->text(), before);

        page.measureScene()->settings()->setCalibration(2.0);
        page.measureScene()->settings()->setUnit(UnitMicrometre);
        QVERIFY(!page.isModified());
        // Makes sure that the new unit and scale did reach the row. Without this the check for an
        // unmodified page would also pass if nothing had been recomputed.
        QVERIFY(list(&page)->item(0)->text() != before);
        const Base *first = page.measureScene()->itemList().at(0);
        QCOMPARE(list(&page)->item(0)->text(), "Line\n" + first->plainText());
    }

    // New ring distances give the ring new inner circles: its row says so and
    // the page counts as modified.
    void ringDistanceChangeUpdatesRow()
    {
        ShowWidget page(nullptr, false);
        showPicture(&page);
        page.measureScene()->settings()->setCalibration(1.0);
        page.measureScene()->settings()->setUnit(UnitMicrometre);
        page.measureScene()->settings()->setTool(ShapeRing);
        // The three points lie on a circle around (100,100) with a radius of 10. With a
        // calibration of 1 and micrometres that is 10um, and a ring distance of 2 then gives the
        // inner circle R2 = 10 - 2 = 8um.
        clickOn(&page, {{100, 110}, {110, 100}, {100, 90}});
        page.measureScene()->settings()->setTool(ShapeNone);
        QCOMPARE(list(&page)->count(), 1);
        // Drawing the ring has marked the page. The mark is cleared so that the last check sees
        // the effect of the new distance alone.
        page.setModified(false);
        page.measureScene()->settings()->setDrawProperty(RingDistance1, 2.0);
        const Base *ring = page.measureScene()->itemList().at(0);
        QVERIFY(ring->plainText().contains("R2 = 8um"));
        QCOMPARE(list(&page)->item(0)->text(), "Ring\n" + ring->plainText());
        QVERIFY(page.isModified());
    }

    // Text typed into a label that was dragged away from its arrow reaches the
    // list at once, though the arrow is not repainted.
    void textEditedInPlaceUpdatesRow()
    {
        ShowWidget page(nullptr, false);
        showPicture(&page);
        page.measureScene()->settings()->setTool(ShapeLText);
        clickOn(&page, {{50, 50}, {100, 60}});
        page.measureScene()->settings()->setTool(ShapeNone);
        page.setLastText("abc");
        QCOMPARE(list(&page)->item(0)->text(), QStringLiteral("LText\nabc"));
        page.setModified(false);
        Base *text = page.measureScene()->itemList().at(0);
        GraphicsView *view = page.graphicsView();
        // repaint() paints at once instead of waiting for the event loop, so the label's position
        // is read after it has been drawn.
        view->viewport()->repaint();
        const QPointF grip = text->textItem()->sceneBoundingRect().center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(grip));
        for (int i = 1; i <= 4; ++i) {
            const QPoint to = view->mapFromScene(grip + QPointF(50 * i, 40 * i));
            // During a drag a move has no button of its own but reports the left one as held. The
            // event is built by hand to carry exactly that: NoButton as its cause, LeftButton as
            // the state.
            QMouseEvent e(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &e);
        }
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                            view->mapFromScene(grip + QPointF(200, 160)));
        view->viewport()->repaint();
        // Read again after the drag, because the label has moved away from the old grip and a
        // double click there would miss it.
        const QPoint at = view->mapFromScene(text->textItem()->sceneBoundingRect().center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // The keys below are sent to the viewport and reach the label only if it holds the scene's
        // focus.
        QVERIFY(text->textItem()->hasFocus());
        // Puts the cursor behind "abc" wherever the double click left it, so that the typed "de"
        // is appended.
        QTest::keyClick(view->viewport(), Qt::Key_End);
        QTest::keyClicks(view->viewport(), "de");
        QCOMPARE(text->plainText(), QStringLiteral("abcde"));
        QCOMPARE(list(&page)->item(0)->text(), QStringLiteral("LText\nabcde"));
        QVERIFY(page.isModified());
    }

    // Delete removes the measurements selected in the picture, whichever part
    // of them was clicked, and keeps list and scene in step.
    void deleteKeyRemovesSelected()
    {
        ShowWidget page(nullptr, false);
        showPicture(&page);
        drawLine(&page, QPointF(20, 20), QPointF(120, 20));
        drawLine(&page, QPointF(20, 100), QPointF(120, 100));
        drawLine(&page, QPointF(20, 200), QPointF(120, 200));
        MainScene *scene = page.measureScene();
        // Kept as a pointer to show that the very same shape survives, since the rows of the lines
        // may read alike.
        const Base *second = scene->itemList().at(1);
        page.setModified(false);
        GraphicsView *view = page.graphicsView();
        view->viewport()->repaint();
        // The middle of the first line, which runs from x = 20 to 120. The next click holds
        // Control, which adds to the selection instead of replacing it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(QPointF(70, 20)));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          view->mapFromScene(QPointF(120, 200)));  // a handle of the third
        // Key focus takes effect in the active window only, and activation comes from the window
        // system with a delay, hence the wait before the key is sent.
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        view->setFocus();
        QTest::keyClick(view->viewport(), Qt::Key_Delete);
        QCOMPARE(scene->itemList().size(), 1);
        QCOMPARE(scene->itemList().at(0), second);
        QCOMPARE(list(&page)->count(), 1);
        QCOMPARE(list(&page)->item(0)->text(), "Line\n" + second->plainText());
        QVERIFY(page.isModified());
        // Nothing selected: nothing happens.
        QTest::keyClick(view->viewport(), Qt::Key_Delete);
        QCOMPARE(list(&page)->count(), 1);
    }

    // Camera frames repaint the picture beneath the shapes; the shapes are drawn
    // again only when they change, and stay on top of every frame.
    void liveShapesAreDrawnOnlyWhenTheyChange()
    {
        ShowWidget page(nullptr, true);
        // Frame, area and label are all 640x480, so the zoom is 1 and scene coordinates can be
        // used directly as pixels of the grabbed image.
        page.setFrameSize({640, 480});
        setDisplayArea(&page, 640, 480);
        page.measureScene()->settings()->setDrawProperty(LineColor, QColor(Qt::red));
        page.measureScene()->settings()->setDrawProperty(LineWidth, 3);
        drawLine(&page, QPointF(100, 100), QPointF(300, 100));
        ShowLabel *label = page.display()->showLabel();
        QCOMPARE(label->size(), QSize(640, 480));
        GraphicsView *view = page.graphicsView();
        QVERIFY(view->overlayCache());
        QPixmap frame(label->size());
        frame.fill(Qt::gray);
        page.setLiveFrame(&frame);
        // Handles the updates still queued from drawing the line before the count is taken; one
        // arriving later would look like a redraw caused by a frame.
        QCoreApplication::processEvents();
        label->repaint();
        const int renders = view->overlayRenders();
        QVERIFY(renders > 0);
        for (int i = 0; i < 5; ++i) {
            page.setLiveFrame(&frame);
            label->repaint();
        }
        QCOMPARE(view->overlayRenders(), renders);
        QImage shot = label->grab().toImage();
        QVERIFY(isNearRed(shot, 200, 100));
        QVERIFY(!isNearRed(shot, 200, 200));

        // The line moves: the next frame shows it where it is now.
        Base *line = page.measureScene()->itemList().at(0);
        // Both ends are moved, the first through its point and the last through moveLastPoint(),
        // which takes the whole line from y = 100 to y = 200.
        line->pointList()[0]->setBasePos(QPointF(100, 200));
        line->moveLastPoint(QPointF(300, 200));
        // The scene reports its changes through the event loop, so they must be delivered before
        // the next frame is painted.
        QCoreApplication::processEvents();
        page.setLiveFrame(&frame);
        label->repaint();
        QVERIFY(view->overlayRenders() > renders);
        shot = label->grab().toImage();
        QVERIFY(isNearRed(shot, 200, 200));
        QVERIFY(!isNearRed(shot, 200, 100));
    }

    void deletingKeepsListAndSceneInStep()
    {
        ShowWidget page(nullptr, false);
        page.measureScene()->fromJson(twoLines);
        showPicture(&page);
        // The two lines from twoLines are not undo steps while this one is, which decides how far
        // the undo at the end can go.
        drawLine(&page, QPointF(50, 60), QPointF(150, 160));
        page.setModified(false);
        MainScene *scene = page.measureScene();
        QCOMPARE(scene->itemList().size(), 3);
        const Base *last = scene->itemList().at(2);

        page.delItem();  // no current row: nothing
        QCOMPARE(list(&page)->count(), 3);
        QVERIFY(!page.isModified());

        const Base *middle = scene->itemList().at(1);
        const QString middleText = list(&page)->item(1)->text();
        // Rows and itemList() share their order, so row 1 is the middle shape and delItem()
        // removes it from both.
        list(&page)->setCurrentRow(1);
        page.delItem();
        QCOMPARE(list(&page)->count(), 2);
        QCOMPARE(scene->itemList().size(), 2);
        QCOMPARE(scene->itemList().at(1), last);
        QVERIFY(page.isModified());

        // Undo brings the deleted shape back to its row; no other shape goes.
        page.undo();
        QCOMPARE(list(&page)->count(), 3);
        QCOMPARE(scene->itemList().size(), 3);
        // The pointers are compared: undo puts back the same object at its old index and not a
        // copy at the end.
        QCOMPARE(scene->itemList().at(1), middle);
        QCOMPARE(scene->itemList().at(2), last);
        QCOMPARE(list(&page)->item(1)->text(), middleText);
        page.redo();
        QCOMPARE(list(&page)->count(), 2);
        QCOMPARE(scene->itemList().at(1), last);

        page.delAllItem();
        QCOMPARE(list(&page)->count(), 0);
        QVERIFY(scene->itemList().isEmpty());
        QVERIFY(!page.hasRows());
        // Deleting all shapes is one step, so a single undo brings both back.
        page.undo();
        QCOMPARE(list(&page)->count(), 2);
        QCOMPARE(scene->itemList().size(), 2);
        QCOMPARE(scene->itemList().at(1), last);
        // The drawing itself is a step too; the restored lines are not.
        page.undo();
        // The undo before this restored the middle line, making three; this one takes back the
        // drawn line. The third finds nothing left and must do no harm, leaving the two loaded
        // lines.
        page.undo();
        page.undo();
        QCOMPARE(scene->itemList().size(), 2);
        // The cast is there because the list holds non-const pointers. contains() compares
        // addresses and does not look into the shape.
        QVERIFY(!scene->itemList().contains(const_cast<Base *>(last)));
        QVERIFY(!page.canUndo());
    }

    // A live page counts as having a file path from the start, a still page does not until it is
    // given one.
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
        // A turn of +120 reports false and one of -120 reports true, in that order in the spy.
        for (int delta : {120, -120})
            QVERIFY(!turnWheel(viewport, delta));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QCOMPARE(spy.at(1).at(0).toBool(), true);
        // A sideways swipe is no zoom step, whichever way it goes.
        for (int delta : {120, -120})
            QVERIFY(!swipeSideways(viewport, delta));
        QCOMPARE(spy.count(), 2);
    }

    void everyPartOfAZoomedPictureIsReachable_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QSize>("area");
        // 4000 * 0.33 = 1320 fits into 1330, but 3000 * 0.33 = 990 exceeds 800. The vertical bar
        // this calls for takes more than the 10 spare pixels, so a horizontal bar is needed too.
        QTest::newRow("33 % fits across, but not with the vertical bar")
            << QSize(4000, 3000) << 0.33 << QSize(1330, 800);
        // The same the other way round: 990 fits into 1000, 1320 exceeds 1200, and the horizontal
        // bar uses up the 10 spare rows.
        QTest::newRow("33 % fits down, but not with the horizontal bar")
            << QSize(4000, 3000) << 0.33 << QSize(1200, 1000);
        QTest::newRow("33 % in a larger area") << QSize(4000, 3000) << 0.33 << QSize(1400, 1000);
        QTest::newRow("wide picture at 100 %") << QSize(3000, 400) << 1.0 << QSize(1200, 900);
        QTest::newRow("4000x3000 at 100 %") << QSize(4000, 3000) << 1.0 << QSize(1200, 900);
        // 2001 * 0.67 = 1340.67 is barely more than the area's 1339, so a size rounded down
        // carelessly would hide the last row.
        QTest::newRow("odd zoom of an odd size") << QSize(3001, 2001) << 0.67 << QSize(1000, 1339);
    }
    void everyPartOfAZoomedPictureIsReachable()
    {
        QFETCH(QSize, image);
        QFETCH(double, zoom);
        QFETCH(QSize, area);
        ShowWidget page(nullptr, false);
        setDisplayArea(&page, area.width(), area.height());
        QPixmap picture(image);
        picture.fill(Qt::darkGreen);
        page.setPixmap(picture);
        page.setZoomLevel(zoom);

        GraphicsView *view = page.graphicsView();
        QScrollBar *h = view->horizontalScrollBar();
        QScrollBar *v = view->verticalScrollBar();
        h->setValue(h->minimum());
        v->setValue(v->minimum());
        const QPointF first = view->mapToScene(QPoint(0, 0));
        QVERIFY2(first.x() <= 0.5 && first.y() <= 0.5, qPrintable(QString("%1,%2").arg(first.x()).arg(first.y())));
        h->setValue(h->maximum());
        v->setValue(v->maximum());
        const QSize shown = view->viewport()->size();
        // The point just past the last visible pixel, so it maps to the far edge of what is shown.
        // One picture pixel of tolerance allows for rounding at fractional zooms.
        const QPointF last = view->mapToScene(QPoint(shown.width(), shown.height()));
        QVERIFY2(
            last.x() >= image.width() - 1 && last.y() >= image.height() - 1,
            qPrintable(QString("%1,%2 of %3x%4").arg(last.x()).arg(last.y()).arg(image.width()).arg(image.height())));
        // Bars only where the picture does not fit.
        QCOMPARE(view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, h->maximum() > 0);
        QCOMPARE(view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, v->maximum() > 0);
    }

    void fitModesOnStillPages_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("zoom");
        // A double, so that the divisions below are not cut to whole numbers. In an area of
        // 1200x800 with a bar of 16, fitting the width gives 1184/4000 = 0.296; the height is then
        // 888, which exceeds 800 and so does need the bar.
        const double bar = barExtent();
        QTest::newRow("window, height-limited") << QSize(4000, 3000) << 0 << 800.0 / 3000;
        QTest::newRow("width; the height then scrolls") << QSize(4000, 3000) << 1 << (1200 - bar) / 4000;
        QTest::newRow("height") << QSize(4000, 3000) << 2 << 800.0 / 3000;
        QTest::newRow("100 %") << QSize(4000, 3000) << 3 << 1.0;
        QTest::newRow("a small picture is not enlarged") << QSize(400, 300) << 0 << 1.0;
        // At a scale near 0.8 the width is about 4800, far more than 1200. The horizontal bar
        // lowers the usable height, with a bar of 16 to 784/1000 = 0.784.
        QTest::newRow("wide picture, height; the width then scrolls") << QSize(6000, 1000) << 2 << (800 - bar) / 1000;
    }
    void fitModesOnStillPages()
    {
        QFETCH(QSize, image);
        QFETCH(int, mode);
        QFETCH(double, zoom);
        ShowWidget page(nullptr, false);
        setDisplayArea(&page, 1200, 800);
        QPixmap picture(image);
        picture.fill(Qt::darkGreen);
        page.setPixmap(picture);

        page.setFitMode(mode);
        QVERIFY2(qFuzzyCompare(page.zoomLevel(), zoom), qPrintable(QString::number(page.zoomLevel())));
        // Chosen again after zooming, the mode applies again.
        page.setZoomLevel(0.1);
        page.setFitMode(mode);
        QVERIFY(qFuzzyCompare(page.zoomLevel(), zoom));
        if (mode == 0)  // the whole picture in view
            QCOMPARE(page.graphicsView()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void screenshotHoldsOnlyThePicture()
    {
        ShowWidget page(nullptr, false);
        setDisplayArea(&page, 1200, 900);
        QPixmap picture(4000, 3000);
        picture.fill(Qt::red);
        page.setPixmap(picture);  // 100 %: both scroll bars
        const QString path = QDir::current().filePath("view.jpg");
        QString error;
        QVERIFY2(page.grabView(path, &error), qPrintable(error));
        const QImage shot(path);
        QCOMPARE(shot.size(), page.graphicsView()->viewport()->size());
        // Right edge, bottom edge and corner are where the scroll bars would appear if the whole
        // view were grabbed. The colour is checked with a tolerance because JPEG does not keep it
        // exactly.
        for (const QPoint &p :
             {QPoint(shot.width() - 1, shot.height() / 2), QPoint(shot.width() / 2, shot.height() - 1),
              QPoint(shot.width() - 1, shot.height() - 1)})
            QVERIFY2(isNearRed(shot, p.x(), p.y()), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
    }

    void stoppedLivePictureIsShownAsNotLive()
    {
        ShowWidget page(nullptr, true);
        setDisplayArea(&page, 960, 800);
        ShowLabel *label = page.display()->showLabel();
        QPixmap frame(1920, 1080);
        frame.fill(Qt::red);
        page.setLiveFrame(&frame);
        QVERIFY(!label->isStale());
        QVERIFY(isNearRed(label->grab().toImage(), 10, 10));
        const QString path = QDir::current().filePath("late.jpg");
        // With the camera running, the path is only noted and waits for a picture to be handed
        // over by cappix().
        page.quickSave(path);

        page.setLiveStopped();
        QVERIFY(label->isStale());
        const QRgb dimmed = label->grab().toImage().pixel(10, 10);
        QVERIFY2(qRed(dimmed) < 150, qPrintable(QString::number(qRed(dimmed))));
        // A save asked for before the camera closed does not wait for the next opening.
        QVERIFY(page.pendingSave().isEmpty());
        // Hands over a picture as an opened camera would; with the pending path cleared by
        // setLiveStopped(), no file may appear.
        page.cappix(grey({1920, 1080}));
        QVERIFY(!QFile::exists(path));

        page.setLiveFrame(&frame);  // frames again
        QVERIFY(!label->isStale());
        QVERIFY(isNearRed(label->grab().toImage(), 10, 10));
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
        // The layout gives the freed width to the display through the event loop, so the
        // comparison is retried until it holds or times out.
        QTRY_COMPARE(page.display()->width(), page.findChild<QWidget *>("widget")->width());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!list->isHidden());
    }
};
// The moc include has to follow the class: a Q_OBJECT class defined in a .cpp file gets its
// meta-object code compiled in that same file.
ZORVAT_TEST(TestShowWidget)
#include "tst_showwidget.moc"
