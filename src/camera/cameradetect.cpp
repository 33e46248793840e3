/*
 * Runs a polling loop on its own thread that lists the video devices, compares the result with the
 * last one and emits signals for changes and for the presence of the watched path. The setters may
 * be called from another thread: they change the shared fields under `lock`, and the loop reads
 * them under the same lock. Between polls the loop sleeps on `wake`, which stopPolling() and
 * setPollInterval() notify.
 */
#include "camera/cameradetect.h"

#include "platform/videodevices.h"

#include <chrono>

CameraDetect::CameraDetect(QObject *parent)
    : QThread(parent), enumerator(&listCameras), accessCheck(&videoNodesUnreadable)
{
}

CameraDetect::~CameraDetect()
{
    stopPolling();
    wait();
    std::lock_guard<std::mutex> finished(runGuard);
}

void CameraDetect::setWatchedPath(const QString &path)
{
    std::lock_guard<std::mutex> locker(lock);
    watchedPath = path;
}

QString CameraDetect::watched() const
{
    std::lock_guard<std::mutex> locker(lock);
    return watchedPath;
}

void CameraDetect::setEnumerator(Enumerator enumerate)
{
    std::lock_guard<std::mutex> locker(lock);
    enumerator = std::move(enumerate);
}

void CameraDetect::setAccessCheck(AccessCheck check)
{
    std::lock_guard<std::mutex> locker(lock);
    accessCheck = std::move(check);
}

void CameraDetect::setPollInterval(int ms)
{
    std::lock_guard<std::mutex> locker(lock);
    intervalMs = qMax(1, ms);
    wake.notify_all();
}

void CameraDetect::stopPolling()
{
    std::lock_guard<std::mutex> locker(lock);
    // Cleared under the lock so that the notification cannot fall between the loop's check of the
    // flag and its wait, which would delay the end by an interval.
    polling = false;
    wake.notify_all();
}

void CameraDetect::run()
{
    std::lock_guard<std::mutex> guard(runGuard);
    while (polling) {
        Enumerator enumerate;
        AccessCheck check;
        {
            // Copies let the listing run without the lock, so a setter does not have to wait for
            // it.
            std::lock_guard<std::mutex> locker(lock);
            enumerate = enumerator;
            check = accessCheck;
        }
        QStringList freshNames, freshPaths;
        if (enumerate)
            enumerate(freshNames, freshPaths);
        const bool unreadable = check && check();
        if (unreadable != reportedUnreadable) {
            reportedUnreadable = unreadable;
            emit devicesUnreadable(unreadable);
        }

        // Only the set of paths counts: a renamed device is the same device.
        if (freshPaths != paths) {
            names = freshNames;
            paths = freshPaths;
            emit detect(names, paths);
        }
        bool present;
        {
            std::lock_guard<std::mutex> locker(lock);
            present = !watchedPath.isEmpty() && paths.contains(watchedPath, Qt::CaseSensitive);
        }
        if (present)
            emit alive();

        std::unique_lock<std::mutex> locker(lock);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(intervalMs);
        // An early wake-up does not end the pause: the loop waits on until the deadline or the
        // stop.
        while (polling && std::chrono::steady_clock::now() < deadline) {
            const int before = intervalMs;
            wake.wait_until(locker, deadline);
            if (intervalMs != before)  // a new interval counts from now
                deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(intervalMs);
        }
    }
}
