// Restoring the measurements stored in a picture into a shown page of 1920x1080:
// the time until the last record is in the list and the page has painted them,
// and the longest stretch the window could not react (one restore slice, the
// step before the first one, or the first paint of the restored shapes).
#include "measure/mainscene.h"
#include "measure/graphicsview.h"
#include "page/showwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPaintEvent>
#include <QPixmap>
#include <QTimer>
#include <benchmark/benchmark.h>

// The first paint of a widget once `armed`, and how long it took. (It stops
// there; restoreInWindow below counts every paint after the restore.)
class PaintWatch : public QObject
{
    Q_OBJECT
public:
    explicit PaintWatch(QWidget *w) : widget(w) { w->installEventFilter(this); }
    bool armed = false;
    bool done = false;
    double paintMs = 0;

signals:
    void painted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != widget || event->type() != QEvent::Paint || !armed || done)
            return false;
        // Paints it here, so that the time is the paint's own.
        QElapsedTimer clock;
        clock.start();
        widget->removeEventFilter(this);
        QCoreApplication::sendEvent(widget, event);
        paintMs = clock.nsecsElapsed() / 1e6;
        done = true;
        emit painted();
        return true;
    }

private:
    QWidget *widget;
};

namespace {
// Lines, circles and polygons in turn, spread over the picture.
QByteArray document(int count)
{
    QJsonArray records;
    for (int i = 0; i < count; ++i) {
        const int kind = i % 3;
        const int type = kind == 0 ? ShapeLine : kind == 1 ? ShapeCir : ShapePoly;
        const int n = kind == 0 ? 2 : kind == 1 ? 3 : 5;
        QJsonArray points;
        for (int p = 0; p < n; ++p)
            points.append(QJsonObject{{"x", 20 + (i * 7 + p * 31) % 1880}, {"y", 20 + (i * 3 + p * 17) % 1040}});
        records.append(QJsonObject{{"type", type}, {"point", points}});
    }
    return QJsonDocument(records).toJson(QJsonDocument::Compact);
}

void restore(benchmark::State &state)
{
    const QByteArray doc = document(int(state.range(0)));
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    double longestMs = 0;
    double paintMs = 0;
    double firstPaintMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto *pagePtr = new ShowWidget(nullptr, false);
        ShowWidget &page = *pagePtr;
        page.setPixmap(QPixmap::fromImage(picture));
        page.resize(1600, 900);
        page.show();
        QApplication::processEvents();
        MainScene *scene = page.measureScene();
        state.ResumeTiming();
        QEventLoop loop;
        // Done once the restore has ended and the view has painted after that.
        PaintWatch watch(page.graphicsView()->viewport());
        QObject::connect(scene, &MainScene::restoreFinished, [&] { watch.armed = true; });
        QObject::connect(&watch, &PaintWatch::painted, &loop, &QEventLoop::quit);
        // The gap between two turns of the event loop is how long the window stood still.
        QElapsedTimer gap;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestMs = qMax(longestMs, gap.nsecsElapsed() / 1e6);
            gap.restart();
        });
        gap.start();
        scene->fromJson(doc);
        longestMs = qMax(longestMs, gap.nsecsElapsed() / 1e6);
        gap.restart();
        tick.start();
        if (!watch.done)
            loop.exec();
        tick.stop();
        longestMs = qMax(longestMs, gap.nsecsElapsed() / 1e6);
        state.PauseTiming();
        firstPaintMs = watch.paintMs;
        // One more full repaint of the restored page, as any later one costs
        // (once a paint in bands has shown them all).
        while (page.graphicsView()->paintingInParts())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        QElapsedTimer paint;
        paint.start();
        page.graphicsView()->viewport()->repaint();
        paintMs = paint.nsecsElapsed() / 1e6;
        if (scene->itemList().size() != int(state.range(0)))
            state.SkipWithError("not every record was restored");
        delete pagePtr;
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longestMs;
    state.counters["first_paint_ms"] = firstPaintMs;
    state.counters["repaint_ms"] = paintMs;
}
BENCHMARK(restore)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every paint of the view from the end of the restore until the window has
// been quiet for a second: how many there are, the longest, how many views'
// worth of pixels their regions cover (a paint in n bands: the first covers
// the view, the picture everywhere and the first band's items, each later one
// its band: 2 - 1/n), and the longest stretch the window could not react from
// the start of the restore on (the paints included). Meant for a real window
// (run under Xvfb with QT_QPA_PLATFORM=xcb); offscreen it counts the same paints.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *w) : widget(w) { w->installEventFilter(this); }
    bool armed = false;
    int paints = 0;
    double paintedPixels = 0;  // summed over the paints' regions
    double longestPaintMs = 0;
    QElapsedTimer sinceLast;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != widget || event->type() != QEvent::Paint || !armed || inside)
            return false;
        QElapsedTimer clock;
        clock.start();
        inside = true;
        QCoreApplication::sendEvent(widget, event);
        inside = false;
        longestPaintMs = qMax(longestPaintMs, clock.nsecsElapsed() / 1e6);
        ++paints;
        for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
            paintedPixels += double(r.width()) * r.height();
        sinceLast.restart();
        return true;
    }

private:
    QWidget *widget;
    bool inside = false;
};

void restoreInWindow(benchmark::State &state)
{
    const QByteArray doc = document(int(state.range(0)));
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    double longestMs = 0, longestPaintMs = 0, viewsPainted = 0, repaintMs = 0;
    int paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto *page = new ShowWidget(nullptr, false);
        page->setPixmap(QPixmap::fromImage(picture));
        page->resize(1600, 900);
        page->show();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        MainScene *scene = page->measureScene();
        state.ResumeTiming();
        PaintCounter counter(page->graphicsView()->viewport());
        QObject::connect(scene, &MainScene::restoreFinished, [&] {
            counter.armed = true;
            counter.sinceLast.start();
        });
        QElapsedTimer gap;
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestMs = qMax(longestMs, gap.nsecsElapsed() / 1e6);
            gap.restart();
            if (counter.armed && counter.sinceLast.elapsed() > 1000)
                loop.quit();
        });
        gap.start();
        scene->fromJson(doc);
        longestMs = qMax(longestMs, gap.nsecsElapsed() / 1e6);
        gap.restart();
        tick.start();
        loop.exec();
        tick.stop();
        state.PauseTiming();
        paints = counter.paints;
        longestPaintMs = counter.longestPaintMs;
        const QSize view = page->graphicsView()->viewport()->size();
        viewsPainted = counter.paintedPixels / (double(view.width()) * view.height());
        // A full repaint of the shown shapes, as a later zoom or scroll costs.
        QElapsedTimer paint;
        paint.start();
        page->graphicsView()->viewport()->repaint();
        repaintMs = paint.nsecsElapsed() / 1e6;
        if (scene->itemList().size() != int(state.range(0)))
            state.SkipWithError("not every record was restored");
        delete page;
        state.ResumeTiming();
    }
    state.counters["paints_after"] = paints;
    state.counters["views_painted"] = viewsPainted;
    state.counters["repaint_ms"] = repaintMs;
    state.counters["longest_paint_ms"] = longestPaintMs;
    state.counters["longest_gap_ms"] = longestMs;
}
BENCHMARK(restoreInWindow)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

#include "bench_restore.moc"
