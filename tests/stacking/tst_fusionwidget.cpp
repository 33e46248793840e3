/*
 * Drives the fusion panel through its real child widgets and checks what it shows and which
 * signals it sends. Panel finds the widgets by their names in the form, and clickStart presses the
 * start button and returns the series that was asked for. The tests build fresh FusionWidgets, so
 * slider positions and the running state do not carry over. The alignment choice is the exception:
 * it goes through config.ini, so its test works in a directory of its own. setStartEnabled(false)
 * stands for a running series and turns the start button into a stop button.
 */
#include "stacking/fusionwidget.h"
#include "testregistry.h"
#include "workdir.h"

#include <QCheckBox>
#include <QFile>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTranslator>
#include <QtTest>
#include <cstdlib>

namespace {
// Ties the form's object names to readable ones in one place. The pointers belong to the widget
// passed in, so a Panel must not be used after that widget is gone.
struct Panel {
    explicit Panel(FusionWidget &w)
        : startSlider(w.findChild<QSlider *>("horizontalSlider")),
          endSlider(w.findChild<QSlider *>("horizontalSlider_2")),
          startText(w.findChild<QLineEdit *>("lineEdit_2")),
          endText(w.findChild<QLineEdit *>("lineEdit_3")),
          step(w.findChild<QSpinBox *>("spinBox_3")),
          wait(w.findChild<QSpinBox *>("spinBox_4")),
          count(w.findChild<QLineEdit *>("lineEdit")),
          progress(w.findChild<QLineEdit *>("lineEdit_4")),
          setStart(w.findChild<QPushButton *>("pushButton_2")),
          setEnd(w.findChild<QPushButton *>("pushButton_3")),
          start(w.findChild<QPushButton *>("pushButton"))
    {
        // findChild gives null when the name or the type does not match. Stopping here names the
        // cause, where a test would crash on the null pointer.
        if (!(startSlider && endSlider && startText && endText && step && wait && count && progress && setStart
              && setEnd && start))
            qFatal("fusion panel form incomplete");
    }
    QSlider *startSlider, *endSlider;
    QLineEdit *startText, *endText;
    QSpinBox *step, *wait;
    QLineEdit *count, *progress;
    QPushButton *setStart, *setEnd, *start;
};

// Clicks the start button and returns the data of the one signal it caused. With no signal, or
// more than one, all fields are -1; no test expects a wait of -1, so the comparisons that follow
// fail.
FusionData clickStart(FusionWidget &w, Panel &p)
{
    QSignalSpy started(&w, &FusionWidget::startFusion);
    QTest::mouseClick(p.start, Qt::LeftButton);
    if (started.count() != 1)
        return FusionData{-1, -1, -1, -1};
    return started.at(0).at(0).value<FusionData>();
}
}  // namespace

