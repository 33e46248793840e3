#pragma once
// Rebuilds a page's measurements from a measurement document: a small
// document's first slice at once, the rest (and all of a large one) in short
// slices from the event loop, so that a picture with thousands of records keeps
// the window responsive.
#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

class MainScene;
class QJsonValue;

class RecordRestore : public QObject
{
    Q_OBJECT
public:
    explicit RecordRestore(MainScene *scene);

    // Bounds on a measurement document. No shape takes more than 10 points; a page
    // holds far fewer measurements than this in practice.
    static constexpr int maxRecords = 10000;
    static constexpr int maxPoints = 64;
    static constexpr int maxDocumentBytes = 16 * 1024 * 1024;
    // A label dragged further than this from its shape is not taken from a file.
    static constexpr double maxLabelOffset = 100000;
    // Longest stretch one slice keeps the window busy.
    static constexpr int sliceMs = 30;
    // Documents up to this size start restoring at once, larger ones from the loop.
    static constexpr int immediateBytes = 64 * 1024;
    // Up to this many items (shapes, handles and labels) the view paints once
    // after a restore; more come in bands of at most the second number, one band
    // a turn of the loop. Either paints in about 40 ms on a loaded machine.
    static constexpr int onePaintItems = 20000;
    static constexpr int itemsPerPaintPart = 14000;

    // Drops what was pending and starts on `data`.
    void start(const QByteArray &data);
    bool isActive() const { return active; }
    bool isApplying() const { return applying; }
    void cancel();
    // The remaining records now, without returning to the event loop.
    void finish();

signals:
    void progress();
    void finished();
    void refused(const QString &reason);

private:
    struct Record {
        int type = 0;
        QList<QPointF> points;
        QString text;
        QPointF labelOffset;
    };
    void slice();
    // Applies pending records for at most `budgetMs` (all of them when negative).
    void applyRecords(int budgetMs);
    void endReporting();
    void take(const QJsonValue &value);
    void end();
    void setViewsPainting(bool on);
    void apply(const Record &record);

    MainScene *scene;
    bool active = false;
    bool applying = false;
    // The document (until parsed), its records and the next one.
    QByteArray pendingData;
    QJsonArray pendingArray;
    int pendingIndex = 0;
    int restoredCount = 0;
    int refusedCount = 0;
};
