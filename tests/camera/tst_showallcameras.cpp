// The device list with cameras of every make: ours first, the same choice,
// offline-row and replug behaviour as for ours, the box remembered, and a
// notice while other cameras are hidden.
#include "camera/deviceinfowidget.h"
#include "camera/devicewidget.h"
#include "settings/settingsstore.h"
#include "testregistry.h"
#include "workdir.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

// Feeds device lists straight into a DeviceWidget, with no camera or detector behind it. Each test
// gets its own working folder and a new widget, so a box ticked in one test is not remembered in
// the next.
class TestShowAllCameras : public QObject
{
    Q_OBJECT
    WorkDir work;
    // Created in init() after the folder is entered, because the widget reads the stored choice
    // when it is built, and destroyed before the folder is left.
    std::unique_ptr<DeviceWidget> list;

    // Gives each row as index and name. The index is the position in the reported list, not in the
    // display: Keltra_B is the second row but reads "3:Keltra_B".
    QStringList shown() const
    {
        QStringList out;
        for (DeviceInfoWidget *row : list->deviceRows())
            out << QString("%1:%2").arg(row->deviceIndex()).arg(row->name());
        return out;
    }
    // The makes alternate, so putting ours first really changes the order. Entries at the same
    // position in the two lists describe one camera.
    const QStringList names{"USB 2.0 Camera", "Keltra_A", "HD USB Camera", "Keltra_B"};
    const QStringList paths{"/dev/v4l/by-id/usb-micro", "/dev/v4l/by-id/usb-a", "/dev/v4l/by-id/usb-web",
                            "/dev/v4l/by-id/usb-b"};

private slots:
    void init()
    {
        QVERIFY(work.enter());
        list = std::make_unique<DeviceWidget>();
    }
    void cleanup()
    {
        list.reset();
        work.leave();
    }

    void listedByTheBox_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("notice");
        // Two of the four names are not ours, hence the 2 in the notice. Hidden cameras still
        // count for the indices, which stay 1 and 3.
        QTest::newRow("ours only") << false << QStringList{"1:Keltra_A", "3:Keltra_B"}
                                   << "发现 2 个其他相机，勾选“显示所有相机”即可使用";
        QTest::newRow("every make, ours first")
            << true << QStringList{"1:Keltra_A", "3:Keltra_B", "0:USB 2.0 Camera", "2:HD USB Camera"} << "";
    }
    void listedByTheBox()
    {
        QFETCH(bool, all);
        QFETCH(QStringList, rows);
        QFETCH(QString, notice);
        QCOMPARE(list->showAllBox()->text(), QString("显示所有相机"));
        QVERIFY(!list->showAllBox()->isChecked());  // nothing stored: our make only
        if (all)
            list->showAllBox()->click();
        list->deviceChange(names, paths);
        QCOMPARE(shown(), rows);
        // isHidden() reflects the label's own state. The list is never shown in this test, so
        // isVisible() would be false in either case.
        QCOMPARE(list->otherCamerasLabel()->isHidden(), notice.isEmpty());
        if (!notice.isEmpty())
            QCOMPARE(list->otherCamerasLabel()->text(), notice);
        // Read back from the settings: the click alone has stored the choice, and without a click
        // the default is false.
        QCOMPARE(readShowAllCameras(), all);
        // Numbered in display order.
        QCOMPARE(list->deviceRows().last()->findChild<QLabel *>("label")->text(), QString::number(rows.size()));
    }

    void noNoticeWithoutOtherCameras()
    {
        list->deviceChange({"Keltra_A"}, {"/dev/v4l/by-id/usb-a"});
        QVERIFY(list->otherCamerasLabel()->isHidden());
        list->deviceChange({"Keltra_A", "USB 2.0 Camera"}, {"/dev/v4l/by-id/usb-a", "/dev/x"});
        QVERIFY(!list->otherCamerasLabel()->isHidden());
        // With the box ticked nothing is left out any more, so the notice goes at once, without a
        // new device list.
        list->showAllBox()->click();
        QVERIFY(list->otherCamerasLabel()->isHidden());
    }

    // A generic camera keeps its choice across unplugging and replugging.
    void genericCameraReplugs()
    {
        list->showAllBox()->click();
        list->deviceChange(names, paths);
        QSignalSpy chosen(list.get(), &DeviceWidget::cameraWork);
        // Ours fill rows 0 and 1, so row 2 is the first generic camera, which was reported at
        // index 0.
        DeviceInfoWidget *micro = list->deviceRows().at(2);
        micro->findChild<QRadioButton *>("radioButton")->click();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.last(), (QVariantList{0, "USB 2.0 Camera", "/dev/v4l/by-id/usb-micro"}));

        // Unplugged: an offline row stands for it.
        list->deviceChange(names.mid(1), paths.mid(1));
        // Three cameras are still reported and the chosen one adds its offline row, which comes
        // last.
        QCOMPARE(list->deviceRows().size(), 4);
        DeviceInfoWidget *offline = list->deviceRows().last();
        QCOMPARE(offline->name(), QString("USB 2.0 Camera"));
        QCOMPARE(offline->findChild<QLabel *>("label")->text(), QString("离线"));
        QVERIFY(offline->isSelected());

        // Back at another index: chosen again.
        list->deviceChange(names.mid(1) << names.at(0), paths.mid(1) << paths.at(0));
        // The index has moved from 0 to 3 while name and path are the same, so the camera is not
        // recognised by its index. The row is chosen again without a click, and the signal carries
        // the new index, which is the one to open.
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.last(), (QVariantList{3, "USB 2.0 Camera", "/dev/v4l/by-id/usb-micro"}));
        QVERIFY(list->deviceRows().last()->isSelected());
    }

    // Clearing the box while a generic camera streams keeps that camera listed
    // (and chosen) rather than calling it offline, and asks for no reopening.
    void chosenCameraStaysListed()
    {
        list->showAllBox()->click();
        list->deviceChange(names, paths);
        list->deviceRows().at(2)->findChild<QRadioButton *>("radioButton")->click();
        // Created after the choice was made, so it records just what clearing the box causes. A
        // signal here would reopen a camera that is already streaming.
        QSignalSpy chosen(list.get(), &DeviceWidget::cameraWork);
        list->showAllBox()->click();
        // The unchosen HD USB Camera is the one row to go. The chosen camera is listed and so not
        // counted as hidden, which leaves 1 in the notice.
        QCOMPARE(shown(), (QStringList{"1:Keltra_A", "3:Keltra_B", "0:USB 2.0 Camera"}));
        QVERIFY(list->deviceRows().last()->isSelected());
        QCOMPARE(list->otherCamerasLabel()->text(), QString("发现 1 个其他相机，勾选“显示所有相机”即可使用"));
        QVERIFY(chosen.isEmpty());
    }

    void rememberedInConfig()
    {
        list->showAllBox()->click();
        // A second widget built while the first still exists, so the choice must be stored at the
        // click and not when the widget is destroyed.
        DeviceWidget again;
        QVERIFY(again.showAllBox()->isChecked());
        QVERIFY(QFile::exists(work.filePath("config.ini")));
        // Opened separately from the settings functions, to pin down the file, key and text in
        // which the choice is kept; renaming the key would lose the stored choice.
        QSettings ini(work.filePath("config.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value("base/showAllCameras").toString(), QString("true"));
    }
};
ZORVAT_TEST(TestShowAllCameras)
#include "tst_showallcameras.moc"
