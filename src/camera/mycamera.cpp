#include "camera/mycamera.h"

#include "imaging/imageconvert.h"
#include "platform/cameracapture.h"

#include <QDebug>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <opencv2/videoio.hpp>

namespace {
constexpr int openAttempts = 7;
// Longest wait for a frame before the loop looks at its flags again.
constexpr int frameWaitSliceMs = 100;
// How long a read may wait for the camera (the real backend's timeout).
constexpr int readTimeoutMs = 1000;

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString resolutionText(int width, int height)
{
    return QString::number(width) + "*" + QString::number(height);
}
}  // namespace

MyCamera::MyCamera(QObject *parent) : QThread(parent)
{
    connect(&controller, &Controller::resolutionChange, this, &MyCamera::resolutionChange);
    connect(&controller, &Controller::settingApplied, this, &MyCamera::settingApplied);
    connect(&controller, &Controller::settingRefused, this, &MyCamera::settingRefused);
    connect(&controller, &Controller::resolutionDiffers, this, &MyCamera::resolutionDiffers);
    connect(&detector, &CameraDetect::detect, this, &MyCamera::detect);
    connect(&detector, &CameraDetect::alive, this, &MyCamera::onAlive);
    connect(&detector, &CameraDetect::devicesUnreadable, this, &MyCamera::devicesUnreadable);
    connect(this, &MyCamera::frameWaiting, this, &MyCamera::deliverFrame, Qt::QueuedConnection);
    detector.start(QThread::InheritPriority);
}

// The capture thread ends first because closeCamera() still calls the controller on its way out.
// Taking runGuard after wait() orders the last writes of run() before the destruction.
MyCamera::~MyCamera()
{
    requestStop();
    wait();
    std::lock_guard<std::mutex> finished(runGuard);
    controller.shutDown();
    controller.wait();
}

void MyCamera::stopLoop()
{
    // The flag changes under pauseLock; otherwise pause() could test it, miss this wake-up and
    // sleep its full time.
    std::lock_guard<std::mutex> locker(pauseLock);
    running = false;
    pauseWake.notify_all();
}

// Returns without waiting: the capture thread closes the camera itself once it sees the flag.
void MyCamera::stopCamera()
{
    if (isRunning())
        stopLoop();
    detector.setWatchedPath(QString());
}

void MyCamera::requestStop()
{
    stopLoop();
}

// Served by the next frame read. Requests made before that frame share one picture, since the loop
// clears the flag when it takes it.
void MyCamera::requestCapture()
{
    captureRequested = true;
}

QImage MyCamera::latestFrame() const
{
    return handoff.latest();
}

void MyCamera::setDisplaySize(const QSize &size)
{
    handoff.setDisplaySize(size);
}

QSize MyCamera::displaySize() const
{
    return handoff.displaySize();
}

QImage MyCamera::currentImage(quint64 *serial, double *change) const
{
    // Held over the conversion too, so that serial, change and picture belong to the same frame
    // and the loop cannot swap the picture meanwhile.
    std::lock_guard<std::mutex> locker(frameLock);
    if (serial)
        *serial = latestSerial;
    if (change)
        *change = latestChange;
    return matToImage(latestFrameFull);
}

cv::Mat MyCamera::currentFrame(quint64 *serial, double *change) const
{
    std::lock_guard<std::mutex> locker(frameLock);
    if (serial)
        *serial = latestSerial;
    if (change)
        *change = latestChange;
    return latestFrameFull;
}

double MyCamera::frameChange(quint64 *serial) const
{
    std::lock_guard<std::mutex> locker(frameLock);
    if (serial)
        *serial = latestSerial;
    return latestChange;
}

std::vector<double> MyCamera::recentChanges() const
{
    std::lock_guard<std::mutex> locker(frameLock);
    std::vector<double> list;
    list.reserve(changes.size());
    const size_t n = changes.size();
    // Until the ring is full its oldest entry is at 0; afterwards it is the slot to be overwritten
    // next. With 4 slots and 6 changes the slots hold 5, 6, 3, 4 and changesNext is 2, which gives
    // 3, 4, 5, 6.
    const size_t first = n < size_t(changeHistory) ? 0 : changesNext;
    for (size_t i = 0; i < n; ++i)
        list.push_back(changes[(first + i) % n]);
    return list;
}

// May be one ahead of the serial given by currentImage(), because the loop counts a frame before
// it stores it.
quint64 MyCamera::frameSerial() const
{
    return framesRead;
}

