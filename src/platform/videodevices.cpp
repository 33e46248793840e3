/*
 * Finds the video capture devices of a Linux machine through sysfs and hands out a display name
 * and a path for each, at the same position in two lists. A scan collects the videoN entries,
 * reuses the remembered capability answer while a node's identity is unchanged, and then picks a
 * by-id link, a by-path link or the plain node as the path. The program-wide functions share one
 * scanner behind a mutex, so its memory carries over from one poll to the next. The simulated
 * camera is appended after the real devices, which fixes its index behind theirs.
 */
#include "platform/videodevices.h"

#include "platform/cameracapture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <mutex>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool V4l2Capabilities::capturesVideo() const
{
#ifdef Q_OS_LINUX
    // With V4L2_CAP_DEVICE_CAPS set, capabilities covers the whole physical device, so a camera's
    // metadata node would pass as a capture node too. Only deviceCaps tells the nodes apart then;
    // without the flag it holds nothing to go by.
    const uint32_t caps = (capabilities & V4L2_CAP_DEVICE_CAPS) ? deviceCaps : capabilities;
    return caps & V4L2_CAP_VIDEO_CAPTURE;
#else
    return false;
#endif
}

bool queryV4l2Capabilities(const std::string &node, V4l2Capabilities &caps)
{
#ifdef Q_OS_LINUX
    // O_CLOEXEC keeps the descriptor out of child processes. The open lasts just for this one
    // query.
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability cap;
    std::memset(&cap, 0, sizeof cap);
    int result;
    // A signal can interrupt the ioctl; EINTR is therefore asked again and not taken as a refusal.
    do {
        result = ::ioctl(fd, VIDIOC_QUERYCAP, &cap);
    } while (result < 0 && errno == EINTR);
    ::close(fd);
    if (result < 0)
        return false;
    const char *card = reinterpret_cast<const char *>(cap.card);
    // The driver's name is a fixed-size byte array, so the length is bounded by the array in case
    // no terminating zero is found. caps is written only from here on; a failed query leaves it
    // untouched.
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

// Maps each canonical node path to its first link in `dir` (in name order).
QHash<QString, QString> stableLinks(const QString &linkDir)
{
    QHash<QString, QString> links;
    QDir dir(linkDir);
    // QDir::Name makes the choice repeatable: when two links lead to the same node, the first by
    // name wins in each scan.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        const QFileInfo link(dir.filePath(entry));
        if (!link.isSymLink())
            continue;
        const QString target = link.canonicalFilePath();
        // A link whose target is gone has an empty canonical path and is skipped.
        if (!target.isEmpty() && !links.contains(target))
            links.insert(target, link.absoluteFilePath());
    }
    return links;
}

// What tells one device behind a node name from the next: its place in sysfs,
// its device number, and the /dev entry udev made for it. Empty when the node
// is not there.
QString nodeIdentity(const QString &sysEntry, const QString &devNode)
{
    QString identity = QFileInfo(sysEntry).canonicalFilePath();
    QFile dev(sysEntry + QStringLiteral("/dev"));
    if (dev.open(QIODevice::ReadOnly))
        identity += QLatin1Char('|') + QString::fromLatin1(dev.read(32)).trimmed();
#ifdef Q_OS_LINUX
    struct stat st;
    // Without a node in /dev the whole identity is empty, whatever sysfs said, and scan() leaves
    // the entry out.
    if (::stat(QFile::encodeName(devNode).constData(), &st) != 0)
        return QString();
    // The inode and its change time differ when udev makes the node anew, even if the same number
    // returns. A change of the node's permissions also moves the change time, so the node is then
    // asked again.
    identity += QStringLiteral("|%1:%2:%3.%4")
                    .arg(qulonglong(st.st_rdev))
                    .arg(qulonglong(st.st_ino))
                    .arg(qlonglong(st.st_ctim.tv_sec))
                    .arg(qlonglong(st.st_ctim.tv_nsec));
#else
    if (!QFileInfo::exists(devNode))
        return QString();
#endif
    return identity;
}

// Whether the USB device behind a video node reports a serial number.
bool hasSerialNumber(const QString &sysEntry)
{
    // The "device" link leads to the USB interface; the serial file belongs to the USB device, one
    // directory above it.
    const QString interface = QFileInfo(sysEntry + QStringLiteral("/device")).canonicalFilePath();
    if (interface.isEmpty())
        return false;
    QFile serial(QFileInfo(interface).absolutePath() + QStringLiteral("/serial"));
    return serial.open(QIODevice::ReadOnly) && !serial.read(256).trimmed().isEmpty();
}

}  // namespace

V4l2DeviceScanner::V4l2DeviceScanner(const QString &theRoot, V4l2Query theQuery)
    : root(theRoot), query(std::move(theQuery))
{
    // The clock is a copyable std::function, so the timer is held by a shared pointer that every
    // copy of the lambda keeps alive.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    now = [timer] { return timer->elapsed(); };
}

