/*
 * Checks how a drawn length becomes a scale and how calibration records get through
 * calibration.ini. Some tests write with writeCalibrations and read back with readCalibrations;
 * others put raw text in the file, so that the reader meets entries the writer was not asked for.
 * The rule behind those is that a bad or absent entry is dropped on its own while its neighbours
 * keep their order. The same maxCalibrations bounds both reading and writing, and a write that
 * fails has to leave the earlier file readable.
 */
#include "calibration/calibrationstore.h"
#include "calibrationfixture.h"
#include "testregistry.h"
#include "smalldisk.h"
#include "workdir.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>
#include <cmath>
#include <limits>

class TestCalibrationStore : public QObject
{
    Q_OBJECT
    WorkDir work;

private slots:
    // missingFileIsEmpty reads before it writes anything, so the directory entered here must not
    // hold a calibration.ini yet.
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    void scale_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("real");
        // The scale is in micrometres per pixel whatever the unit: 1 mm is 1000 um, and 1000 / 200
        // = 5. In the next case 2 mil are 50.8 um, and 50.8 / 200 = 0.254.
        QTest::newRow("1 mm over 200 px") << 1.0 << 200.0 << int(UnitMillimetre) << 5.0;
        QTest::newRow("2 mil over 200 px") << 2.0 << 200.0 << int(UnitMil) << 0.254;
        QTest::newRow("500 um over 200 px") << 500.0 << 200.0 << int(UnitMicrometre) << 2.5;
        // UnitPixel has no unit text, as unitTexts checks, so there is nothing to convert by and
        // the scale stays 0.
        QTest::newRow("unknown unit stays unset") << 1.0 << 200.0 << int(UnitPixel) << 0.0;
    }
    void scale()
    {
        QFETCH(double, length);
        QFETCH(double, pixels);
        QFETCH(int, unit);
        QFETCH(double, real);
        // QCOMPARE allows doubles a small relative difference, so 0.254 need not match to the last
        // bit.
        QCOMPARE(calibrationScale(length, pixels, calibrationUnitText(unit)), real);
    }

    void usablePixelLength_data()
    {
        QTest::addColumn<double>("pixels");
        QTest::addColumn<bool>("usable");
        QTest::newRow("positive") << 200.0 << true;
        // There is no lower limit besides zero itself.
        QTest::newRow("tiny") << 1e-9 << true;
        QTest::newRow("zero") << 0.0 << false;
        QTest::newRow("negative") << -3.0 << false;
        // Infinity is greater than zero, so a comparison with zero alone would let it through.
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << false;
    }
    void usablePixelLength()
    {
        QFETCH(double, pixels);
        QFETCH(bool, usable);
        QCOMPARE(isUsablePixelLength(pixels), usable);
    }

    void livePageLengthCountsCameraPixels()
    {
        // 150 pixels on a page 960 wide that shows a 1920 wide image cover 150 * 1920 / 960 = 300
        // camera pixels.
        QCOMPARE(cameraPixelLength(150, 1920, 960), 300.0);
        // A page width of zero may give any length that is refused afterwards; the exact value is
        // left open.
        QVERIFY(!isUsablePixelLength(cameraPixelLength(150, 1920, 0)));
    }

    void unitTexts()
    {
        QCOMPARE(calibrationUnitText(UnitMillimetre), QStringLiteral("mm"));
        QCOMPARE(calibrationUnitText(UnitMicrometre), QStringLiteral("um"));
        QCOMPARE(calibrationUnitText(UnitMil), QStringLiteral("mil"));
        QCOMPARE(calibrationUnitText(UnitPixel), QString());
        // Case matters: "MM" is not taken for "mm" and gives UnitNone.
        QCOMPARE(calibrationUnitCode(QStringLiteral("MM")), int(UnitNone));
    }

    void missingFileIsEmpty()
    {
        QVERIFY(readCalibrations().isEmpty());
        QVERIFY(!QFile::exists("calibration.ini"));
    }

    void roundTripKeepsOrderAndLayout()
    {
        const QList<CalibrationRecord> list{record("A", 1, UnitMillimetre, 5), record("B", 2, UnitMil, 0.254),
                                            record("C", 500, UnitMicrometre, 2.5)};
        // Numbers go through text on their way to the file, so the loop below compares each field
        // and not just the names.
        writeCalibrations(list);
        const QList<CalibrationRecord> back = readCalibrations();
        QCOMPARE(back.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(back[i].name, list[i].name);
            QCOMPARE(back[i].length, list[i].length);
            QCOMPARE(back[i].unit, list[i].unit);
            QCOMPARE(back[i].real, list[i].real);
        }
        // Reads the file without readCalibrations to pin its layout, which writer and reader could
        // otherwise change together unnoticed. Entries count from 1, so list[1] is found under
        // calibrate/2, and the unit is stored as text.
        QSettings raw("calibration.ini", QSettings::IniFormat);
        QCOMPARE(raw.value("calibrate/size").toInt(), 3);
        QCOMPARE(raw.value("calibrate/2/name").toString(), QStringLiteral("B"));
        QCOMPARE(raw.value("calibrate/2/unit").toString(), QStringLiteral("mil"));
    }

    // Reading has to stop at the new size of 1, so that B from the first write does not return as
    // a second record.
    void shorterListIgnoresStaleEntries()
    {
        writeCalibrations({record("A", 1, UnitMillimetre, 5), record("B", 2, UnitMil, 0.254)});
        writeCalibrations({record("C", 3, UnitMicrometre, 1.5)});
        const QList<CalibrationRecord> back = readCalibrations();
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0].name, QStringLiteral("C"));
    }

    void nonFiniteRecordsAreSkipped()
    {
        QFile f("calibration.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Text such as inf and nan converts to a double without an error, so checking the
        // conversion alone is not enough. Entry 1 has the bad value in its scale, entry 3 in its
        // length. In an INI file QSettings separates nested keys with a backslash, hence 1\name
        // for calibrate/1/name.
        f.write("[calibrate]\n"
                "1\\name=bad\n1\\length=1\n1\\unit=mm\n1\\real=inf\n"
                "2\\name=ok\n2\\length=1\n2\\unit=mm\n2\\real=5\n"
                "3\\name=nan\n3\\length=nan\n3\\unit=mm\n3\\real=5\n"
                "size=3\n");
        // Closing flushes the text, so the reader, which opens the file by name, finds it
        // complete.
        f.close();
        const QList<CalibrationRecord> back = readCalibrations();
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0].name, QStringLiteral("ok"));
        QCOMPARE(back[0].real, 5.0);
    }

    void hugeSizeReadsOnlyPresentEntries()
    {
        QFile f("calibration.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The size claims 10000 entries, but just 1 and 3 exist. The gap at 2 must neither end the
        // reading nor yield a record.
        f.write("[calibrate]\n1\\name=A\n1\\length=1\n1\\unit=mm\n1\\real=5\n"
                "3\\name=C\n3\\length=2\n3\\unit=um\n3\\real=0.5\nsize=10000\n");
        f.close();
        const QList<CalibrationRecord> back = readCalibrations();
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0].name, QStringLiteral("A"));
        QCOMPARE(back[1].name, QStringLiteral("C"));
    }

    void invalidRecordsAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("record");
        // The test puts "2\" in front of each text, so the first key is written bare and the later
        // ones carry the prefix themselves.
        QTest::newRow("empty name") << QByteArray("name=\n2\\length=1\n2\\unit=mm\n2\\real=5");
        QTest::newRow("no name") << QByteArray("length=1\n2\\unit=mm\n2\\real=5");
        QTest::newRow("negative length") << QByteArray("name=N\n2\\length=-500\n2\\unit=um\n2\\real=5");
        QTest::newRow("zero length") << QByteArray("name=N\n2\\length=0\n2\\unit=um\n2\\real=5");
        // 1e9 is a proper number, but the dialog's upper limit is 100000.
        QTest::newRow("length above the dialog's") << QByteArray("name=N\n2\\length=1e9\n2\\unit=um\n2\\real=5");
        QTest::newRow("negative scale") << QByteArray("name=N\n2\\length=1\n2\\unit=um\n2\\real=-5");
        QTest::newRow("zero scale") << QByteArray("name=N\n2\\length=1\n2\\unit=um\n2\\real=0");
        QTest::newRow("unknown unit") << QByteArray("name=N\n2\\length=1\n2\\unit=km\n2\\real=5");
        QTest::newRow("length not a number") << QByteArray("name=N\n2\\length=ten\n2\\unit=um\n2\\real=5");
        // QSettings turns an @Variant(...) value into a stored QVariant instead of plain text, so
        // a name may arrive as something other than a string.
        QTest::newRow("name a variant") << QByteArray(
            "name=@Variant(\\0\\0\\0\\n\\xff\\xff\\xff\\xf0)\n2\\length=1\n2\\unit=um\n2\\real=5");
    }
    void invalidRecordsAreSkipped()
    {
        QFETCH(QByteArray, record);
        QFile f("calibration.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Valid entries on both sides show that the bad one neither stops the reading nor shifts
        // the entry after it.
        f.write("[calibrate]\n1\\name=A\n1\\length=1\n1\\unit=mm\n1\\real=5\n2\\" + record
                + "\n3\\name=C\n3\\length=2\n3\\unit=um\n3\\real=0.5\nsize=3\n");
        f.close();
        const QList<CalibrationRecord> back = readCalibrations();
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0].name, QStringLiteral("A"));
        QCOMPARE(back[1].name, QStringLiteral("C"));
    }

    void countIsBounded()
    {
        QByteArray content("[calibrate]\n");
        // Each entry has its own number as length, so the last length read shows that the cut
        // falls right after entry maxCalibrations.
        const int present = maxCalibrations + 50;
        for (int i = 1; i <= present; ++i) {
            const QByteArray n = QByteArray::number(i);
            content += n + "\\name=N\n" + n + "\\length=" + n + "\n" + n + "\\unit=um\n" + n + "\\real=1\n";
        }
        content += "size=" + QByteArray::number(present) + "\n";
        QFile f("calibration.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        const QList<CalibrationRecord> back = readCalibrations();
        QCOMPARE(back.size(), maxCalibrations);
        QCOMPARE(back.first().length, 1.0);
        QCOMPARE(back.last().length, double(maxCalibrations));
        QString error;
        // back is full already, and repeating its first record makes it one too long. The reader
        // silently stops at the limit, but the writer has to refuse and say why.
        QVERIFY(!writeCalibrations(back + back.mid(0, 1), &error));
        QVERIFY(!error.isEmpty());
    }

    // Three records are stored, then four no longer fit. The failed write must not cost the three
    // that were there.
    void fullDiskKeepsEveryStoredCalibration()
    {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        QVERIFY(QDir::setCurrent(disk.path()));
        const QList<CalibrationRecord> three{record("A", 1, UnitMillimetre, 5), record("B", 2, UnitMil, 0.254),
                                             record("C", 500, UnitMicrometre, 2.5)};
        QVERIFY(writeCalibrations(three));
        // Comes after the first write, which needs the room, and before the second, which must not
        // find any.
        QVERIFY(disk.fill());
        QList<CalibrationRecord> four = three;
        four.append(record("D", 7, UnitMicrometre, 0.7));
        QString error;
        QVERIFY(!writeCalibrations(four, &error));
        QVERIFY2(error.contains("space", Qt::CaseInsensitive), qPrintable(error));
        QCOMPARE(readCalibrations().size(), 3);
        QVERIFY(QDir::setCurrent(work.path()));
    }
};
ZORVAT_TEST(TestCalibrationStore)
#include "tst_calibrationstore.moc"