int MyCamera::frameWidth() const
{
    return controller.frameWidth();
}

int MyCamera::frameHeight() const
{
    return controller.frameHeight();
}

bool MyCamera::isCameraOpen() const
{
    return controller.isCameraOpen();
}

void MyCamera::setFrameSink(std::shared_ptr<FrameSink> sink)
{
    std::lock_guard<std::mutex> locker(sinkLock);
    frameSink = std::move(sink);
}

void MyCamera::setCameraInfo(int type, int num)
{
    emit settingRequested(type, num);
    controller.setInfo(type, num);
}

void MyCamera::blinkArea(int column, int row)
{
    controller.setInfo(TypeFocusArea, column * 256 + row);
}

void MyCamera::hideSimulatorSpeck(bool hidden)
{
    if (const auto simulated = cameraCapture.simulatedCamera())
        simulated->setSpeckHidden(hidden);
}

bool MyCamera::pendingSetting(int type, int *value) const
{
    return controller.pending(type, value);
}

int MyCamera::readBack(CameraControl control)
{
    int value = -1;
    return cameraCapture.readControl(control, value) ? value : -1;
}

CameraSettings MyCamera::currentSettings() const
{
    using C = CameraControl;
    CameraSettings s;
    if (!cameraCapture.isOpened())
        return s;
    s.brightness = readBack(C::Brightness);
    s.contrast = readBack(C::Contrast);
    s.hue = readBack(C::Hue);
    s.saturation = readBack(C::Saturation);
    s.focus = readBack(C::Focus);
    s.autoFocus = readBack(C::AutoFocus);
    s.zoom = readBack(C::Zoom);
    s.gamma = readBack(C::RedGain);
    s.gain = readBack(C::Gain);
    s.sharpness = readBack(C::Sharpness);
    s.colourTemperature = readBack(C::ColourTemperature);
    // Our cameras report their white balance on property 26.
    if (s.colourTemperature >= 0) {
        s.whiteBalanceRed = s.colourTemperature;
    } else {
        const double raw = cameraCapture.get(cv::CAP_PROP_WHITE_BALANCE_RED_V);
        s.whiteBalanceRed = std::isfinite(raw) ? int(std::trunc(std::clamp(raw, -1e9, 1e9))) : -1;
    }
    // The mode-flag word, from whichever controls carry its bits.
    int flags = 0;
    bool anyFlag = false;
    for (const auto &row : cameraControlTable) {
        int on = 0;
        if (row.flag && cameraCapture.readControl(row.control, on)) {
            anyFlag = true;
            if (on > 0)
                flags |= row.flag;
        }
    }
    s.backlight = anyFlag ? flags : -1;
    s.roll = readBack(C::GreenGain);
    s.iris = readBack(C::BlueGain);
    s.exposure = readBack(C::Exposure);
    s.resolution = -1;
    s.valid = true;
    return s;
}

int MyCamera::getFocus() const
{
    return control(CameraControl::Focus);
}

int MyCamera::control(CameraControl c) const
{
    return cameraCapture.isOpened() ? readBack(c) : -1;
}

CameraControlSet MyCamera::controls() const
{
    return cameraCapture.isOpened() ? cameraCapture.controls() : CameraControlSet{};
}

CameraDetect &MyCamera::deviceDetector()
{
    return detector;
}

void MyCamera::setOpenRetryInterval(int ms)
{
    // With 0 the attempts follow each other without a pause; restartBackoff() still counts at
    // least 1 ms.
    retryMs = qMax(0, ms);
}

void MyCamera::setNoFrameTimeout(int ms)
{
    // With 0 an opening is given up after the first wait that brings no frame.
    noFrameMs = qMax(0, ms);
}

void MyCamera::cameraChange(int index, const QString &path)
{
    detector.setWatchedPath(path);
    const bool busy = isRunning();
    {
        std::lock_guard<std::mutex> locker(selectionLock);
        // The camera that streams already: choosing it again changes nothing. It
        // is known by its path; its index moves when other devices come and go.
        if (busy && running && !switchRequested && controller.isCameraOpen() && path == cameraPath
            && (!path.isEmpty() || index == cameraIndex)) {
            cameraIndex = index;
            return;
        }
    }
    // Also cancels a stop that the loop has not seen yet: the user chose a camera.
    running = true;
    barrenRuns = 0;
    noFramesReported = false;
    backendErrorReported = false;
    restartNotBefore = 0;
    {
        std::lock_guard<std::mutex> locker(selectionLock);
        cameraIndex = index;
        cameraPath = path;
        if (busy)
            switchRequested = true;
    }
    if (!busy)
        start(QThread::InheritPriority);
}

