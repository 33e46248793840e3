/*
 * Checks how V4L2 cameras are found, named and given a path, and how the simulated camera joins
 * the list. Most tests build a small directory tree that stands in for /sys and /dev, hand its
 * root and a query function to the listing code, and compare the names and paths that come back.
 * The one-shot enumeration and the scanner take the same two inputs; the scanner also remembers
 * answers between scans and holds back a new node until its links have had time to appear. The
 * last two tests use the global cameraCapture instead, so they must leave it without a simulated
 * camera.
 */
#include "platform/cameracapture.h"
#include "platform/videodevices.h"
#include "testregistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <linux/videodev2.h>
#include <map>

namespace {

// A fake /sys and /dev under a temporary root, with the answers the nodes give
// to the capabilities query.
class FakeTree
{
public:
    FakeTree()
    {
        // All three folders exist before a node is added, since QFile::link does not create the
        // parent folder of a link.
        QDir(dir.path()).mkpath("sys/class/video4linux");
        QDir(dir.path()).mkpath("dev/v4l/by-id");
        QDir(dir.path()).mkpath("dev/v4l/by-path");
    }
    QString root() const { return dir.path(); }
    QString node(int n) const { return dir.filePath(QString("dev/video%1").arg(n)); }

    // A video node, present in sysfs and /dev, answering with `caps`.
    void addNode(int n, const V4l2Capabilities &caps)
    {
        // The sysfs entry is a bare folder and the /dev entry an empty regular file, so what a
        // node can do comes from `answers` alone.
        QDir(dir.path()).mkpath(QString("sys/class/video4linux/video%1").arg(n));
        QFile f(node(n));
        f.open(QIODevice::WriteOnly);
        // The key is the full encoded path. It has to equal the string the listing code passes to
        // the query, or the node counts as one that does not answer.
        answers[QFile::encodeName(node(n)).toStdString()] = caps;
    }
    // The target goes into the link as written and is resolved from the link's own folder:
    // "../../video2" in dev/v4l/by-id leads to dev/video2. The target need not exist.
    void addLink(const QString &name, const QString &target)
    {
        QFile::link(target, dir.filePath("dev/v4l/by-id/" + name));
    }
    void addPathLink(const QString &name, const QString &target)
    {
        QFile::link(target, dir.filePath("dev/v4l/by-path/" + name));
    }
    // The node's USB device, with or without a serial number.
    void addUsbDevice(int n, const QString &port, const QByteArray &serial)
    {
        const QString usb = dir.filePath("sys/devices/usb1/" + port);
        // The video node's `device` link leads to the interface folder, such as 1-1/1-1:1.0, while
        // the serial file lies one level higher in 1-1. Code looking for the serial has to go up
        // from where the link ends.
        QDir().mkpath(usb + "/" + port + ":1.0");
        // Without a serial number there is no file at all, not an empty one.
        if (!serial.isEmpty()) {
            QFile f(usb + "/serial");
            f.open(QIODevice::WriteOnly);
            f.write(serial + "\n");
        }
        // The video folder that holds this link is made by addNode(), so addNode(n) has to come
        // first.
        QFile::link(usb + "/" + port + ":1.0", dir.filePath(QString("sys/class/video4linux/video%1/device").arg(n)));
    }
    // Unplug and plug in again: udev makes a new /dev entry.
    void renewNode(int n)
    {
        // The old entry goes first because QFile::rename() does not replace an existing file. The
        // entry in `answers` is untouched; a test that swaps the camera changes it separately.
        QFile::remove(node(n));
        QFile f(node(n) + ".new");
        f.open(QIODevice::WriteOnly);
        f.close();
        QFile::rename(node(n) + ".new", node(n));
    }
    std::string encoded(const QString &relative) const
    {
        return QFile::encodeName(dir.filePath(relative)).toStdString();
    }
    void addSysEntry(const QString &name) { QDir(dir.path()).mkpath("sys/class/video4linux/" + name); }

    // The function looks in `answers` at the time of each call, so later changes to the map are
    // seen. It holds a pointer to this tree, which must outlive it. On an unknown path it returns
    // false and leaves `caps` as it was.
    V4l2Query query() const
    {
        return [this](const std::string &path, V4l2Capabilities &caps) {
            auto it = answers.find(path);
            if (it == answers.end())
                return false;
            caps = it->second;
            return true;
        };
    }

