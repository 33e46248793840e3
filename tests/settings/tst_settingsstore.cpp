/*
 * Checks which config.ini keys the settings store uses for drawing, path and debug values, and
 * what it returns when a value is missing, empty or in an unusual form. A test puts the file in
 * place as raw bytes, through QSettings or through the store's own writers, and then reads it
 * back, in several tests by a different route than it was written. The store finds config.ini
 * through the current directory, so each test runs between work.enter() and work.leave().
 */
#include "settings/settingsstore.h"
#include "platform/defaultdirs.h"
#include "testregistry.h"
#include "workdir.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

class TestSettingsStore : public QObject
{
    Q_OBJECT

    WorkDir work;

    void writeRaw(const QByteArray &content)
    {
        QFile f("config.ini");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private slots:
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    void missingFileGivesDefaults()
    {
        const DrawProperties map = readDrawSettings();
        QCOMPARE(map.size(), DrawPropertyCount);
        for (int i = 0; i < DrawPropertyCount; ++i) {
            // QuickSavePath is the one property with a default of its own; the others report unset
            // as an invalid QVariant.
            if (i == QuickSavePath)
                continue;
            QVERIFY2(!map.value(DrawProperty(i)).isValid(), qPrintable(drawSettingKey(DrawProperty(i))));
        }
        QCOMPARE(map.value(QuickSavePath).toString(), platformDefaultDir("D:/"));
        QVERIFY(!readIsDebug());
        QCOMPARE(readFilePath(), QString());
        QVERIFY2(!QFile::exists("config.ini"), "reading must not create the file");
    }

    // A key present without a value counts as missing. LineWidth shows that the fallback is for
    // that key alone.
    void emptyQuickSavePathFallsBack()
    {
        writeRaw("[draw]\nQuickSavePath=\nLineWidth=3\n");
        const DrawProperties map = readDrawSettings();
        QCOMPARE(map.value(QuickSavePath).toString(), platformDefaultDir("D:/"));
        QCOMPARE(map.value(LineWidth).toInt(), 3);
    }

    void storedQuickSavePathIsKept()
    {
        writeDrawSetting(QuickSavePath, QStringLiteral("E:/shots"));
        QCOMPARE(readDrawSettings().value(QuickSavePath).toString(), QStringLiteral("E:/shots"));
    }

    // The rows describe a case-sensitive search for "true": istrue and true1 contain it, True and
    // 1 don't. The key counts only in the base group.
    void isDebugIsSubstringTest_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("[base]\nisDebug=true\n") << true;
        QTest::newRow("istrue") << QByteArray("[base]\nisDebug=istrue\n") << true;
        QTest::newRow("true1") << QByteArray("[base]\nisDebug=true1\n") << true;
        QTest::newRow("True") << QByteArray("[base]\nisDebug=True\n") << false;
        QTest::newRow("1") << QByteArray("[base]\nisDebug=1\n") << false;
        QTest::newRow("missing") << QByteArray("[base]\nfilePath=/tmp/\n") << false;
        QTest::newRow("other group") << QByteArray("[draw]\nisDebug=true\n") << false;
    }
    void isDebugIsSubstringTest()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, expected);
        writeRaw(content);
        QCOMPARE(readIsDebug(), expected);
    }

    void singleKeyWriteLeavesOthers()
    {
        writeRaw("[draw]\nLineWidth=4\nTextSize=12\n[base]\nisDebug=true\nfilePath=/pics/\n");
        writeDrawSetting(PointWidth, 7);
        QSettings raw("config.ini", QSettings::IniFormat);
        QCOMPARE(raw.value("draw/PointWidth").toInt(), 7);
        QCOMPARE(raw.value("draw/LineWidth").toInt(), 4);
        QCOMPARE(raw.value("draw/TextSize").toInt(), 12);
        QCOMPARE(raw.value("base/isDebug").toString(), QStringLiteral("true"));
        QCOMPARE(raw.value("base/filePath").toString(), QStringLiteral("/pics/"));
        // Four keys were there and PointWidth makes five; a lost or stray key would change the
        // count.
        QCOMPARE(raw.allKeys().size(), 5);
    }

    // The indexes lie outside the enum, one on each side. With no file at the start, its absence
    // also rules out an empty file or a key without a name.
    void outOfRangePropertyWritesNothing()
    {
        writeDrawSetting(DrawProperty(14), 1);
        writeDrawSetting(DrawProperty(-1), 1);
        QVERIFY(!QFile::exists("config.ini"));
    }

    // The four writes go to the same file one after another, so the first value also has to
    // survive three later writes. LineColor is not written and stays unset.
    void valuesRoundTripByType()
    {
        writeDrawSetting(PointColor, QColor(10, 20, 30));
        writeDrawSetting(Antialiasing, true);
        writeDrawSetting(RingDistance1, 2.5);
        writeDrawSetting(DrawCrossWidth, 2);
        const DrawProperties map = readDrawSettings();
        QCOMPARE(map.value(PointColor).value<QColor>(), QColor(10, 20, 30));
        QCOMPARE(map.value(Antialiasing).toBool(), true);
        QCOMPARE(map.value(RingDistance1).toDouble(), 2.5);
        QCOMPARE(map.value(DrawCrossWidth).toInt(), 2);
        QVERIFY(!map.value(LineColor).isValid());
    }

    // Colours as other tools store them with QSettings: any of QColor's models
    // reads back as the same colour; one that cannot be seen reads as unset.
    void storedColoursOfEveryModel_data()
    {
        QTest::addColumn<QColor>("stored");
        QTest::addColumn<QColor>("read");
        const QColor green(0, 255, 0);
        QTest::newRow("rgb") << QColor(10, 20, 30) << QColor(10, 20, 30);
        QTest::newRow("hsv") << QColor::fromHsv(120, 255, 255) << green;
        // Lightness 128 is just over half of 255, so this isn't pure green and the expected value
        // is taken from Qt's own conversion.
        QTest::newRow("hsl") << QColor::fromHsl(120, 255, 128) << QColor::fromHsl(120, 255, 128).toRgb();
        QTest::newRow("cmyk") << QColor::fromCmyk(255, 0, 255, 0) << green;
        QTest::newRow("extended rgb") << QColor::fromRgbF(0, 1, 0).toExtendedRgb() << green;
        QTest::newRow("half transparent") << QColor(10, 20, 30, 128) << QColor(10, 20, 30, 128);
        // An alpha of 0 hides the colour whatever its channels hold; the invalid QColor() stands
        // for "reads as unset". Alpha 128 in the row above is kept.
        QTest::newRow("fully transparent") << QColor(10, 20, 30, 0) << QColor();
        QTest::newRow("transparent hsv") << QColor::fromHsv(120, 255, 255, 0) << QColor();
    }
    void storedColoursOfEveryModel()
    {
        QFETCH(QColor, stored);
        QFETCH(QColor, read);
        {
            QSettings settings("./config.ini", QSettings::IniFormat);
            settings.setValue("draw/PointColor", stored);
            settings.setValue("draw/DrawCrossColor", stored);
        }
        const DrawProperties map = readDrawSettings();
        for (DrawProperty key : {PointColor, DrawCrossColor}) {
            if (!read.isValid()) {
                QVERIFY(!map.value(key).isValid());
                continue;
            }
            // QColor's equality compares the model too, so color equals color.toRgb() only if it
            // is already plain RGB. The channels are then compared as 8-bit values through rgba(),
            // because converting between models can leave small differences in QColor's finer
            // 16-bit ones.
            const QColor color = map.value(key).value<QColor>();
            // Stored as plain RGB, whatever model the file used.
            QCOMPARE(color, color.toRgb());
            QCOMPARE(color.rgba(), read.rgba());
        }
    }

    void filePathRoundTrip()
    {
        writeFilePath(QStringLiteral("/home/u/pics/"));
        QCOMPARE(readFilePath(), QStringLiteral("/home/u/pics/"));
        QSettings raw("config.ini", QSettings::IniFormat);
        QCOMPARE(raw.value("base/filePath").toString(), QStringLiteral("/home/u/pics/"));
    }
};
ZORVAT_TEST(TestSettingsStore)
#include "tst_settingsstore.moc"
