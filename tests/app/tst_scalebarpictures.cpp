// The scale bar as a user gets it: switched on in the drawing settings, kept
// in the configuration, and burned into annotated exports and screenshots of
// calibrated pages only.
#include "app/zorvatplatform.h"
#include "measure/mainscene.h"
#include "measure/measuresettings.h"
#include "measure/scalebar.h"
#include "page/showwidget.h"
#include "pagehelpers.h"
#include "settings/settingsstore.h"
#include "testregistry.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QTabWidget>
#include <QtTest>

namespace {
// The longest run of pixels in one row that `match` accepts.
int longestRun(const QImage &img, const std::function<bool(QRgb)> &match)
{
    int best = 0;
    for (int y = 0; y < img.height(); ++y) {
        int run = 0;
        for (int x = 0; x < img.width(); ++x) {
            run = match(img.pixel(x, y)) ? run + 1 : 0;
            best = qMax(best, run);
        }
    }
    return best;
}
bool white(QRgb p)
{
    return p == qRgb(255, 255, 255);
}
bool nearWhite(QRgb p)
{
    return qRed(p) > 225 && qGreen(p) > 225 && qBlue(p) > 225;
}
}  // namespace

class TestScaleBarPictures : public QObject
{
    Q_OBJECT
    WorkDir work;

    QString file(const QString &name) const { return work.filePath(name); }

    // The drawing settings dialog, with "显示比例尺" clicked.
    static void switchBarOn(TestWindow &w)
    {
        w.onDialog = [](QDialog *dialog) {
            auto *show = dialog->findChild<QCheckBox *>("checkBox_2");
            QVERIFY(show && !show->isChecked());
            show->click();
        };
        child(&w, "settingBtn")->click();
        w.onDialog = nullptr;
    }

private slots:
    void initTestCase() { registerCommonTypes(); }
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    void exportAndScreenshotCarryTheBar()
    {
        const QImage original = grey({1000, 600});
        {
            TestWindow w;
            w.resize(1400, 900);
            w.show();
            switchBarOn(w);
            QVERIFY(readScaleBarStyle().shown);
        }
        // A new start keeps the choice.
        TestWindow w;
        w.resize(1400, 900);
        w.show();
        QVERIFY(w.measureSettings()->scaleBarStyle().shown);
        auto *page = new ShowWidget(nullptr, false, tabs(&w));
        w.pageTabs()->add(page, "a.png");
        page->setPixmap(QPixmap::fromImage(original));
        w.refreshState();

        // Not calibrated: the export is the picture as it was.
        w.saveAnswers << file("plain.png");
        child<QAction>(&w, "actionexportannotated")->trigger();
        QCOMPARE(QImage(file("plain.png")).convertToFormat(QImage::Format_RGB32), original);

        // 1000 / 5 * 0.8 = 160 um: a bar of 200 um, 250 pixels of the picture.
        w.measureSettings()->setCalibration(0.8, 1000, "obj", 600, UnitMicrometre);
        QCOMPARE(page->measureScene()->scaleBar().text(), QString("200 um"));
        w.saveAnswers << file("bar.png");
        child<QAction>(&w, "actionexportannotated")->trigger();
        const QImage exported(file("bar.png"));
        QCOMPARE(longestRun(exported, white), 250);
        QCOMPARE(exported.copy(0, 0, 1000, 400).convertToFormat(QImage::Format_RGB32), original.copy(0, 0, 1000, 400));

        // The screenshot shows it as the view does, at the page's zoom.
        w.saveAnswers << file("view.jpg");
        child(&w, "capture2Btn")->click();
        const QImage shot(file("view.jpg"));
        QVERIFY(!shot.isNull());
        const int expected = qRound(250 * page->zoomLevel());
        const int run = longestRun(shot, nearWhite);
        QVERIFY2(qAbs(run - expected) <= 2, qPrintable(QString("%1 against %2").arg(run).arg(expected)));
    }
};
ZORVAT_TEST(TestScaleBarPictures)
#include "tst_scalebarpictures.moc"
