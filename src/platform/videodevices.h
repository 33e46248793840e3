#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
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
int enumerateV4l2Devices(const QString &root, std::vector<std::string> &names,
                         std::vector<std::string> &paths,
                         const V4l2Query &query = queryV4l2Capabilities);

// The devices of this machine (and the simulated camera when it is switched on
// and plugged in), names and paths at the same positions; the position is the
// device index. Returns the number appended.
int enumerateVideoDevices(std::vector<std::string> &names, std::vector<std::string> &paths);
// The same, as Qt strings.
int listCameras(QStringList &names, QStringList &paths);
