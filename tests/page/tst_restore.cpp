// Restoring the measurements of a picture while the user acts: deleting, undoing
// and closing the page arrive as real events in the middle of a large document.
#include "measure/base.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "imaging/pictureio.h"
#include "page/showwidget.h"
#include "pagehelpers.h"
#include "testregistry.h"
#include "testwait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {
// `count` records cycling through lines, circles and polygons.
QByteArray document(int count, int pointsPerRecord = 0)
{
    // The result depends on the arguments alone, so a test can build the same document again and
    // compare records with it.
    QJsonArray records;
    for (int i = 0; i < count; ++i) {
        const int kind = i % 3;
        const int type = kind == 0 ? ShapeLine : kind == 1 ? ShapeCir : ShapePoly;
        // A fixed number of points applies to all three kinds; otherwise a line gets 2, a circle 3
        // and a polygon 5.
        const int n = pointsPerRecord ? pointsPerRecord : kind == 0 ? 2 : kind == 1 ? 3 : 5;
        QJsonArray points;
        // The remainders keep x within 20 to 919 and y within 20 to 619, inside the 1000x700
        // picture of stillPage(). Record 1, point 2 gives x = 20 + (7 + 62) = 89 and y = 20 + (3 +
        // 34) = 57.
        for (int p = 0; p < n; ++p)
            points.append(QJsonObject{{"x", 20 + (i * 7 + p * 31) % 900}, {"y", 20 + (i * 3 + p * 17) % 600}});
        records.append(QJsonObject{{"type", type}, {"point", points}});
    }
    return QJsonDocument(records).toJson(QJsonDocument::Compact);
}

// A shown page with a plain grey picture and no shapes. The caller owns it.
ShowWidget *stillPage()
{
    auto *page = new ShowWidget(nullptr, false);
    page->setPixmap(QPixmap::fromImage(grey({1000, 700})));
    // Cleared after the picture is set, so that a modified page later in a test can only come from
    // what the test did.
    page->setModified(false);
    page->resize(1200, 800);
    page->show();
    return page;
}
}  // namespace

