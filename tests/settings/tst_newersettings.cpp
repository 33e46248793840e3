// Settings kept beside the drawing defaults: the scale bar's style and the
// pictures opened lately. A damaged file reads as a first run.
#include "settings/settingsstore.h"
#include "testregistry.h"
#include "workdir.h"

#include <QFile>
#include <QtTest>

// The tests expect to start with no stored settings, so init enters the work directory before each
// one and cleanup leaves it, even after a failed check.
class TestNewerSettings : public QObject
{
    Q_OBJECT
    WorkDir work;

    // Writes the settings file byte for byte, past the store's own writers, so that damaged values
    // can be fed to the reader.
    void writeRaw(const QByteArray &content)
    {
        QFile f(settingsFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private slots:
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    void scaleBarStyleIsKept()
    {
        ScaleBarStyle none = readScaleBarStyle();
        QVERIFY(!none.shown);
        QCOMPARE(none.corner, Qt::BottomRightCorner);
        QCOMPARE(none.color, QColor(Qt::white));
        // An unrelated key goes in first, to show further down that storing the style leaves it
        // alone.
        QVERIFY(writeDrawSetting(LineWidth, 2));
        ScaleBarStyle style;
        style.shown = true;
        style.corner = Qt::TopLeftCorner;
        style.color = QColor(10, 200, 30);
        QVERIFY(writeScaleBarStyle(style));
        const ScaleBarStyle back = readScaleBarStyle();
        QVERIFY(back.shown);
        QCOMPARE(back.corner, Qt::TopLeftCorner);
        QCOMPARE(back.color, QColor(10, 200, 30));
        QCOMPARE(readDrawSettings().value(LineWidth).toInt(), 2);  // the other keys stay
    }

    void damagedScaleBarValuesReadAsDefaults_data()
    {
        QTest::addColumn<QByteArray>("draw");
        QTest::newRow("words") << QByteArray("ScaleBar=maybe\nScaleBarCorner=left\nScaleBarColor=blurple\n");
        // 2 is neither 0 nor 1, and 7 lies above the highest Qt::Corner value, 3.
        QTest::newRow("out of range") << QByteArray("ScaleBar=2\nScaleBarCorner=7\nScaleBarColor=#00000000\n");
        // The other two keys are absent here, so they must fall back to their defaults as well.
        QTest::newRow("negative corner") << QByteArray("ScaleBarCorner=-1\n");
        QTest::newRow("variant that is no colour") << QByteArray("ScaleBarColor=@Variant(\\0\\0\\0\\x7f\\0)\n");
    }
    void damagedScaleBarValuesReadAsDefaults()
    {
        QFETCH(QByteArray, draw);
        writeRaw("[draw]\n" + draw);
        const ScaleBarStyle style = readScaleBarStyle();
        QVERIFY(!style.shown);
        QCOMPARE(style.corner, Qt::BottomRightCorner);
        QCOMPARE(style.color, QColor(Qt::white));
    }

    void recentFilesKeepTheirNamesAndTen()
    {
        QCOMPARE(readRecentFiles(), QStringList());
        QStringList files;
        // Twelve names exceed the limit, so the cut shows. Comma, quote, semicolon, hash, equals
        // and at sign can all carry meaning in an INI file and must come back unchanged.
        for (int i = 0; i < 12; ++i)
            files << QString("/data/样品 %1, \"a\" ;#=@x.png").arg(i);
        QVERIFY(writeRecentFiles(files));
        QCOMPARE(readRecentFiles(), files.mid(0, maxRecentFiles));
        // Two entries after a longer list: any left over from the first write would show up.
        QVERIFY(writeRecentFiles(files.mid(3, 2)));
        QCOMPARE(readRecentFiles(), files.mid(3, 2));  // the whole list is replaced
    }
};
ZORVAT_TEST(TestNewerSettings)
#include "tst_newersettings.moc"
