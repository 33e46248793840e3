/*
 * Takes camera setting changes from the GUI thread to the device on a background thread. setInfo()
 * stores the latest value in its slot and sets a bit in pendingMask; startIfNeeded() starts run(),
 * which makes passes until nothing is pending and refreshing is off, then ends until the next
 * change starts it again. applyPending() writes one pass and tells the outcome by signals.
 * propertyMutex covers the record and is released before a pass calls the camera, so recording a
 * change doesn't wait for a slow write.
 */
#include "camera/controller.h"

#include "platform/cameracapture.h"

#include <QMutexLocker>
#include <chrono>
#include <cmath>
#include <iterator>
#include <opencv2/videoio.hpp>

std::mutex propertyMutex;

namespace {
struct Resolution {
    int width, height;
};
// The value sent with TypeResolution indexes this table, so moving a row changes the size each
// value picks.
const Resolution resolutions[] = {{1920, 1080}, {4000, 3000}, {3840, 2160}, {1280, 720}, {640, 480}};
}  // namespace

Controller::Controller(QObject *parent) : QThread(parent) { }

Controller::~Controller()
{
    // Must come before wait(): with refreshing on and the camera open, run() would otherwise never
    // return.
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
    // Taking sleepLock closes the gap between the sleeper's check of `stopping` and its wait; a
    // notify falling in between would be lost.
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
            // A newer value replaces one not yet taken: 10, 20, 30 set within one pause reach the
            // camera as 30 alone.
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
    // A run kept alive only by refreshing doesn't count as busy. `writing` covers the time after
    // applyPending() has emptied the mask but is still at the device.
    return writing || pendingMask != 0 || (active && !refreshing);
}

void Controller::setRefreshing(bool on)
{
    {
        std::lock_guard<std::mutex> locker(propertyMutex);
        refreshing = on;
    }
    if (on)
        startIfNeeded();
}

bool Controller::hasWork() const
{
    return pendingMask != 0 || refreshing;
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
        if (active || stopping || !hasWork() || !cameraOpen)
            return;
        // Set under the lock in which run() clears it, so a new change is either seen by the
        // current run or starts another.
        active = true;
    }
    std::lock_guard<std::mutex> locker(startLock);
    // A run that has just given up is on its way out; it ends without further work.
    wait();
    // start() does nothing on a thread still running, hence the wait() before it.
    start(QThread::InheritPriority);
}

void Controller::run()
{
    std::lock_guard<std::mutex> guard(runGuard);
    // Set back by one interval so that the first pass refreshes at once.
    auto lastRefresh = std::chrono::steady_clock::now() - std::chrono::milliseconds(refreshIntervalMs);
    for (;;) {
        bool write, refresh;
        {
            std::lock_guard<std::mutex> locker(propertyMutex);
            if (stopping || !cameraOpen || !hasWork()) {
                active = false;
                return;
            }
            write = pendingMask != 0;
            refresh = refreshing;
            writing = write;
        }
        if (write) {
            applyPending();
            std::lock_guard<std::mutex> locker(propertyMutex);
            writing = false;
        }
        const auto now = std::chrono::steady_clock::now();
        // Checked once per pass, so the real period is rounded up: with 40 ms pauses and quick
        // device calls, 250 ms is reached at the seventh pass, about 280 ms.
        if (refresh && now - lastRefresh >= std::chrono::milliseconds(refreshIntervalMs)) {
            lastRefresh = now;
            cameraCapture.refreshControls();
        }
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
        // Copied and cleared under one lock: a change arriving during the write sets its bit again
        // and goes out in the next pass.
        pendingMask = 0;
    }
    // The resolution change is a stream change under captureMutex; the controls
    // on either side of it go to the camera as one batch each, which it orders
    // as its driver needs.
    SettingPairs batch;
    auto flush = [this, &batch] {
        if (batch.empty())
            return;
        // Each pair ends in one of three ways: refused, with one signal per refused control or a
        // single -1 when none is named; waiting, with no signal; or applied.
        const PassResult result = cameraCapture.applySettings(batch);
        for (const auto &[type, value] : batch) {
            if (result.refusedTypes & unsigned(type)) {
                bool named = false;
                for (const ControlWrite &refused : result.refused) {
                    if (refused.type == type) {
                        emit settingRefused(type, value, int(refused.control));
                        named = true;
                    }
                }
                if (!named)
                    emit settingRefused(type, value, -1);
            } else if (!(result.waitingTypes & unsigned(type))) {
                emit settingApplied(type, value);
            }
        }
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
    // Valid indexes are 0 to 4; 1, for example, asks for 4000 x 3000.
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
    requestedWidth = w;
    requestedHeight = h;
    ++sizeRequestCount;
    cameraCapture.set(cv::CAP_PROP_FRAME_WIDTH, double(w));
    cameraCapture.set(cv::CAP_PROP_FRAME_HEIGHT, double(h));
    // The camera picks the nearest size it has: what counts is what it delivers.
    const QSize size = deliveredSize(QSize(w, h));
    width = size.width();
    height = size.height();
    emit resolutionChange(QString::number(size.width()) + "*" + QString::number(size.height()));
    if (size != QSize(w, h))
        emit resolutionDiffers(w, h, size.width(), size.height());
}

QSize Controller::deliveredSize(const QSize &asked)
{
    const double w = cameraCapture.get(cv::CAP_PROP_FRAME_WIDTH);
    const double h = cameraCapture.get(cv::CAP_PROP_FRAME_HEIGHT);
    // Checked before the casts, since converting NaN or a number too large for int is undefined; a
    // reported 0 falls back to the size asked for.
    const bool known = std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 && w <= 100000 && h <= 100000;
    return known ? QSize(int(w), int(h)) : asked;
}

void Controller::setFrameSize(const QSize &size)
{
    width = size.width();
    height = size.height();
}
