// CPU the whole program uses while the simulated camera streams: builds the real
// main window, chooses "Keltra_Simulator" in the device list as a user would, lets
// it stream for a while and reads the process's and each thread's CPU time from
// /proc. Runs offscreen unless a display is given (e.g. under xvfb-run). With
// "--record" it measures twice: streaming, then recording that stream ("录像").
//
//   stream_cpu [seconds=20] [width=1920 height=1080] [--record [--mp4]]
#include "app/recordflow.h"
#include "app/zorvatplatform.h"
#include "camera/deviceinfowidget.h"
#include "camera/devicewidget.h"
#include "camera/mycamera.h"
#include "camera/videorecorder.h"
#include "common/types.h"
#include "measure/measuresettings.h"
#include "page/pagetabs.h"
#include "platform/capturebackend.h"
#include "platform/cameracapture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// The real window; its notices ("connected" and the like) are not waited on.
class BenchWindow : public ZorvatPlatform
{
protected:
    void information(const QString &, const QString &) override { }
};

// utime + stime in clock ticks from a /proc stat file, and the thread's name.
long long ticks(const QString &statFile, QString *name = nullptr)
{
    QFile f(statFile);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    const int open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return 0;
    if (name)
        *name = QString::fromUtf8(line.mid(open + 1, close - open - 1));
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Fields after the name: state is 0, utime 11, stime 12.
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0;
}

QMap<QString, long long> threadTicks()
{
    QMap<QString, long long> out;
    const QDir tasks("/proc/self/task");
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QString name;
        const long long t = ticks(tasks.filePath(tid + "/stat"), &name);
        out[name + " " + tid] = t;
    }
    return out;
}

// Runs the event loop for `ms` (it sleeps while there is nothing to do).
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seconds = args.size() > 1 ? args[1].toInt() : 20;
    const int width = args.size() > 3 ? args[2].toInt() : 1920;
    const int height = args.size() > 3 ? args[3].toInt() : 1080;

    // The program's INI files go to a folder of their own, not the user's.
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    app.setProperty("zorvatConfigFolder", workDir.path());
    registerCommonTypes();
    enableSimulatedCamera();
    BenchWindow window;
    window.showMaximized();

    auto *list = window.findChild<DeviceWidget *>();
    QElapsedTimer guard;
    guard.start();
    while ((!list || list->deviceRows().isEmpty()) && guard.elapsed() < 20000)
        wait(50);
    if (!list || list->deviceRows().isEmpty()) {
        std::fprintf(stderr, "the simulated camera was not listed\n");
        return 1;
    }
    list->deviceRows().first()->findChild<QRadioButton *>("radioButton")->click();
    if (width != 1920 || height != 1080) {
        // Through the property path, as the resolution box does.
        const int index = width == 4000 ? 1 : width == 3840 ? 2 : width == 1280 ? 3 : width == 640 ? 4 : 0;
        wait(1000);
        QMetaObject::invokeMethod(window.findChild<MyCamera *>("camera"), "setCameraInfo", Q_ARG(int, 128),
                                  Q_ARG(int, index));
    }
    wait(3000);  // settle: first frames, pools, caches

    const long long hz = sysconf(_SC_CLK_TCK);
    const QString guiThread = QStringLiteral("/proc/self/task/%1/stat").arg(getpid());
    // One measured stretch: the frame rate, the process, the GUI thread and the busiest threads.
    auto measure = [&](const char *what) {
        const long long delivered0 = cameraCapture.simulatedCamera()->framesDelivered();
        const long long before = ticks("/proc/self/stat"), guiBefore = ticks(guiThread);
        const QMap<QString, long long> threadsBefore = threadTicks();
        QElapsedTimer clock;
        clock.start();
        wait(seconds * 1000);
        const double elapsed = clock.elapsed() / 1000.0;
        const long long after = ticks("/proc/self/stat"), guiAfter = ticks(guiThread);
        const QMap<QString, long long> threadsAfter = threadTicks();
        const long long delivered = cameraCapture.simulatedCamera()->framesDelivered() - delivered0;

        std::printf("%s, %dx%d for %.1f s: %.1f frames/s, whole process %.1f %% of one core, GUI thread %.1f %%\n",
                    what, width, height, elapsed, delivered / elapsed, 100.0 * (after - before) / hz / elapsed,
                    100.0 * (guiAfter - guiBefore) / hz / elapsed);
        QList<QPair<double, QString>> rows;
        for (auto it = threadsAfter.begin(); it != threadsAfter.end(); ++it) {
            const double share = 100.0 * (it.value() - threadsBefore.value(it.key())) / hz / elapsed;
            rows.append({share, it.key()});
        }
        std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (int i = 0; i < rows.size() && i < 8; ++i)
            if (rows[i].first >= 0.5)
                std::printf("  %-28s %5.1f %%\n", qPrintable(rows[i].second), rows[i].first);
    };
    measure("streaming");
    if (!args.contains(QStringLiteral("--record")))
        return 0;

    auto *flow = window.findChild<RecordFlow *>();
    VideoRecorder *recorder = flow->videoRecorder();
    recorder->setWriterFactory(loadVideoWriterBackend({QStringLiteral(ZORVAT_BACKEND_DIR)}).make);
    window.findChild<PageTabs *>("pageTabs")->measureSettings()->setDrawProperty(QuickSavePath, workDir.path());
    if (args.contains(QStringLiteral("--mp4")))
        window.findChild<QComboBox *>("recordFormat")->setCurrentIndex(1);
    window.findChild<QPushButton *>("recordButton")->click();
    wait(1000);  // the writer's first frames
    const quint64 written0 = recorder->framesWritten(), dropped0 = recorder->framesDropped();
    measure("recording");
    const quint64 written = recorder->framesWritten() - written0, dropped = recorder->framesDropped() - dropped0;
    std::printf("  %llu frames written, %llu dropped, %.1f MB/s\n", written, dropped,
                recorder->bytesWritten() / 1048576.0 / (recorder->elapsedMs() / 1000.0));
    window.findChild<QPushButton *>("recordButton")->click();
    while (recorder->isActive())
        wait(50);
    return 0;
}
