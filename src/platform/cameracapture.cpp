/*
 * Forwards camera calls to the device chosen at the last open. open() picks that device under
 * `lock` and stores it as `active`; the forwarding calls fetch it through current() and then use
 * it with `lock` released, so a slow device never holds up access to the pointers. The shared
 * pointer they hold keeps a device alive even if another open replaces it meanwhile. Without an
 * active device they return a neutral or failing result.
 */
#include "platform/cameracapture.h"

#include <QCoreApplication>

#include <vector>

CameraCapture cameraCapture;
QMutex captureMutex;

// Only a snapshot: the answer may change as soon as `lock` is released, which is why open()
// chooses again.
bool CameraCapture::needsBackend(const QString &path) const
{
    std::lock_guard<std::mutex> guard(lock);
    return !installed && !(simulated && path == SimulatedCamera::devicePath());
}

std::shared_ptr<CaptureDevice> CameraCapture::backend(QString *error)
{
    // Held through the whole load. A second caller waits here, then finds `real` set and returns
    // it without loading again. `lock` is taken inside it, and that order has to stay.
    std::lock_guard<std::mutex> loading(loadLock);
    QStringList folders;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (real)
            return real;
        folders = backendFolders;
    }
    // Slow (a few hundred libraries): outside `lock`, so nobody waits on it for a
    // read-back or an is-open check.
    CaptureBackend loaded = folders.isEmpty() ? loadCaptureBackend() : loadCaptureBackend(folders);
    // A failed load leaves `real` empty, so the next open that needs the backend tries again.
    if (!loaded.device) {
        if (error)
            *error = QCoreApplication::translate("CameraCapture", "无法加载相机后端：%1").arg(loaded.error);
        return nullptr;
    }
    // Kept to the very end: the process-wide object is destroyed after the
    // module's own statics, so the device's code must not run then.
    static auto *keep = new std::vector<std::shared_ptr<CaptureDevice>>;
    std::lock_guard<std::mutex> guard(lock);
    // Copied before the move below empties loaded.device. The vector is never deleted, so this
    // reference keeps the device from being destroyed at exit.
    keep->push_back(loaded.device);
    real = std::move(loaded.device);
    return real;
}

bool CameraCapture::prepare(const QString &path)
{
    // The error text is dropped here; open() tries the load again and records it.
    return !needsBackend(path) || backend(nullptr);
}

bool CameraCapture::open(int index, const QString &path)
{
    std::shared_ptr<CaptureDevice> device;
    QString error;
    // Has to come before `lock` is taken, because backend() locks it too and std::mutex is not
    // recursive. After a successful prepare() this returns the loaded device at once.
    if (needsBackend(path))
        device = backend(&error);
    std::shared_ptr<CaptureDevice> previous;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Chosen again under the lock: a test may have installed a device meanwhile.
        if (installed)
            device = installed;
        else if (simulated && path == SimulatedCamera::devicePath())
            device = simulated;
        // A device that was reached but then refuses to open leaves this text empty.
        lastOpenError = device ? QString() : error;
        previous = active;
        // Also stored when null: after a failed load the camera counts as closed instead of
        // staying with the previous device.
        active = device;
    }
    // Like cv::VideoCapture::open: whatever was open before is released first.
    if (previous && previous->isOpened())
        previous->release();
    return device && device->open(index, path);
}

QString CameraCapture::openError() const
{
    std::lock_guard<std::mutex> guard(lock);
    return lastOpenError;
}

void CameraCapture::setBackendFolders(const QStringList &folders)
{
    std::lock_guard<std::mutex> guard(lock);
    backendFolders = folders;
}

std::shared_ptr<CaptureDevice> CameraCapture::current() const
{
    std::lock_guard<std::mutex> guard(lock);
    return active;
}

bool CameraCapture::isOpened() const
{
    auto device = current();
    return device && device->isOpened();
}

bool CameraCapture::waitForFrame(int timeoutMs)
{
    auto device = current();
    // With no device there is nothing to wait for; the caller goes on at once and read() reports
    // that there is no frame.
    return !device || device->waitForFrame(timeoutMs);
}

bool CameraCapture::read(cv::Mat &frame)
{
    auto device = current();
    if (!device) {
        // Emptied so that the caller cannot take an earlier picture for a new one.
        frame.release();
        return false;
    }
    return device->read(frame);
}

bool CameraCapture::set(int property, double value)
{
    auto device = current();
    return device && device->set(property, value);
}

double CameraCapture::get(int property) const
{
    auto device = current();
    return device ? device->get(property) : 0;
}

PassResult CameraCapture::applySettings(const SettingPairs &pairs)
{
    if (auto device = current())
        return device->applySettings(pairs);
    PassResult none;
    // Types are bits, so the refusals add up: pairs for TypeRed and TypeGain give TypeRed |
    // TypeGain.
    for (const auto &pair : pairs)
        none.refusedTypes |= unsigned(pair.first);
    return none;
}

void CameraCapture::refreshControls()
{
    if (auto device = current())
        device->refreshControls();
}

CameraControlSet CameraCapture::controls() const
{
    auto device = current();
    return device ? device->controls() : CameraControlSet{};
}

bool CameraCapture::readControl(CameraControl control, int &value) const
{
    auto device = current();
    return device && device->readControl(control, value);
}

void CameraCapture::finishFrame(cv::Mat &frame) const
{
    if (auto device = current())
        device->finishFrame(frame);
}

void CameraCapture::release()
{
    if (auto device = current())
        device->release();
}

void CameraCapture::setSimulatedCamera(std::shared_ptr<SimulatedCamera> camera)
{
    // Takes effect at the next open; a simulator that is already active stays in use until then.
    std::lock_guard<std::mutex> guard(lock);
    simulated = std::move(camera);
}

std::shared_ptr<SimulatedCamera> CameraCapture::simulatedCamera() const
{
    std::lock_guard<std::mutex> guard(lock);
    return simulated;
}

void CameraCapture::setDevice(std::shared_ptr<CaptureDevice> device)
{
    std::lock_guard<std::mutex> guard(lock);
    installed = std::move(device);
}

void enableSimulatedCamera()
{
    // An existing simulator is kept, together with the options set on it.
    if (!cameraCapture.simulatedCamera())
        cameraCapture.setSimulatedCamera(std::make_shared<SimulatedCamera>());
}

bool configureCameraFromArguments(const QStringList &arguments)
{
    // A microscope focused by hand: the wheel turns its knob, or a hand sweeps it.
    const bool knob = arguments.contains(QStringLiteral("--hand-focus"));
    // Whole arguments are compared, so "--hand-focus=sweep" does not also set `knob`. Either form
    // switches the simulator on by itself, and the sweep wins if both are given.
    const bool sweep = arguments.contains(QStringLiteral("--hand-focus=sweep"));
    if (!arguments.contains(QStringLiteral("--simulated-camera")) && !knob && !sweep)
        return false;
    enableSimulatedCamera();
    // A lens that breathes, to see the focus series register its frames.
    if (arguments.contains(QStringLiteral("--breathing-lens")))
        cameraCapture.simulatedCamera()->setBreathing(true);
    if (knob || sweep)
        cameraCapture.simulatedCamera()->setHandFocus(sweep ? SimulatedCamera::HandFocus::Sweep
                                                            : SimulatedCamera::HandFocus::Knob);
    return true;
}