void MyCamera::onAlive()
{
    // An alive notice queued before stopCamera() must not reopen the camera.
    if (detector.watched().isEmpty())
        return;
    // Notices during the restart delay are dropped; the first one after it starts the thread, so a
    // camera without a picture is not reopened at every notice.
    if (!isRunning() && steadyMs() >= restartNotBefore) {
        running = true;
        start(QThread::InheritPriority);
    }
}

void MyCamera::pause(int ms)
{
    std::unique_lock<std::mutex> locker(pauseLock);
    // Only a stop ends the pause early; a newly chosen camera is picked up by the next attempt.
    pauseWake.wait_for(locker, std::chrono::milliseconds(ms), [this] { return !running; });
}

bool MyCamera::openCamera()
{
    bool opened = false;
    for (int attempt = 0; attempt < openAttempts && !opened; ++attempt) {
        if (!running)
            return false;
        int index;
        QString path;
        {
            // An open of the newest choice settles any switch asked for so far.
            std::lock_guard<std::mutex> locker(selectionLock);
            index = cameraIndex;
            path = cameraPath;
            switchRequested = false;
        }
        // A real camera's backend is loaded on its first open: not under the lock.
        cameraCapture.prepare(path);
        QString unusable;
        {
            QMutexLocker locker(&captureMutex);
            opened = cameraCapture.open(index, path);
            if (!opened)
                unusable = cameraCapture.openError();
        }
        if (!unusable.isEmpty()) {
            // Trying again will not bring the backend: say so once per choice.
            if (!backendErrorReported.exchange(true))
                emit cameraError(unusable);
            return false;
        }
        if (!opened) {
            pause(retryMs);
            QMutexLocker locker(&captureMutex);
            if (cameraCapture.isOpened())
                cameraCapture.release();
        }
    }
    if (!opened)
        return false;
    if (!running) {
        QMutexLocker locker(&captureMutex);
        cameraCapture.release();
        return false;
    }

    const QSize asked = controller.requestedSize();
    QSize delivered;
    double firmware, fps;
    {
        QMutexLocker locker(&captureMutex);
        cameraCapture.set(cv::CAP_PROP_FOURCC, double(CaptureDevice::fourcc('M', 'J', 'P', 'G')));
        cameraCapture.set(cv::CAP_PROP_FRAME_WIDTH, double(asked.width()));
        cameraCapture.set(cv::CAP_PROP_FRAME_HEIGHT, double(asked.height()));
        delivered = Controller::deliveredSize(asked);
        firmware = cameraCapture.get(cv::CAP_PROP_TILT);
        fps = cameraCapture.get(cv::CAP_PROP_FPS);
    }
    cameraFps = std::isfinite(fps) && fps > 0 && fps <= 1000 ? fps : 0;
    controller.setFrameSize(delivered);
    const int w = delivered.width(), h = delivered.height();
    changeMeter.clear();
    {
        // Another camera, or the same after a break: its picture is new.
        std::lock_guard<std::mutex> locker(frameLock);
        changes.clear();
        changesNext = 0;
        latestChange = -1;
    }
    emit sendCameraFirmwareVersion(firmware);
    emit cameraStatusChange(true);
    emit resolutionChange(resolutionText(w, h));
    if (delivered != asked)
        emit resolutionDiffers(asked.width(), asked.height(), w, h);
    controller.setCameraOpen(true);
    return true;
}

void MyCamera::closeCamera()
{
    emit cameraStatusChange(false);
    emit resolutionChange(QStringLiteral("0x0"));
    // Cleared before the release, so no new setting changes are recorded for a device about to go.
    controller.setCameraOpen(false);
    QMutexLocker locker(&captureMutex);
    if (cameraCapture.isOpened())
        cameraCapture.release();
}

int MyCamera::restartBackoff() const
{
    const int runs = qMin(int(barrenRuns), 15);
    // With retryMs at 500 the delay is 1000 ms after one barren run, 2000 after two and 16000
    // after five; the sixth would give 32000 and is cut to 30000. The limit of 15 shifts and the
    // 64-bit type keep the shift from overflowing.
    return runs == 0 ? 0 : int(qMin<qint64>(qint64(qMax(int(retryMs), 1)) << runs, 30000));
}

