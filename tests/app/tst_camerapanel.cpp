// The camera settings panel inside the real window, with the simulated camera:
// the panel shows the camera's values, its changes reach the live picture, and
// the wheel, the middle button and a focus-area click on the live page drive it.
#include "app/zorvatplatform.h"
#include "camera/camerasetwidget2.h"
#include "camera/deviceinfowidget.h"
#include "camera/devicewidget.h"
#include "camera/mycamera.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "page/showlabel.h"
#include "page/showwidget.h"
#include "page/videowidget.h"
#include "platform/cameracapture.h"
#include "platform/simulatedcamera.h"
#include "cameradevices.h"
#include "pagehelpers.h"
#include "imaging/imageconvert.h"
#include "testregistry.h"
#include "testwait.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsRectItem>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QtTest>
#include <cmath>
#include <memory>
#include <opencv2/videoio.hpp>

namespace {
// An upper limit, not a delay: the QTRY macros go on as soon as their condition holds, so only a
// failing wait takes this long.
constexpr int waitMs = 20000;

CameraSetWidget2 *panel(QWidget *w)
{
    return child<CameraSetWidget2>(w, "page_2");
}
// Finds by type and object name below the panel. A missing name ends the whole run through
// qFatal(), so callers use the result without a null check. The default type covers push buttons,
// check boxes and radio buttons alike, which is enough for click().
template <typename T = QAbstractButton> T *control(QWidget *w, const char *name)
{
    T *c = panel(w)->findChild<T *>(name);
    if (!c)
        qFatal("no panel control %s", name);
    return c;
}
QSlider *slider(QWidget *w, const char *name)
{
    return control<QSlider>(w, name);
}
bool ticked(QWidget *w, const char *name)
{
    return control<QCheckBox>(w, name)->isChecked();
}

// Asks the shared capture itself rather than the panel, so a test sees what has reached the
// camera. The mutex is held for this one read only.
double cameraValue(int property)
{
    QMutexLocker locker(&captureMutex);
    return cameraCapture.get(property);
}

// The conversion to RGB32 matters: meanLevel() and edgeEnergy() read the scan lines as QRgb, four
// bytes a pixel.
QImage shownFrame(ShowWidget *live)
{
    return convertedImage(live->display()->showLabel()->shownPixmap().toImage(), QImage::Format_RGB32);
}

// Mean grey level of a picture.
double meanLevel(const QImage &img)
{
    // Real means lie in 0 to 255, so -1 cannot be mistaken for a black picture.
    if (img.isNull())
        return -1;
    double sum = 0;
    for (int y = 0; y < img.height(); y += 2) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); x += 2)
            sum += qGray(line[x]);
    }
    // The loops visit the even rows and columns only, and n of them hold (n + 1) / 2 even indices:
    // a width of 5 visits 0, 2 and 4, which is 3.
    return sum / (((img.height() + 1) / 2) * ((img.width() + 1) / 2));
}

// Mean step between neighbouring pixels: large when sharp, small when blurred.
double edgeEnergy(const QImage &img)
{
    if (img.isNull())
        return -1;
    double sum = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 1; x < img.width(); ++x)
            sum += std::abs(qGray(line[x]) - qGray(line[x - 1]));
    }
    // A row has one pair fewer than it has pixels: greys 10, 30, 20 give steps 20 and 10, so 30 /
    // 2 = 15. The picture must be at least two pixels wide, or the divisor is zero.
    return sum / (img.height() * (img.width() - 1));
}

}  // namespace

// Every test starts from a fresh work directory and simulator set up by init(). Most then build a
// window, choose the simulator in it and drive controls by object name, comparing the panel's
// widgets with the capture's properties or the shown picture. Values reach the camera with a
// delay, so those checks wait, while checks of the widgets alone mostly do not.
class TestCameraPanel : public QObject
{
    Q_OBJECT
    WorkDir work;
    // The replug test puts a second simulator here in mid-test; cleanup() drops whichever is
    // current.
    std::shared_ptr<SimulatedCamera> sim;

    std::unique_ptr<TestWindow> makeWindow() { return makeShownWindow(); }

