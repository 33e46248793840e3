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
        QDir(dir.path()).mkpath("sys/class/video4linux");
        QDir(dir.path()).mkpath("dev/v4l/by-id");
    }
    QString root() const { return dir.path(); }
    QString node(int n) const { return dir.filePath(QString("dev/video%1").arg(n)); }

    // A video node, present in sysfs and /dev, answering with `caps`.
    void addNode(int n, const V4l2Capabilities &caps)
    {
        QDir(dir.path()).mkpath(QString("sys/class/video4linux/video%1").arg(n));
        QFile f(node(n));
        f.open(QIODevice::WriteOnly);
        answers[QFile::encodeName(node(n)).toStdString()] = caps;
    }
    void addLink(const QString &name, const QString &target)
    {
        QFile::link(target, dir.filePath("dev/v4l/by-id/" + name));
    }
    void addSysEntry(const QString &name) { QDir(dir.path()).mkpath("sys/class/video4linux/" + name); }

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

V4l2Capabilities capture(const char *card)
{
    V4l2Capabilities c;
    c.card = card;
    c.capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | V4L2_CAP_DEVICE_CAPS;
    c.deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    return c;
}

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
        QTest::addColumn<uint>("capabilities");
        QTest::addColumn<uint>("deviceCaps");
        QTest::addColumn<bool>("expected");
        QTest::newRow("node caps say capture") << uint(V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_DEVICE_CAPS)
                                               << uint(V4L2_CAP_VIDEO_CAPTURE) << true;
        QTest::newRow("metadata node of a camera")
            << uint(V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | V4L2_CAP_DEVICE_CAPS)
            << uint(V4L2_CAP_META_CAPTURE) << false;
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
        tree.addNode(10, capture("Keltra_M400"));
        tree.addSysEntry("v4l-subdev0");
        // Both nodes of the M200 have links; the metadata one must not be used.
        tree.addLink("usb-Keltra_M200_123-video-index0", "../../video2");
        tree.addLink("usb-Keltra_M200_123-video-index1", "../../video3");
        tree.addLink("usb-gone-video-index0", "../../video7");  // dangling

        std::vector<std::string> names, paths;
        const int count = enumerateV4l2Devices(tree.root(), names, paths, tree.query());

        QCOMPARE(count, 3);
        QCOMPARE(names, (std::vector<std::string>{"Integrated Webcam", "Keltra_M200", "Keltra_M400"}));
        const std::string link = QFile::encodeName(
            tree.dir.filePath("dev/v4l/by-id/usb-Keltra_M200_123-video-index0")).toStdString();
        QCOMPARE(paths, (std::vector<std::string>{QFile::encodeName(tree.node(0)).toStdString(), link,
                                                  QFile::encodeName(tree.node(10)).toStdString()}));
    }

    void leavesOutNodesThatDoNotAnswer()
    {
        FakeTree tree;
        tree.addNode(0, capture("Keltra_A"));
        tree.addNode(1, capture("Keltra_B"));
        tree.answers.erase(QFile::encodeName(tree.node(0)).toStdString());

        std::vector<std::string> names{"kept"}, paths{"kept"};
        QCOMPARE(enumerateV4l2Devices(tree.root(), names, paths, tree.query()), 1);
        QCOMPARE(names, (std::vector<std::string>{"kept", "Keltra_B"}));  // appends
    }

    void missingTreeGivesNothing()
    {
        QTemporaryDir empty;
        std::vector<std::string> names, paths;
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
        listCameras(names, paths);
        QVERIFY(names.contains("Keltra_Simulator"));
        QCOMPARE(paths.at(names.indexOf("Keltra_Simulator")), SimulatedCamera::devicePath());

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
        cameraCapture.setSimulatedCamera(nullptr);
    }
};
ZORVAT_TEST(TestVideoDevices)
#include "tst_videodevices.moc"
