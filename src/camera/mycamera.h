#pragma once
#include "camera/cameradetect.h"
#include "camera/controller.h"
#include "camera/framechange.h"
#include "camera/framehandoff.h"
#include "camera/framesink.h"
#include "common/types.h"

#include <QImage>
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <memory>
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
//
// Settings: setCameraInfo(type, value) and blinkArea(column, row) record a change
// for the property thread (Controller) and return at once; settingApplied(type,
// value) arrives (queued, in the GUI thread) once that pair has been written to
// the device. Read-backs (currentSettings(), getFocus(), control(), ...) read
// the device's control values as last known (a generic camera keeps them in a
// cache that the property thread refreshes), so they never wait for a frame or
// for a control write; -1 / an invalid record without a camera.
//
// Frames: frameSerial() counts the frames read since construction;
// currentImage(&serial) gives the newest full-size frame with its serial. Each
// frame's change against the one read before it (FrameChangeMeter) travels
// with it, and the changes of the last frames are kept: they tell whether the
// picture has settled.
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
    // Newest frame at full size (converted on each call), its serial and its
    // change (negative when unknown: the first frame of an opening); any thread.
    QImage currentImage(quint64 *serial = nullptr, double *change = nullptr) const;
    // The same frame as read (8-bit, blue-green-red), not copied: the capture
    // thread never writes into a frame someone still holds.
    cv::Mat currentFrame(quint64 *serial = nullptr, double *change = nullptr) const;
    // The same without the frame, cheap enough for every frame.
    double frameChange(quint64 *serial = nullptr) const;
    // Changes of the last frames read (at most changeHistory), oldest first.
    static constexpr int changeHistory = 300;
    std::vector<double> recentChanges() const;
    // Frames the capture thread has read since construction; any thread.
    quint64 frameSerial() const;

    // The frame size the camera delivers: read after every request, and
    // corrected from the frames themselves.
    int frameWidth() const;
    int frameHeight() const;
    // The size last asked for (the camera may give another).
    QSize requestedFrameSize() const { return controller.requestedSize(); }
    bool isCameraOpen() const;
    // The frame rate the open camera names (frames per second), 0 when it names none.
    double frameRate() const { return cameraFps; }
    // Every frame read from now on also goes to `sink` (null: to none); any thread.
    void setFrameSink(std::shared_ptr<FrameSink> sink);

    // The camera's current values, read from the device; GUI thread, never waits
    // for a frame. Invalid record / -1 while no camera is open.
    CameraSettings currentSettings() const;
    // A setting recorded for the property thread and not written yet.
    bool pendingSetting(int type, int *value) const;
    // The simulator's drifting speck would freeze into a trail of dots in a
    // focus series' result: a series hides it while it runs.
    void hideSimulatorSpeck(bool hidden);
    int getFocus() const;
    // Any control of the table by meaning, in protocol units; -1 without it.
    int control(CameraControl control) const;
    // The controls the open camera has (none while no camera is open).
    CameraControlSet controls() const;
    // Setting changes wait to be written, or are being written.
    bool settingsPending() const { return controller.isBusy(); }
    // While on, the property thread reads again, a few times a second, the
    // values the camera changes by itself (automatic modes), so read-backs
    // follow the camera.
    void setControlRefresh(bool on) { controller.setRefreshing(on); }

    CameraDetect &deviceDetector();
    // Pause between open attempts (1000 ms).
    void setOpenRetryInterval(int ms);
    // An opening that delivers no frame for this long (4000 ms) is given up: the
    // camera closes, noFrames() tells it once per choice of camera, and the
    // automatic restarts back off (the retry interval, doubling, at most 30 s).
    void setNoFrameTimeout(int ms);
    // The wait before the next automatic restart, 0 while openings deliver.
    int restartBackoff() const;

public slots:
    void setCameraInfo(int type, int num);
    // A focus-area click on the live picture: column 1...17, row 1...15.
    void blinkArea(int column, int row);
    void cameraChange(int index, const QString &path);
    void onAlive();

signals:
    void cappix(QImage frame);
    void putpix();
    void cameraStatusChange(bool open);
    void resolutionChange(QString text);
    void detect(QStringList names, QStringList paths);
    // Video devices exist but none can be opened (re-emitted from the detector).
    void devicesUnreadable(bool unreadable);
    void sendCameraFirmwareVersion(double raw);
    // The chosen camera opened but delivered no frame (see setNoFrameTimeout).
    void noFrames();
    // The chosen camera cannot be used at all (its capture backend could not be
    // loaded); `text` says why, for the user.
    void cameraError(QString text);
    // A pair was handed to setCameraInfo() (GUI thread, before it is written).
    void settingRequested(int type, int value);
    // The property thread wrote this pair to the camera.
    void settingApplied(int type, int value);
    // The camera refused this pair (`control`: the CameraControl it refused, -1 unknown).
    void settingRefused(int type, int value, int control);
    // The camera delivers another frame size than the one asked for.
    void resolutionDiffers(int askedWidth, int askedHeight, int width, int height);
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
    void openingFailedToDeliver();
    std::shared_ptr<FrameSink> currentSink() const;

    static int readBack(CameraControl control);

    Controller controller;
    CameraDetect detector;
    std::atomic<bool> captureRequested{false};
    std::atomic<bool> running{true};
    std::atomic<bool> switchRequested{false};

    mutable std::mutex selectionLock;  // cameraIndex, cameraPath
    int cameraIndex = 0;
    QString cameraPath;

    std::atomic<int> retryMs{1000};
    std::atomic<int> noFrameMs{4000};
    std::atomic<int> barrenRuns{0};                 // runs in a row that delivered no frame
    std::atomic<bool> noFramesReported{false};      // since the camera was chosen
    std::atomic<bool> backendErrorReported{false};  // since the camera was chosen
    std::atomic<qint64> restartNotBefore{0};        // steady clock, ms
    std::atomic<quint64> framesRead{0};
    std::atomic<double> cameraFps{0};

    mutable std::mutex sinkLock;  // the pointer, held for its copy only
    std::shared_ptr<FrameSink> frameSink;

    FrameHandoff handoff;
    FrameChangeMeter changeMeter;  // capture thread only
    mutable std::mutex frameLock;  // latestFrameFull, latestSerial, latestChange, changes
    cv::Mat latestFrameFull;
    quint64 latestSerial = 0;
    double latestChange = -1;
    std::vector<double> changes;  // ring of changeHistory
    size_t changesNext = 0;

    std::mutex pauseLock;
    std::condition_variable pauseWake;
    // Held by run(); taking it after wait() orders the thread's last writes before
    // what the caller does next (also for race checkers, which cannot see
    // QThread::wait()).
    std::mutex runGuard;
};
