// Pictures into and out of a page: opening with stored measurements, saving with
// the measurements painted in, and saving requested live frames.
#include "measure/mainscene.h"
#include "imaging/pictureio.h"
#include "measure/measuresettings.h"
#include "page/showwidget.h"
#include "pagehelpers.h"
#include "testregistry.h"
#include "workdir.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QtTest>

namespace {
// Red lines, nothing else painted, so saved pictures can be checked pixel by pixel.
void paintLinesRed(ShowWidget *page)
{
    page->measureScene()->settings()->setDrawProperty(LineColor, QColor(Qt::red));
    page->measureScene()->settings()->setDrawProperty(LineWidth, 3);
    page->measureScene()->settings()->setDrawProperty(PointColor, QColor(Qt::transparent));
    page->measureScene()->settings()->setDrawProperty(TextColor, QColor(Qt::transparent));
}

// An exact match, alpha included, so it suits lossless files only: JPEG would shift the colour.
// The point must lie inside the image.
bool isRed(const QImage &img, int x, int y)
{
    return img.pixel(x, y) == qRgb(255, 0, 0);
}

// Measurements as the page's list shows them; the tests compare this with the scene's itemList()
// so that the two stay in step.
int rows(ShowWidget *page)
{
    return list(page)->count();
}
}  // namespace

