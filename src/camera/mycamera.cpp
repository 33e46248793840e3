#include "camera/mycamera.h"

#include "fusion/imageconvert.h"
#include "platform/cameracapture.h"

#include <QDebug>
#include <chrono>
#include <opencv2/videoio.hpp>

namespace {
constexpr int openAttempts = 7;

QString resolutionText(int width, int height)
{
    return QString::number(width) + "*" + QString::number(height);
}
}  // namespace

MyCamera::MyCamera(QObject *parent)
    : QThread(parent)
{
    connect(&detector, &CameraDetect::detect, this, &MyCamera::detect);
    connect(&detector, &CameraDetect::alive, this, &MyCamera::onAlive);
    connect(this, &MyCamera::frameWaiting, this, &MyCamera::deliverFrame, Qt::QueuedConnection);
    detector.start(QThread::InheritPriority);
}

MyCamera::~MyCamera()
{
    requestStop();
    wait();
    std::lock_guard<std::mutex> finished(runGuard);
}

void MyCamera::stopLoop()
{
    std::lock_guard<std::mutex> locker(pauseLock);
    running = false;
    pauseWake.notify_all();
}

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

QImage MyCamera::currentImage() const
{
    std::lock_guard<std::mutex> locker(frameLock);
    return matToImage(latestFrameFull);
}

QPixmap MyCamera::currentPixmap() const
{
    return QPixmap::fromImage(currentImage());
}

int MyCamera::frameWidth() const
{
    return width;
}

int MyCamera::frameHeight() const
{
    return height;
}

bool MyCamera::isCameraOpen() const
{
    return cameraOpen;
}

CameraDetect &MyCamera::deviceDetector()
{
    return detector;
}

void MyCamera::setOpenRetryInterval(int ms)
{
    retryMs = qMax(0, ms);
}

void MyCamera::cameraChange(int index, const QString &path)
{
    detector.setWatchedPath(path);
    // Also cancels a stop that the loop has not seen yet: the user chose a camera.
    running = true;
    const bool busy = isRunning();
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
    if (!isRunning()) {
        running = true;
        start(QThread::InheritPriority);
    }
}

void MyCamera::pause(int ms)
{
    std::unique_lock<std::mutex> locker(pauseLock);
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
        {
            QMutexLocker locker(&captureMutex);
            opened = cameraCapture.open(index, path);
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

    const int w = width, h = height;
    double firmware;
    {
        QMutexLocker locker(&captureMutex);
        cameraCapture.set(cv::CAP_PROP_FOURCC, double(cv::VideoWriter::fourcc('M', 'J', 'P', 'G')));
        cameraCapture.set(cv::CAP_PROP_FRAME_WIDTH, double(w));
        cameraCapture.set(cv::CAP_PROP_FRAME_HEIGHT, double(h));
        firmware = cameraCapture.get(cv::CAP_PROP_TILT);
    }
    emit sendCameraFirmwareVersion(firmware);
    emit cameraStatusChange(true);
    emit resolutionChange(resolutionText(w, h));
    cameraOpen = true;
    return true;
}

void MyCamera::closeCamera()
{
    emit cameraStatusChange(false);
    emit resolutionChange(QStringLiteral("0x0"));
    cameraOpen = false;
    QMutexLocker locker(&captureMutex);
    if (cameraCapture.isOpened())
        cameraCapture.release();
}

void MyCamera::run()
{
    std::lock_guard<std::mutex> guard(runGuard);
    do {
        if (!openCamera())
            return;
        cv::Mat frame;  // reused by every read until the camera closes
        while (running) {
            {
                QMutexLocker locker(&captureMutex);
                cameraCapture.read(frame);
            }
            if (frame.empty()) {
                qDebug() << "empty frame";
                break;
            }
            const bool notify = handoff.publish(frame);
            {
                std::lock_guard<std::mutex> locker(frameLock);
                cv::swap(frame, latestFrameFull);
            }
            // Only this thread writes latestFrameFull, so it reads it unlocked.
            if (captureRequested.exchange(false))
                emit cappix(matToImage(latestFrameFull));
            if (notify)
                emit frameWaiting(QPrivateSignal());
            if (switchRequested.exchange(false)) {
                closeCamera();
                if (!openCamera())
                    break;
            }
        }
        closeCamera();
        // A camera chosen while the loop was already ending is opened now.
    } while (switchRequested && running);
}

void MyCamera::deliverFrame()
{
    handoff.acknowledge();
    emit putpix();
}
