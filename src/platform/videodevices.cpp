#include "platform/videodevices.h"

#include "platform/cameracapture.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

bool V4l2Capabilities::capturesVideo() const
{
#ifdef Q_OS_LINUX
    const uint32_t caps = (capabilities & V4L2_CAP_DEVICE_CAPS) ? deviceCaps : capabilities;
    return caps & V4L2_CAP_VIDEO_CAPTURE;
#else
    return false;
#endif
}

bool queryV4l2Capabilities(const std::string &node, V4l2Capabilities &caps)
{
#ifdef Q_OS_LINUX
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability cap;
    std::memset(&cap, 0, sizeof cap);
    int result;
    do {
        result = ::ioctl(fd, VIDIOC_QUERYCAP, &cap);
    } while (result < 0 && errno == EINTR);
    ::close(fd);
    if (result < 0)
        return false;
    const char *card = reinterpret_cast<const char *>(cap.card);
    caps.card.assign(card, strnlen(card, sizeof cap.card));
    caps.capabilities = cap.capabilities;
    caps.deviceCaps = cap.device_caps;
    return true;
#else
    Q_UNUSED(node);
    Q_UNUSED(caps);
    return false;
#endif
}

namespace {

// Maps each canonical node path to its first /dev/v4l/by-id link (in name order).
QHash<QString, QString> stableLinks(const QString &byIdDir)
{
    QHash<QString, QString> links;
    QDir dir(byIdDir);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        const QFileInfo link(dir.filePath(entry));
        if (!link.isSymLink())
            continue;
        const QString target = link.canonicalFilePath();
        if (!target.isEmpty() && !links.contains(target))
            links.insert(target, link.absoluteFilePath());
    }
    return links;
}

}  // namespace

int enumerateV4l2Devices(const QString &root, std::vector<std::string> &names,
                         std::vector<std::string> &paths, const V4l2Query &query)
{
    const QDir base(root);
    const QDir classDir(base.filePath(QStringLiteral("sys/class/video4linux")));
    static const QRegularExpression videoNode(QStringLiteral("^video(\\d+)$"));

    std::vector<std::pair<int, QString>> nodes;
    const QStringList entries =
        classDir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch m = videoNode.match(entry);
        bool ok = false;
        const int number = m.hasMatch() ? m.captured(1).toInt(&ok) : -1;
        if (ok)
            nodes.emplace_back(number, entry);
    }
    std::sort(nodes.begin(), nodes.end());
    if (nodes.empty())
        return 0;

    const QHash<QString, QString> links =
        stableLinks(base.filePath(QStringLiteral("dev/v4l/by-id")));
    int count = 0;
    for (const auto &node : nodes) {
        const QString devNode = base.filePath(QStringLiteral("dev/") + node.second);
        V4l2Capabilities caps;
        if (!query(QFile::encodeName(devNode).toStdString(), caps) || !caps.capturesVideo())
            continue;
        const QString canonical = QFileInfo(devNode).canonicalFilePath();
        const QString path = links.value(canonical, devNode);
        names.push_back(caps.card);
        paths.push_back(QFile::encodeName(path).toStdString());
        ++count;
    }
    return count;
}

int enumerateVideoDevices(std::vector<std::string> &names, std::vector<std::string> &paths)
{
    int count = 0;
#ifdef Q_OS_LINUX
    count += enumerateV4l2Devices(QStringLiteral("/"), names, paths);
#endif
    const auto simulated = cameraCapture.simulatedCamera();
    if (simulated && simulated->isPluggedIn()) {
        names.push_back(SimulatedCamera::deviceName().toStdString());
        paths.push_back(SimulatedCamera::devicePath().toStdString());
        ++count;
    }
    return count;
}

int listCameras(QStringList &names, QStringList &paths)
{
    std::vector<std::string> n, p;
    const int count = enumerateVideoDevices(n, p);
    for (size_t i = 0; i < n.size() && i < p.size(); ++i) {
        names.append(QString::fromStdString(n[i]));
        paths.append(QString::fromStdString(p[i]));
    }
    return count;
}
