// Writes the seed corpus of the fuzz targets with the program's own writers:
//   fuzz_make_seeds <tests/fuzz/corpus>
#include "calibration/calibrationstore.h"
#include "fuzztarget.h"
#include "measure/crossstore.h"
#include "measure/mainscene.h"
#include "imaging/pictureio.h"
#include "settings/settingsstore.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>

namespace {
// Absolute path of the corpus directory. main sets it before the first call of put.
QString root;

// Writes one seed to <root>/<target>/<name>, creating the folder if needed and replacing an older
// file. A failure, including a short write, is reported on stderr and the remaining seeds are
// still written.
void put(const QString &target, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(root + "/" + target);
    QFile f(root + "/" + target + "/" + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
}

// An unreadable file gives an empty array, just as an empty file does.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One shape of `type` through the scene's own reader and writer.
QByteArray sceneDocument(const QByteArray &records)
{
    MainScene scene;
    scene.setSceneRect(0, 0, 640, 480);
    scene.fromJson(records);
    // The restore proceeds in slices from the event loop. Calling toJson before it is inactive
    // could save just the shapes restored so far.
    while (scene.recordRestore()->isActive())
        QCoreApplication::processEvents();
    return scene.toJson();
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    // Has to come before fuzz::setUp(), which changes the working directory to a temporary folder:
    // a relative argument would then point there instead of to the caller's directory.
    root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    fuzz::setUp();

    // Raw document per seed file. These texts are input for sceneDocument; what reaches the corpus
    // is the scene's own output for them.
    const struct {
        const char *name;
        const char *records;
    } shapes[] = {
        {"line", R"([{"type":1,"point":[{"x":10,"y":20},{"x":110,"y":20}]}])"},
        {"hline-vline",
         R"([{"type":2,"point":[{"x":5,"y":5},{"x":50,"y":9}]},{"type":3,"point":[{"x":7,"y":7},{"x":9,"y":70}]}])"},
        {"par-ver",
         R"([{"type":4,"point":[{"x":10,"y":10},{"x":90,"y":10},{"x":40,"y":60}]},{"type":5,"point":[{"x":10,"y":10},{"x":90,"y":30},{"x":40,"y":60}]}])"},
        {"ang", R"([{"type":6,"point":[{"x":10,"y":10},{"x":90,"y":10},{"x":10,"y":10},{"x":40,"y":80}]}])"},
        {"rect-arc",
         R"([{"type":7,"point":[{"x":10,"y":10},{"x":90,"y":50}]},{"type":8,"point":[{"x":10,"y":50},{"x":50,"y":10},{"x":90,"y":50}]}])"},
        {"cir-ring",
         R"([{"type":9,"point":[{"x":100,"y":50},{"x":150,"y":100},{"x":100,"y":150}]},{"type":10,"point":[{"x":200,"y":50},{"x":250,"y":100},{"x":200,"y":150}]}])"},
        {"poly", R"([{"type":11,"point":[{"x":10,"y":10},{"x":90,"y":10},{"x":90,"y":90},{"x":10,"y":90}]}])"},
        {"lcir-tcir",
         R"([{"type":12,"point":[{"x":10,"y":10},{"x":90,"y":10},{"x":50,"y":50},{"x":60,"y":60}]},{"type":14,"point":[{"x":100,"y":50},{"x":150,"y":100},{"x":100,"y":150},{"x":300,"y":50},{"x":350,"y":100},{"x":300,"y":150}]}])"},
        {"ltext", R"([{"type":15,"point":[{"x":30,"y":30},{"x":80,"y":60}],"text":"标注 a,b"}])"},
    };
    QByteArray all = "[";
    for (const auto &s : shapes) {
        const QByteArray doc = sceneDocument(s.records);
        put("records", QString::fromLatin1(s.name) + ".json", doc);
        // More than the opening bracket means that a document has already been added, so a comma
        // is due.
        if (all.size() > 1)
            all += ',';
        // Each document is a JSON array, and cutting its first and last character leaves the bare
        // records: "[{a},{b}]" becomes "{a},{b}". This relies on toJson putting nothing outside
        // the brackets.
        all += doc.mid(1, doc.size() - 2);
    }
    all += "]";
    put("records", "all.json", all);

    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));
    for (const char *format : {"png", "jpg", "bmp"}) {
        // A scratch file in the temporary working folder; the corpus gets its bytes through put.
        const QString path = QDir::current().filePath(QStringLiteral("seed.") + format);
        QString error;
        // Both variants use the same path, so this file must be read back before the second
        // writePicture call. The second passes no document, and that is the difference between the
        // two seeds.
        writePicture(picture, path, 90, &error, QByteArray(), sceneDocument(shapes[0].records));
        put("picture", QStringLiteral("with-trailer.") + format, fileBytes(path));
        writePicture(picture, path, 90, &error);
        put("picture", QStringLiteral("plain.") + format, fileBytes(path));
    }

    // Start without a file, so the seed holds nothing but the three entries below.
    QFile::remove(calibrationFilePath());
    writeCalibrations({{"A1", 100, "mm", 5}, {"B", 2, "mil", 0.254}, {"C", 500, "um", 2.5}});
    put("calibration", "three.ini", fileBytes(calibrationFilePath()));
    // Written over the file with three entries, without removing it first: the seed is what the
    // writer leaves when given an empty list.
    writeCalibrations({});
    put("calibration", "empty.ini", fileBytes(calibrationFilePath()));

    // The settings are written one by one into the same file, so leftovers have to go first and
    // the seed is read after the last write.
    QFile::remove("config.ini");
    writeDrawSetting(PointWidth, 2);
    writeDrawSetting(PointColor, QColor(255, 0, 0));
    writeDrawSetting(LineWidth, 3);
    // A half-transparent colour, so one seed value carries an alpha other than 255.
    writeDrawSetting(LineColor, QColor(0, 255, 0, 128));
    writeDrawSetting(TextSize, 16);
    writeDrawSetting(TextColor, QColor(Qt::yellow));
    writeDrawSetting(Antialiasing, true);
    // Non-ASCII characters, a comma and a space in one value, which INI text has to quote or
    // escape to get back unchanged.
    writeDrawSetting(QuickSavePath, QString::fromUtf8("D:/图片, 快存"));
    writeDrawSetting(DrawCrossWidth, 1);
    writeDrawSetting(DrawCrossColor, QColor(Qt::blue));
    writeDrawSetting(RingDistance1, 2.5);
    writeDrawSetting(RingDistance2, 10.0);
    writeDrawSetting(LineDistance1, 0.5);
    writeDrawSetting(LineDistance2, 1e-3);
    writeFilePath(QStringLiteral("/home/user/pictures/"));
    put("config", "all.ini", fileBytes("config.ini"));

    CrossLineRecord line;
    line.direct = 2;
    line.width = 2;
    line.color = QColor(10, 200, 30);
    line.pos = QPointF(0, 120.5);
    line.visible = true;
    // The copy keeps width and colour; direction, position, lock and visibility are then changed,
    // so the two records cover both states of each flag. The fractions .5 and .25 are exact in
    // binary.
    CrossLineRecord locked = line;
    locked.direct = 1;
    locked.pos = QPointF(333.25, 0);
    locked.lock = true;
    locked.visible = false;
    writeCrossLines({line, locked});
    put("corss", "two.ini", fileBytes(crossFilePath()));
    return 0;
}
