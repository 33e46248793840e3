#pragma once
#include "camera/cameradetect.h"
#include "camera/framehandoff.h"

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <opencv2/core.hpp>

// The capture thread: opens the selected camera through the process-wide
// cameraCapture, streams it, and hands frames to the GUI thread. Owns the
// device-polling thread and re-emits its device list.
//
// Live frames: `putpix()` says that a new frame waits in latestFrame(), already
// scaled to the display size; it is not repeated while a notice is still
// queued, so a busy GUI thread only skips frames. `cappix` carries one full-size
// frame after each requestCapture().
class MyCamera : public QThread
{
    Q_OBJECT
public:
    explicit MyCamera(QObject *parent = nullptr);
    ~MyCamera() override;  // stops the frame loop and waits for it

    // GUI thread operations.
    void stopCamera();      // close, and no automatic reopening
    void requestStop();     // close; the watched device may reopen it
    void requestCapture();  // the next frame also goes out through cappix

    // Newest live frame, Format_RGB32, scaled to displaySize() when one is set.
    QImage latestFrame() const;
    void setDisplaySize(const QSize &size);
    QSize displaySize() const;
    // Newest frame at full size (converted on each call); any thread.
    QImage currentImage() const;
    // The same as a pixmap; GUI thread only.
    QPixmap currentPixmap() const;

    int frameWidth() const;   // last requested frame size, not read from the device
    int frameHeight() const;
    bool isCameraOpen() const;

    CameraDetect &deviceDetector();
    // Pause between open attempts (1000 ms).
    void setOpenRetryInterval(int ms);

public slots:
    void cameraChange(int index, const QString &path);
    void onAlive();

signals:
    void cappix(QImage frame);
    void putpix();
    void cameraStatusChange(bool open);
    void resolutionChange(QString text);
    void detect(QStringList names, QStringList paths);
    void sendCameraFirmwareVersion(double raw);
    // Capture thread to this object: a frame waits in the hand-off.
    void frameWaiting(QPrivateSignal);

protected:
    void run() override;

private:
    bool openCamera();
    void closeCamera();
    void pause(int ms);  // returns early when stopped
    void stopLoop();
    void deliverFrame();

    CameraDetect detector;
    std::atomic<bool> captureRequested{false};
    std::atomic<bool> running{true};
    std::atomic<bool> switchRequested{false};

    mutable std::mutex selectionLock;  // cameraIndex, cameraPath
    int cameraIndex = 0;
    QString cameraPath;

    std::atomic<int> width{1920};
    std::atomic<int> height{1080};
    std::atomic<bool> cameraOpen{false};
    std::atomic<int> retryMs{1000};

    FrameHandoff handoff;
    mutable std::mutex frameLock;  // latestFrameFull
    cv::Mat latestFrameFull;

    std::mutex pauseLock;
    std::condition_variable pauseWake;
    // Held by run(); taking it after wait() orders the thread's last writes before
    // what the caller does next (also for race checkers, which cannot see
    // QThread::wait()).
    std::mutex runGuard;
};
