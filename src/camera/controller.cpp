#include "camera/controller.h"

#include "platform/cameracapture.h"

#include <QMutexLocker>
#include <chrono>
#include <iterator>
#include <opencv2/videoio.hpp>

std::mutex propertyMutex;

namespace {
struct Resolution {
    int width, height;
};
const Resolution resolutions[] = {{1920, 1080}, {4000, 3000}, {3840, 2160}, {1280, 720}, {640, 480}};
}  // namespace

Controller::Controller(QObject *parent) : QThread(parent) { }

Controller::~Controller()
{
    shutDown();
    wait();
    std::lock_guard<std::mutex> finished(runGuard);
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
    const int slot = settingSlot(type);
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
    const int slot = settingSlot(type);
    if (slot < 0)
        return false;
    std::lock_guard<std::mutex> locker(propertyMutex);
    if (!(pendingMask & unsigned(type)))
        return false;
    if (value)
        *value = values[slot];
    return true;
}

bool Controller::isBusy() const
{
    std::lock_guard<std::mutex> locker(propertyMutex);
    return active || pendingMask != 0;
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
        sleepWake.wait_for(locker, std::chrono::milliseconds(passIntervalMs), [this] { return stopping.load(); });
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
    // The resolution change is a stream change under captureMutex; the controls
    // on either side of it go to the camera as one batch each, which it orders
    // as its driver needs.
    SettingPairs batch;
    auto flush = [this, &batch] {
        if (batch.empty())
            return;
        cameraCapture.applySettings(batch);
        for (const auto &[type, value] : batch)
            emit settingApplied(type, value);
        batch.clear();
    };
    for (int i = 0; i < typeCount; ++i) {
        const int type = typeOrder[i];
        if (!(mask & unsigned(type)))
            continue;
        if (type == TypeResolution) {
            flush();
            applyResolution(taken[i]);
        } else {
            batch.emplace_back(type, taken[i]);
        }
    }
    flush();
    return true;
}

void Controller::applyResolution(int index)
{
    if (index < 0 || index >= int(std::size(resolutions)))
        return;  // no such resolution: nothing written
    {
        QMutexLocker locker(&captureMutex);
        setResolution(resolutions[index].width, resolutions[index].height);
    }
    emit settingApplied(TypeResolution, index);
}

void Controller::setResolution(int w, int h)
{
    width = w;
    height = h;
    cameraCapture.set(cv::CAP_PROP_FRAME_WIDTH, double(w));
    cameraCapture.set(cv::CAP_PROP_FRAME_HEIGHT, double(h));
    emit resolutionChange(QString::number(w) + "*" + QString::number(h));
}
