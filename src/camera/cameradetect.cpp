#include "camera/cameradetect.h"

#include "platform/videodevices.h"

#include <QDeadlineTimer>

CameraDetect::CameraDetect(QObject *parent)
    : QThread(parent)
    , enumerator(&listCameras)
{
}

CameraDetect::~CameraDetect()
{
    stopPolling();
    wait();
}

void CameraDetect::setWatchedPath(const QString &path)
{
    QMutexLocker locker(&lock);
    watchedPath = path;
}

QString CameraDetect::watched() const
{
    QMutexLocker locker(&lock);
    return watchedPath;
}

void CameraDetect::setEnumerator(Enumerator enumerate)
{
    QMutexLocker locker(&lock);
    enumerator = std::move(enumerate);
}

void CameraDetect::setPollInterval(int ms)
{
    QMutexLocker locker(&lock);
    intervalMs = qMax(1, ms);
    wake.wakeAll();
}

void CameraDetect::stopPolling()
{
    QMutexLocker locker(&lock);
    polling = false;
    wake.wakeAll();
}

void CameraDetect::run()
{
    while (polling) {
        Enumerator enumerate;
        {
            QMutexLocker locker(&lock);
            enumerate = enumerator;
        }
        QStringList freshNames, freshPaths;
        if (enumerate)
            enumerate(freshNames, freshPaths);

        // Only the set of paths counts: a renamed device is the same device.
        if (freshPaths != paths) {
            names = freshNames;
            paths = freshPaths;
            emit detect(names, paths);
        }
        bool present;
        {
            QMutexLocker locker(&lock);
            present = !watchedPath.isEmpty() && paths.contains(watchedPath, Qt::CaseSensitive);
        }
        if (present)
            emit alive();

        QMutexLocker locker(&lock);
        QDeadlineTimer deadline(intervalMs);
        while (polling && !deadline.hasExpired()) {
            const int before = intervalMs;
            wake.wait(&lock, deadline);
            if (intervalMs != before)  // a new interval counts from now
                deadline.setRemainingTime(intervalMs);
        }
    }
}