class TestPageFiles : public QObject
{
    Q_OBJECT
    WorkDir work;
    QString path(const QString &name) const { return work.filePath(name); }

private slots:
    void initTestCase() { registerCommonTypes(); }
    // Qt Test runs init and cleanup around each test function and each data row. When the check
    // here fails, that test is not run.
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    void openingRestoresStoredMeasurements_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("restored");
        // The document is stored in the picture file as its trailer; the empty one in the next row
        // gives a file with nothing to restore.
        QTest::newRow("with trailer") << twoLines << 2;
        QTest::newRow("without trailer") << QByteArray() << 0;
    }
    void openingRestoresStoredMeasurements()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, restored);
        QString error;
        QVERIFY2(writePicture(grey({400, 300}), path("a.png"), 100, &error, QByteArray(), document), qPrintable(error));

        ShowWidget page(nullptr, false);
        setDisplayArea(&page, 800, 600);
        // Connected before loadImage, so a signal sent during the load or the restore would be
        // counted too.
        QSignalSpy modified(&page, &ShowWidget::modified);
        page.loadImage(path("a.png"));
        QCOMPARE(page.picture().size(), QSize(400, 300));
        QCOMPARE(page.currentFilePath(), path("a.png"));
        QVERIFY(page.hasFilePath());
        // The page may become armed only after events have run, so this waits; the counts below
        // are read once it is.
        QTRY_VERIFY(page.isArmed());
        QCOMPARE(rows(&page), restored);
        QCOMPARE(page.measureScene()->itemList().size(), restored);
        // Restoring stored measurements is not an edit and must leave the page unmodified.
        QCOMPARE(modified.count(), 0);
        QVERIFY(!page.isModified());

        drawLine(&page, QPointF(50, 200), QPointF(250, 200));
        drawLine(&page, QPointF(50, 250), QPointF(250, 250));
        QCOMPARE(rows(&page), restored + 2);
        // Two lines but one signal: it marks the change from unmodified to modified, not each
        // edit.
        QCOMPARE(modified.count(), 1);
    }

    void saveKeepsMeasurementsUntilTheFileIsWritten()
    {
        ShowWidget page(nullptr, false);
        setDisplayArea(&page, 800, 600);
        // Set directly instead of loaded, so the page starts without a file path and hasFilePath()
        // can show whether a save gave it one.
        page.setPixmap(QPixmap::fromImage(grey({400, 300})));
        paintLinesRed(&page);
        drawLine(&page, QPointF(50, 100), QPointF(350, 100));
        QCOMPARE(rows(&page), 1);

        QString error;
        // The folder does not exist, so writing fails. The page must then be as before: the line
        // still listed and in the scene, the shown picture unpainted and no path taken over.
        QVERIFY(!page.save(path("nofolder/a.png"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(rows(&page), 1);
        QCOMPARE(page.measureScene()->itemList().size(), 1);
        QVERIFY(!isRed(page.picture().toImage(), 200, 100));
        QVERIFY(!page.hasFilePath());

        QVERIFY2(page.save(path("a.png"), &error), qPrintable(error));
        const QImage saved(path("a.png"));
        QCOMPARE(saved.size(), QSize(400, 300));
        QVERIFY(isRed(saved, 200, 100));
        QVERIFY(!isRed(saved, 200, 150));
        // The lines are pixels now. A trailer would bring them back as editable measurements on
        // top of their painted copies when the file is opened.
        QCOMPARE(readMeasurementTrailer(path("a.png")), QByteArray());
        // The measurement is now part of the shown picture and no longer editable.
        QVERIFY(isRed(page.picture().toImage(), 200, 100));
        QCOMPARE(rows(&page), 0);
        QVERIFY(page.measureScene()->itemList().isEmpty());
        QCOMPARE(page.currentFilePath(), path("a.png"));
    }

    void pageWithoutFileSavesUnderTheNextCaptureName()
    {
        // An empty file is enough, since only its name matters: 00007 is taken, so the next
        // capture is 00008.
        QFile old(path("capture00007.jpg"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        ShowWidget page(nullptr, false);
        page.setPixmap(QPixmap::fromImage(grey({64, 48})));
        QString error;
        // An empty path leaves the choice of name to the page.
        QVERIFY2(page.save(QString(), &error), qPrintable(error));
        // Compared as QFileInfo, so a relative and an absolute path to the same file count as
        // equal.
        QCOMPARE(QFileInfo(page.currentFilePath()), QFileInfo(path("capture00008.jpg")));
        QCOMPARE(QImage(path("capture00008.jpg")).size(), QSize(64, 48));
    }

    void requestedFrameIsSavedWithTheLiveMeasurements()
    {
        ShowWidget page(nullptr, true);
        page.setFrameSize({1920, 1080});
        setDisplayArea(&page, 960, 800);  // shown at half size
        paintLinesRed(&page);
        // The scale is 960 / 1920 = 0.5, so in the frame this line runs from (200, 200) to (600,
        // 200), with its middle at (400, 200).
        drawLine(&page, QPointF(100, 100), QPointF(300, 100));
        QCOMPARE(rows(&page), 1);

        QSignalSpy requested(&page, &ShowWidget::captureRequested);
        QSignalSpy failed(&page, &ShowWidget::saveFailed);
        page.cappix(grey({1920, 1080}));  // nothing asked for yet
        QVERIFY(QDir(work.path()).entryList(QDir::Files).isEmpty());

        // The call only notes the path and asks for a frame. The file is written inside cappix,
        // before it returns, so it can be read straight after.
        page.quickSave(path("live.png"));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(page.pendingSave(), path("live.png"));
        page.cappix(grey({1920, 1080}));
        const QImage saved(path("live.png"));
        QCOMPARE(saved.size(), QSize(1920, 1080));
        // Display coordinates map to frame pixels.
        QVERIFY(isRed(saved, 400, 200));
        // This is the line's middle in display coordinates; it would be red if the line were
        // painted without scaling.
        QVERIFY(!isRed(saved, 200, 100));
        QCOMPARE(failed.count(), 0);
        // Live measurements stay.
        QCOMPARE(rows(&page), 1);

        page.quickSave(path("nofolder/live.png"));
        page.cappix(grey({1920, 1080}));
        // quickSave has returned long before the frame comes, so a failed write is told by signal,
        // with the path first and the reason second.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), path("nofolder/live.png"));
        QVERIFY(!failed.at(0).at(1).toString().isEmpty());
    }

    // One request for the next frame: a save and a capture asked for before it
    // comes share it, and each takes one frame only.
    void requestedFrameServesASaveAndACaptureOnce()
    {
        ShowWidget page(nullptr, true);
        page.setFrameSize({1920, 1080});
        QSignalSpy captured(&page, &ShowWidget::captured);
        QSignalSpy saved(&page, &ShowWidget::frameSaved);
        QVERIFY(!page.isCapturePending());
        // A second request while one is pending adds nothing: one frame answers both with a single
        // captured signal.
        page.capture();
        page.capture();
        page.quickSave(path("live.jpg"));
        QVERIFY(page.isCapturePending());

        page.cappix(grey({1920, 1080}));
        QVERIFY(!page.isCapturePending());
        QCOMPARE(captured.count(), 1);
        QCOMPARE(captured.at(0).at(0).value<QImage>().size(), QSize(1920, 1080));
        QCOMPARE(saved.count(), 1);
        const QDateTime written = QFileInfo(path("live.jpg")).lastModified();

        page.capture();
        // Another size than the first frame, so a second write would show in the file's size even
        // if the time stamp were too coarse to differ.
        page.cappix(grey({640, 480}));
        QCOMPARE(captured.count(), 2);
        QCOMPARE(saved.count(), 1);  // the saved file is not written again
        QCOMPARE(QImage(path("live.jpg")).size(), QSize(1920, 1080));
        QCOMPARE(QFileInfo(path("live.jpg")).lastModified(), written);
        page.cappix(grey({640, 480}));  // nothing asked for
        QCOMPARE(captured.count(), 2);
    }
};
ZORVAT_TEST(TestPageFiles)
#include "tst_pagefiles.moc"