    QTemporaryDir dir;
    std::map<std::string, V4l2Capabilities> answers;
};

// A node that delivers pictures. The device-wide set names metadata as well, as both nodes of a
// camera report the same one; V4L2_CAP_DEVICE_CAPS says that deviceCaps holds the set of this
// node.
V4l2Capabilities capture(const char *card)
{
    V4l2Capabilities c;
    c.card = card;
    c.capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | V4L2_CAP_DEVICE_CAPS;
    c.deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    return c;
}

// Differs from capture() in deviceCaps alone. A listing that went by the device-wide set would
// take this node for a second camera.
V4l2Capabilities metadata(const char *card)
{
    V4l2Capabilities c = capture(card);
    c.deviceCaps = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
    return c;
}

}  // namespace

class TestVideoDevices : public QObject
{
    Q_OBJECT
private slots:
    void capturesVideo_data()
    {
        // The values below are cast to uint because QtTest requires the type of each value to
        // match its column exactly.
        QTest::addColumn<uint>("capabilities");
        QTest::addColumn<uint>("deviceCaps");
        QTest::addColumn<bool>("expected");
        QTest::newRow("node caps say capture")
            << uint(V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_DEVICE_CAPS) << uint(V4L2_CAP_VIDEO_CAPTURE) << true;
        QTest::newRow("metadata node of a camera")
            << uint(V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | V4L2_CAP_DEVICE_CAPS)
            << uint(V4L2_CAP_META_CAPTURE) << false;
        // V4L2_CAP_DEVICE_CAPS is not set here, so the zero in deviceCaps means nothing and the
        // device-wide set decides.
        QTest::newRow("old driver without node caps") << uint(V4L2_CAP_VIDEO_CAPTURE) << 0u << true;
        QTest::newRow("output device") << uint(V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_DEVICE_CAPS)
                                       << uint(V4L2_CAP_VIDEO_OUTPUT) << false;
    }
    void capturesVideo()
    {
        QFETCH(uint, capabilities);
        QFETCH(uint, deviceCaps);
        V4l2Capabilities c;
        c.capabilities = capabilities;
        c.deviceCaps = deviceCaps;
        QTEST(c.capturesVideo(), "expected");
    }

    void listsCaptureNodesInNumberOrderWithStableLinks()
    {
        FakeTree tree;
        tree.addNode(0, capture("Integrated Webcam"));
        tree.addNode(1, metadata("Integrated Webcam"));
        tree.addNode(2, capture("Keltra_M200"));
        tree.addNode(3, metadata("Keltra_M200"));
        // Sorted as text, video10 would come before video2; the expected order 0, 2, 10 needs the
        // numbers compared.
        tree.addNode(10, capture("Keltra_M400"));
        // A sysfs entry that is no video node, with nothing in /dev. It must be neither listed nor
        // counted.
        tree.addSysEntry("v4l-subdev0");
        // Both nodes of the M200 have links; the metadata one must not be used.
        tree.addLink("usb-Keltra_M200_123-video-index0", "../../video2");
        tree.addLink("usb-Keltra_M200_123-video-index1", "../../video3");
        tree.addLink("usb-gone-video-index0", "../../video7");  // dangling

        std::vector<std::string> names, paths;
        const int count = enumerateV4l2Devices(tree.root(), names, paths, tree.query());

        // Five nodes exist, but 1 and 3 carry metadata, which leaves 0, 2 and 10.
        QCOMPARE(count, 3);
        QCOMPARE(names, (std::vector<std::string>{"Integrated Webcam", "Keltra_M200", "Keltra_M400"}));
        const std::string link =
            QFile::encodeName(tree.dir.filePath("dev/v4l/by-id/usb-Keltra_M200_123-video-index0")).toStdString();
        // Nodes 0 and 10 have no link and appear under their own /dev path; node 2 appears under
        // the link that leads to it.
        QCOMPARE(paths, (std::vector<std::string>{QFile::encodeName(tree.node(0)).toStdString(), link,
                                                  QFile::encodeName(tree.node(10)).toStdString()}));
    }

    void leavesOutNodesThatDoNotAnswer()
    {
        FakeTree tree;
        tree.addNode(0, capture("Keltra_A"));
        tree.addNode(1, capture("Keltra_B"));
        // The node stays in sysfs and /dev, but the query now returns false for it.
        tree.answers.erase(QFile::encodeName(tree.node(0)).toStdString());

        std::vector<std::string> names{"kept"}, paths{"kept"};
        // The result counts the cameras added by this call, so it is 1 although `names` then holds
        // two entries.
        QCOMPARE(enumerateV4l2Devices(tree.root(), names, paths, tree.query()), 1);
        QCOMPARE(names, (std::vector<std::string>{"kept", "Keltra_B"}));  // appends
    }

