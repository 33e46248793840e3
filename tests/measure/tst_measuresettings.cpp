// One set of measurement settings read by several scenes.
#include "measure/measuresettings.h"
#include "measurefixture.h"
#include "testregistry.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <memory>

class TestMeasureSettings : public QObject
{
    Q_OBJECT
private slots:
    // Every scene that reads the settings follows each change; none keeps a copy.
    void scenesFollowSharedSettings()
    {
        MeasureSettings settings;
        MainScene a, b;
        for (MainScene *s : {&a, &b}) {
            s->setSceneRect(0, 0, 500, 500);
            s->setSettings(&settings);
        }
        a.fromJson(recordDocument(ShapeLine, {{0, 0}, {30, 40}}));
        b.fromJson(recordDocument(ShapeLine, {{0, 0}, {60, 80}}));
        QCOMPARE(a.itemList().size(), 1);
        QCOMPARE(b.itemList().size(), 1);
        Base *la = a.itemList().first();
        Base *lb = b.itemList().first();
        QSignalSpy updatedA(&a, &MainScene::itemUpdate);
        settings.setCalibration(2.0);
        settings.setUnit(UnitMicrometre);
        QVERIFY(updatedA.count() >= 2);
        QCOMPARE(la->plainText(), QStringLiteral("Len = 100um"));
        QCOMPARE(lb->plainText(), QStringLiteral("Len = 200um"));
        settings.setTool(ShapeRing);
        QCOMPARE(a.currentDrawType(), int(ShapeRing));
        QCOMPARE(b.currentDrawType(), int(ShapeRing));
        settings.setDrawProperty(LineWidth, 3);
        QCOMPARE(a.drawProperties().value(LineWidth), QVariant(3));
        // Writing through one scene is writing the settings.
        a.settings()->setUnit(UnitMillimetre);
        QCOMPARE(settings.unit(), int(UnitMillimetre));
        QCOMPARE(b.currentUnit(), int(UnitMillimetre));
        QCOMPARE(lb->plainText(), QStringLiteral("Len = 0.2mm"));
    }

    // The scale holds at the width it was taken at; each scene turns it into
    // its own picture's.
    void scaleAtEachPictureWidth_data()
    {
        QTest::addColumn<int>("calibrationWidth");
        QTest::addColumn<int>("pictureWidth");
        QTest::addColumn<double>("expected");
        QTest::newRow("same width") << 1920 << 1920 << 5.0;
        QTest::newRow("narrower picture") << 1920 << 400 << 5.0 * 1920 / 400;
        QTest::newRow("wider picture") << 1920 << 4000 << 5.0 * 1920 / 4000;
        QTest::newRow("width not known") << 0 << 400 << 5.0;
        QTest::newRow("no picture yet") << 1920 << 0 << 5.0;
    }
    void scaleAtEachPictureWidth()
    {
        QFETCH(int, calibrationWidth);
        QFETCH(int, pictureWidth);
        QFETCH(double, expected);
        MeasureSettings settings;
        MainScene scene;
        scene.setSettings(&settings);
        scene.setPictureSize(QSize(pictureWidth, 0));
        settings.setCalibration(5.0, calibrationWidth, QStringLiteral("A1"));
        QCOMPARE(scene.calibration(), expected);
        QCOMPARE(settings.calibrationName(), QStringLiteral("A1"));
        // A new picture width alone gives the page its new scale.
        scene.setPictureSize(QSize(calibrationWidth, 0));
        QCOMPARE(scene.calibration(), 5.0);
    }

