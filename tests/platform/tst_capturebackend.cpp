#include "platform/cameracapture.h"
#include "platform/capturebackend.h"
#include "platform/simulatedcamera.h"
#include "testregistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Whether a shared object whose path contains `name` is mapped into this process.
bool mapped(const QByteArray &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(name);
}

const QString missingNode = QStringLiteral("/dev/zorvat-no-such-video-node");
}  // namespace

class TestCaptureBackend : public QObject
{
    Q_OBJECT
private slots:
    // First: the loads below would map the capture library.
    void simulatedCameraNeedsNoBackend()
    {
        CameraCapture capture;
        capture.setSimulatedCamera(std::make_shared<SimulatedCamera>());
        QVERIFY(capture.prepare(SimulatedCamera::devicePath()));
        QVERIFY(capture.open(0, SimulatedCamera::devicePath()));
        cv::Mat frame;
        QVERIFY(capture.read(frame));
        capture.release();
        QVERIFY(capture.openError().isEmpty());
        QVERIFY(!mapped("libopencv_videoio"));
        QVERIFY(!mapped(captureBackendName().toUtf8()));
    }

    void moduleOpensNoMissingDevice()
    {
        const CaptureBackend backend = loadCaptureBackend({QStringLiteral(ZORVAT_BACKEND_DIR)});
        QVERIFY2(backend.device, qPrintable(backend.error));
        QVERIFY(backend.error.isEmpty());
        QVERIFY(!backend.device->open(0, missingNode));
        QVERIFY(!backend.device->isOpened());
        cv::Mat frame(4, 4, CV_8UC3);
        QVERIFY(!backend.device->read(frame));
        QVERIFY(frame.empty());
        QCOMPARE(backend.device->get(3), 0.0);
        backend.device->release();
    }

    void unusableModuleIsReported_data()
    {
        QTest::addColumn<QByteArray>("content");  // of the module file; null: none
        QTest::newRow("absent") << QByteArray();
        QTest::newRow("not a library") << QByteArray("not an ELF file\n");
        // An interrupted copy: mapping it whole would kill the program at the
        // first page past its end (SIGBUS).
        QFile module(QStringLiteral(ZORVAT_BACKEND_FILE));
        if (module.open(QIODevice::ReadOnly)) {
            const QByteArray whole = module.readAll();
            // (its debugging sections, past what is loaded, may well be missing)
            QTest::newRow("cut inside its code") << whole.left(24 * 1024);
            QTest::newRow("cut after its program headers") << whole.left(4096);
            QTest::newRow("cut inside its program headers") << whole.left(100);
        }
    }
    // Every symbol is bound when the module loads: a missing one is a load
    // failure with a reason, not the end of the program at its first call.
    void moduleWithAnUnresolvedSymbolIsReported()
    {
        const CaptureBackend backend = loadCaptureBackend({QStringLiteral(ZORVAT_UNRESOLVED_BACKEND_DIR)});
        QVERIFY(!backend.device);
        QVERIFY2(backend.error.contains(QStringLiteral("zorvat_function_nobody_defines")), qPrintable(backend.error));

        CameraCapture capture;
        capture.setBackendFolders({QStringLiteral(ZORVAT_UNRESOLVED_BACKEND_DIR)});
        QVERIFY(!capture.open(0, missingNode));
        QVERIFY(capture.openError().startsWith(QStringLiteral("无法加载相机后端：")));
    }

    void unusableModuleIsReported()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (!content.isNull()) {
            QFile file(dir.filePath(QStringLiteral("lib%1.so").arg(captureBackendName())));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), qint64(content.size()));
            file.close();
        }
        const CaptureBackend backend = loadCaptureBackend({dir.path()});
        QVERIFY(!backend.device);
        QVERIFY(!backend.error.isEmpty());

        // The process-wide camera: the open fails, with a reason for the user.
        CameraCapture capture;
        capture.setBackendFolders({dir.path()});
        QVERIFY(!capture.prepare(missingNode));
        QVERIFY(!capture.open(0, missingNode));
        QVERIFY(capture.openError().startsWith(QStringLiteral("无法加载相机后端：")));
        QVERIFY(!capture.isOpened());
        cv::Mat frame;
        QVERIFY(!capture.read(frame));
        capture.release();

        // The simulated camera still opens, and the reason is gone.
        capture.setSimulatedCamera(std::make_shared<SimulatedCamera>());
        QVERIFY(capture.open(0, SimulatedCamera::devicePath()));
        QVERIFY(capture.openError().isEmpty());
        capture.release();
    }
};

ZORVAT_TEST(TestCaptureBackend)
#include "tst_capturebackend.moc"
