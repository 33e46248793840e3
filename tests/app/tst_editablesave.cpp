// Pictures saved with editable measurements: the unpainted picture with the
// page's measurement records at its end, read back as editable measurements;
// damaged records and files that are no picture.
#include "everyshape.h"
#include "app/zorvatplatform.h"
#include "measure/base.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "imaging/pictureio.h"
#include "page/showwidget.h"
#include "pagehelpers.h"
#include "testregistry.h"
#include "testwait.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {
// One measurement of every shape type, in a 1000x1000 picture.
QByteArray everyShape()
{
    // Each pair holds a shape type and its points. They become records in the form that
    // MainScene::fromJson() reads, all with the same text.
    const auto shapes = oneOfEveryShape();
    QJsonArray list;
    for (const auto &shape : shapes) {
        QJsonArray points;
        for (const QPointF &p : shape.second)
            points.append(QJsonObject{{"x", p.x()}, {"y", p.y()}});
        list.append(QJsonObject{{"type", shape.first}, {"point", points}, {"text", "pit 3"}});
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// Returns the page's measurement list as text, so that the state before and after a save or a
// restore can be compared in one step.
QStringList rows(ShowWidget *page)
{
    QStringList texts;
    for (int i = 0; i < list(page)->count(); ++i)
        texts << list(page)->item(i)->text();
    return texts;
}

ShowWidget *current(TestWindow &w)
{
    return qobject_cast<ShowWidget *>(tabs(&w)->currentWidget());
}

// The button's command as its click runs it, also while the button is disabled.
void press(QWidget *window, const char *button)
{
    emit child(window, button)->clicked();
}

// A file that holds the picture followed by the given bytes.
void writeWithTail(const QString &path, const QByteArray &tail)
{
    QString error;
    // The picture is written without records, so the given bytes are all that follows it.
    QVERIFY2(writePicture(grey({300, 200}), path, 100, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(tail), qint64(tail.size()));
}

// `count` records cycling through lines, circles and polygons in a 1000x700 picture.
QJsonArray manyRecords(int count)
{
    QJsonArray records;
    // Lines get 2 points, circles 3 and polygons 5. The pattern repeats after 1800 records,
    // because 1800 * 7 is a multiple of 900 and 1800 * 3 a multiple of 600. Longer lists therefore
    // contain equal records, and comparing them as sets would hide a lost one.
    for (int i = 0; i < count; ++i) {
        const int kind = i % 3;
        const int type = kind == 0 ? ShapeLine : kind == 1 ? ShapeCir : ShapePoly;
        const int n = kind == 0 ? 2 : kind == 1 ? 3 : 5;
        QJsonArray points;
        // Keeps x within 20 to 919 and y within 20 to 619, inside the picture. For i = 1 and p =
        // 2, x = 20 + (7 + 62) % 900 = 89 and y = 20 + (3 + 34) % 600 = 57.
        for (int p = 0; p < n; ++p)
            points.append(QJsonObject{{"x", 20 + (i * 7 + p * 31) % 900}, {"y", 20 + (i * 3 + p * 17) % 600}});
        records.append(QJsonObject{{"type", type}, {"point", points}});
    }
    return records;
}

// What makes a record the same measurement: its type and its points.
QStringList identities(const QJsonArray &records)
{
    QStringList ids;
    for (const QJsonValue &r : records) {
        QJsonObject o = r.toObject();
        // The records made by manyRecords() have no text, while stored ones may have one, so it is
        // left out of the comparison.
        o.remove("text");
        ids << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    return ids;
}

// QDataStream writes big-endian by default, so this gives 8 bytes: a, then b. The tests use it to
// forge the length and the magic number at the end of a file.
QByteArray bigEndian(qint32 a, qint32 b)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << a << b;
    return bytes;
}
}  // namespace

class TestEditableSave : public QObject
{
    Q_OBJECT
    WorkDir work;
    QString file(const QString &name) const { return work.filePath(name); }

private slots:
    void initTestCase() { registerCommonTypes(); }
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    void stillPageRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "kept.png";
        QTest::newRow("jpg") << "kept.jpg";
        QTest::newRow("bmp") << "kept.bmp";
        QTest::newRow("typed without suffix") << "kept";
    }
    void stillPageRoundTrip()
    {
        QFETCH(QString, name);
        TestWindow w;
        paintLinesRed(w);
        w.resize(1400, 900);
        w.show();
        auto *page = new ShowWidget(nullptr, false, tabs(&w));
        w.pageTabs()->add(page, QString());  // a captured picture, not yet saved
        page->setPixmap(QPixmap::fromImage(grey({1000, 1000})));
        page->measureScene()->fromJson(everyShape());
        w.refreshState();
        const QStringList before = rows(page);
        QCOMPARE(before.size(), 14);
        const QByteArray document = page->measureScene()->toJson();

        w.saveAnswers << file(name);
        w.saveFilterAnswers << 1;
        child(&w, "save")->click();
        const QString written = name.contains('.') ? file(name) : file(name + ".png");
        QVERIFY2(w.told.isEmpty(), qPrintable(w.told.join("; ")));
        QVERIFY(QFile::exists(written));
        // The page keeps its measurements and is saved.
        QCOMPARE(rows(page), before);
        QVERIFY(!page->isModified());
        QVERIFY(page->keepsMeasurements());
        QCOMPARE(tabs(&w)->tabText(0), written.mid(written.lastIndexOf('/') + 1));
        QVERIFY(!isNearRed(page->picture().toImage(), 60, 20));

        // Any program sees an ordinary, unpainted picture; ours the records.
        const QImage picture(written);
        QCOMPARE(picture.size(), QSize(1000, 1000));
        QVERIFY(!isNearRed(picture, 60, 20));
        QCOMPARE(readMeasurementTrailer(written), document);

        w.openAnswers << written;
        child(&w, "open")->click();
        ShowWidget *opened = current(w);
        QVERIFY(opened && opened != page);
        QTRY_VERIFY_WITH_TIMEOUT(opened->isArmed(), threadWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(rows(opened), before, threadWaitMs);
        QCOMPARE(opened->measureScene()->toJson(), document);
        QVERIFY(!opened->isModified());
        // Exportable like any other measurements.
        w.saveAnswers << file("list.csv");
        child(&w, "export_2")->click();
        // After the byte order mark, the calibration lines and the header row.
        const QStringList csv = QString::fromUtf8(readAll(file("list.csv")).mid(3)).split("\n");
        QVERIFY(csv.size() > 4 && csv.at(3).startsWith("No.,Type,Label") && csv.at(4).startsWith("1,Line,"));

        // Edited and saved again with Ctrl+S: still editable, never painted in.
        list(opened)->setCurrentRow(0);
        opened->delItem();
        QVERIFY(opened->isModified());
        child(&w, "save")->click();
        QVERIFY(!opened->isModified());
        QCOMPARE(rows(opened), before.mid(1));
        QCOMPARE(readMeasurementTrailer(written), opened->measureScene()->toJson());
        QVERIFY(!isNearRed(QImage(written), 300, 40));
    }

    // An opened plain picture, measured and saved with Ctrl+S: the file starts
    // with the very bytes it had, the records follow; reopened, the measurements
    // are editable again. Painting them in is an export to a new name.
    void openedPictureKeepsItsPixels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("jpg") << "photo.jpg";
        QTest::newRow("png") << "photo.png";
        QTest::newRow("bmp") << "photo.bmp";
    }
    void openedPictureKeepsItsPixels()
    {
        QFETCH(QString, name);
        // Noise, so that any new encoding of a JPEG would change its pixels.
        QImage original(320, 240, QImage::Format_RGB32);
        quint32 seed = 7;
        for (int y = 0; y < original.height(); ++y)
            for (int x = 0; x < original.width(); ++x) {
                seed = seed * 1103515245u + 12345u;
                original.setPixel(x, y, qRgb(seed >> 24, (seed >> 16) & 0xff, (seed >> 8) & 0xff));
            }
        QString error;
        QVERIFY2(writePicture(original, file(name), 90, &error), qPrintable(error));
        const QByteArray bytes = readAll(file(name));
        const QImage decoded(file(name));

        TestWindow w;
        paintLinesRed(w);
        w.resize(1400, 900);
        w.show();
        w.openAnswers << file(name);
        child(&w, "open")->click();
        ShowWidget *page = current(w);
        QVERIFY(page && page->hasOriginal());
        QTRY_VERIFY_WITH_TIMEOUT(page->isArmed(), threadWaitMs);
        page->measureScene()->fromJson(twoLines);
        page->setModified(true);
        w.refreshState();
        const QStringList measured = rows(page);
        QCOMPARE(measured.size(), 2);
        child(&w, "save")->click();
        QVERIFY2(w.told.isEmpty(), qPrintable(w.told.join("; ")));
        QVERIFY(w.fileDialogs.size() == 1);  // the open dialog only
        QVERIFY(!page->isModified());
        QCOMPARE(rows(page), measured);

        const QByteArray saved = readAll(file(name));
        QCOMPARE(saved.left(bytes.size()), bytes);
        QCOMPARE(readMeasurementTrailer(file(name)), page->measureScene()->toJson());
        QCOMPARE(QImage(file(name)), decoded);

        w.openAnswers << file(name);
        child(&w, "open")->click();
        ShowWidget *reopened = current(w);
        QVERIFY(reopened && reopened != page);
        QTRY_COMPARE_WITH_TIMEOUT(rows(reopened), measured, threadWaitMs);

        // The export proposes a new name beside the picture and leaves the page as it was.
        w.saveAnswers << file("annotated.png");
        child<QAction>(&w, "actionexportannotated")->trigger();
        QVERIFY(w.fileDialogs.last().contains(QFileInfo(name).completeBaseName() + "_标注.jpg"));
        QVERIFY(isNearRed(QImage(file("annotated.png")), 60, 10));
        QCOMPARE(rows(reopened), measured);
        QVERIFY(!reopened->isModified());
        QCOMPARE(readAll(file(name)), saved);
        // Its own file is no target.
        w.saveAnswers << file(name);
        child<QAction>(&w, "actionexportannotated")->trigger();
        QCOMPARE(w.told.size(), 1);
        QCOMPARE(readAll(file(name)), saved);
    }

    void defaultSaveStillPaints()
    {
        TestWindow w;
        paintLinesRed(w);
        w.resize(1400, 900);
        w.show();
        auto *page = new ShowWidget(nullptr, false, tabs(&w));
        w.pageTabs()->add(page, QString());
        page->setPixmap(QPixmap::fromImage(grey({400, 300})));
        page->measureScene()->fromJson(twoLines);
        w.saveAnswers << file("painted.png");
        child(&w, "save")->click();
        QVERIFY(isNearRed(QImage(file("painted.png")), 60, 10));
        QVERIFY(readMeasurementTrailer(file("painted.png")).isEmpty());
        QCOMPARE(list(page)->count(), 0);
        QVERIFY(!page->keepsMeasurements());
    }

    void liveSaveKeepsTheRecordsInFramePixels()
    {
        TestWindow w;
        paintLinesRed(w);
        w.resize(1600, 1000);
        w.show();
        ShowWidget *live = w.pageTabs()->openLive("Keltra_A");
        live->setFrameSize({1920, 1080});
        live->findChild<QWidget *>("widget")->setFixedSize(960, 800);
        live->layout()->activate();
        live->relayout();
        drawLine(live, QPointF(100, 100), QPointF(300, 100));  // display pixels, half size
        QCOMPARE(list(live)->count(), 1);

        w.saveAnswers << file("live");
        w.saveFilterAnswers << 1;
        press(&w, "save_2");
        QCOMPARE(live->pendingSave(), file("live.png"));
        live->cappix(grey({1920, 1080}));
        QVERIFY2(w.told.isEmpty(), qPrintable(w.told.join("; ")));
        QCOMPARE(QImage(file("live.png")).size(), QSize(1920, 1080));
        QVERIFY(!isNearRed(QImage(file("live.png")), 400, 200));  // not painted in
        QCOMPARE(list(live)->count(), 1);

        w.openAnswers << file("live.png");
        child(&w, "open")->click();
        ShowWidget *opened = current(w);
        QTRY_VERIFY_WITH_TIMEOUT(opened->isArmed(), threadWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(opened->measureScene()->itemList().size(), 1, threadWaitMs);
        Base *line = opened->measureScene()->itemList().first();
        // The same length in camera pixels.
        QCOMPARE(line->plainText(), live->measureScene()->itemList().first()->plainText());
        const QJsonArray records = QJsonDocument::fromJson(readMeasurementTrailer(file("live.png"))).array();
        const QJsonArray points = records.at(0).toObject().value("point").toArray();
        QCOMPARE(points.at(0).toObject().value("x").toDouble(), 200.0);
        QCOMPARE(points.at(1).toObject().value("x").toDouble(), 600.0);
    }

    // Delete (or Delete then Ctrl+Z) pressed while an opened file is still
    // restoring, then a line drawn and Ctrl+S: Delete takes the one shape it
    // acts on, Ctrl+Z brings it back to its place, the file keeps every other record.
    void keyDuringARestoreLosesNoRecord_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("slices");  // restore slices done when the key lands
        for (int slices : {0, 1, 2, 3, 4, 6, 9, 1000})
            QTest::addRow("Delete, Ctrl+Z after %d slices", slices) << "undo" << slices;
        for (int slices : {1, 3})
            QTest::addRow("Delete after %d slices", slices) << "delete" << slices;
    }
    void keyDuringARestoreLosesNoRecord()
    {
        QFETCH(QString, key);
        QFETCH(int, slices);
        const int count = 3000;
        const QJsonArray original = manyRecords(count);
        QString error;
        QVERIFY2(writePicture(grey({1000, 700}), file("many.png"), 100, &error, QByteArray(),
                              QJsonDocument(original).toJson(QJsonDocument::Compact)),
                 qPrintable(error));
        TestWindow w;
        w.resize(1400, 900);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));

        w.openAnswers << file("many.png");
        child(&w, "open")->click();
        ShowWidget *page = current(w);
        QVERIFY(page);
        MainScene *scene = page->measureScene();
        GraphicsView *view = page->graphicsView();
        view->setFocus();
        int done = 0;
        int removedAt = -2;  // index of the record the key took; -1: none
        bool pressed = false;
        bool undone = false;
        auto press = [&] {
            pressed = true;
            const int listed = list(page)->count();
            if (key == "undo") {
                list(page)->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
                QTest::keyClick(view->viewport(), Qt::Key_Delete);
                const bool deleted = list(page)->count() < listed;
                QTest::keyClick(view->viewport(), Qt::Key_Z, Qt::ControlModifier);
                undone = deleted && list(page)->count() == listed;
                removedAt = -1;
            } else {
                list(page)->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
                QTest::keyClick(view->viewport(), Qt::Key_Delete);
                removedAt = list(page)->count() < listed ? 0 : -1;
            }
        };
        // The key arrives as an event of its own, between two slices, or after
        // the restore when it took fewer slices; once either way.
        bool scheduled = false;
        auto schedule = [&] {
            if (!scheduled) {
                scheduled = true;
                QTimer::singleShot(0, page, press);
            }
        };
        connect(scene, &MainScene::restoreProgress, page, [&] {
            if (++done == slices)
                schedule();
        });
        connect(scene, &MainScene::restoreFinished, page, schedule);
        if (slices == 0) {
            scheduled = true;
            press();
        }
        QTRY_VERIFY_WITH_TIMEOUT(pressed, threadWaitMs);
        QVERIFY(removedAt != -2);
        if (slices > 0 && slices < 1000 && key == "undo")
            QVERIFY2(undone, "the deletion was undone");
        else if (slices > 0 && slices < 1000)
            QVERIFY2(removedAt >= 0, "the key found a shape to act on");
        if (removedAt >= 0)
            QVERIFY(page->isModified());
        drawLine(page, QPointF(5, 5), QPointF(95, 5));
        // The button's shortcut clicks it a moment later, as it shows the click.
        QTest::keyClick(view->viewport(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isModified(), threadWaitMs);
        QVERIFY2(w.told.isEmpty(), qPrintable(w.told.join("; ")));

        QStringList expected = identities(original);
        if (removedAt >= 0)
            expected.removeAt(removedAt);
        QStringList stored = identities(QJsonDocument::fromJson(readMeasurementTrailer(file("many.png"))).array());
        QCOMPARE(stored.size(), expected.size() + 1);
        // The line drawn is the one record the file did not have.
        const int line = stored.indexOf(R"({"point":[{"x":5,"y":5},{"x":95,"y":5}],"type":1})");
        QVERIFY(line >= 0);
        stored.removeAt(line);
        QCOMPARE(stored, expected);
        QCOMPARE(list(page)->count(), stored.size() + 1);
    }

    void damagedRecordsOpenWithoutMeasurements_data()
    {
        QTest::addColumn<QByteArray>("tail");
        const QByteArray good = measurementTrailer(twoLines);
        QTest::newRow("cut short") << good.left(good.size() - 3);
        QTest::newRow("length beyond the file") << bigEndian(0x7ffffff0, qint32(measurementTrailerMagic));
        QTest::newRow("negative length") << bigEndian(-20, qint32(measurementTrailerMagic));
        QByteArray prefix = good;
        prefix[2] = '\x7f';  // the array's own length disagrees
        QTest::newRow("inconsistent prefix") << prefix;
        QTest::newRow("records that are not json") << measurementTrailer("[{\"type\":1,\"point\":[{\"x\"");
        QTest::newRow("records with garbage") << measurementTrailer(QByteArray("\x00\xff\x01garbage", 10));
    }
    void damagedRecordsOpenWithoutMeasurements()
    {
        QFETCH(QByteArray, tail);
        for (const char *name : {"d.png", "d.jpg", "d.bmp"}) {
            writeWithTail(file(name), tail);
            TestWindow w;
            w.openAnswers << file(name);
            child(&w, "open")->click();
            ShowWidget *page = current(w);
            QVERIFY2(page, name);
            QTRY_VERIFY_WITH_TIMEOUT(page->isArmed(), threadWaitMs);
            QCOMPARE(page->picture().size(), QSize(300, 200));
            QCOMPARE(list(page)->count(), 0);
            QVERIFY(w.told.isEmpty());
        }
    }

    void fileThatIsNoPictureOpensNoPage_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("measurements of 18 December\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("png signature only") << QByteArray("\x89PNG\r\n\x1a\n", 8);
        // The records are well formed, but they do not make the file a picture.
        QTest::newRow("records without a picture") << measurementTrailer(twoLines);
    }
    void fileThatIsNoPictureOpensNoPage()
    {
        QFETCH(QByteArray, content);
        // The name ends in .png whatever the content is, so a refusal must come from the content
        // and not from the suffix.
        QFile f(file("notes.png"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing writes out the buffered bytes before the window reads the file.
        f.close();
        TestWindow w;
        w.openAnswers << file("notes.png");
        child(&w, "open")->click();
        QCOMPARE(tabs(&w)->count(), 0);
        QCOMPARE(w.told.size(), 1);
        // The message shows the path in the platform's own notation, so the expected text is
        // converted the same way.
        const QString head = "提醒|无法打开图片：" + QDir::toNativeSeparators(file("notes.png")) + "\n";
        QVERIFY2(w.told.first().startsWith(head), qPrintable(w.told.first()));
        QVERIFY(w.told.first().size() > head.size());  // with the reason
        // With no page opened, the status label must still show its disconnected text.
        QCOMPARE(child<QLabel>(&w, "statusLabel1")->text(), QString("断开连接"));
    }
};
ZORVAT_TEST(TestEditableSave)
#include "tst_editablesave.moc"
