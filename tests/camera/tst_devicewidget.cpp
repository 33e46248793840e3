/*
 * Drives a DeviceWidget with real mouse events and lists of names and paths, and checks its rows
 * and the cameraWork and cameraClose signals it sends. A test feeds the lists through change(),
 * which also flushes deferred deletions, then clicks rows and reads the two spies. Choosing a row
 * sends cameraWork with index, name and path. The choice outlives a rebuild of the list: if its
 * camera is gone, an offline row stands in until the camera returns or the choice is dropped.
 */
#include "camera/deviceinfowidget.h"
#include "camera/devicewidget.h"
#include "testregistry.h"

#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {
// Names and paths match by position. The first camera is one the widget must leave out; it
// occupies index 0, so a row's place in the list differs from its device index.
const QStringList names{"Integrated Webcam", "Keltra_M200", "Keltra_M400"};
const QStringList paths{"/dev/video0", "/dev/v4l/by-id/m200", "/dev/v4l/by-id/m400"};
}  // namespace

class TestDeviceWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<DeviceWidget> list;
    std::unique_ptr<QSignalSpy> work, closed;

    // Fetch rows again after each change(): the list is rebuilt, and a pointer kept from before
    // may refer to a deleted row.
    QList<DeviceInfoWidget *> rows() const { return list->deviceRows(); }
    void click(DeviceInfoWidget *row)
    {
        auto *radio = row->findChild<QRadioButton *>("radioButton");
        QVERIFY(radio);
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(radio->width() / 2, radio->height() / 2));
    }
    void change(const QStringList &n, const QStringList &p)
    {
        list->deviceChange(n, p);
        // processEvents() alone does not carry out deleteLater() requests here, so they are sent
        // explicitly. Without this, findChildren() could still count old rows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // The empty list makes a comparison fail normally when no signal came, as last() must not be
    // called on an empty spy.
    QList<QVariant> lastWork() const { return work->isEmpty() ? QList<QVariant>() : work->last(); }

private slots:
    void init()
    {
        list = std::make_unique<DeviceWidget>();
        list->resize(300, 400);
        // isVisible() is false for children of a hidden window, so the visibility checks need the
        // list shown.
        list->show();
        work = std::make_unique<QSignalSpy>(list.get(), &DeviceWidget::cameraWork);
        closed = std::make_unique<QSignalSpy>(list.get(), &DeviceWidget::cameraClose);
    }
    void cleanup()
    {
        work.reset();
        closed.reset();
        list.reset();
    }

    void saysWhenNoDeviceCanBeOpened()
    {
        QLabel *notice = list->accessNoticeLabel();
        QVERIFY(notice && !notice->isVisible());
        list->setDevicesUnreadable(true);
        QVERIFY(notice->isVisible());
        QVERIFY(notice->text().contains("video"));
        change(names, paths);  // rebuilding the rows keeps the notice
        QVERIFY(notice->isVisible());
        list->setDevicesUnreadable(false);
        QVERIFY(!notice->isVisible());
    }

    void listsOurCamerasKeepingTheirDeviceIndices()
    {
        change(names, paths);
        QCOMPARE(rows().size(), 2);
        // The webcam at index 0 gets no row, yet the indices are not closed up: the first row
        // still opens device 1.
        QCOMPARE(rows()[0]->numberText(), QString("1"));
        QCOMPARE(rows()[0]->deviceIndex(), 1);
        QCOMPARE(rows()[0]->name(), QString("Keltra_M200"));
        QCOMPARE(rows()[1]->numberText(), QString("2"));
        QCOMPARE(rows()[1]->deviceIndex(), 2);
        QCOMPARE(rows()[1]->path(), QString("/dev/v4l/by-id/m400"));
        QVERIFY(!rows()[0]->findChild<QLabel *>("label_3")->isVisible());  // path stays hidden
        QVERIFY(work->isEmpty());
    }

    void prefixIsCaseSensitive()
    {
        // The third name has the right letters in the right case but no underscore, and is turned
        // down too.
        change({"keltra_M200", "KELTRA_X", "Keltra"}, {"/a", "/b", "/c"});
        QVERIFY(rows().isEmpty());
    }

    void choosingAnotherRowDeselectsTheFirst()
    {
        change(names, paths);
        click(rows()[0]);
        QCOMPARE(lastWork(), (QList<QVariant>{1, "Keltra_M200", "/dev/v4l/by-id/m200"}));
        click(rows()[1]);
        QCOMPARE(lastWork(), (QList<QVariant>{2, "Keltra_M400", "/dev/v4l/by-id/m400"}));
        QVERIFY(!rows()[0]->isSelected());
        QVERIFY(rows()[1]->isSelected());
        // One signal per choice: deselecting the first row sends none of its own.
        QCOMPARE(work->size(), 2);
    }

    void clickingTheChosenRowAgainReopens()
    {
        change(names, paths);
        click(rows()[1]);
        click(rows()[1]);
        QCOMPARE(work->size(), 2);
        // The second click must not untick the radio button, although it asks for the camera to be
        // opened again.
        QVERIFY(rows()[1]->isSelected());
    }

    void clickAnywhereOnTheRowChoosesIt_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("name") << "label_2";
        QTest::newRow("number") << "label";
        QTest::newRow("row itself") << QString();
    }
    void clickAnywhereOnTheRowChoosesIt()
    {
        QFETCH(QString, where);
        change(names, paths);
        // Starts with the other row chosen, so the click under test has to move the choice and not
        // merely set it.
        click(rows()[0]);
        DeviceInfoWidget *row = rows()[1];
        QWidget *target = where.isEmpty() ? static_cast<QWidget *>(row) : row->findChild<QWidget *>(where);
        QVERIFY(target && target->isVisible());
        const QPoint at = where.isEmpty() ? QPoint(2, 2) : target->rect().center();
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        QCOMPARE(lastWork(), (QList<QVariant>{2, "Keltra_M400", "/dev/v4l/by-id/m400"}));
        QVERIFY(row->isSelected());
        QVERIFY(!rows()[0]->isSelected());
    }

    void pressOnTheRowReleasedElsewhereDoesNothing()
    {
        change(names, paths);
        DeviceInfoWidget *row = rows()[0];
        auto *name = row->findChild<QWidget *>("label_2");
        QTest::mousePress(name, Qt::LeftButton, {}, name->rect().center());
        // Takes a point 20 pixels beyond the row's top left corner and converts it to the label's
        // coordinates. The release still goes to the label, as it does in Qt when the button was
        // pressed there.
        QTest::mouseRelease(name, Qt::LeftButton, {}, name->mapFrom(row, QPoint(-20, -20)));
        QVERIFY(work->isEmpty());
        QTest::mouseClick(row, Qt::RightButton, {}, QPoint(2, 2));
        QVERIFY(work->isEmpty());
        QVERIFY(!row->isSelected());
    }

    void unpluggedChoiceStaysAsOfflineRowAndReturns()
    {
        change(names, paths);
        click(rows()[0]);
        // Drops the signal from the click, so the checks below see only what unplugging and
        // returning cause.
        work->clear();

        change({names[0], names[2]}, {paths[0], paths[2]});
        QCOMPARE(rows().size(), 2);
        // The offline row comes after the cameras still present, and keeps the choice without
        // sending a signal.
        DeviceInfoWidget *offline = rows().last();
        QCOMPARE(offline->numberText(), QString("离线"));
        QCOMPARE(offline->name(), QString("Keltra_M200"));
        QVERIFY(offline->isSelected());
        QVERIFY(!rows().first()->isSelected());
        QVERIFY(work->isEmpty());

        // Back, possibly at another index: chosen again and reopened.
        change({names[0], names[2], names[1]}, {paths[0], paths[2], paths[1]});
        QCOMPARE(rows().size(), 2);
        QCOMPARE(work->size(), 1);
        // The camera now stands third in the lists, so it is opened with index 2, while its row
        // still shows the number 1 it had at first.
        QCOMPARE(lastWork(), (QList<QVariant>{2, "Keltra_M200", "/dev/v4l/by-id/m200"}));
        QVERIFY(rows()[1]->isSelected());
        QCOMPARE(rows()[1]->numberText(), QString("1"));  // its number, wherever it is listed
        QVERIFY(closed->isEmpty());
    }

    void clickingTheOfflineRowClosesTheCamera()
    {
        change(names, paths);
        click(rows()[1]);
        // With no device left, the only row is the offline one for the chosen camera.
        change({}, {});
        QCOMPARE(rows().size(), 1);
        click(rows()[0]);
        QCOMPARE(closed->size(), 1);
        QVERIFY(rows().isEmpty());
        // The row leaves deviceRows() during its own click, but the widget itself may still await
        // deletion, so that is flushed before looking for children.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(list->findChildren<DeviceInfoWidget *>().isEmpty());
        change(names, paths);
        // The one signal is from the first click: closing through the offline row also forgets the
        // choice, so the returning camera is just listed.
        QVERIFY(work->size() == 1);  // not reopened
    }

    void closeSelectedForgetsTheChoice()
    {
        change(names, paths);
        click(rows()[0]);
        list->closeSelected();
        QCOMPARE(closed->size(), 1);
        QVERIFY(!rows()[0]->isSelected());
        // The chosen camera is unplugged here, which would leave an offline row had the choice not
        // been dropped.
        change({names[0]}, {paths[0]});
        QVERIFY(rows().isEmpty());  // no offline row
        list->closeSelected();      // nothing chosen: nothing happens
        QCOMPARE(closed->size(), 1);
    }

    void rebuildsOnlyTheCurrentRows()
    {
        change(names, paths);
        change(names, paths);
        // Counts the actual child widgets, since rows left over from the first list would not have
        // to appear in deviceRows().
        QCOMPARE(list->findChildren<DeviceInfoWidget *>().size(), 2);
    }
};
ZORVAT_TEST(TestDeviceWidget)
#include "tst_devicewidget.moc"