    void asksEachNodeOnceUntilItChanges()
    {
        FakeTree tree;
        tree.addNode(0, capture("Keltra_A"));
        tree.addNode(1, metadata("Keltra_A"));
        int asked = 0;
        const V4l2Query query = tree.query();
        V4l2DeviceScanner scanner(tree.root(), [&](const std::string &node, V4l2Capabilities &caps) {
            ++asked;
            return query(node, caps);
        });
        // These nodes have no links, so with a waiting time the scans would hold the camera back
        // and return 0.
        scanner.setSettleTimeMs(0);
        for (int i = 0; i < 3; ++i) {
            std::vector<std::string> names, paths;
            QCOMPARE(scanner.scan(names, paths), 1);
            QCOMPARE(names, std::vector<std::string>{"Keltra_A"});
        }
        // Two nodes, each asked in the first of three scans. The refusal of the metadata node is
        // remembered too, not just the camera.
        QCOMPARE(asked, 2);
        // Another camera behind the same node name is asked again.
        tree.answers[QFile::encodeName(tree.node(0)).toStdString()] = capture("Keltra_B");
        // The changed answer alone would go unnoticed; the new /dev entry is what makes the
        // scanner ask again. Node 1 is unchanged, so the count rises by one, from 2 to 3.
        tree.renewNode(0);
        std::vector<std::string> names, paths;
        QCOMPARE(scanner.scan(names, paths), 1);
        QCOMPARE(names, std::vector<std::string>{"Keltra_B"});
        QCOMPARE(asked, 3);
    }

    void identicalCamerasWithoutSerialStayApart()
    {
        FakeTree tree;
        tree.addNode(0, capture("Keltra_M200"));
        tree.addNode(2, capture("Keltra_M200"));
        tree.addUsbDevice(0, "1-1", QByteArray());
        tree.addUsbDevice(2, "1-2", QByteArray());
        // udev gives both the same by-id name: the last one made wins the link.
        tree.addLink("usb-Keltra_M200-video-index0", "../../video2");
        tree.addPathLink("pci-0000:00:14.0-usb-0:1:1.0-video-index0", "../../video0");
        tree.addPathLink("pci-0000:00:14.0-usb-0:2:1.0-video-index0", "../../video2");
        std::vector<std::string> names, paths;
        QCOMPARE(enumerateV4l2Devices(tree.root(), names, paths, tree.query()), 2);
        QCOMPARE(paths,
                 (std::vector<std::string>{tree.encoded("dev/v4l/by-path/pci-0000:00:14.0-usb-0:1:1.0-video-index0"),
                                           tree.encoded("dev/v4l/by-path/pci-0000:00:14.0-usb-0:2:1.0-video-index0")}));
    }

    void cameraWithSerialKeepsItsByIdName()
    {
        FakeTree tree;
        tree.addNode(0, capture("Keltra_M200"));
        // With a serial number the by-id name belongs to this one camera, so it is preferred to
        // the by-path link that also exists.
        tree.addUsbDevice(0, "1-1", "K2019-0042");
        tree.addLink("usb-Keltra_M200_K2019-0042-video-index0", "../../video0");
        tree.addPathLink("pci-0000:00:14.0-usb-0:1:1.0-video-index0", "../../video0");
        std::vector<std::string> names, paths;
        QCOMPARE(enumerateV4l2Devices(tree.root(), names, paths, tree.query()), 1);
        QCOMPARE(paths,
                 std::vector<std::string>{tree.encoded("dev/v4l/by-id/usb-Keltra_M200_K2019-0042-video-index0")});
    }

