/*
 * Drives the real side panels through key presses and rendered pixels to check two behaviours: a
 * typed number outside a spin box's range ends at the nearest limit, and a disabled slider is
 * drawn without clear colour. The first test types into the box's inner line edit and reads the
 * value back. The second grabs a slider of each panel enabled, then disabled, and looks for a
 * coloured pixel in both pictures.
 */
#include "camera/camerasetwidget2.h"
#include "stacking/fusionwidget.h"
#include "panels/panelcontrols.h"
#include "testregistry.h"

#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

namespace {
// Selecting all first makes the keys replace the old text, and Return ends the edit, so value()
// can be read right after.
void typeInto(QSpinBox *box, const QString &text)
{
    QLineEdit *edit = box->findChild<QLineEdit *>();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Whether the picture has a clearly coloured (not grey) pixel.
bool hasColour(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Equal channels are grey: (120, 120, 120) gives 0, while (40, 110, 200) gives 160. A
            // spread up to 40 still passes as grey.
            const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            if (spread > 40)
                return true;
        }
    return false;
}

QImage picture(QSlider *slider)
{
    slider->resize(200, 24);
    return slider->grab().toImage();
}
}  // namespace

class TestPanelControls : public QObject
{
    Q_OBJECT

private slots:
    void typedValuesAreClampedToTheRange()
    {
        FusionWidget panel;
        panel.show();
        auto *step = panel.findChild<QSpinBox *>("spinBox_3");
        auto *wait = panel.findChild<QSpinBox *>("spinBox_4");
        QVERIFY(qobject_cast<ClampSpinBox *>(step));
        QVERIFY(qobject_cast<ClampSpinBox *>(wait));
        QCOMPARE(step->maximum(), 99);
        typeInto(step, "150");
        QCOMPARE(step->value(), 99);
        typeInto(step, "7");
        QCOMPARE(step->value(), 7);
        QCOMPARE(wait->minimum(), 50);
        typeInto(wait, "20");
        QCOMPARE(wait->value(), 50);
        typeInto(wait, "99999");
        QCOMPARE(wait->value(), 10000);
        // Not a number: refused as before.
        typeInto(wait, "abc");
        QCOMPARE(wait->value(), 10000);

        CameraSetWidget2 camera;
        for (const char *name : {"spinBox", "spinBox_2"})
            QVERIFY(qobject_cast<ClampSpinBox *>(camera.findChild<QSpinBox *>(name)));
        ClampSpinBox box;
        box.setRange(1, 5);
        box.show();
        typeInto(&box, "9");
        QCOMPARE(box.value(), 5);
    }

    void disabledSlidersAreGrey()
    {
        CameraSetWidget2 camera;
        FusionWidget fusion;
        for (QWidget *panel : {static_cast<QWidget *>(&camera), static_cast<QWidget *>(&fusion)}) {
            auto *slider = panel->findChildren<QSlider *>().first();
            // The middle position leaves groove on both sides of the handle, so the picture
            // includes both parts.
            slider->setValue((slider->minimum() + slider->maximum()) / 2);
            slider->setEnabled(true);
            QVERIFY(hasColour(picture(slider)));
            slider->setEnabled(false);
            QVERIFY(!hasColour(picture(slider)));
        }
    }
};
ZORVAT_TEST(TestPanelControls)
#include "tst_panelcontrols.moc"