void MyCamera::openingFailedToDeliver()
{
    ++barrenRuns;
    restartNotBefore = steadyMs() + restartBackoff();
    // noFrames() goes out once for a row of barren openings; a delivered frame or a new choice
    // allows it again.
    if (!noFramesReported.exchange(true))
        emit noFrames();
}

void MyCamera::run()
{
    std::lock_guard<std::mutex> guard(runGuard);
    do {
        if (!openCamera()) {
            // A camera chosen during the last attempt is tried now.
            if (switchRequested && running)
                continue;
            return;
        }
        bool delivered = false;  // by this opening
        qint64 openedAt = steadyMs();
        cv::Mat frame;  // reused by every read until the camera closes
        while (running) {
            // Wait for the camera outside the lock: nobody waits on a frame for it.
            // A camera that stalls still lets the loop see a stop or a switch.
            if (!cameraCapture.waitForFrame(frameWaitSliceMs)) {
                if (switchRequested.exchange(false)) {
                    closeCamera();
                    if (!openCamera())
                        break;
                    delivered = false;
                    openedAt = steadyMs();
                } else if (!delivered && steadyMs() - openedAt >= noFrameMs) {
                    break;  // opened, but no picture comes
                }
                continue;
            }
            const qint64 readAt = steadyMs();
            unsigned sizeRequests;
            {
                QMutexLocker locker(&captureMutex);
                cameraCapture.read(frame);
                sizeRequests = controller.sizeRequests();
            }
            cameraCapture.finishFrame(frame);
            if (frame.empty()) {
                // A read that waited out its timeout: an opening that has not
                // delivered yet may still start within the no-frame time. A
                // read that fails at once is a camera gone.
                const qint64 now = steadyMs();
                if (!delivered && now - readAt >= readTimeoutMs / 2 && now - openedAt < noFrameMs)
                    continue;
                qDebug() << "empty frame";
                break;
            }
            // A frame read before a resolution request made since has the old
            // size; the request has told the new one already.
            const bool sizeStillCurrent = sizeRequests == controller.sizeRequests();
            if (sizeStillCurrent && (frame.cols != controller.frameWidth() || frame.rows != controller.frameHeight())) {
                // The frames tell the size the camera really delivers.
                controller.setFrameSize(QSize(frame.cols, frame.rows));
                emit resolutionChange(resolutionText(frame.cols, frame.rows));
                const QSize asked = controller.requestedSize();
                if (asked != QSize(frame.cols, frame.rows))
                    emit resolutionDiffers(asked.width(), asked.height(), frame.cols, frame.rows);
            }
            if (!delivered) {
                delivered = true;
                barrenRuns = 0;
                noFramesReported = false;
            }
            if (std::shared_ptr<FrameSink> sink = currentSink())
                sink->takeFrame(frame, readAt);
            const double change = changeMeter.add(frame);
            const quint64 serial = ++framesRead;
            const bool notify = handoff.publish(frame);
            {
                std::lock_guard<std::mutex> locker(frameLock);
                cv::swap(frame, latestFrameFull);
                latestSerial = serial;
                latestChange = change;
                if (changes.size() < size_t(changeHistory))
                    changes.push_back(change);
                else
                    changes[changesNext] = change;
                changesNext = (changesNext + 1) % size_t(changeHistory);
            }
            // The frame before, handed out by currentFrame() (to the fusion
            // worker), keeps its pixels: the next read gets a buffer of its own.
            ownBuffer(frame);
            // Only this thread writes latestFrameFull, so it reads it unlocked.
            if (captureRequested.exchange(false))
                emit cappix(matToImage(latestFrameFull));
            if (notify)
                emit frameWaiting(QPrivateSignal());
            if (switchRequested.exchange(false)) {
                closeCamera();
                if (!openCamera())
                    break;
                delivered = false;
                openedAt = steadyMs();
            }
        }
        closeCamera();
        if (!delivered && running && !switchRequested)
            openingFailedToDeliver();
        // A camera chosen while the loop was already ending is opened now.
    } while (switchRequested && running);
}

std::shared_ptr<FrameSink> MyCamera::currentSink() const
{
    std::lock_guard<std::mutex> locker(sinkLock);
    return frameSink;
}

void MyCamera::deliverFrame()
{
    // Acknowledged before putpix(), so a frame published while receivers are drawing brings a
    // notice of its own. The other way round, the last frame before a stall could stay
    // unannounced.
    handoff.acknowledge();
    emit putpix();
}