    // udev makes the links a moment after the node: the camera is not listed under
    // its bare node meanwhile, so it keeps its name across a replug.
    void replugWaitsForTheStableLink()
    {
        FakeTree tree;
        tree.addNode(0, capture("Keltra_M200"));
        // The test moves this clock by hand, so no real waiting is needed. The scanner's clock
        // reads it by reference.
        qint64 now = 0;
        V4l2DeviceScanner scanner(tree.root(), tree.query());
        scanner.setSettleTimeMs(2000);
        scanner.setClock([&now] { return now; });
        std::vector<std::string> names, paths;
        QCOMPARE(scanner.scan(names, paths), 0);
        now = 500;
        tree.addLink("usb-Keltra_M200_1-video-index0", "../../video0");
        // The link ends the wait at once, 500 into a settle time of 2000.
        QCOMPARE(scanner.scan(names, paths), 1);
        QCOMPARE(paths, std::vector<std::string>{tree.encoded("dev/v4l/by-id/usb-Keltra_M200_1-video-index0")});

        // A node that never gets a link is listed by its node once udev had its time.
        tree.addNode(1, capture("Keltra_Other"));
        names.clear();
        paths.clear();
        // Node 1 is first met in this scan, at 500, and has no link yet, so the first camera alone
        // is listed.
        QCOMPARE(scanner.scan(names, paths), 1);
        // 2600 is 2100 after node 1 was first met, which is past the settle time of 2000.
        now = 2600;
        names.clear();
        paths.clear();
        QCOMPARE(scanner.scan(names, paths), 2);
        QCOMPARE(paths.back(), QFile::encodeName(tree.node(1)).toStdString());
    }

    void nodesThatCannotBeOpenedAreReported()
    {
        FakeTree tree;
        tree.addNode(0, capture("Keltra_A"));
        tree.addNode(1, metadata("Keltra_A"));
        V4l2DeviceScanner scanner(tree.root(), [](const std::string &, V4l2Capabilities &) {
            return false;  // EACCES: not in the video group
        });
        std::vector<std::string> names, paths;
        QCOMPARE(scanner.scan(names, paths), 0);
        QVERIFY(scanner.nodesUnreadable());

        V4l2DeviceScanner allowed(tree.root(), tree.query());
        // A count of 0 does not by itself mean unreadable nodes, so callers need nodesUnreadable()
        // to tell the cases apart.
        QCOMPARE(allowed.scan(names, paths), 0);  // still settling, but readable
        QVERIFY(!allowed.nodesUnreadable());

        QTemporaryDir empty;
        V4l2DeviceScanner none(empty.path(), tree.query());
        QCOMPARE(none.scan(names, paths), 0);
        QVERIFY(!none.nodesUnreadable());
    }

    void missingTreeGivesNothing()
    {
        QTemporaryDir empty;
        std::vector<std::string> names, paths;
        // This query says yes to every path, so the 0 comes from the absent folders and not from a
        // refused answer.
        QCOMPARE(enumerateV4l2Devices(empty.filePath("nothing"), names, paths,
                                      [](const std::string &, V4l2Capabilities &) { return true; }),
                 0);
        QVERIFY(names.empty());
        QVERIFY(paths.empty());
    }

    void simulatedCameraIsListedWhilePluggedIn()
    {
        auto sim = std::make_shared<SimulatedCamera>();
        cameraCapture.setSimulatedCamera(sim);
        QStringList names, paths;
        // The checks look for the simulator's own entry and do not compare whole lists, so other
        // entries do not disturb them.
        listCameras(names, paths);
        QVERIFY(names.contains("Keltra_Simulator"));
        // Names and paths run in parallel: the same index means the same camera.
        QCOMPARE(paths.at(names.indexOf("Keltra_Simulator")), SimulatedCamera::devicePath());

        // The camera object stays installed in cameraCapture; being unplugged is enough to drop it
        // from the list.
        sim->unplug();
        names.clear();
        paths.clear();
        listCameras(names, paths);
        QVERIFY(!names.contains("Keltra_Simulator"));
        QVERIFY(!paths.contains(SimulatedCamera::devicePath()));
        cameraCapture.setSimulatedCamera(nullptr);
    }

    void commandLineSwitchesTheSimulatorOn()
    {
        cameraCapture.setSimulatedCamera(nullptr);
        QVERIFY(!configureCameraFromArguments({"zorvat"}));
        QVERIFY(!cameraCapture.simulatedCamera());
        QVERIFY(configureCameraFromArguments({"zorvat", "--simulated-camera"}));
        QVERIFY(cameraCapture.simulatedCamera());
        QVERIFY(!cameraCapture.simulatedCamera()->isBreathing());
        // Cleared in between, so the breathing lens seen below comes from a camera made by the
        // next call.
        cameraCapture.setSimulatedCamera(nullptr);
        QVERIFY(configureCameraFromArguments({"zorvat", "--simulated-camera", "--breathing-lens"}));
        QVERIFY(cameraCapture.simulatedCamera()->isBreathing());
        cameraCapture.setSimulatedCamera(nullptr);
    }
};
ZORVAT_TEST(TestVideoDevices)
#include "tst_videodevices.moc"