class TestRestore : public QObject
{
    Q_OBJECT

private slots:
    void largeDocumentRestoresInSlices()
    {
        QScopedPointer<ShowWidget> page(stillPage());
        MainScene *scene = page->measureScene();
        // The spy is there before the restore starts, so no signal is missed, and a second one
        // would show in the count.
        QSignalSpy finished(scene, &MainScene::restoreFinished);
        const int count = 3000;
        scene->fromJson(document(count));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, threadWaitMs);
        // The scene and the side list are filled separately, so both are counted. Restoring is no
        // change by the user and leaves the page unmodified.
        QCOMPARE(scene->itemList().size(), count);
        QCOMPARE(list(page.data())->count(), count);
        QVERIFY(!page->isModified());
    }

    // Each of these freed the shape or the scene the reader was still using.
    // The view paints every shape once when a restore ends: no shape's first
    // paint moves its label and asks for another (which froze the window).
    void restoreEndsWithOnePaint_data()
    {
        // A small and a large document, since the promise of a single paint holds for both.
        QTest::addColumn<int>("count");
        QTest::newRow("at once") << 30;
        QTest::newRow("in slices") << 3000;
    }
    void restoreEndsWithOnePaint()
    {
        QFETCH(int, count);
        QScopedPointer<ShowWidget> page(stillPage());
        QVERIFY(QTest::qWaitForWindowExposed(page.data()));
        // Lets the paints that come with showing the window pass before counting starts.
        QTest::qWait(50);
        MainScene *scene = page->measureScene();
        struct PaintCount : QObject {
            int paints = 0;
            bool armed = false;
            // Returning false lets the paint go on to the viewport: the filter only counts.
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (armed && event->type() == QEvent::Paint)
                    ++paints;
                return false;
            }
        } counter;
        // The filter sits on the viewport because a graphics view is painted there and not on the
        // view widget itself.
        page->graphicsView()->viewport()->installEventFilter(&counter);
        // Counting starts when the restore ends, so paints between slices are left out.
        connect(scene, &MainScene::restoreFinished, &counter, [&counter] { counter.armed = true; });
        scene->fromJson(document(count));
        QTRY_VERIFY_WITH_TIMEOUT(counter.armed, threadWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(counter.paints, 1, threadWaitMs);
        // Whatever else the loop has queued comes now; no second paint is among it.
        QTest::qWait(300);
        QCOMPARE(counter.paints, 1);
        QCOMPARE(scene->itemList().size(), count);
    }

    // A restore of many shapes shows them a band of the view at a time, one band
    // a paint; the window ends as one paint of everything leaves it, also when
    // another paint or a resize comes in between.
    void largeRestorePaintsInBands_data()
    {
        QTest::addColumn<QString>("between");
        QTest::newRow("nothing") << "";
        QTest::newRow("a small paint") << "paint";
        QTest::newRow("a resize") << "resize";
    }
    void largeRestorePaintsInBands()
    {
        QFETCH(QString, between);
        QScopedPointer<ShowWidget> page(stillPage());
        QVERIFY(QTest::qWaitForWindowExposed(page.data()));
        MainScene *scene = page->measureScene();
        GraphicsView *view = page->graphicsView();
        QWidget *viewport = view->viewport();
        struct PaintCount : QObject {
            int paints = 0;
            bool armed = false;
            // Run once, after the first counted paint; left empty for the row where nothing comes
            // between.
            std::function<void()> afterFirst;
            bool eventFilter(QObject *, QEvent *event) override
            {
                // Each armed paint is counted, but only the first queues the callback. It goes
                // through a timer so that the update or resize runs once this paint is over and
                // not from inside it.
                if (armed && event->type() == QEvent::Paint && ++paints == 1 && afterFirst)
                    QTimer::singleShot(0, this, afterFirst);
                return false;
            }
        } counter;
        // A 20x20 update touches only a corner of the view, so it must not pass for the paint of
        // everything still to be shown. The resize changes the viewport itself while bands are
        // outstanding.
        if (between == "paint")
            counter.afterFirst = [viewport] { viewport->update(QRect(10, 10, 20, 20)); };
        else if (between == "resize")
            counter.afterFirst = [&page] { page->resize(1100, 760); };
        viewport->installEventFilter(&counter);
        connect(scene, &MainScene::restoreFinished, &counter, [&counter] { counter.armed = true; });
        // Enough shapes to make the view paint in parts, which is checked as soon as the restore
        // has ended. With a count too small for that, the test would fail there and not pass
        // without having seen a band.
        const int count = 10000;
        scene->fromJson(document(count));
        QTRY_VERIFY_WITH_TIMEOUT(counter.armed, 20000);
        QVERIFY(view->paintingInParts());
        QTRY_VERIFY_WITH_TIMEOUT(!view->paintingInParts(), 10000);
        // More than one paint must have come, or the bands were never used.
        QVERIFY(counter.paints > 1);
        QTest::qWait(50);
        // Grabbing the screen takes the pixels that are there. Rendering the widget into an image
        // would paint everything anew and hide a band that was left out.
        QScreen *screen = page->screen();
        const QImage parts = screen->grabWindow(page->winId()).toImage();
        // Paints the whole viewport before it returns, so the second grab shows what a single full
        // paint leaves. The two must agree pixel for pixel.
        viewport->repaint();
        const QImage whole = screen->grabWindow(page->winId()).toImage();
        QVERIFY(!parts.isNull());
        QCOMPARE(parts, whole);
        QCOMPARE(scene->itemList().size(), count);
    }

    void actingDuringRestoreIsSafe_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("delete all") << "delete all";
        QTest::newRow("undo with nothing done") << "undo";
        QTest::newRow("delete one, undo") << "delete, undo";
        QTest::newRow("delete with no row listed yet") << "delete one";
        QTest::newRow("close the page") << "close";
    }
    void actingDuringRestoreIsSafe()
    {
        QFETCH(QString, action);
        // A QPointer, because the page deletes itself in the "close" row. It is null from then on,
        // so the guard's delete does nothing there; in the other rows, and after a failed check,
        // the guard frees the page.
        QPointer<ShowWidget> page(stillPage());
        auto cleanup = qScopeGuard([&] { delete page; });
        MainScene *scene = page->measureScene();
        QSignalSpy finished(scene, &MainScene::restoreFinished);
        const int count = 3000;
        // The action arrives as an event after the first slice, like a click would.
        QMetaObject::Connection once;
        once = connect(scene, &MainScene::restoreProgress, page, [&] {
            // Progress is reported again and again; disconnecting makes the action happen once.
            disconnect(once);
            QTimer::singleShot(0, page, [&] {
                if (action == "delete all")
                    page->delAllItem();
                else if (action == "undo")
                    page->undo();
                else if (action == "delete, undo") {
                    // Row 0 has to be chosen first, as delItem() works on the current row. The
                    // "delete one" row leaves this out and so has nothing to delete.
                    list(page)->setCurrentRow(0);
                    page->delItem();
                    page->undo();
                } else if (action == "delete one")
                    page->delItem();
                else
                    page->deleteLater();
            });
        });
        scene->fromJson(document(count));
        // If fromJson() had done all the work at once, the action would come after the restore and
        // the rows would test nothing.
        QVERIFY(scene->recordRestore()->isActive());
        if (action == "close") {
            // The scene goes with the page, so the test returns here without touching it or its
            // signals again.
            QTRY_VERIFY_WITH_TIMEOUT(page.isNull(), threadWaitMs);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, threadWaitMs);
        QVERIFY(!scene->recordRestore()->isActive());
        // Holds after each action: the side list and the scene have the same number of shapes.
        QCOMPARE(list(page)->count(), scene->itemList().size());
        QTRY_VERIFY_WITH_TIMEOUT(page->isArmed(), threadWaitMs);
        if (action == "delete one") {
            // Nothing listed, nothing chosen: the restore goes on to the end.
            QCOMPARE(scene->itemList().size(), count);
            QVERIFY(!page->isModified());
            return;
        }
        // A restore is no step to undo: undo then leaves every shape.
        if (action == "undo") {
            QCOMPARE(scene->itemList().size(), count);
            QVERIFY(!page->isModified());
            return;
        }
        // An undone deletion puts the shape back in its place and the rest still
        // comes; delete all drops the rest too. Either way the user's change counts.
        if (action == "delete, undo") {
            QCOMPARE(scene->itemList().size(), count);
            // Comparing the first record with the generated one shows that the shape is back at
            // its old position with its old points, which the count alone would not.
            const QJsonObject first = QJsonDocument::fromJson(scene->toJson()).array().at(0).toObject();
            QCOMPARE(first, QJsonDocument::fromJson(document(count)).array().at(0).toObject());
        } else {
            // Zero at the end of the restore, not just after the deletion: no later slice may add
            // shapes again.
            QCOMPARE(scene->itemList().size(), 0);
        }
        QVERIFY(page->isModified());
    }

    // A shape drawn between two slices is the user's: it is listed in order and
    // marks the page modified.
    void drawingDuringRestoreCounts()
    {
        QScopedPointer<ShowWidget> page(stillPage());
        MainScene *scene = page->measureScene();
        QSignalSpy finished(scene, &MainScene::restoreFinished);
        QMetaObject::Connection once;
        once = connect(scene, &MainScene::restoreProgress, page.data(), [&] {
            disconnect(once);
            // The line is drawn at y = 5, above all generated points, which start at 20.
            QTimer::singleShot(0, page.data(), [&] { drawLine(page.data(), QPointF(5, 5), QPointF(95, 5)); });
        });
        scene->fromJson(document(3000));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, threadWaitMs);
        // 3000 restored and one drawn: the drawing neither stops the restore nor gets lost in it.
        QCOMPARE(scene->itemList().size(), 3001);
        QCOMPARE(list(page.data())->count(), 3001);
        QVERIFY(page->isModified());
    }

    void openedPictureRestoresWithoutMarkingModified()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("many.png");
        QString error;
        // Here the records travel inside the picture file, so the restore is started by
        // loadImage() and not by the test.
        QVERIFY(writePicture(grey({1000, 700}), path, 100, &error, QByteArray(), document(2000)));
        ShowWidget page(nullptr, false);
        page.resize(1200, 800);
        page.show();
        QSignalSpy finished(page.measureScene(), &MainScene::restoreFinished);
        QVERIFY(page.loadImage(path, &error));
        // loadImage() may return while records are still coming, so the end of the restore is
        // awaited before the list is counted.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, threadWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(page.isArmed(), threadWaitMs);
        QCOMPARE(list(&page)->count(), 2000);
        QVERIFY(!page.isModified());
    }

    void beyondTheBoundsIsRefusedWithOneMessage_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<int>("kept");
        // The first maxRecords are kept and the 7 beyond them dropped.
        QTest::newRow("too many records") << document(RecordRestore::maxRecords + 7) << RecordRestore::maxRecords;
        QJsonArray mixed = QJsonDocument::fromJson(document(3)).array();
        QJsonArray many;
        // The loop includes its bound and so makes one point more than is allowed.
        for (int p = 0; p <= RecordRestore::maxPoints; ++p)
            many.append(QJsonObject{{"x", p}, {"y", p}});
        // Placed between good records, so that 3 kept out of 4 shows that only this one is left
        // out and those behind it still come.
        mixed.insert(1, QJsonObject{{"type", ShapePoly}, {"point", many}});
        QTest::newRow("too many points") << QJsonDocument(mixed).toJson() << 3;
        // An empty array padded with blanks to maxDocumentBytes + 2 bytes. It is valid JSON, so
        // its length is the only ground for refusing it.
        QTest::newRow("document too large")
            << QByteArray("[") + QByteArray(RecordRestore::maxDocumentBytes, ' ') + "]" << 0;
    }
    void beyondTheBoundsIsRefusedWithOneMessage()
    {
        QFETCH(QByteArray, doc);
        QFETCH(int, kept);
        QScopedPointer<ShowWidget> page(stillPage());
        MainScene *scene = page->measureScene();
        QSignalSpy refused(scene, &MainScene::restoreRefused);
        QSignalSpy finished(scene, &MainScene::restoreFinished);
        scene->fromJson(doc);
        // The end is signalled once even when something was refused, or everything: whoever waits
        // for it is not left waiting.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, threadWaitMs);
        QCOMPARE(refused.count(), 1);
        QCOMPARE(scene->itemList().size(), kept);
        // The box is found as a child of the page while it is still open, so it must not block; a
        // modal loop would keep the test from getting here.
        const QList<QMessageBox *> boxes = page->findChildren<QMessageBox *>();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->windowTitle(), QString::fromUtf8("提醒"));
        QVERIFY(!boxes.first()->text().isEmpty());
    }
};
ZORVAT_TEST(TestRestore)
#include "tst_restore.moc"
