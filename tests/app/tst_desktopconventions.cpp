// What a user of Qt desktop programs expects of the window: the wheel zooms
// about the pointer, undo and redo have buttons, the zoom selector always names
// the zoom, a choice of calibration changes no picture's saved state.
#include "app/zorvatplatform.h"
#include "calibration/accountitem.h"
#include "calibration/calibratecombobox.h"
#include "calibration/calibrationstore.h"
#include "measure/base.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "page/showwidget.h"
#include "pagehelpers.h"
#include "testregistry.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <QtTest>

namespace {
ShowWidget *addStill(TestWindow &w, const QSize &size, const QString &title)
{
    auto *page = new ShowWidget(nullptr, false, tabs(&w));
    w.pageTabs()->add(page, title);
    page->setPixmap(QPixmap::fromImage(grey(size)));
    w.refreshState();
    return page;
}

// A wheel notch over `at` of the view's viewport, as the window system sends it.
void wheelAt(GraphicsView *view, const QPoint &at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *viewport = view->viewport();
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(viewport, &event);
}
}  // namespace

class TestDesktopConventions : public QObject
{
    Q_OBJECT
    WorkDir work;

private slots:
    void initTestCase() { registerCommonTypes(); }
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    // The picture point under the pointer stays there as the wheel zooms in and out.
    void wheelZoomKeepsThePointUnderThePointer_data()
    {
        QTest::addColumn<QPoint>("at");  // in the viewport
        QTest::newRow("upper left") << QPoint(150, 120);
        QTest::newRow("lower right") << QPoint(600, 420);
    }
    void wheelZoomKeepsThePointUnderThePointer()
    {
        QFETCH(QPoint, at);
        TestWindow w;
        w.resize(1600, 1000);
        w.show();
        ShowWidget *page = addStill(w, {4000, 3000}, "big.png");
        setDisplayArea(page, 800, 600);
        GraphicsView *view = page->graphicsView();
        for (int notch = 0; notch < 4; ++notch) {
            const QPointF before = view->mapToScene(at);
            const double zoom = page->zoomLevel();
            wheelAt(view, at, 120);
            QVERIFY(page->zoomLevel() > zoom);
            const QPointF after = view->mapToScene(at);
            // Within a picture pixel or two, where the scroll range allows.
            if (view->horizontalScrollBar()->maximum() > 0)
                QVERIFY2(qAbs(after.x() - before.x()) <= 2.0 / page->zoomLevel() + 1,
                         qPrintable(QString("%1 -> %2").arg(before.x()).arg(after.x())));
            if (view->verticalScrollBar()->maximum() > 0)
                QVERIFY2(qAbs(after.y() - before.y()) <= 2.0 / page->zoomLevel() + 1,
                         qPrintable(QString("%1 -> %2").arg(before.y()).arg(after.y())));
        }
    }

    // Undo and redo are buttons of the toolbar as well as keys.
    void undoAndRedoButtons()
    {
        TestWindow w;
        w.resize(1600, 1000);
        w.show();
        ShowWidget *page = addStill(w, {400, 300}, "a.png");
        auto *undo = child(&w, "redo");
        auto *redo = child(&w, "redoButton");
        QVERIFY(undo->isVisible() && redo->isVisible());
        // Side by side, redo to the right of undo.
        QCOMPARE(redo->parentWidget(), undo->parentWidget());
        QVERIFY(redo->x() > undo->x() && redo->x() - undo->x() < 3 * undo->width());
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());
        drawLine(page, QPointF(50, 100), QPointF(250, 100));
        QCOMPARE(page->measureScene()->itemList().size(), 1);
        QVERIFY(undo->isEnabled());
        undo->click();
        QCOMPARE(page->measureScene()->itemList().size(), 0);
        QVERIFY(redo->isEnabled());
        redo->click();
        QCOMPARE(page->measureScene()->itemList().size(), 1);
        QVERIFY(!redo->isEnabled());
    }

    // After Ctrl+wheel on the live page the zoom selector names the zoom.
    void liveZoomIsNamed()
    {
        TestWindow w;
        w.resize(1600, 1000);
        w.show();
        ShowWidget *live = w.pageTabs()->openLive("Keltra_A");
        live->setFrameSize({1920, 1080});
        live->relayout();
        auto *fit = child<QComboBox>(&w, "comboBox");
        live->zoomStep(true);
        QMetaObject::invokeMethod(&w, "refreshState");
        // The window's own path: Ctrl and the wheel over the live picture.
        QTest::keyPress(live->graphicsView()->viewport(), Qt::Key_Control);
        wheelAt(live->graphicsView(), QPoint(20, 20), 120, Qt::ControlModifier);
        QTest::keyRelease(live->graphicsView()->viewport(), Qt::Key_Control);
        QCOMPARE(live->fitChoice(), -1);
        QCOMPARE(fit->currentIndex(), -1);
        QCOMPARE(fit->placeholderText(), QString::number(qRound(live->liveZoom() * 100)) + "%");
    }

    // At 1380 pixels, in English, the selectors show their texts whole and the
    // toolbar's widgets all lie within the window.
    void englishToolbarFitsASmallScreen()
    {
        TestWindow w;
        w.findChild<QAction *>("actionenglish")->trigger();
        w.resize(1380, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        addStill(w, {400, 300}, "a.png");
        auto *zoom = child<QComboBox>(&w, "zoom");
        auto *units = child<QComboBox>(&w, "comboBox_2");
        units->setCurrentText("mil");
        zoom->setCurrentIndex(zoom->findText("FitWindow"));
        QCOMPARE(zoom->currentText(), QString("FitWindow"));
        for (QComboBox *box : {zoom, units}) {
            const int needed = box->fontMetrics().horizontalAdvance(box->currentText());
            QVERIFY2(box->width() >= needed + 20, qPrintable(box->objectName()));
            QVERIFY2(box->mapTo(&w, QPoint(box->width(), 0)).x() <= w.width(), qPrintable(box->objectName()));
        }
        w.findChild<QAction *>("actionchinese")->trigger();
    }

    // Choosing a calibration shows the results anew; no picture becomes unsaved.
    void calibrationChoiceModifiesNoPage()
    {
        QVERIFY(writeCalibrations({{"A", 1, "mm", 5.0}}));
        TestWindow w;
        w.resize(1600, 1000);
        w.show();
        ShowWidget *first = addStill(w, {400, 300}, "a.png");
        ShowWidget *second = addStill(w, {400, 300}, "b.png");
        for (ShowWidget *p : {first, second}) {
            p->measureScene()->fromJson(twoLines);
            p->setModified(false);
        }
        child<QComboBox>(&w, "comboBox_2")->setCurrentText("mm");
        AccountItem *row = child<CaliBrateComboBox>(&w, "calibrateCombo")->accountAt(0);
        QTest::mousePress(row, Qt::LeftButton);
        QTest::mouseRelease(row, Qt::LeftButton);
        for (ShowWidget *p : {first, second}) {
            QCOMPARE(p->measureScene()->itemList().first()->plainText(), QString("Len = 0.5mm"));
            QVERIFY(!p->isModified());
        }
        QCOMPARE(tabs(&w)->tabText(0), QString("a.png"));
        QCOMPARE(tabs(&w)->tabText(1), QString("b.png"));
    }
};

ZORVAT_TEST(TestDesktopConventions)
#include "tst_desktopconventions.moc"
