#pragma once
#include <QString>
#include <QtGlobal>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// What VIDIOC_QUERYCAP tells about a video node.
struct V4l2Capabilities {
    std::string card;           // the device's name, UTF-8
    uint32_t capabilities = 0;  // of the whole physical device
    uint32_t deviceCaps = 0;    // of this node, when capabilities has V4L2_CAP_DEVICE_CAPS

    // Whether this node delivers frames (a UVC camera also has a metadata node).
    bool capturesVideo() const;
};

// Asks a device node for its capabilities; false when it cannot be opened or
// does not answer.
using V4l2Query = std::function<bool(const std::string &node, V4l2Capabilities &caps)>;
bool queryV4l2Capabilities(const std::string &node, V4l2Capabilities &caps);

// The video capture devices under `root` ("/" for the running system, a fake tree
// in tests): every /sys/class/video4linux/videoN whose node /dev/videoN captures
// video, in node-number order. The path is the stable /dev/v4l/by-id link to the
// node when there is one, so a replugged camera keeps its identity. Appends to
// the vectors; returns the number of devices appended. Errors leave devices out.
int enumerateV4l2Devices(const QString &root, std::vector<std::string> &names, std::vector<std::string> &paths,
                         const V4l2Query &query = queryV4l2Capabilities);

// Enumerates like enumerateV4l2Devices, but asks each node for its capabilities
// only once, and again only when the node's identity changes (another device
// behind the same node name), so polling does not wake cameras from autosuspend.
// A USB camera without a serial number is named by its by-path link (identical
// cameras share one by-id name); a node that has just appeared without any
// stable link yet is held back for the settle time, while udev makes the links,
// so a replugged camera shows up once, under its stable name.
class V4l2DeviceScanner
{
public:
    explicit V4l2DeviceScanner(const QString &root = QStringLiteral("/"), V4l2Query query = queryV4l2Capabilities);

    int scan(std::vector<std::string> &names, std::vector<std::string> &paths);
    // The last scan found video nodes, and none of them could be opened (for
    // example the user is not in the video group).
    bool nodesUnreadable() const { return unreadable; }
    // Capability queries made so far.
    int queries() const { return queryCount; }

    void setSettleTimeMs(int ms) { settleMs = ms; }
    // Milliseconds of a steady clock (tests give their own).
    void setClock(std::function<qint64()> clock) { now = std::move(clock); }

private:
    struct Node {
        QString identity;
        bool answered = false;
        V4l2Capabilities caps;
        qint64 firstSeen = 0;
    };
    QString root;
    V4l2Query query;
    std::function<qint64()> now;
    int settleMs = 2000;
    int queryCount = 0;
    bool unreadable = false;
    std::map<QString, Node> nodes;  // by node name ("video0")
};

// Whether the program's own last device scan found only video nodes it cannot open.
bool videoNodesUnreadable();

// The devices of this machine (and the simulated camera when it is switched on
// and plugged in), names and paths at the same positions; the position is the
// device index. Returns the number appended.
int enumerateVideoDevices(std::vector<std::string> &names, std::vector<std::string> &paths);
// The same, as Qt strings.
int listCameras(QStringList &names, QStringList &paths);
