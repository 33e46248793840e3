#pragma once
#include <QStringList>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// Polls the video-device list once per interval for the life of the program:
// reports changes of the set of device paths (`detect`) and, every poll, that
// the selected camera is present (`alive`).
class CameraDetect : public QThread
{
    Q_OBJECT
public:
    // Fills names and paths (same positions); returns the count.
    using Enumerator = std::function<int(QStringList &names, QStringList &paths)>;
    // Whether video devices exist that none can be opened (asked after each poll).
    using AccessCheck = std::function<bool()>;

    explicit CameraDetect(QObject *parent = nullptr);
    ~CameraDetect() override;  // ends the polling and waits for it

    // Path of the selected camera; empty watches nothing. Any thread.
    void setWatchedPath(const QString &path);
    QString watched() const;

    // Where the device list comes from (the system's by default).
    void setEnumerator(Enumerator enumerate);
    void setAccessCheck(AccessCheck check);
    void setPollInterval(int ms);
    // Ends the polling; the thread finishes after the current poll.
    void stopPolling();

signals:
    void detect(QStringList names, QStringList paths);
    void alive();
    // Said once when the video devices become unreadable, and once when that ends.
    void devicesUnreadable(bool unreadable);

protected:
    void run() override;

private:
    QStringList names;  // last reported set, polling thread only
    QStringList paths;
    QString watchedPath;
    std::atomic<bool> polling{true};

    mutable std::mutex lock;  // watchedPath, enumerator, interval
    std::condition_variable wake;
    Enumerator enumerator;
    AccessCheck accessCheck;
    bool reportedUnreadable = false;  // polling thread only
    int intervalMs = 1000;
    // Held by run(); taking it after wait() orders the thread's last writes before
    // what the caller does next (also for race checkers, which cannot see
    // QThread::wait()).
    std::mutex runGuard;
};
