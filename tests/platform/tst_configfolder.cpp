// Configuration files live in the user's configuration folder; files an older
// version left in the working folder are moved there once.
#include "platform/defaultdirs.h"
#include "testregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), qint64(text.size()));
}

QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

class TestConfigFolder : public QObject
{
    Q_OBJECT
    QTemporaryDir started;  // the folder the program was started from
    QTemporaryDir home;     // stands in for ~/.config/zorvat
    QString before;
    QVariant override;

private slots:
    void init()
    {
        QVERIFY(started.isValid() && home.isValid());
        before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(started.path()));
        override = qApp->property("zorvatConfigFolder");
        qApp->setProperty("zorvatConfigFolder", home.filePath("zorvat"));
    }
    void cleanup()
    {
        qApp->setProperty("zorvatConfigFolder", override);
        QDir::setCurrent(before);
        for (const QString &name : QDir(started.path()).entryList(QDir::Files))
            QFile::remove(started.filePath(name));
        QDir(home.filePath("zorvat")).removeRecursively();
    }

    void userFolderWithoutOverride()
    {
        qApp->setProperty("zorvatConfigFolder", QVariant());
        const QString folder = configFolder();
        QCOMPARE(folder, QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/");
        QVERIFY(!folder.startsWith(QDir::currentPath()));
    }

    void filesGoToTheConfigurationFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("config") << "config.ini";
        QTest::newRow("calibrations") << "calibration.ini";
        QTest::newRow("crosshair") << "corss.ini";
    }
    void filesGoToTheConfigurationFolder()
    {
        QFETCH(QString, name);
        const QString path = configFilePath(name);
        QCOMPARE(path, home.filePath("zorvat") + "/" + name);
        QVERIFY(QDir(home.filePath("zorvat")).exists());  // made, ready for the first write
        QVERIFY(!QFile::exists(started.filePath(name)));
    }

    // A file left where the program was started is read once more, from its new place.
    void oldFileIsMovedOnce()
    {
        writeText(started.filePath("config.ini"), "[base]\nshowAllCameras=true\n");
        const QString path = configFilePath("config.ini");
        QCOMPARE(readText(path), QByteArray("[base]\nshowAllCameras=true\n"));
        QVERIFY(!QFile::exists(started.filePath("config.ini")));
        // One that turns up later does not replace what the folder holds.
        writeText(started.filePath("config.ini"), "[base]\nshowAllCameras=false\n");
        QCOMPARE(readText(configFilePath("config.ini")), QByteArray("[base]\nshowAllCameras=true\n"));
    }
};

ZORVAT_TEST(TestConfigFolder)
#include "tst_configfolder.moc"