    // Returns the live page once it shows a frame and the panel is enabled, or null when the
    // simulator could not be chosen, so callers verify the result first.
    ShowWidget *chooseSimulator(TestWindow &w)
    {
        ShowWidget *live = chooseSimulatorIn(w, waitMs);
        if (!live)
            return nullptr;
        // The QTRY macros leave by a plain return, which a function returning a pointer does not
        // allow; the lambda takes it instead. A timeout is recorded as a failure, but the page is
        // still returned and the caller runs on.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!shownFrame(live).isNull(), waitMs);
            QTRY_VERIFY_WITH_TIMEOUT(panel(&w)->isEnabled(), waitMs);
        }();
        return live;
    }

    // Opens the settings page and every section of the panel.
    void openPanel(QWidget *w)
    {
        // click() does nothing on a disabled button, and this one is disabled without a camera, so
        // a simulator has to be chosen first.
        child(w, "configManager")->click();
        for (const char *header :
             {"pushButton", "pushButton_2", "pushButton_3", "pushButton_4", "pushButton_5", "pushButton_6"})
            control(w, header)->click();
    }

private slots:
    void initTestCase() { registerCommonTypes(); }
    void init()
    {
        QVERIFY(work.enter());
        sim = installSimulator(10);
        sim->setLensSpeed(0);
    }
    void cleanup()
    {
        // The test's window was a local and is already gone. The cameras are removed before this
        // class gives up its own share of the simulator.
        removeCameras();
        sim.reset();
        work.leave();
    }

    void brightnessAndFocusReachTheLivePicture()
    {
        auto w = makeWindow();
        ShowWidget *live = chooseSimulator(*w);
        QVERIFY(live);
        openPanel(w.get());
        auto *stack = child<QStackedWidget>(w.get(), "stackedWidget");
        QVERIFY(!stack->isHidden());
        QCOMPARE(stack->currentIndex(), 1);
        // The panel starts where the camera is.
        QCOMPARE(slider(w.get(), "horizontalSlider_4")->value(), int(cameraValue(cv::CAP_PROP_BRIGHTNESS)));
        QVERIFY(ticked(w.get(), "checkBox_5"));  // automatic exposure
        QVERIFY(ticked(w.get(), "checkBox"));    // automatic focus

        // Measured before the slider moves, as the base for the wait below: from a mean of 100 the
        // picture has to rise above 120.
        const double before = meanLevel(shownFrame(live));
        slider(w.get(), "horizontalSlider_4")->setValue(95);
        // First the property has to arrive in the capture, then a brighter frame has to reach the
        // page; the two waits tell which half failed.
        QTRY_COMPARE_WITH_TIMEOUT(cameraValue(cv::CAP_PROP_BRIGHTNESS), 95.0, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(meanLevel(shownFrame(live)) > before + 20, waitMs);

        control(w.get(), "checkBox_3")->click();  // manual focus
        QVERIFY(slider(w.get(), "horizontalSlider")->isEnabled());
        // Waits until the last frame was taken at the focus the camera now reports, so the
        // sharpness below is not measured while the lens is still on its way.
        QTRY_VERIFY_WITH_TIMEOUT(sim->lastFrameFocus() == int(cameraValue(cv::CAP_PROP_FOCUS)), waitMs);
        const double sharpness = edgeEnergy(shownFrame(live));
        // Picks the end further away, so the lens moves at least 200 steps: from 250 it goes to 0,
        // from 120 to 400.
        const int far = cameraValue(cv::CAP_PROP_FOCUS) > 200 ? 0 : 400;
        slider(w.get(), "horizontalSlider")->setValue(far);
        QCOMPARE(control<QLabel>(w.get(), "label_2")->text(), QString::number(far));
        QTRY_COMPARE_WITH_TIMEOUT(sim->lastFrameFocus(), far, waitMs);
        // The new focus may sharpen or blur the picture, so a change either way counts: from 8 it
        // must fall below 7.2 or rise above 8.8.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(edgeEnergy(shownFrame(live)) - sharpness) > 0.1 * sharpness, waitMs);
        QCOMPARE(cameraValue(cv::CAP_PROP_AUTOFOCUS), 0.0);
    }

    void wheelStepsTheFocus()
    {
        auto w = makeWindow();
        ShowWidget *live = chooseSimulator(*w);
        QVERIFY(live);
        const int focus = w->liveCamera()->currentSettings().focus;
        // The test goes one step above and one below this value, so it must not start at either
        // end of the range, 0 to 400.
        QVERIFY(focus > 1 && focus < 399);
        QWidget *view = live->graphicsView()->viewport();
        // 120 is one wheel notch in Qt's units. The turn alone has to switch the panel to manual
        // focus, as no control was clicked before.
        turnWheel(view, 120);
        QVERIFY(ticked(w.get(), "checkBox_3"));
        QCOMPARE(slider(w.get(), "horizontalSlider")->value(), focus + 1);
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->getFocus(), focus + 1, waitMs);
        // Notches in quick succession each count, before the camera applied any.
        turnWheel(view, -120);
        // From 100 the first notch went to 101, and these two must end at 99. Were each step
        // counted from the focus the camera reports, the second could start from a stale value.
        turnWheel(view, -120);
        QCOMPARE(slider(w.get(), "horizontalSlider")->value(), focus - 1);
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->getFocus(), focus - 1, waitMs);
        // Checked again once the camera has applied the value: its reports must not have pulled
        // the slider back.
        QCOMPARE(slider(w.get(), "horizontalSlider")->value(), focus - 1);
        QCOMPARE(cameraValue(cv::CAP_PROP_AUTOFOCUS), 0.0);
    }

    void shiftWheelStepsATenthOfTheRange()
    {
        auto w = makeWindow();
        ShowWidget *live = chooseSimulator(*w);
        QVERIFY(live);
        control(w.get(), "checkBox_3")->click();
        slider(w.get(), "horizontalSlider")->setValue(200);
        QWidget *view = live->graphicsView()->viewport();
        // A tenth of 400 is 40, so one notch up goes from 200 to 240, and the two down go through
        // 200 to 160.
        turnWheel(view, 120, Qt::ShiftModifier);
        QCOMPARE(slider(w.get(), "horizontalSlider")->value(), 240);  // 0...400
        turnWheel(view, -120, Qt::ShiftModifier);
        turnWheel(view, -120, Qt::ShiftModifier);
        QCOMPARE(slider(w.get(), "horizontalSlider")->value(), 160);
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->getFocus(), 160, waitMs);
    }

    void focusSliderFollowsTheLensInAutomaticFocus()
    {
        auto w = makeWindow();
        ShowWidget *live = chooseSimulator(*w);
        QVERIFY(live);
        openPanel(w.get());
        control(w.get(), "checkBox_3")->click();
        // Parks the lens at 0, so that any later value above 0 proves that automatic focus moved
        // it.
        slider(w.get(), "horizontalSlider")->setValue(0);
        QTRY_COMPARE_WITH_TIMEOUT(w->liveCamera()->getFocus(), 0, waitMs);
        control(w.get(), "checkBox_14")->click();  // click to focus
        const QRectF scene = live->measureScene()->sceneRect();
        clickOn(live, {scene.center()});
        QVERIFY(ticked(w.get(), "checkBox"));
        QVERIFY(!slider(w.get(), "horizontalSlider")->isEnabled());
        // The lens travels to the sharp position; the slider and its label go with it.
        QTRY_VERIFY_WITH_TIMEOUT(w->liveCamera()->getFocus() > 0, waitMs);
        // Slider and lens are compared anew at each try, since both may still be moving. The
        // second condition rules out a match at the parked position.
        QTRY_VERIFY_WITH_TIMEOUT(slider(w.get(), "horizontalSlider")->value() == w->liveCamera()->getFocus()
                                     && slider(w.get(), "horizontalSlider")->value() > 0,
                                 waitMs);
        QCOMPARE(control<QLabel>(w.get(), "label_2")->text(),
                 QString::number(slider(w.get(), "horizontalSlider")->value()));
        QVERIFY(ticked(w.get(), "checkBox"));  // following sends nothing back
        QCOMPARE(cameraValue(cv::CAP_PROP_AUTOFOCUS), 1.0);
    }

    void middleButtonTogglesTheFocusMode()
    {
        auto w = makeWindow();
        ShowWidget *live = chooseSimulator(*w);
        QVERIFY(live);
        QVERIFY(ticked(w.get(), "checkBox"));
        QWidget *view = live->graphicsView()->viewport();
        QTest::mouseClick(view, Qt::MiddleButton, Qt::NoModifier, view->rect().center());
        QVERIFY(ticked(w.get(), "checkBox_3"));
        // Waiting here matters for the last check: without it, the 1.0 expected there could be the
        // value from before the first click.
        QTRY_COMPARE_WITH_TIMEOUT(cameraValue(cv::CAP_PROP_AUTOFOCUS), 0.0, waitMs);
        QTest::mouseClick(view, Qt::MiddleButton, Qt::NoModifier, view->rect().center());
        QVERIFY(ticked(w.get(), "checkBox"));
        QTRY_COMPARE_WITH_TIMEOUT(cameraValue(cv::CAP_PROP_AUTOFOCUS), 1.0, waitMs);
    }

    void focusAreaClickFocusesThere()
    {
        auto w = makeWindow();
        ShowWidget *live = chooseSimulator(*w);
        QVERIFY(live);
        openPanel(w.get());
        control(w.get(), "checkBox_3")->click();
        control(w.get(), "checkBox_14")->click();  // click to focus
        control(w.get(), "checkBox_4")->click();   // show the frame
        QVERIFY(panel(w.get())->isClickFocus());

        const QRectF scene = live->measureScene()->sceneRect();
        // A point near the upper right corner gives clearly different values across and down, so
        // swapped axes would show.
        const QPointF at(scene.width() * 0.95, scene.height() * 0.05);
        clickOn(live, {at});
        QVERIFY(ticked(w.get(), "checkBox"));
        QCOMPARE(slider(w.get(), "horizontalSlider_2")->value(), 17);
        QCOMPARE(slider(w.get(), "horizontalSlider_3")->value(), 1);
        QCOMPARE(control<QLabel>(w.get(), "label_5")->text(), QString("17"));
        QGraphicsRectItem *frame = live->measureScene()->focusArea();
        QVERIFY(frame);
        QVERIFY(frame->rect().contains(at));
        // One property carries both sliders: horizontalSlider_2 times 256 plus horizontalSlider_3,
        // here 17 * 256 + 1 = 4353.
        QTRY_COMPARE_WITH_TIMEOUT(cameraValue(cv::CAP_PROP_PAN), 17.0 * 256 + 1, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(cameraValue(cv::CAP_PROP_AUTOFOCUS), 1.0, waitMs);
        QCOMPARE(list(live)->count(), 0);  // nothing drawn

        control(w.get(), "checkBox_4")->click();
        QVERIFY(!live->measureScene()->focusArea());
    }

    void panelFollowsTheCameraAcrossReplug()
    {
        auto w = makeWindow();
        ShowWidget *live = chooseSimulator(*w);
        QVERIFY(live);
        // Click to focus and a contrast of 77 are both away from what a new camera gives, so the
        // checks after the replug can tell a reset from a leftover.
        control(w.get(), "checkBox_14")->click();
        slider(w.get(), "horizontalSlider_9")->setValue(77);
        QTRY_COMPARE_WITH_TIMEOUT(cameraValue(cv::CAP_PROP_CONTRAST), 77.0, waitMs);
        sim->unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!panel(w.get())->isEnabled(), waitMs);
        QVERIFY(!child(w.get(), "configManager")->isEnabled());
        QVERIFY(ticked(w.get(), "checkBox_3"));  // a closed camera leaves manual focus

        // The camera comes back with its own contrast.
        sim = installSimulator(10);
        QTRY_VERIFY_WITH_TIMEOUT(panel(w.get())->isEnabled(), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(slider(w.get(), "horizontalSlider_9")->value(), 50, waitMs);
        // The capture has to read 50 too: the panel took the new camera's value and did not send
        // its old 77.
        QCOMPARE(cameraValue(cv::CAP_PROP_CONTRAST), 50.0);
        QVERIFY(!panel(w.get())->isClickFocus());
        QVERIFY(child(w.get(), "configManager")->isEnabled());
    }

    void saveReportsSuccess()
    {
        auto w = makeWindow();
        ShowWidget *live = chooseSimulator(*w);
        QVERIFY(live);
        openPanel(w.get());
        // Drops earlier messages, because the whole list is compared below and exactly one entry
        // may be in it.
        w->told.clear();
        control(w.get(), "pushButton_14")->click();
        QCOMPARE(w->told, QStringList{"提醒|保存成功"});
        QTRY_COMPARE_WITH_TIMEOUT(cameraValue(cv::CAP_PROP_SHARPNESS), 20.0, waitMs);
    }

    void textsFitTheSidePanel_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("Chinese") << false;
        QTest::newRow("English") << true;
    }
    void textsFitTheSidePanel()
    {
        QFETCH(bool, english);
        // The desktop's 9 pt, not the larger default of the offscreen platform.
        const QFont font = QApplication::font();
        QApplication::setFont(QFont("DejaVu Sans", 9));
        // A failing check returns from the test at once; the guard restores the application's font
        // on that way out too, so later tests keep theirs.
        const auto restore = qScopeGuard([&] { QApplication::setFont(font); });
        TestWindow w;
        w.resize(1600, 1000);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (english)
            w.findChild<QAction *>("actionenglish")->trigger();
        auto *stack = child<QStackedWidget>(&w, "stackedWidget");
        // Page and stack are set directly, as no camera is chosen in this test and the button for
        // the settings page needs one.
        stack->setCurrentIndex(1);
        stack->show();
        panel(&w)->setEnabled(true);  // as with a camera
        for (const char *header :
             {"pushButton", "pushButton_2", "pushButton_3", "pushButton_4", "pushButton_5", "pushButton_6"})
            control(&w, header)->click();
        QCOMPARE(control(&w, "pushButton_14")->text(), QString(english ? "Save" : "保存"));
        auto *area = panel(&w)->findChild<QScrollArea *>("scrollArea");
        // The sections take their height only once laid out; measuring earlier could pass on a
        // panel that is still folded.
        QTRY_VERIFY_WITH_TIMEOUT(area->widget()->height() > 600, threadWaitMs);
        // Nothing runs past the visible width, and every text has its room.
        QTRY_VERIFY2(area->widget()->width() <= area->viewport()->width(),
                     qPrintable(QString("%1 > %2, needs %3")
                                    .arg(area->widget()->width())
                                    .arg(area->viewport()->width())
                                    .arg(area->widget()->minimumSizeHint().width())));
        for (QWidget *c : area->widget()->findChildren<QWidget *>()) {
            if (!c->isVisible())
                continue;
            QString text;
            // Starts as the full width and is then cut by what the control draws besides its text:
            // a check box 120 wide leaves 100.
            int room = c->width();
            if (auto *l = qobject_cast<QLabel *>(c)) {
                text = l->text();
            } else if (auto *b = qobject_cast<QCheckBox *>(c)) {
                text = b->text();
                room -= 20;  // the box
            } else if (auto *p = qobject_cast<QPushButton *>(c)) {
                text = p->text();
                room -= 4;
            }
            // Sliders, containers and other kinds never set text, so they end here with the empty
            // labels and are not measured.
            if (text.isEmpty())
                continue;
            QVERIFY2(c->fontMetrics().horizontalAdvance(text) <= room, qPrintable(c->objectName() + ": " + text));
            // right() is x + width - 1, the last column inside: in a parent 200 wide it may be 199
            // at most.
            QVERIFY2(c->geometry().right() < c->parentWidget()->width(), qPrintable(c->objectName()));
        }
    }
};
ZORVAT_TEST(TestCameraPanel)
#include "tst_camerapanel.moc"