    // A calibration holds at the size it was made at and at sizes of the same
    // aspect ratio, by width; at another ratio results are in pixels and the
    // scene says the calibration was refused. Without one, pixels too.
    void scaleAtEachPictureSize_data()
    {
        QTest::addColumn<QSize>("made");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("calibrated");
        QTest::addColumn<double>("expected");  // 0: pixels
        QTest::newRow("same size") << QSize(1920, 1080) << QSize(1920, 1080) << true << 5.0;
        QTest::newRow("720p") << QSize(1920, 1080) << QSize(1280, 720) << true << 7.5;
        QTest::newRow("2160p") << QSize(1920, 1080) << QSize(3840, 2160) << true << 2.5;
        QTest::newRow("4000x3000") << QSize(1920, 1080) << QSize(4000, 3000) << true << 0.0;
        QTest::newRow("640x480") << QSize(1920, 1080) << QSize(640, 480) << true << 0.0;
        QTest::newRow("made at 4:3, 16:9 picture") << QSize(640, 480) << QSize(1920, 1080) << true << 0.0;
        QTest::newRow("made at 4:3, 4:3 picture") << QSize(640, 480) << QSize(4000, 3000) << true << 0.8;
        QTest::newRow("height not known") << QSize(1920, 0) << QSize(4000, 3000) << true << 2.4;
        QTest::newRow("no calibration") << QSize(1920, 1080) << QSize(1920, 1080) << false << 0.0;
    }
    void scaleAtEachPictureSize()
    {
        QFETCH(QSize, made);
        QFETCH(QSize, picture);
        QFETCH(bool, calibrated);
        QFETCH(double, expected);
        MeasureSettings settings;
        MainScene scene;
        scene.setSettings(&settings);
        scene.setSceneRect(0, 0, 500, 500);
        scene.setPictureSize(picture);
        settings.setUnit(UnitMicrometre);
        if (calibrated)
            settings.setCalibration(5.0, made.width(), QStringLiteral("E"), made.height());
        scene.fromJson(recordDocument(ShapeLine, {{0, 0}, {30, 40}}));
        QCOMPARE(scene.itemList().size(), 1);
        const QString text = scene.itemList().first()->plainText();
        if (expected > 0) {
            QCOMPARE(scene.currentUnit(), int(UnitMicrometre));
            QCOMPARE(scene.calibration(), expected);
            QCOMPARE(text, QString("Len = %1um").arg(50 * expected));
        } else {
            QCOMPARE(scene.currentUnit(), int(UnitPixel));
            QCOMPARE(text, QStringLiteral("Len = 50px"));
        }
        QCOMPARE(scene.calibrationRefused(), calibrated && expected == 0);
        // Taking the calibration away gives pixels, never 1 um per pixel.
        settings.clearCalibration();
        QCOMPARE(scene.itemList().first()->plainText(), QStringLiteral("Len = 50px"));
        QVERIFY(!scene.calibrationRefused());
    }

    // A scene given other settings measures with them from then on, and the
    // ones it left no longer reach it.
    void sceneMovesToOtherSettings()
    {
        MeasureSettings first, second;
        first.setUnit(UnitMicrometre);
        first.setCalibration(2.0);
        second.setUnit(UnitPixel);
        second.setTool(ShapeCir);
        SceneView sv;
        sv.scene.setSettings(&first);
        sv.draw(ShapeLine, {{100, 100}, {130, 140}});
        Base *line = sv.scene.itemList().first();
        QCOMPARE(line->plainText(), QStringLiteral("Len = 100um"));
        QSignalSpy progress(&sv.scene, &MainScene::drawProgress);
        sv.scene.setSettings(&second);
        QCOMPARE(line->plainText(), QStringLiteral("Len = 50px"));
        QCOMPARE(sv.scene.currentDrawType(), int(ShapeCir));
        QCOMPARE(progress.count(), 1);
        first.setUnit(UnitMillimetre);
        QCOMPARE(line->plainText(), QStringLiteral("Len = 50px"));
    }

    // Settings that go before the scene leave it measuring with its own.
    void settingsGoneFirst()
    {
        MainScene scene;
        auto settings = std::make_unique<MeasureSettings>();
        scene.setSettings(settings.get());
        settings->setUnit(UnitMil);
        settings.reset();
        QCOMPARE(scene.currentUnit(), int(UnitPixel));
        scene.settings()->setCalibration(1.0);
        scene.settings()->setUnit(UnitMicrometre);
        QCOMPARE(scene.currentUnit(), int(UnitMicrometre));
    }

    // Stored values reach readers only within the ranges the dialogs offer.
    void keepsValuesInRange()
    {
        MeasureSettings settings;
        QSignalSpy changed(&settings, &MeasureSettings::drawPropertyChanged);
        settings.setDrawProperty(LineDistance1, std::nan(""));
        QCOMPARE(changed.count(), 1);
        QVERIFY(std::isfinite(changed.first().at(1).toDouble()));
        QCOMPARE(settings.drawProperty(LineDistance1), changed.first().at(1).value<QVariant>());
    }
};
ZORVAT_TEST(TestMeasureSettings)
#include "tst_measuresettings.moc"
