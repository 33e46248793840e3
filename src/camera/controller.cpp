#include "camera/controller.h"

#include "platform/cameracapture.h"

#include <QMutexLocker>
#include <chrono>
#include <iterator>
#include <opencv2/videoio.hpp>

std::mutex propertyMutex;

const int Controller::typeOrder[Controller::typeCount] = {
    1, 2, 4, 8, 16, 32, 128, 256, 64, 512, 1024, 2048, 8192, 16384, 32768, 65536,
};

namespace {
struct Resolution {
    int width, height;
};
const Resolution resolutions[] = {{1920, 1080}, {4000, 3000}, {3840, 2160}, {1280, 720}, {640, 480}};

// The capture property each single-property type writes.
int propertyOf(int type)
{
    switch (type) {
    case 1: return cv::CAP_PROP_BRIGHTNESS;
    case 2: return cv::CAP_PROP_CONTRAST;
    case 4: return cv::CAP_PROP_HUE;
    case 8: return cv::CAP_PROP_SATURATION;
    case 32: return cv::CAP_PROP_AUTOFOCUS;
    case 256: return cv::CAP_PROP_ZOOM;
    case 64: return cv::CAP_PROP_PAN;
    case 512: return cv::CAP_PROP_GAMMA;
    case 1024: return cv::CAP_PROP_GAIN;
    case 2048: return cv::CAP_PROP_SHARPNESS;
    case 8192: return cv::CAP_PROP_BACKLIGHT;
    case 16384: return cv::CAP_PROP_ROLL;
    case 32768: return cv::CAP_PROP_IRIS;
    case 65536: return cv::CAP_PROP_EXPOSURE;
    default: return -1;
    }
}
}  // namespace

Controller::Controller(QObject *parent)
    : QThread(parent)
{
}

Controller::~Controller()
{
    shutDown();
    wait();
    std::lock_guard<std::mutex> finished(runGuard);
}

int Controller::slotOf(int type)
{
    for (int i = 0; i < typeCount; ++i)
        if (typeOrder[i] == type)
            return i;
    return -1;
}

void Controller::shutDown()
{
    {
        std::lock_guard<std::mutex> locker(propertyMutex);
        stopping = true;
    }
    std::lock_guard<std::mutex> locker(sleepLock);
    sleepWake.notify_all();
}

void Controller::setInfo(int type, int num)
{
    if (!cameraCapture.isOpened())
        return;  // nothing to write to: the change is lost
    const int slot = slotOf(type);
    {
        std::lock_guard<std::mutex> locker(propertyMutex);
        if (slot >= 0) {
            pendingMask |= unsigned(type);
            values[slot] = num;
        }
    }
    startIfNeeded();
}

bool Controller::pending(int type, int *value) const
{
    const int slot = slotOf(type);
    if (slot < 0)
        return false;
    std::lock_guard<std::mutex> locker(propertyMutex);
    if (!(pendingMask & unsigned(type)))
        return false;
    if (value)
        *value = values[slot];
    return true;
}

void Controller::setCameraOpen(bool open)
{
    cameraOpen = open;
    // Changes recorded while the camera was opening go out now.
    if (open)
        startIfNeeded();
}

void Controller::startIfNeeded()
{
    {
        std::lock_guard<std::mutex> locker(propertyMutex);
        if (active || stopping || pendingMask == 0 || !cameraOpen)
            return;
        active = true;
    }
    std::lock_guard<std::mutex> locker(startLock);
    // A run that has just given up is on its way out; it ends without further work.
    wait();
    start(QThread::InheritPriority);
}

void Controller::run()
{
    std::lock_guard<std::mutex> guard(runGuard);
    for (;;) {
        {
            std::lock_guard<std::mutex> locker(propertyMutex);
            if (stopping || !cameraOpen || pendingMask == 0) {
                active = false;
                return;
            }
        }
        applyPending();
        std::unique_lock<std::mutex> locker(sleepLock);
        sleepWake.wait_for(locker, std::chrono::milliseconds(passIntervalMs),
                           [this] { return stopping.load(); });
    }
}

bool Controller::applyPending()
{
    unsigned int mask;
    int taken[typeCount];
    {
        std::lock_guard<std::mutex> locker(propertyMutex);
        mask = pendingMask;
        std::copy(values, values + typeCount, taken);
        pendingMask = 0;
    }
    for (int i = 0; i < typeCount; ++i) {
        const int type = typeOrder[i];
        if (mask & unsigned(type))
            applyOne(type, taken[i]);
    }
    return true;
}

void Controller::applyOne(int type, int value)
{
    switch (type) {
    case 16:
        cameraCapture.set(cv::CAP_PROP_AUTOFOCUS, 0.0);
        cameraCapture.set(cv::CAP_PROP_FOCUS, double(value));
        break;
    case 128: {
        if (value < 0 || value >= int(std::size(resolutions)))
            return;  // no such resolution: nothing written
        QMutexLocker locker(&captureMutex);
        setResolution(resolutions[value].width, resolutions[value].height);
        break;
    }
    default:
        cameraCapture.set(propertyOf(type), double(value));
        break;
    }
    emit settingApplied(type, value);
}

void Controller::setResolution(int w, int h)
{
    width = w;
    height = h;
    cameraCapture.set(cv::CAP_PROP_FRAME_WIDTH, double(w));
    cameraCapture.set(cv::CAP_PROP_FRAME_HEIGHT, double(h));
    emit resolutionChange(QString::number(w) + "*" + QString::number(h));
}
