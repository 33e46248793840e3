#pragma once
#include "platform/cameracontrols.h"

#include <QSize>
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

// Guards Controller's pending-change record; never held together with captureMutex.
// A std::mutex, so that the race checker sees the hand-over (Qt's own mutex lives in
// an uninstrumented library).
extern std::mutex propertyMutex;

// The property thread. Setting changes arrive as (type, value) pairs, `type` one
// bit naming the setting; setInfo() only records them. The thread hands what is
// pending to the camera in passes 40 ms apart, each setting once per pass with its
// latest value, in a fixed order (128 and 256 before 64); the camera translates
// them by the control table. Control writes do not wait for frames: they go to
// the device without captureMutex; only the resolution change takes it.
class Controller : public QThread
{
    Q_OBJECT
public:
    // The types in the order a pass applies them.
    static constexpr int typeCount = settingTypeCount;
    static constexpr const int *typeOrder = settingTypeOrder;
    static constexpr int passIntervalMs = 40;
    // Values the camera changes by itself are read again this often while asked for.
    static constexpr int refreshIntervalMs = 250;

    explicit Controller(QObject *parent = nullptr);
    ~Controller() override;  // ends the passes and waits for them

    // GUI thread: records a change; dropped while no camera is open. Never waits
    // for the device.
    void setInfo(int type, int num);

    // A change recorded and not written yet, and its value.
    bool pending(int type, int *value) const;

    // The frame size the camera delivers (read after every request).
    int frameWidth() const { return width; }
    int frameHeight() const { return height; }
    // The size last asked for (what an opening asks for again).
    QSize requestedSize() const { return QSize(requestedWidth, requestedHeight); }
    // Counts the resolution requests; read with a frame under captureMutex, it
    // tells whether that frame came before a request made since.
    unsigned sizeRequests() const { return sizeRequestCount; }
    // Set by the capture thread once the open sequence is done, cleared at close.
    void setCameraOpen(bool open);
    bool isCameraOpen() const { return cameraOpen; }
    // Changes are recorded or being written (a pass is under way).
    bool isBusy() const;
    // Ends the passes (no more starts); used on shut-down.
    void shutDown();
    // While on (and a camera is open) the thread also reads again, every
    // refreshIntervalMs, the values the camera changes by itself. Any thread.
    void setRefreshing(bool on);
    bool isRefreshing() const { return refreshing; }

    // Property thread (public for tests driving a pass by hand).
    bool applyPending();
    void setResolution(int width, int height);  // captureMutex held by the caller
    // The frame size the open camera reports (stream properties), or `asked`
    // when it reports none; captureMutex held by the caller.
    static QSize deliveredSize(const QSize &asked);
    // The size the camera delivers, as the capture thread found it.
    void setFrameSize(const QSize &size);

signals:
    void resolutionChange(QString text);
    // A pair has been written to the device (emitted in the property thread).
    void settingApplied(int type, int value);
    // The camera refused a write of this pair: `control` (a CameraControl, -1
    // when unknown) is the one it refused. A refused pair is not applied.
    void settingRefused(int type, int value, int control);
    // The frame size the camera delivers after a resolution request differs
    // from the one asked for.
    void resolutionDiffers(int askedWidth, int askedHeight, int width, int height);

protected:
    void run() override;

private:
    void applyResolution(int index);
    void startIfNeeded();
    bool hasWork() const;  // propertyMutex held

    std::atomic<int> width{1920};
    std::atomic<int> height{1080};
    std::atomic<int> requestedWidth{1920};
    std::atomic<int> requestedHeight{1080};
    std::atomic<unsigned> sizeRequestCount{0};
    unsigned int pendingMask = 0;  // propertyMutex
    int values[typeCount] = {};    // propertyMutex, in typeOrder
    bool active = false;           // propertyMutex: a run is under way
    bool writing = false;          // propertyMutex: a pass is under way
    std::atomic<bool> cameraOpen{false};
    std::atomic<bool> stopping{false};
    std::atomic<bool> refreshing{false};

    std::mutex sleepLock;  // the pause between passes, ended early by shutDown()
    std::condition_variable sleepWake;
    std::mutex startLock;  // start() against a thread just finishing
    // Held by run(); taking it after wait() orders the thread's last writes before
    // what the caller does next (also for race checkers).
    std::mutex runGuard;
};
