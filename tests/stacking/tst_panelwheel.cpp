// The wheel over a side panel scrolls it; a control under the pointer takes the
// wheel only once it has the focus.
#include "stacking/fusionwidget.h"
#include "panels/panelcontrols.h"
#include "testregistry.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

namespace {
// One notch down over the middle of `target`, as the window system delivers it.
void notchDown(QWidget *target)
{
    const QPoint pos = target->rect().center();
    // The angle delta of -120 is one notch of 15 degrees towards the user; the pixel delta stays
    // empty, as with a plain mouse wheel.
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // An event built by hand counts as synthetic; this flag makes Qt treat it as window system
    // input.
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Going through notify() matters: it passes a wheel event that the target ignores on to the
    // parents, which is how the scroll area can get it.
    qApp->notify(target, &event);
}
}  // namespace

// Sends a wheel notch to controls without the focus, where their values must stay, and then to a
// focused one, where the value must change and the panel must not scroll.
class TestPanelWheel : public QObject
{
    Q_OBJECT
private slots:
    void wheelScrollsPastControls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("slider") << "slider";
        QTest::newRow("spin box") << "spin";
        QTest::newRow("combo box") << "combo";
    }
    void wheelScrollsPastControls()
    {
        QFETCH(QString, kind);
        QScrollArea area;
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 99);
        slider->setValue(50);
        auto *spin = new QSpinBox;
        spin->setValue(50);
        auto *combo = new QComboBox;
        combo->addItems({"1920*1080", "4000*3000", "3840*2160"});
        // The middle of three entries, so a notch has somewhere to go either way and an unchanged
        // index really means the wheel was refused. The 50s above serve the same end.
        combo->setCurrentIndex(1);
        layout->addWidget(new QPushButton("first"));  // takes the window's first focus
        layout->addWidget(slider);
        layout->addWidget(spin);
        layout->addWidget(combo);
        // Makes the content far taller than the 200 px area, so the scroll bar has a range to move
        // in.
        layout->addSpacing(2000);
        area.setWidget(content);
        area.resize(300, 200);
        wheelNeedsFocus(content);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QWidget *target = kind == "slider" ? static_cast<QWidget *>(slider)
                          : kind == "spin" ? static_cast<QWidget *>(spin)
                                           : static_cast<QWidget *>(combo);
        auto value = [&] {
            return kind == "slider" ? slider->value() : kind == "spin" ? spin->value() : combo->currentIndex();
        };
        const int before = value();
        notchDown(target);
        QCOMPARE(value(), before);
        QVERIFY(area.verticalScrollBar()->value() > 0);
        QVERIFY(!target->hasFocus());
        // Clicked first: the wheel is the control's.
        target->setFocus(Qt::MouseFocusReason);
        QVERIFY(target->hasFocus());
        // The first notch has already scrolled the area, so the second is judged against this
        // position, not against 0.
        const int scrolled = area.verticalScrollBar()->value();
        notchDown(target);
        QVERIFY(value() != before);
        QCOMPARE(area.verticalScrollBar()->value(), scrolled);
    }

    void seriesSlidersIgnoreAPassingWheel()
    {
        FusionWidget panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy focus(&panel, &FusionWidget::changeFocus);
        auto *start = panel.findChild<QSlider *>("horizontalSlider");
        start->setValue(100);
        // setValue() above may itself have emitted changeFocus; clearing leaves only what the
        // wheel causes.
        focus.clear();
        notchDown(start);
        QCOMPARE(start->value(), 100);
        QVERIFY(focus.isEmpty());
    }
};
ZORVAT_TEST(TestPanelWheel)
#include "tst_panelwheel.moc"