int V4l2DeviceScanner::scan(std::vector<std::string> &names, std::vector<std::string> &paths)
{
    const QDir base(root);
    const QString sysDir = base.filePath(QStringLiteral("sys/class/video4linux"));
    static const QRegularExpression videoNode(QStringLiteral("^video(\\d+)$"));

    std::vector<std::pair<int, QString>> found;
    const QStringList entries = QDir(sysDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch m = videoNode.match(entry);
        bool ok = false;
        // A number too large for an int leaves ok false, and the entry is passed over.
        const int number = m.hasMatch() ? m.captured(1).toInt(&ok) : -1;
        if (ok)
            found.emplace_back(number, entry);
    }
    // Pairs sort by number first, so video2 comes before video10, which sorting by name would
    // reverse.
    std::sort(found.begin(), found.end());

    const qint64 t = now();
    // The memory is rebuilt from the nodes present in this scan. One that has vanished is
    // forgotten, so it counts as newly seen when it returns.
    std::map<QString, Node> seen;
    int present = 0, answered = 0;
    for (const auto &entry : found) {
        const QString &name = entry.second;
        const QString sysEntry = sysDir + QLatin1Char('/') + name;
        const QString devNode = base.filePath(QStringLiteral("dev/") + name);
        const QString identity = nodeIdentity(sysEntry, devNode);
        if (identity.isEmpty())
            continue;
        ++present;
        Node node;
        auto known = nodes.find(name);
        // firstSeen is carried over with the rest, so the settle time runs from the first sight of
        // this identity and does not restart with each poll.
        if (known != nodes.end() && known->second.identity == identity) {
            node = known->second;
        } else {
            node.identity = identity;
            node.firstSeen = t;
        }
        // Only an answer is kept: a node that could not be opened is asked again
        // (a refused open does not reach the device).
        if (!node.answered) {
            ++queryCount;
            node.answered = query(QFile::encodeName(devNode).toStdString(), node.caps);
        }
        if (node.answered)
            ++answered;
        seen.emplace(name, node);
    }
    nodes = std::move(seen);
    // One answering node is enough to clear this, even if it does not capture video. With no nodes
    // at all it stays false.
    unreadable = present > 0 && answered == 0;

    const QHash<QString, QString> byId = stableLinks(base.filePath(QStringLiteral("dev/v4l/by-id")));
    const QHash<QString, QString> byPath = stableLinks(base.filePath(QStringLiteral("dev/v4l/by-path")));
    int count = 0;
    for (const auto &entry : found) {
        auto it = nodes.find(entry.second);
        if (it == nodes.end() || !it->second.answered || !it->second.caps.capturesVideo())
            continue;
        const QString sysEntry = sysDir + QLatin1Char('/') + entry.second;
        const QString devNode = base.filePath(QStringLiteral("dev/") + entry.second);
        const QString canonical = QFileInfo(devNode).canonicalFilePath();
        // The link tables are keyed by canonical path, so the node's path must be made canonical
        // before the lookup. A missing link gives an empty string.
        const QString id = byId.value(canonical), port = byPath.value(canonical);
        QString path;
        // The by-id link wins if the device has a serial number or there is no by-path link to
        // prefer. With neither link and a settle time of 2000 ms, a node first seen at 4000 is
        // held back at 5000 (1000 < 2000) and listed under its plain path at 6000.
        if (!id.isEmpty() && (port.isEmpty() || hasSerialNumber(sysEntry)))
            path = id;
        else if (!port.isEmpty())
            path = port;  // identical cameras without a serial share one by-id name
        else if (t - it->second.firstSeen < settleMs)
            continue;  // just plugged in: udev has not made its links yet
        else
            path = devNode;
        names.push_back(it->second.caps.card);
        paths.push_back(QFile::encodeName(path).toStdString());
        ++count;
    }
    return count;
}

int enumerateV4l2Devices(const QString &root, std::vector<std::string> &names, std::vector<std::string> &paths,
                         const V4l2Query &query)
{
    V4l2DeviceScanner scanner(root, query);
    // A one-off scan has no later poll to wait for. With 0 the test 0 < 0 fails, so a node without
    // links is listed at once.
    scanner.setSettleTimeMs(0);
    return scanner.scan(names, paths);
}

namespace {
// Guards the shared scanner, which has no locking of its own.
std::mutex systemScanLock;
V4l2DeviceScanner &systemScanner()
{
    // Living as long as the program, this scanner keeps its answers between calls; a new one for
    // each call would query every node again.
    static V4l2DeviceScanner scanner;
    return scanner;
}
}  // namespace

bool videoNodesUnreadable()
{
    std::lock_guard<std::mutex> guard(systemScanLock);
    return systemScanner().nodesUnreadable();
}

int enumerateVideoDevices(std::vector<std::string> &names, std::vector<std::string> &paths)
{
    int count = 0;
#ifdef Q_OS_LINUX
    {
        std::lock_guard<std::mutex> guard(systemScanLock);
        count += systemScanner().scan(names, paths);
    }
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
    // The bound on both lists keeps names and paths paired.
    for (size_t i = 0; i < n.size() && i < p.size(); ++i) {
        names.append(QString::fromStdString(n[i]));
        paths.append(QString::fromStdString(p[i]));
    }
    return count;
}
