// Pictures in and out of the window's pages (open, save, capture, quick save,
// screenshot, CSV export) and calibrations, with real files and the dialogs
// answered by the test.
#include "app/zorvatplatform.h"
#include "calibration/accountitem.h"
#include "calibration/calibratecombobox.h"
#include "calibration/calibrationstore.h"
#include "calibration/calibrationwidget.h"
#include "measure/base.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "measure/measuresettings.h"
#include "imaging/pictureio.h"
#include "page/showlabel.h"
#include "page/showwidget.h"
#include "page/videowidget.h"
#include "platform/defaultdirs.h"
#include "settings/settingsstore.h"
#include "pagehelpers.h"
#include "smalldisk.h"
#include "testregistry.h"
#include "testwait.h"
#include "windowfixture.h"
#include "unprivileged.h"
#include "workdir.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QtTest>
#include <cmath>

namespace {
CaliBrateComboBox *calibrations(QWidget *w)
{
    return child<CaliBrateComboBox>(w, "calibrateCombo");
}
// The texts of the status row, left to right.
QString statusRow(QWidget *w)
{
    QStringList parts;
    auto *row = w->findChild<QHBoxLayout *>("horizontalLayout_4");
    for (int i = 0; row && i < row->count(); ++i) {
        if (auto *label = qobject_cast<QLabel *>(row->itemAt(i)->widget()))
            parts << label->text();
    }
    return parts.join(' ');
}

// Adds a still page with a 400x300 picture and, if given, stored measurements. The order matters:
// loading measurements can mark the page as modified and change its tab title, so both are reset
// afterwards, and refreshState then brings the window's controls in line with the final state.
ShowWidget *addStill(TestWindow &w, const QByteArray &measurements = QByteArray(), const QString &title = "a.png")
{
    auto *page = new ShowWidget(nullptr, false, tabs(&w));
    w.pageTabs()->add(page, title);
    page->setPixmap(QPixmap::fromImage(grey({400, 300})));
    if (!measurements.isEmpty()) {
        page->measureScene()->fromJson(measurements);
        // As if opened from a file with these measurements.
        page->setModified(false);
        tabs(&w)->setTabText(tabs(&w)->indexOf(page), title);
    }
    w.refreshState();
    return page;
}

// The live page with its picture shown at half the 1920x1080 frame size.
ShowWidget *halfSizeLivePage(TestWindow &w)
{
    ShowWidget *live = w.pageTabs()->openLive("Keltra_A");
    live->setFrameSize({1920, 1080});
    // A 1920x1080 frame fitted into 960x800 is limited by the width: 960 / 1920 = 0.5, which gives
    // 960x540. The extra height does not change the scale.
    live->findChild<QWidget *>("widget")->setFixedSize(960, 800);
    // The layout is activated by hand so that the fixed size holds at once, without waiting for
    // the event loop. Only then can relayout work from the new size.
    live->layout()->activate();
    live->relayout();
    return live;
}

// Fills in the calibration dialog and presses its OK button.
void enterCalibration(QDialog *dialog, const QString &name, const QString &length, const QString &unit)
{
    // Checks the dialog's type before its fields are looked up by name. On failure only this
    // helper returns, and the dialog is left without input.
    QVERIFY(qobject_cast<CalibrationWidget *>(dialog));
    dialog->findChild<QLineEdit *>("lineEdit")->setText(name);
    dialog->findChild<QLineEdit *>("lineEdit_2")->setText(length);
    dialog->findChild<QComboBox *>("comboBox")->setCurrentText(unit);
    dialog->findChild<QPushButton *>("pushButton")->click();
}

// Reads the length the calibration dialog shows for the drawn shape, with its unit word, such as
// "200 pixel".
QString shownPixelLength(QDialog *dialog)
{
    return dialog->findChild<QLabel *>("label_6")->text();
}

// The button's command as its click runs it, also while the button is disabled.
void press(QWidget *window, const char *button)
{
    // Emits the signal directly because click() does nothing on a disabled button. The button's
    // enabled state is thus not tested by callers of this helper.
    emit child(window, button)->clicked();
}
}  // namespace

// Each test writes real files into a fresh working folder, opens a TestWindow and presses its
// buttons. File dialogs are answered from the queues openAnswers and saveAnswers, where an empty
// queue means cancelled, and calibration dialogs go to the onDialog callback. What the window
// showed is read back from fileDialogs, told and asked, while the outcome is checked in the pages
// and in the files on disk.
class TestPageFlows : public QObject
{
    Q_OBJECT
    WorkDir work;
    // Pictures go to their own folder; the working folder holds the INI files.
    QString pic(const QString &name) const { return work.filePath("pics/" + name); }
    // The trailing slash is part of the value, because it is compared directly with the remembered
    // folder and with the dialog log.
    QString picDir() const { return work.filePath("pics") + "/"; }

private slots:
    void initTestCase() { registerCommonTypes(); }
    void init()
    {
        QVERIFY(work.enter());
        // mkpath creates pics and pics/ro in one call. The inner folder is the one that a test
        // later makes read-only.
        QVERIFY(QDir(work.path()).mkpath("pics/ro"));
    }
    void cleanup()
    {
        // Gives the owner full access again before the working folder is left. cleanup also runs
        // after a failed or skipped test, so a folder still read-only at that point does not get
        // in the way of removing it.
        QFile::setPermissions(pic("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        work.leave();
    }

    // The second row passes an empty document, so the picture is written without measurements and
    // must open with an empty list.
    void openRestoresStoredMeasurements_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("restored");
        QTest::newRow("with trailer") << twoLines << 2;
        QTest::newRow("without trailer") << QByteArray() << 0;
    }
    void openRestoresStoredMeasurements()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, restored);
        QString error;
        QVERIFY2(writePicture(grey({400, 300}), pic("a.png"), 100, &error, QByteArray(), document), qPrintable(error));
        TestWindow w;
        w.resize(1400, 800);
        w.show();

        // No answer is queued yet, so the dialog counts as cancelled and no page may appear.
        child(&w, "open")->click();  // cancelled
        QCOMPARE(tabs(&w)->count(), 0);

        w.openAnswers << pic("a.png");
        child(&w, "open")->click();
        QCOMPARE(tabs(&w)->count(), 1);
        QCOMPARE(tabs(&w)->tabText(0), QString("a.png"));
        auto *page = qobject_cast<ShowWidget *>(tabs(&w)->currentWidget());
        QVERIFY(page && !page->isLive());
        QCOMPARE(page->picture().size(), QSize(400, 300));
        // The page becomes armed only after the event loop has run, so the test waits for it
        // before it checks the list and the modified state.
        QTRY_VERIFY_WITH_TIMEOUT(page->isArmed(), threadWaitMs);
        QCOMPARE(list(page)->count(), restored);
        // Restoring stored measurements is not an edit: the page stays unmodified and the save
        // button disabled.
        QVERIFY(!page->isModified());
        QVERIFY(!child(&w, "save")->isEnabled());
        QCOMPARE(child<QLabel>(&w, "statusLabel1")->text(), QString("显示图片"));

        // The folder is remembered, also for the next start.
        QCOMPARE(readFilePath(), picDir());
        // The same file is opened again just to see the dialog's starting folder, which must now
        // be the folder of the first picture.
        w.openAnswers << pic("a.png");
        child(&w, "open")->click();
        QVERIFY(w.fileDialogs.last().startsWith("打开|" + picDir() + "|*.bmp"));