class TestFusionWidget : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. The type has to be registered before a QSignalSpy can record it
    // as a signal argument.
    void initTestCase() { qRegisterMetaType<FusionData>(); }

    void formStartsAsDrawn()
    {
        FusionWidget w;
        Panel p(w);
        QCOMPARE(p.startSlider->minimum(), 0);
        // 400 is the whole travel; the count rows and the slider tests below stay within 0 to 400.
        QCOMPARE(p.startSlider->maximum(), 400);
        QCOMPARE(p.endSlider->maximum(), 400);
        QCOMPARE(p.startSlider->pageStep(), 1);
        QCOMPARE(p.step->minimum(), 1);
        QCOMPARE(p.step->value(), 2);
        QCOMPARE(p.wait->minimum(), 50);
        QCOMPARE(p.wait->maximum(), 10000);
        QCOMPARE(p.wait->singleStep(), 50);
        QCOMPARE(p.wait->value(), 100);
        // Both sliders stand at 0, and a range of no length still counts as one picture.
        QCOMPARE(p.count->text(), QStringLiteral("1"));
        QVERIFY(!p.count->isEnabled());
        QVERIFY(p.startText->isReadOnly());
        QCOMPARE(p.start->text(), QStringLiteral("开始"));
    }

    void captureCount_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("count");
        QTest::newRow("10 to 20 by 2") << 10 << 20 << 2 << 6;
        // 9 / 2 leaves a remainder, which counts as a full step: 5 steps and the first picture
        // make 6.
        QTest::newRow("0 to 9 by 2") << 0 << 9 << 2 << 6;
        // Same range as the first row, turned round: only the distance counts.
        QTest::newRow("downwards") << 20 << 10 << 2 << 6;
        QTest::newRow("one position") << 50 << 50 << 2 << 1;
        // A step of 99 does not fit into a distance of 1, yet both ends count, giving 2.
        QTest::newRow("step larger than range") << 0 << 1 << 99 << 2;
        QTest::newRow("whole travel by 99") << 0 << 400 << 99 << 6;
        // 50 / 3 is 16.67, rounded up to 17 steps, plus the first picture: 18.
        QTest::newRow("100 down to 50 by 3") << 100 << 50 << 3 << 18;
        QTest::newRow("step 1") << 7 << 12 << 1 << 6;
    }
    void captureCount()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, step);
        QFETCH(int, count);
        FusionWidget w;
        Panel p(w);
        p.step->setValue(step);
        p.startSlider->setValue(start);
        p.endSlider->setValue(end);
        QCOMPARE(p.count->text(), QString::number(count));
        // The formula the count follows: 1 + ceil(|end - start| / step).
        QCOMPARE(count, 1 + (std::abs(end - start) + step - 1) / step);
    }

    // During a series the count is the running series' own; a change of the
    // range applies to the next one, says so, and shows once the series ends.
    void countHoldsDuringASeries()
    {
        FusionWidget w;
        Panel p(w);
        p.startSlider->setValue(10);
        p.endSlider->setValue(20);
        QCOMPARE(p.count->text(), QStringLiteral("6"));
        QSignalSpy notes(&w, &FusionWidget::nextSeriesChanged);
        // From here the panel takes a series to be running.
        w.setStartEnabled(false);
        p.endSlider->setValue(40);
        p.step->setValue(5);
        QCOMPARE(p.count->text(), QStringLiteral("6"));
        // One note for the slider and one for the step.
        QCOMPARE(notes.count(), 2);
        QCOMPARE(notes.first().first().toString(), QStringLiteral("下次合成生效"));
        w.setStartEnabled(true);
        // Both changes held back now count: from 10 to 40 by 5 is 6 steps, so 7 pictures.
        QCOMPARE(p.count->text(), QStringLiteral("7"));
        p.startSlider->setValue(15);
        // With no series running, a change of the range is no longer announced.
        QCOMPARE(notes.count(), 2);
    }

    void slidersShowAndMoveTheFocus()
    {
        FusionWidget w;
        Panel p(w);
        QSignalSpy focus(&w, &FusionWidget::changeFocus);
        p.startSlider->setValue(120);
        p.endSlider->setValue(180);
        QCOMPARE(p.startText->text(), QStringLiteral("120"));
        QCOMPARE(p.endText->text(), QStringLiteral("180"));
        // Either slider sends the focus to its own new position, once per move.
        QCOMPARE(focus.count(), 2);
        QCOMPARE(focus.at(0).at(0).toInt(), 120);
        QCOMPARE(focus.at(1).at(0).toInt(), 180);
    }

    void startAtTheSliderMovedLast_data()
    {
        QTest::addColumn<bool>("endLast");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("step");
        // The sliders stand at start 100 and end 50 in both rows. The series begins at the one
        // moved last, which is where the focus was sent last. The spin box holds positive steps
        // only, so the sign comes from the direction: 100 to 50 gives -2.
        QTest::newRow("start slider last") << false << 100 << 50 << -2;
        QTest::newRow("end slider last") << true << 50 << 100 << 2;
    }
    void startAtTheSliderMovedLast()
    {
        QFETCH(bool, endLast);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, step);
        FusionWidget w;
        Panel p(w);
        // Differs from the form's 100, so the value must come from the box.
        p.wait->setValue(350);
        if (endLast) {
            p.startSlider->setValue(100);
            p.endSlider->setValue(50);
        } else {
            p.endSlider->setValue(50);
            p.startSlider->setValue(100);
        }
        const FusionData d = clickStart(w, p);
        QCOMPARE(d.start, first);
        QCOMPARE(d.end, last);
        QCOMPARE(d.step, step);
        QCOMPARE(d.waitMs, 350);
    }

    void upwardsSeries()
    {
        FusionWidget w;
        Panel p(w);
        // The end goes first so that the start slider is the last one moved; the other order would
        // give 20 down to 10.
        p.endSlider->setValue(20);
        p.startSlider->setValue(10);
        const FusionData d = clickStart(w, p);
        QCOMPARE(d.start, 10);
        QCOMPARE(d.end, 20);
        QCOMPARE(d.step, 2);
        QCOMPARE(d.waitMs, 100);
        QCOMPARE(p.count->text(), QStringLiteral("6"));
    }

    void sameValueChangesNothing()
    {
        FusionWidget w;
        Panel p(w);
        p.startSlider->setValue(30);
        p.endSlider->setValue(60);  // end moved last
        // Created after the sliders are set, so only the repeated value below could be counted.
        QSignalSpy focus(&w, &FusionWidget::changeFocus);
        // QSlider reports a value only when it changes, so this neither moves the focus nor makes
        // the start slider the last one moved.
        p.startSlider->setValue(30);
        QCOMPARE(focus.count(), 0);
        // Still the end slider's series.
        const FusionData d = clickStart(w, p);
        QCOMPARE(d.start, 60);
        QCOMPARE(d.end, 30);
    }

    void setSlidersSetsBoth()
    {
        FusionWidget w;
        Panel p(w);
        QSignalSpy focus(&w, &FusionWidget::changeFocus);
        w.setSliders(240);
        QCOMPARE(p.startSlider->value(), 240);
        QCOMPARE(p.endSlider->value(), 240);
        QCOMPARE(p.count->text(), QStringLiteral("1"));
        // Both sliders pass on their move, though they go to the same position.
        QCOMPARE(focus.count(), 2);
        // One position is no series: Start says so and starts nothing.
        QSignalSpy refused(&w, &FusionWidget::seriesRefused);
        QSignalSpy started(&w, &FusionWidget::startFusion);
        QTest::mouseClick(p.start, Qt::LeftButton);
        QCOMPARE(started.count(), 0);
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.at(0).at(0).toString(), QStringLiteral("起点与终点相同"));
    }

    void setStartAndEndReadTheFocus()
    {
        FusionWidget w;
        Panel p(w);
        int focus = 73;
        // The reader captures the variable by reference, so a value assigned later is what the
        // next click reads.
        w.setFocusReader([&focus] { return focus; });
        QTest::mouseClick(p.setStart, Qt::LeftButton);
        focus = 311;
        QTest::mouseClick(p.setEnd, Qt::LeftButton);
        QCOMPARE(p.startSlider->value(), 73);
        QCOMPARE(p.endSlider->value(), 311);
        // The distance is 238, an even number: (238 + 1) / 2 = 119 in integers, so the count is
        // 120.
        QCOMPARE(p.count->text(), QString::number(1 + (311 - 73 + 1) / 2));

        // A closed camera answers -1: the slider stops at 0.
        focus = -1;
        QTest::mouseClick(p.setStart, Qt::LeftButton);
        QCOMPARE(p.startSlider->value(), 0);
        QCOMPARE(p.startText->text(), QStringLiteral("0"));
    }

    void startButtonAndProgress()
    {
        FusionWidget w;
        Panel p(w);
        w.setProgress(4);
        QCOMPARE(p.progress->text(), QStringLiteral("4"));
        w.setStartEnabled(false);
        // While a series runs the button stops it, once.
        QVERIFY(p.start->isEnabled());
        QCOMPARE(p.start->text(), QStringLiteral("停止"));
        // Entering the running state clears the 4 left from before, so a series counts from 0.
        QCOMPARE(p.progress->text(), QStringLiteral("0"));
        w.setProgress(3);
        QCOMPARE(p.progress->text(), QStringLiteral("3"));
        QSignalSpy stop(&w, &FusionWidget::stopFusion);
        QSignalSpy started(&w, &FusionWidget::startFusion);
        QTest::mouseClick(p.start, Qt::LeftButton);
        // The second click comes before the series has ended. It must neither ask for a stop again
        // nor start a new series.
        QTest::mouseClick(p.start, Qt::LeftButton);
        QCOMPARE(stop.count(), 1);
        QCOMPARE(started.count(), 0);
        // The end of the series restores the button for the next one and clears the progress
        // again.
        w.setStartEnabled(true);
        QVERIFY(p.start->isEnabled());
        QCOMPARE(p.start->text(), QStringLiteral("开始"));
        QCOMPARE(p.progress->text(), QStringLiteral("0"));
    }

    // "自动对齐" is ticked on a first start, and the user's choice is stored in
    // ./config.ini (group base) and read by the next panel.
    void alignBoxIsRemembered()
    {
        WorkDir work;
        // Has to come before the first panel is built, since a panel takes its choice from
        // config.ini in the current directory.
        QVERIFY(work.enter());
        {
            FusionWidget w;
            auto *box = w.findChild<QCheckBox *>("alignBox");
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("自动对齐"));
            QVERIFY(box->isChecked() && w.alignFrames());
            QTest::mouseClick(box, Qt::LeftButton);
            QVERIFY(!w.alignFrames());
        }
        QFile ini(work.filePath("config.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        // Looks into the file itself, so the group and key names are fixed here: renaming them
        // would lose the choice users have stored.
        QVERIFY2(text.contains("[base]") && text.contains("alignFrames=false"), text.constData());
        {
            FusionWidget w;
            QVERIFY(!w.alignFrames());
            // Ticks the box again, which stores the opposite value.
            w.findChild<QCheckBox *>("alignBox")->click();
        }
        FusionWidget w;
        // The file held false before that click, so this true was stored by it and is not just the
        // first-start default.
        QVERIFY(w.alignFrames());
        work.leave();
    }

    void retranslationResetsTheCount()
    {
        FusionWidget w;
        Panel p(w);
        p.endSlider->setValue(20);
        // From 0 to 20 by 2 is 10 steps, plus the first picture.
        QCOMPARE(p.count->text(), QStringLiteral("11"));
        QTranslator translator;
        QVERIFY(translator.load(":/language_en.qm"));
        QVERIFY(qApp->installTranslator(&translator));
        w.retranslate();
        QCOMPARE(w.findChild<QLabel *>("label_5")->text(), QStringLiteral("StartPos"));
        QCOMPARE(w.findChild<QLabel *>("label_6")->text(), QStringLiteral("EndPos"));
        QCOMPARE(w.findChild<QLabel *>("label_3")->text(), QStringLiteral("CapInterval"));
        QCOMPARE(w.findChild<QLabel *>("label_4")->text(), QStringLiteral("WaitInterval(ms)"));
        QCOMPARE(w.findChild<QLabel *>("label_2")->text(), QStringLiteral("CaptureNum:"));
        QCOMPARE(w.findChild<QLabel *>("label")->text(), QStringLiteral("CurrentProgress"));
        QCOMPARE(p.setStart->text(), QStringLiteral("SetStart"));
        QCOMPARE(p.setEnd->text(), QStringLiteral("SetEnd"));
        QCOMPARE(p.start->text(), QStringLiteral("Start"));
        QCOMPARE(w.findChild<QCheckBox *>("alignBox")->text(), QStringLiteral("Align frames"));
        // The count field gets the form's own text back, although the sliders still span 0 to 20.
        QCOMPARE(p.count->text(), QStringLiteral("1"));
        // The slider values are kept.
        QCOMPARE(p.endText->text(), QStringLiteral("20"));
        // The translator is installed for the whole application, so it is removed before the tests
        // that follow, which compare Chinese texts. The panel takes the old texts back with the
        // retranslate() call after it.
        QVERIFY(qApp->removeTranslator(&translator));
        w.retranslate();
        QCOMPARE(p.start->text(), QStringLiteral("开始"));
        QCOMPARE(w.findChild<QLabel *>("label_5")->text(), QStringLiteral("起始位置(F)"));
    }
};

ZORVAT_TEST(TestFusionWidget)
#include "tst_fusionwidget.moc"