        // Goes back to the first page before drawing, since the second opening may have changed
        // the current tab.
        tabs(&w)->setCurrentIndex(0);
        drawLine(page, QPointF(50, 200), QPointF(250, 200));
        drawLine(page, QPointF(50, 250), QPointF(250, 250));
        QCOMPARE(tabs(&w)->tabText(0), QString("a.png*"));
        QVERIFY(child(&w, "save")->isEnabled());
    }

    void refusedPictureOpensNoPage()
    {
        QFile gif(pic("x.jpg"));
        QVERIFY(gif.open(QIODevice::WriteOnly));
        // The content is a GIF header under a .jpg name, so the refusal has to come from the bytes
        // and not from the extension. The explicit length of 13 is needed because the data
        // contains zero bytes, at which a plain C string would end.
        gif.write(QByteArray("GIF89a\x30\x75\x30\x75\xf0\0\0", 13));
        gif.close();
        TestWindow w;
        w.show();
        w.openAnswers << pic("x.jpg");
        child(&w, "open")->click();
        QCOMPARE(tabs(&w)->count(), 0);
        QCOMPARE(w.told.size(), 1);
        QVERIFY2(w.told.first().startsWith(QString::fromUtf8("提醒|无法打开图片：")), qPrintable(w.told.first()));
        // The beginning and the end of the message are checked apart, which leaves the part
        // between them, such as the file name, open.
        QVERIFY2(w.told.first().endsWith(QString::fromUtf8("不是 BMP、JPEG 或 PNG 图片")), qPrintable(w.told.first()));
    }

    void failedCalibrationStoreIsReportedLikeAFailedSave()
    {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        // The INI files are opened relative to the current folder, so moving there puts
        // calibration.ini on the small disk.
        QVERIFY(QDir::setCurrent(disk.path()));
        // Declared after the disk and before the window, so on leaving the window goes first, then
        // the current folder moves off the disk, and the disk goes last.
        auto back = qScopeGuard([this] { QDir::setCurrent(work.path()); });
        QVERIFY(writeCalibrations({{"A", 1, "mm", 5}, {"B", 2, "um", 1}}));
        TestWindow w;
        w.show();
        QCOMPARE(calibrations(&w)->accountCount(), 2);
        // The disk is filled only after both records are written and loaded. The write that fails
        // is therefore the one caused by the deletion.
        QVERIFY(disk.fill());
        calibrations(&w)->accountAt(0)->deleteButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.told.size(), 1, threadWaitMs);
        QVERIFY2(w.told.first().startsWith(QString::fromUtf8("提醒|保存失败：")), qPrintable(w.told.first()));
        QVERIFY2(w.told.first().contains("calibration.ini"), qPrintable(w.told.first()));
        // A deletion that could not be stored must not take effect halfway: the selector and the
        // file both still hold two calibrations.
        QCOMPARE(calibrations(&w)->accountCount(), 2);
        QCOMPARE(readCalibrations().size(), 2);
    }

    void savingAnOpenedPageKeepsItsPixels()
    {
        // An ordinary picture: saved again as it was, its measurements stored after it.
        QString error;
        QVERIFY(writePicture(grey({400, 300}), pic("a.png"), 100, &error));
        // These bytes are compared with the start of the saved file, which shows that the picture
        // data was kept as it was and not encoded again.
        const QByteArray original = readAll(pic("a.png"));
        TestWindow w;
        // Measurement lines are made red on a grey picture, so a line painted into the saved
        // pixels would be found by isNearRed.
        paintLinesRed(w);
        w.resize(1400, 800);
        w.show();
        w.openAnswers << pic("a.png");
        child(&w, "open")->click();
        auto *page = qobject_cast<ShowWidget *>(tabs(&w)->currentWidget());
        QTRY_VERIFY_WITH_TIMEOUT(page->isArmed(), threadWaitMs);
        QVERIFY(!page->keepsMeasurements());
        // The two lines pass through (60, 10) and (150, 200), the very pixels that are probed for
        // red after saving.
        drawLine(page, QPointF(10, 10), QPointF(110, 10));
        drawLine(page, QPointF(50, 200), QPointF(250, 200));
        QCOMPARE(list(page)->count(), 2);
        // The count is taken before saving, so that a dialog opened by the save itself would show
        // up as a difference.
        const int dialogs = w.fileDialogs.size();

        child(&w, "save")->click();
        QCOMPARE(w.fileDialogs.size(), dialogs);  // the page has its file
        QVERIFY(w.told.isEmpty());
        const QImage saved(pic("a.png"));
        QCOMPARE(saved.size(), QSize(400, 300));
        QVERIFY(!isNearRed(saved, 60, 10));
        QVERIFY(!isNearRed(saved, 150, 200));
        QVERIFY(readAll(pic("a.png")).startsWith(original));
        // The measurements are read back from behind the picture data as a JSON array with one
        // entry for each line.
        QCOMPARE(QJsonDocument::fromJson(readMeasurementTrailer(pic("a.png"))).array().size(), 2);
        // The save may leave nothing else in the folder, such as a temporary file.
        QCOMPARE(QDir(picDir()).entryList(QDir::Files), QStringList{"a.png"});
        QCOMPARE(tabs(&w)->tabText(0), QString("a.png"));
        QCOMPARE(list(page)->count(), 2);
        QVERIFY(page->keepsMeasurements());
        QVERIFY(!page->isModified());
        QVERIFY(!child(&w, "save")->isEnabled());
    }

    void capturedPageTakesTheNextFrameAndAsksForAName()
    {
        TestWindow w;
        ShowWidget *live = w.pageTabs()->openLive("Keltra_A");
        QSignalSpy requested(live, &ShowWidget::captureRequested);
        // The command is pressed twice before a frame arrives. Both presses belong to one pending
        // capture, which the first frame ends.
        press(&w, "capture2Btn");
        press(&w, "capture2Btn");
        QVERIFY(w.isCapturePending());
        QVERIFY(requested.count() >= 1);
        // Asking for a frame does not create a page yet; only the live tab exists until the
        // picture is delivered.
        QCOMPARE(tabs(&w)->count(), 1);

        live->cappix(grey({640, 480}));  // what the camera delivers
        // A second frame arrives although nothing is pending any more. It must not open another
        // page, so the count stays at two: the live page and one still.
        live->cappix(grey({640, 480}));
        QVERIFY(!w.isCapturePending());
        QCOMPARE(tabs(&w)->count(), 2);  // several clicks, one page
        auto *page = qobject_cast<ShowWidget *>(tabs(&w)->currentWidget());
        QVERIFY(page && page != live && !page->isLive());
        QCOMPARE(page->picture().size(), QSize(640, 480));
        QVERIFY(page->isModified());
        QVERIFY(!page->hasFilePath());
        // A captured page has no file, so it gets a numbered title, and the star shows that it is
        // not saved.
        QVERIFY(QRegularExpression("^Tab\\d+\\*$").match(tabs(&w)->tabText(1)).hasMatch());

        child(&w, "save")->click();  // cancelled
        // The log entry is title, folder and filter joined by "|". The folder is empty because no
        // picture has been opened or saved yet.
        QCOMPARE(w.fileDialogs.last(), QString("保存||*.jpg;;可编辑测量 (*.png *.jpg *.bmp)"));
        // A cancelled save changes nothing: the page is still modified and keeps its star.
        QVERIFY(page->isModified());
        QVERIFY(tabs(&w)->tabText(1).endsWith("*"));

        w.saveAnswers << pic("shot.jpg");
        child(&w, "save")->click();
        QCOMPARE(QImage(pic("shot.jpg")).size(), QSize(640, 480));
        QCOMPARE(tabs(&w)->tabText(1), QString("shot.jpg"));
        QVERIFY(!page->isModified());
        // After the save the page has a file of its own, and the folder of that file becomes the
        // remembered one.
        QCOMPARE(page->currentFilePath(), pic("shot.jpg"));
        QCOMPARE(readFilePath(), picDir());
    }

    // However a still page comes, the wheel over it steps the zoom; the live
    // page's wheel is the focus's and leaves the zoom alone.
    void everyNewPageZoomsWithTheWheel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("opened") << "opened";
        QTest::newRow("captured") << "captured";
    }
    void everyNewPageZoomsWithTheWheel()
    {
        QFETCH(QString, how);
        QString error;
        QVERIFY(writePicture(grey({400, 300}), pic("a.png"), 100, &error));
        TestWindow w;
        w.resize(1400, 800);
        w.show();
        ShowWidget *live = w.pageTabs()->openLive("Keltra_A");
        // The live page's wheel is turned before the still page exists. The zoom must still read
        // 适合窗口 further down, which shows that this turn had no effect.
        emit live->wheelAdd(true);
        if (how == "opened") {
            w.openAnswers << pic("a.png");
            child(&w, "open")->click();
        } else {
            press(&w, "capture2Btn");
            live->cappix(grey({400, 300}));
        }
        auto *page = qobject_cast<ShowWidget *>(tabs(&w)->currentWidget());
        QVERIFY(page && page != live && !page->isLive());
        auto *zoom = child<QComboBox>(&w, "zoom");
        QCOMPARE(zoom->currentText(), QString("适合窗口"));
        // -120 is one notch of a standard wheel towards the user. From 适合窗口 it leads to 75, which
        // the page holds as the factor 0.75.
        turnWheel(page->graphicsView()->viewport(), -120);
        QCOMPARE(zoom->currentText(), QString("75"));
        QCOMPARE(page->zoomLevel(), 0.75);
        // The live page's wheel signal comes while the still page is current, and it may not step
        // that page's zoom either.
        emit live->wheelAdd(true);
        QCOMPARE(zoom->currentText(), QString("75"));
    }

    void quickSaveWritesTheNextFrameUnderTheClockName()
    {
        TestWindow w;
        // A fixed clock makes the file name predictable: the time 14:05:09.123 becomes 140509_123,
        // with the milliseconds as the last three digits.
        w.clock = QDateTime(QDate(2019, 7, 15), QTime(14, 5, 9, 123));
        QVERIFY(QDir(work.path()).mkdir("shots"));
        w.DrawChange(QuickSavePath, work.filePath("shots"));
        paintLinesRed(w);
        w.resize(1600, 1000);
        w.show();
        ShowWidget *live = halfSizeLivePage(w);
        // The line is drawn on the half-size view, so in the full frame it runs from (200, 200) to
        // (600, 200).
        drawLine(live, QPointF(100, 100), QPointF(300, 100));
        QCOMPARE(list(live)->count(), 1);
        QSignalSpy requested(live, &ShowWidget::captureRequested);

        press(&w, "captureBtn");
        const QString expected = work.filePath("shots/20190715_140509_123.jpg");
        // The press only notes the target path and asks for a frame. The file is written when
        // cappix delivers that frame.
        QCOMPARE(live->pendingSave(), expected);
        QCOMPARE(requested.count(), 1);
        // One press, one picture: the window waits a moment.
        QVERIFY(!w.isEnabled());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

        live->cappix(grey({1920, 1080}));  // what the camera delivers
        const QImage saved(expected);
        QCOMPARE(saved.size(), QSize(1920, 1080));
        // (400, 200) is the middle of the line in camera pixels, while (400, 400) lies well off
        // it. The pair shows that the line is painted in, and at the scale of the frame rather
        // than of the view.
        QVERIFY(isNearRed(saved, 400, 200));
        QVERIFY(!isNearRed(saved, 400, 400));
        QCOMPARE(list(live)->count(), 1);
        // The pause ends by itself after a while. The override cursor must be gone with it,
        // because such cursors are stacked and one left behind would stay for the whole
        // application.
        QTRY_VERIFY_WITH_TIMEOUT(w.isEnabled(), threadWaitMs);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(w.told.isEmpty());
    }

    void liveSaveUnderAChosenName()
    {
        TestWindow w;
        ShowWidget *live = w.pageTabs()->openLive("Keltra_A");
        QSignalSpy requested(live, &ShowWidget::captureRequested);
        // Cancelling the name must stop the command before the camera is asked for a frame.
        press(&w, "save_2");  // cancelled
        QCOMPARE(requested.count(), 0);
        w.saveAnswers << pic("live.jpg");
        press(&w, "save_2");
        QCOMPARE(requested.count(), 1);
        QCOMPARE(live->pendingSave(), pic("live.jpg"));
        // Unlike the quick save, this command does not disable the window while the frame is
        // awaited.
        QVERIFY(w.isEnabled());
        // Saving a frame does not turn the live page into a file page, so its tab keeps the
        // camera's name.
        QCOMPARE(tabs(&w)->tabText(0), QString("Keltra_A"));
        live->cappix(grey({1920, 1080}));
        QCOMPARE(QImage(pic("live.jpg")).size(), QSize(1920, 1080));
    }

    void screenshotOfAStillPage()
    {
        TestWindow w;
        w.resize(1400, 800);
        w.show();
        ShowWidget *page = addStill(w, twoLines);
        child(&w, "capture2Btn")->click();  // cancelled
        w.saveAnswers << pic("view.jpg");
        child(&w, "capture2Btn")->click();
        // 0xFF 0xD8 is the marker that starts every JPEG file, so the format follows the chosen
        // extension.
        QVERIFY(readAll(pic("view.jpg")).startsWith("\xff\xd8"));
        // A screenshot has the size of the view and not of the 400x300 picture, which tells it
        // apart from an ordinary save.
        QCOMPARE(QImage(pic("view.jpg")).size(), page->graphicsView()->size());
        QCOMPARE(tabs(&w)->tabText(0), QString("a.png"));
        // The page still counts as a.png and unmodified: the screenshot is a copy and does not
        // become the page's file.
        QVERIFY(!page->isModified());
        QCOMPARE(list(page)->count(), 2);
    }

    void csvExportOfTheCurrentList()
    {
        TestWindow w;
        // The first press finds no page and the second a page without measurements. Each gets its
        // own message, and neither reaches the file dialog.
        child(&w, "export_2")->click();
        addStill(w);
        child(&w, "export_2")->click();
        QCOMPARE(w.told, (QStringList{"提醒|当前没有页面", "提醒|当前没有图元"}));
        QVERIFY(w.fileDialogs.isEmpty());

        ShowWidget *page = addStill(w, twoLines, "b.png");
        child(&w, "export_2")->click();  // cancelled
        // No picture has been opened through the dialog so far, so the export starts in the
        // platform's default folder.
        QCOMPARE(w.fileDialogs.last(), "保存|" + platformDefaultDir("d:/") + "|*.csv");
        w.saveAnswers << pic("list.csv");
        child(&w, "export_2")->click();
        const QList<Base *> &items = page->measureScene()->itemList();
        QByteArray bytes = readAll(pic("list.csv"));
        // The file starts with the three-byte UTF-8 mark, which is cut off before the text is
        // split into lines.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\n");
        // Seven parts: two calibration lines, a blank one, the header, two measurements, and the
        // empty string that split yields after the last line break.
        QCOMPARE(lines.size(), 7);
        // No calibration: its cells are empty, the results are in pixels.
        QCOMPARE(lines.mid(0, 3), (QStringList{"Calibration,\"\"", "um per pixel,", ""}));
        QCOMPARE(lines.at(3), QString("No.,Type,Label,Name 1,Value 1,Unit 1"));
        // Without a calibration the 100 pixel line is given as 100 with the unit px.
        QCOMPARE(lines.at(4), "1,Line,\"" + items.at(0)->plainText() + "\",\"Len\",100,\"px\"");
        QCOMPARE(lines.at(5), "2,Line,\"" + items.at(1)->plainText() + "\",\"Len\",100,\"px\"");
        QCOMPARE(lines.at(6), QString());
        // Both messages come from the refused attempts at the start. A successful export says
        // nothing.
        QCOMPARE(w.told.size(), 2);
        QCOMPARE(readFilePath(), QString());  // the export leaves the folder alone

        // Once a picture has been opened, the export starts in its folder.
        QVERIFY(writePicture(grey({400, 300}), pic("c.png"), 100, nullptr, QByteArray(), twoLines));
        w.openAnswers << pic("c.png");
        child(&w, "open")->click();
        // Opening c.png made another page current, so the earlier page is selected again. The
        // folder offered next shows that it depends on the last opened picture and not on the
        // current page.
        tabs(&w)->setCurrentWidget(page);
        child(&w, "export_2")->click();  // cancelled
        QCOMPARE(w.fileDialogs.last(), "保存|" + picDir() + "|*.csv");
        QCOMPARE(readFilePath(), picDir());
    }

    // Values and units in columns of their own, read back as numbers in the unit
    // shown, with "." in any locale; every row is one line.
    void csvColumnsParseBack_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("area");
        QTest::addColumn<QString>("lengthUnit");
        QTest::addColumn<QString>("areaUnit");
        // A circle of radius 50 px at 2.5 um per pixel.
        const double um2 = M_PI * 2500 * 6.25;
        // The radius is 50 * 2.5 = 125 um = 0.125 mm, and a square millimetre has 1e6 square
        // micrometres. The German locale writes a decimal comma, which must not reach the file.
        QTest::newRow("mm") << "mm"
                            << "de_DE" << 0.125 << um2 / 1e6 << "mm"
                            << "mm²";
        QTest::newRow("um") << "um"
                            << "zh_CN" << 125.0 << um2 << "um"
                            << "um²";
        // One mil is 25.4 um, so lengths are divided by 25.4 and areas by 25.4² = 645.16.
        QTest::newRow("mil") << "mil"
                             << "en_US" << 125 / 25.4 << um2 / 645.16 << "mil"
                             << "mil²";
        // In pixels the calibration has no influence: the radius stays 50 and the area pi * 2500.
        QTest::newRow("pix") << "pix"
                             << "de_DE" << 50.0 << M_PI * 2500 << "px"
                             << "px²";
    }
    void csvColumnsParseBack()
    {
        QFETCH(QString, unit);
        QFETCH(QString, locale);
        QFETCH(double, width);
        QFETCH(double, area);
        QFETCH(QString, lengthUnit);
        QFETCH(QString, areaUnit);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        // The default locale is global to the process. The guard puts it back even when a failed
        // check leaves the test early, so that later tests are not affected.
        auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        TestWindow w;
        // The three circle points lie 50 px from (100, 100), which gives the radius 50. The line
        // from x = 10 to x = 110 is 100 px long.
        ShowWidget *page =
            addStill(w, R"([{"type":9,"point":[{"x":100,"y":50},{"x":150,"y":100},{"x":100,"y":150}],"text":""},
                                           {"type":1,"point":[{"x":10,"y":10},{"x":110,"y":10}],"text":""}])",
                     "r.png");
        // 400 and 300 match the size of the picture made by addStill, so the scale applies
        // unchanged. The comma in the name makes quoting necessary in the calibration line.
        w.measureSettings()->setCalibration(2.5, 400, "obj, 10x", 300);
        child<QComboBox>(&w, "comboBox_2")->setCurrentText(unit);
        QCOMPARE(page->measureScene()->itemList().size(), 2);
        w.saveAnswers << pic("r.csv");
        child(&w, "export_2")->click();
        QByteArray bytes = readAll(pic("r.csv"));
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\n");
        // The calibration, a blank line, header, two rows, nothing after the last line break.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.takeFirst(), QString("Calibration,\"obj, 10x\""));
        QCOMPARE(lines.takeFirst(), QString("um per pixel,2.5"));
        QCOMPARE(lines.takeFirst(), QString());

        // A plain reader: quoted fields hold no commas here but the label's.
        auto fields = [](const QString &line) {
            QStringList out;
            QString cell;
            bool quoted = false;
            for (int i = 0; i < line.size(); ++i) {
                const QChar c = line.at(i);
                // Within quotes, two quote marks in a row stand for one literal mark. This case is
                // tested first, because otherwise the first of them would end the quoted part.
                if (c == '"' && quoted && i + 1 < line.size() && line.at(i + 1) == '"') {
                    cell += c;
                    ++i;
                } else if (c == '"') {
                    quoted = !quoted;
                } else if (c == ',' && !quoted) {
                    // Only a comma outside quotes ends a field, so "obj, 10x" in quotes would stay
                    // one field.
                    out << cell;
                    cell.clear();
                } else {
                    cell += c;
                }
            }
            // The last field has no comma after it and is added here. An empty line therefore
            // gives one empty field, not none.
            return out << cell;
        };
        const QStringList header = fields(lines.at(0));
        QCOMPARE(header.mid(0, 6), (QStringList{"No.", "Type", "Label", "Name 1", "Value 1", "Unit 1"}));
        // Three leading columns are followed by name, value and unit for each of up to three
        // results. The circle has three results and so determines the width: 3 + 3 * 3 = 12.
        QCOMPARE(header.size(), 3 + 3 * 3);
        const QStringList circle = fields(lines.at(1));
        QCOMPARE(circle.size(), header.size());
        QCOMPARE(circle.mid(0, 2), (QStringList{"1", "Cir"}));
        // A label can span several lines in the list. In the file its line breaks become "; ", so
        // that a measurement stays on one line.
        QCOMPARE(circle.at(2), page->measureScene()->itemList().at(0)->plainText().trimmed().replace("\n", "; "));
        QCOMPARE((QStringList{circle.at(3), circle.at(6), circle.at(9)}), (QStringList{"R", "CLen", "Area"}));
        bool ok = false;
        // The C locale accepts only a decimal point, so a decimal comma would make the conversion
        // fail and ok would be false.
        QCOMPARE(QLocale::c().toDouble(circle.at(4), &ok), width);
        QVERIFY(ok);
        QCOMPARE(circle.at(5), lengthUnit);
        // The third result starts at column 9 with its name, so its value is at 10 and its unit at
        // 11.
        QCOMPARE(QLocale::c().toDouble(circle.at(10), &ok), area);
        QVERIFY(ok);
        QCOMPARE(circle.at(11), areaUnit);
        const QStringList line = fields(lines.at(2));
        // The line has a single result, and its row ends after six fields instead of being filled
        // up to the header's twelve.
        QCOMPARE(line.size(), 6);
        QCOMPARE(line.at(3), QString("Len"));
        // The line is 100 px long and the radius 50 px, so in each unit the expected length is
        // twice the width column.
        QCOMPARE(QLocale::c().toDouble(line.at(4), &ok), width * 2);
        QVERIFY(ok);
        QCOMPARE(line.at(5), lengthUnit);
    }

    void failedWritesAreReportedAndLoseNothing()
    {
        QString error;
        // The picture has to be written while its folder is still writable; the permissions are
        // taken away further down.
        QVERIFY(writePicture(grey({400, 300}), pic("ro/a.png"), 100, &error, QByteArray(), twoLines));
        const QByteArray original = readAll(pic("ro/a.png"));
        TestWindow w;
        w.resize(1400, 800);
        w.show();
        w.openAnswers << pic("ro/a.png");
        child(&w, "open")->click();
        auto *page = qobject_cast<ShowWidget *>(tabs(&w)->currentWidget());
        QTRY_VERIFY_WITH_TIMEOUT(page->isArmed(), threadWaitMs);
        drawLine(page, QPointF(50, 200), QPointF(250, 200));
        QCOMPARE(tabs(&w)->tabText(0), QString("a.png*"));
        ShowWidget *live = w.pageTabs()->openLive("Keltra_A");
        // The live save is set up before the folder is locked and written only when the frame
        // arrives, so its failure appears at the delivery and not at the command.
        live->quickSave(pic("ro/live.jpg"));
        tabs(&w)->setCurrentIndex(0);
        // Without the write permission no file can be created or replaced in the folder, while
        // reading and entering it still work.
        QVERIFY(QFile::setPermissions(pic("ro"), QFile::ReadOwner | QFile::ExeOwner));

        {
            // A user such as root is not bound by folder permissions, and the writes would then
            // succeed. The guard gives that up for this block only, and if it cannot, the test is
            // skipped.
            Unprivileged guard;
            if (!guard.isActive())
                QSKIP("cannot give up the permission override of this user");
            child(&w, "save")->click();
            w.saveAnswers << pic("ro/list.csv");
            child(&w, "export_2")->click();
            live->cappix(grey({1920, 1080}));
        }

        // Three failures in the order of the actions: save, export, live frame. The checks below
        // rely on that order.
        QCOMPARE(w.told.size(), 3);
        const QString file = QDir::toNativeSeparators(pic("ro/a.png"));
        QVERIFY2(w.told.at(0).startsWith("提醒|保存失败：" + file + "\n"), qPrintable(w.told.at(0)));
        QVERIFY(w.told.at(0).size() > QString("提醒|保存失败：" + file + "\n").size());  // with the reason
        QVERIFY2(w.told.at(1).startsWith("提醒|导出失败：" + QDir::toNativeSeparators(pic("ro/list.csv"))),
                 qPrintable(w.told.at(1)));
        QVERIFY2(w.told.at(2).startsWith("提醒|保存失败：" + QDir::toNativeSeparators(pic("ro/live.jpg"))),
                 qPrintable(w.told.at(2)));

        QCOMPARE(readAll(pic("ro/a.png")), original);
        // A failed write may leave neither a partial file nor a temporary one beside the original.
        QCOMPARE(QDir(pic("ro")).entryList(QDir::Files), QStringList{"a.png"});
        QVERIFY(page->isModified());
        QCOMPARE(tabs(&w)->tabText(0), QString("a.png*"));
        QVERIFY(child(&w, "save")->isEnabled());
        // Two restored lines plus the one just drawn are still in the list and in the scene.
        QCOMPARE(list(page)->count(), 3);
        QCOMPARE(page->measureScene()->itemList().size(), 3);
        QVERIFY(!isNearRed(page->picture().toImage(), 60, 10));  // still editable, not painted in

        // Once the folder is writable again the same command succeeds.
        QVERIFY(QFile::setPermissions(pic("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        child(&w, "save")->click();
        // The count stays at three, so the successful save added no message.
        QCOMPARE(w.told.size(), 3);
        QVERIFY(!page->isModified());
        QCOMPARE(tabs(&w)->tabText(0), QString("a.png"));
    }

    void calibrationFromADrawnLine()
    {
        TestWindow w;
        w.resize(1400, 800);
        w.show();
        ShowWidget *other = addStill(w, twoLines, "b.png");
        ShowWidget *page = addStill(w, twoLines, "a.png");
        child<QComboBox>(&w, "comboBox_2")->setCurrentText("um");

        QString shown;
        // This callback only reads the length and does not press OK, so the dialog ends without a
        // calibration and the count stays at zero.
        w.onDialog = [&](QDialog *dialog) { shown = shownPixelLength(dialog); };  // closed without OK
        w.setDrawType(ShapeLCali);
        clickOn(page, {QPointF(100, 200), QPointF(300, 200)});
        QCOMPARE(shown, QString("200 pixel"));
        QCOMPARE(calibrations(&w)->accountCount(), 0);

        w.onDialog = [&](QDialog *dialog) { enterCalibration(dialog, "A", "1", "mm"); };
        // The calibration tool is still chosen from the first attempt, so the same two clicks open
        // the dialog again, this time with an answer.
        clickOn(page, {QPointF(100, 200), QPointF(300, 200)});
        w.setDrawType(ShapeNone);
        QCOMPARE(list(page)->count(), 2);  // calibration shapes are not measurements
        QCOMPARE(calibrations(&w)->accountCount(), 1);
        AccountItem *row = calibrations(&w)->accountAt(0);
        QCOMPARE(row->text(), QString("A, 1mm"));
        QCOMPARE(calibrations(&w)->selectedText(), QString());  // not chosen by itself
        const QList<CalibrationRecord> stored = readCalibrations();
        QCOMPARE(stored.size(), 1);
        // 1 mm is 1000 um, spread over the 200 px between x = 100 and x = 300: 5 um per pixel.
        QCOMPARE(stored.at(0).real, 5.0);

        QTest::mousePress(row, Qt::LeftButton);
        QTest::mouseRelease(row, Qt::LeftButton);
        QCOMPARE(calibrations(&w)->selectedText(), QString("A, 1mm"));
        // The choice has to reach the page that was calibrated and the other one alike. The first
        // stored line is 100 px long, so it reads 100 * 5 = 500 um.
        for (ShowWidget *p : {page, other}) {
            QCOMPARE(p->measureScene()->calibration(), 5.0);
            QVERIFY2(list(p)->item(0)->text().contains("500um"), qPrintable(list(p)->item(0)->text()));
        }
        // A page added after the choice takes over the chosen calibration too.
        QCOMPARE(addStill(w, QByteArray(), "c.png")->measureScene()->calibration(), 5.0);

        // Deleting the calibration (asked first) falls back to pixels.
        row->deleteButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(calibrations(&w)->accountCount(), 0, threadWaitMs);
        QVERIFY(w.asked.contains(QString::fromUtf8("提醒|删除标定“A”？")));
        QCOMPARE(calibrations(&w)->selectedText(), QString());
        QVERIFY(readCalibrations().isEmpty());
        // The unit selector was on um, but without a calibration the scenes fall back to pixels
        // and the line reads 100px again.
        for (ShowWidget *p : {page, other}) {
            QCOMPARE(p->measureScene()->currentUnit(), int(UnitPixel));
            QVERIFY2(list(p)->item(0)->text().contains("100px"), qPrintable(list(p)->item(0)->text()));
        }
        QCOMPARE(addStill(w, QByteArray(), "d.png")->measureScene()->currentUnit(), int(UnitPixel));
        QCOMPARE(child<QComboBox>(&w, "comboBox_2")->toolTip(), QString("未标定"));
    }

    // Each row shows the shape's name and its result, not a name cut off.
    void measurementRowsShowTheirResult_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QString>("result");
        QTest::newRow("line") << int(ShapeLine) << QList<QPointF>{{100, 200}, {300, 200}} << "200";
        QTest::newRow("rectangle") << int(ShapeRect) << QList<QPointF>{{50, 50}, {150, 100}} << "5000";
        QTest::newRow("circle") << int(ShapeCir) << QList<QPointF>{{50, 100}, {150, 100}, {100, 50}} << "50";
    }
    void measurementRowsShowTheirResult()
    {
        QFETCH(int, tool);
        QFETCH(QList<QPointF>, points);
        QFETCH(QString, result);
        TestWindow w;
        w.resize(1400, 800);
        w.show();
        // Waits until the window is really on the screen, so that the list has its final size
        // before rows are measured.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ShowWidget *page = addStill(w);
        w.setDrawType(tool);
        clickOn(page, points);
        w.setDrawType(ShapeNone);
        QListWidget *rows = list(page);
        QCOMPARE(rows->count(), 1);
        QListWidgetItem *row = rows->item(0);
        QVERIFY2(row->text().contains(result), qPrintable(row->text()));
        // The delegate that paints the row says how much room its text takes.
        QStyleOptionViewItem option;
        // The option carries the list's own font and metrics, because the size hint depends on
        // them and would otherwise be worked out for another font.
        option.initFrom(rows->viewport());
        option.font = rows->font();
        option.fontMetrics = rows->fontMetrics();
        const QSize needed = rows->itemDelegate()->sizeHint(option, rows->model()->index(0, 0));
        const QRect shown = rows->visualItemRect(row);
        const int lines = row->text().count('\n') + 1;
        QVERIFY(lines >= 2);
        // The height is checked against the delegate's hint and also against the number of lines
        // times the line height, so that a hint which is itself too small cannot let the test
        // pass.
        QVERIFY2(shown.height() >= needed.height() && shown.height() >= lines * rows->fontMetrics().height(),
                 qPrintable(QString("%1 < %2").arg(shown.height()).arg(needed.height())));
        QVERIFY2(shown.width() >= needed.width(),
                 qPrintable(QString("%1 < %2").arg(shown.width()).arg(needed.width())));
    }

    // Calibration, unit, resolution and the focus series come back the next
    // morning; the language does not, and starting writes nothing.
    void choicesComeBackAfterARestart()
    {
        QVERIFY(writeCalibrations({{"A", 1, "mm", 2.0}, {"B", 0.5, "mm", 4.0}}));
        {
            // The first window lives in its own block and is destroyed before the second one
            // starts, which stands for closing and restarting the program.
            TestWindow w;
            AccountItem *row = calibrations(&w)->accountAt(1);
            QTest::mousePress(row, Qt::LeftButton);
            QTest::mouseRelease(row, Qt::LeftButton);
            child<QComboBox>(&w, "comboBox_2")->setCurrentText("um");
            // Two boxes share the name comboBox_2. Searching within page_2 finds the resolution
            // box and not the unit box of the window.
            child<QComboBox>(child<QWidget>(&w, "page_2"), "comboBox_2")->setCurrentIndex(1);
            auto *series = child<QWidget>(&w, "page_4");
            child<QSpinBox>(series, "spinBox_3")->setValue(5);
            child<QSlider>(series, "horizontalSlider")->setValue(30);
            child<QSlider>(series, "horizontalSlider_2")->setValue(200);
            // The slot is called by its name through the meta-object system. invokeMethod returns
            // false if no such slot exists, so a renamed slot fails here.
            QVERIFY(QMetaObject::invokeMethod(series, "on_pushButton_clicked"));  // as 开始 does
            // The language is not stored: the next start is in Chinese.
            const QByteArray before = readAll("config.ini");
            w.findChild<QAction *>("actionenglish")->trigger();
            w.findChild<QAction *>("actionchinese")->trigger();
            // Switching the language there and back must leave the file as it was, byte for byte.
            QCOMPARE(readAll("config.ini"), before);
            QVERIFY(w.told.isEmpty());
        }
        const QByteArray stored = readAll("config.ini");

        TestWindow w;
        // Compared directly after construction, so that a write made while the stored choices are
        // being restored would be noticed.
        QCOMPARE(readAll("config.ini"), stored);
        QCOMPARE(calibrations(&w)->selectedText(), QString("B, 0.5mm"));
        QCOMPARE(child<QComboBox>(&w, "comboBox_2")->currentText(), QString("um"));
        ShowWidget *page = addStill(w, twoLines, "a.png");
        QCOMPARE(page->measureScene()->calibration(), 4.0);
        // The chosen B holds 4 um per pixel, so the 100 px line reads 400um.
        QVERIFY2(list(page)->item(0)->text().contains("400um"), qPrintable(list(page)->item(0)->text()));
        QCOMPARE(child<QComboBox>(child<QWidget>(&w, "page_2"), "comboBox_2")->currentText(), QString("4000*3000"));
        auto *series = child<QWidget>(&w, "page_4");
        QCOMPARE(child<QSpinBox>(series, "spinBox_3")->value(), 5);
        QCOMPARE(child<QSlider>(series, "horizontalSlider")->value(), 30);
        QCOMPARE(child<QSlider>(series, "horizontalSlider_2")->value(), 200);
        // The number of pictures is worked out from the restored values: from 30 to 200 in steps
        // of 5 there are 170 / 5 = 34 steps and so 35 positions.
        QCOMPARE(child<QLineEdit>(series, "lineEdit")->text(), QString("35"));
        QVERIFY(w.told.isEmpty());
    }

    // A choice that cannot be stored is told once, as a failed save, and the
    // choice still holds for this session.
    void choiceThatCannotBeStoredIsToldOnce()
    {
        // A folder under the name of the settings file makes each attempt to store a choice fail,
        // also for users who are not bound by permissions.
        QVERIFY(QDir().mkdir("config.ini"));  // cannot be replaced by a file
        TestWindow w;
        ShowWidget *page = addStill(w);
        auto *unit = child<QComboBox>(&w, "comboBox_2");
        unit->setCurrentText("um");
        QTRY_COMPARE_WITH_TIMEOUT(w.told.size(), 1, threadWaitMs);  // the box comes from the event loop
        QVERIFY2(w.told.first().startsWith(QString::fromUtf8("提醒|保存失败：")), qPrintable(w.told.first()));
        QVERIFY2(w.told.first().contains("config.ini"), qPrintable(w.told.first()));
        unit->setCurrentText("mm");
        child<QComboBox>(child<QWidget>(&w, "page_2"), "comboBox_2")->setCurrentIndex(2);
        // The message is posted to the window. Delivering its queued calls now makes a second
        // message visible at once, so the count below cannot pass merely because one was still
        // waiting.
        QCoreApplication::sendPostedEvents(&w, QEvent::MetaCall);
        QCOMPARE(w.told.size(), 1);
        // The last chosen unit holds in memory although neither um nor mm could be stored.
        QCOMPARE(w.measureSettings()->unit(), int(UnitMillimetre));
        QVERIFY(page);
    }

    // Every remembered choice that cannot be stored is told, once for them all.
    void everyChoiceThatCannotBeStoredIsTold_data()
    {
        // The row names the choice that fails first, because that one has to bring up the message
        // whichever it is.
        QTest::addColumn<QString>("first");
        QTest::newRow("show all cameras") << "showAllCameras";
        QTest::newRow("align frames") << "alignBox";
        QTest::newRow("unit") << "unit";
    }
    void everyChoiceThatCannotBeStoredIsTold()
    {
        QFETCH(QString, first);
        QVERIFY(QDir().mkdir("config.ini"));  // cannot be replaced by a file
        TestWindow w;
        auto *showAll = child<QCheckBox>(&w, "showAllCameras");
        auto *align = child<QCheckBox>(&w, "alignBox");
        auto *unit = child<QComboBox>(&w, "comboBox_2");
        // Each branch changes the present value, switching the unit between um and mm for example,
        // so that a repeated call is a real change and tries to store again.
        auto choose = [&](const QString &which) {
            if (which == "showAllCameras")
                showAll->click();
            else if (which == "alignBox")
                align->setChecked(!align->isChecked());  // its panel waits for a camera
            else
                unit->setCurrentText(unit->currentText() == "um" ? "mm" : "um");
        };
        choose(first);
        QTRY_COMPARE_WITH_TIMEOUT(w.told.size(), 1, threadWaitMs);  // the box comes from the event loop
        QVERIFY2(w.told.first().startsWith(QString::fromUtf8("提醒|保存失败：")), qPrintable(w.told.first()));
        QVERIFY2(w.told.first().contains("config.ini"), qPrintable(w.told.first()));
        // The first choice is made once more along with the others. None of these further failures
        // may add a message.
        for (const char *other : {"showAllCameras", "alignBox", "unit"})
            choose(other);
        QCoreApplication::sendPostedEvents(&w, QEvent::MetaCall);
        QCOMPARE(w.told.size(), 1);
    }

    // A value the window cannot use starts as on the first day.
    void damagedChoicesFallBack_data()
    {
        // Each row damages one thing and leaves the rest usable. An end of 401, for instance,
        // comes with a start and a step that are fine by themselves, yet the whole series falls
        // back.
        QTest::addColumn<QByteArray>("base");
        QTest::newRow("unknown calibration") << QByteArray("calibration=C, 1mm\n");
        QTest::newRow("encoded calibration") << QByteArray("calibration=@Variant(\\0\\0\\0\\n)\n");
        QTest::newRow("unknown unit") << QByteArray("unit=km\n");
        QTest::newRow("resolution too high") << QByteArray("resolution=5\n");
        QTest::newRow("negative resolution") << QByteArray("resolution=-1\n");
        QTest::newRow("resolution as text") << QByteArray("resolution=4000*3000\n");
        QTest::newRow("step zero") << QByteArray("fusionStart=10\nfusionEnd=20\nfusionStep=0\n");
        QTest::newRow("step too big") << QByteArray("fusionStart=10\nfusionEnd=20\nfusionStep=100\n");
        QTest::newRow("end beyond the slider") << QByteArray("fusionStart=10\nfusionEnd=401\nfusionStep=3\n");
        // A series with only two of its three values is not restored in part: end and step return
        // to their defaults as well.
        QTest::newRow("start missing") << QByteArray("fusionEnd=20\nfusionStep=3\n");
    }
    void damagedChoicesFallBack()
    {
        QFETCH(QByteArray, base);
        QVERIFY(writeCalibrations({{"A", 1, "mm", 2.0}}));
        QFile file("config.ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[base]\n" + base);
        file.close();

        TestWindow w;
        // The stored calibration A exists but must not be chosen in place of the unusable entry.
        // The scene then works with the neutral scale of 1.0.
        QCOMPARE(calibrations(&w)->selectedText(), QString());
        QCOMPARE(child<QComboBox>(&w, "comboBox_2")->currentText(), QString("pix"));
        QCOMPARE(addStill(w)->measureScene()->calibration(), 1.0);
        QCOMPARE(child<QComboBox>(child<QWidget>(&w, "page_2"), "comboBox_2")->currentIndex(), 0);
        auto *series = child<QWidget>(&w, "page_4");
        QCOMPARE(child<QSpinBox>(series, "spinBox_3")->value(), 2);
        QCOMPARE(child<QSlider>(series, "horizontalSlider")->value(), 0);
        QCOMPARE(child<QSlider>(series, "horizontalSlider_2")->value(), 0);
        // Falling back is silent; the user gets no message about the unusable value.
        QVERIFY(w.told.isEmpty());
    }

    // A decimal length goes into calibration.ini as a plain number that older
    // readers take too, and comes back the same after a restart.
    void decimalCalibrationRoundTripsThroughTheFile()
    {
        {
            TestWindow w;
            w.resize(1400, 800);
            w.show();
            ShowWidget *page = addStill(w, twoLines, "a.png");
            QString error;
            // The dialog is filled in twice. A length of 0 is refused with a text in label_8 and
            // the dialog can still be used, so the second entry of 0.5 is accepted.
            w.onDialog = [&](QDialog *dialog) {
                enterCalibration(dialog, "A", "0", "mm");
                error = dialog->findChild<QLabel *>("label_8")->text();
                enterCalibration(dialog, "A", "0.5", "mm");
            };
            w.setDrawType(ShapeLCali);
            clickOn(page, {QPointF(100, 200), QPointF(300, 200)});
            w.setDrawType(ShapeNone);
            QCOMPARE(error, QString("长度应在0.001到100000之间"));
            QCOMPARE(calibrations(&w)->accountCount(), 1);
        }
        const QByteArray file = readAll("calibration.ini");
        // 0.5 mm over 200 px is 500 / 200 = 2.5 um per pixel. Both numbers must appear as plain
        // text, not in an encoded form.
        QVERIFY2(file.contains("1\\length=0.5\n"), file.constData());
        QVERIFY2(file.contains("1\\real=2.5\n"), file.constData());
        // Plain QSettings stands for another reader of the file and gets the number without any
        // code of the program.
        QSettings older("calibration.ini", QSettings::IniFormat);
        QCOMPARE(older.value("calibrate/1/length").toDouble(), 0.5);

        TestWindow w;
        ShowWidget *page = addStill(w, twoLines, "a.png");
        child<QComboBox>(&w, "comboBox_2")->setCurrentText("um");
        QCOMPARE(calibrations(&w)->accountCount(), 1);
        AccountItem *row = calibrations(&w)->accountAt(0);
        QCOMPARE(row->text(), QString("A, 0.5mm"));
        QTest::mousePress(row, Qt::LeftButton);
        QTest::mouseRelease(row, Qt::LeftButton);
        QCOMPARE(page->measureScene()->calibration(), 2.5);
        // The scale read from the file gives 100 px * 2.5 = 250um.
        QVERIFY2(list(page)->item(0)->text().contains("250um"), qPrintable(list(page)->item(0)->text()));

        // The same calibration typed again is known after the restart.
        QString error;
        w.onDialog = [&](QDialog *dialog) {
            // "0.500" is another spelling of the stored 0.5. It has to count as the same
            // calibration, so the comparison goes by value and not by text.
            enterCalibration(dialog, "A", "0.500", "mm");
            error = dialog->findChild<QLabel *>("label_8")->text();
        };
        // The signal is emitted directly with 200 px, the length of the line drawn before the
        // restart, so no drawing is needed.
        emit page->caliOver(200);
        QCOMPARE(error, QString("该标定已存在"));
        QCOMPARE(calibrations(&w)->accountCount(), 1);
    }

    // A 1 mm bar calibrated at 1920x1080 reads 1 mm at every 16:9 size: the
    // scale follows the width of each page's picture. At another aspect ratio
    // the program does not guess: pixels, and the status row says why.
    void calibrationHoldsAtAnotherResolution()
    {
        TestWindow w;
        w.resize(1600, 1000);
        w.show();
        ShowWidget *live = halfSizeLivePage(w);
        w.onDialog = [&](QDialog *dialog) { enterCalibration(dialog, "A", "1", "mm"); };
        // The live view shows the frame at half size, so 100 view pixels are 200 camera pixels,
        // and 1 mm over them gives 5 um per pixel.
        emit live->caliOver(100);  // 200 camera pixels
        const QList<CalibrationRecord> stored = readCalibrations();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.at(0).real, 5.0);
        QCOMPARE(stored.at(0).width, 1920);
        QCOMPARE(stored.at(0).height, 1080);
        QVERIFY(readAll("calibration.ini").contains("1\\width=1920\n"));
        QVERIFY(readAll("calibration.ini").contains("1\\height=1080\n"));

        ShowWidget *still = addStill(w);
        still->setPixmap(QPixmap::fromImage(grey({1280, 720})));
        AccountItem *row = calibrations(&w)->accountAt(0);
        QTest::mousePress(row, Qt::LeftButton);
        QTest::mouseRelease(row, Qt::LeftButton);
        child<QComboBox>(&w, "comboBox_2")->setCurrentText("mm");
        QCOMPARE(live->measureScene()->calibration(), 5.0);
        // The scale grows as the picture gets narrower: 5 * 1920 / 1280 = 7.5 um per pixel.
        QCOMPARE(still->measureScene()->calibration(), 7.5);

        ShowWidget *large = addStill(w, QByteArray(), "large.png");
        large->setPixmap(QPixmap::fromImage(grey({3840, 2160})));
        // Twice the width halves the scale: 5 * 1920 / 3840 = 2.5. The page was added after the
        // choice and gets its picture later still, so a new picture size has to be taken into
        // account as well.
        QCOMPARE(large->measureScene()->calibration(), 2.5);
        QCOMPARE(large->measureScene()->currentUnit(), int(UnitMillimetre));
        // 4:3 is another crop of the sensor: no width rule holds there.
        ShowWidget *other = addStill(w, twoLines, "other.png");
        other->setPixmap(QPixmap::fromImage(grey({4000, 3000})));
        QCOMPARE(other->measureScene()->currentUnit(), int(UnitPixel));
        QVERIFY2(list(other)->item(0)->text().contains("100px"), qPrintable(list(other)->item(0)->text()));
        const QString refused = QString::fromUtf8("标定于 1920×1080，请在此分辨率下标定");
        QVERIFY2(statusRow(&w).contains(refused), qPrintable(statusRow(&w)));
        QCOMPARE(child<QComboBox>(&w, "comboBox_2")->toolTip(), refused);
        // The warning belongs to the current page. It goes away on the 16:9 page although the
        // other page still cannot use the calibration.
        tabs(&w)->setCurrentWidget(large);
        QVERIFY(!statusRow(&w).contains(refused));
        w.findChild<QAction *>("actionenglish")->trigger();
        tabs(&w)->setCurrentWidget(other);
        QVERIFY2(statusRow(&w).contains("Calibrated at 1920×1080: calibrate at this resolution"),
                 qPrintable(statusRow(&w)));
        w.findChild<QAction *>("actionchinese")->trigger();

        // A record without a size (older files) is used as it is.
        QVERIFY(writeCalibrations({{"B", 1, "mm", 2.0}}));
        // A second window is started to read the rewritten file, since the first one loaded its
        // calibrations earlier.
        TestWindow older;
        ShowWidget *page = addStill(older);
        // A width of 0 means that no size was recorded. The scale of 2.0 is then applied without
        // conversion to the picture's width.
        QCOMPARE(calibrations(&older)->accountAt(0)->frameWidth(), 0);
        QTest::mousePress(calibrations(&older)->accountAt(0), Qt::LeftButton);
        QTest::mouseRelease(calibrations(&older)->accountAt(0), Qt::LeftButton);
        QCOMPARE(page->measureScene()->calibration(), 2.0);
        // Choosing the calibration must not add a size to a record that had none.
        QVERIFY(!readAll("calibration.ini").contains("width"));
    }

    void calibrationLengthOnTheLivePageCountsCameraPixels()
    {
        TestWindow w;
        w.resize(1600, 1000);
        w.show();
        ShowWidget *still = addStill(w);
        ShowWidget *live = halfSizeLivePage(w);
        QCOMPARE(live->displayWidth(), 960);
        QStringList shown;
        w.onDialog = [&](QDialog *dialog) { shown << shownPixelLength(dialog); };
        // The signal carries view pixels. At 960 shown for 1920 camera pixels the factor is 2, so
        // 150 becomes 300, while the still page keeps 150.
        emit live->caliOver(150);
        // The still page is made current before it emits, so that each length is measured on the
        // page in front.
        tabs(&w)->setCurrentWidget(still);
        emit still->caliOver(150);
        QCOMPARE(shown, (QStringList{"300 pixel", "150 pixel"}));
    }

    void unitSelectorSwitchesEveryPage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("result");
        QTest::newRow("um") << "um" << int(UnitMicrometre) << "200um";
        QTest::newRow("mm") << "mm" << int(UnitMillimetre) << "0.2mm";
        QTest::newRow("mil") << "mil" << int(UnitMil) << "7.87402mil";
        QTest::newRow("pix") << "pix" << int(UnitPixel) << "100px";
    }
    void unitSelectorSwitchesEveryPage()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        QFETCH(QString, result);
        TestWindow w;
        const QList<ShowWidget *> pages{addStill(w, twoLines, "a.png"), addStill(w, twoLines, "b.png")};
        w.measureSettings()->setCalibration(2.0);
        auto *units = child<QComboBox>(&w, "comboBox_2");
        // Another unit is chosen first, so that choosing the tested one is a real change. Setting
        // a combo box to the text it already shows emits no change signal.
        units->setCurrentText(text == "pix" ? "mm" : "pix");
        units->setCurrentText(text);
        for (ShowWidget *p : pages) {
            QCOMPARE(p->measureScene()->currentUnit(), code);
            QVERIFY2(list(p)->item(0)->text().contains(result), qPrintable(list(p)->item(0)->text()));
        }
        // A page added after the switch starts in the chosen unit as well.
        QCOMPARE(addStill(w, QByteArray(), "c.png")->measureScene()->currentUnit(), code);
    }
};
ZORVAT_TEST(TestPageFlows)
#include "tst_pageflows.moc"
