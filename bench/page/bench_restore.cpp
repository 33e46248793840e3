// Restoring the measurements stored in a picture into a shown page of 1920x1080:
// the time until the last record is in the list, and the longest stretch the
// window could not react (one restore slice, or the step before the first one).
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
#include <QPixmap>
#include <QTimer>
#include <benchmark/benchmark.h>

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
        QObject::connect(scene, &MainScene::restoreFinished, &loop, &QEventLoop::quit);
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
        if (scene->isRestoring())
            loop.exec();
        tick.stop();
        state.PauseTiming();
        // One full repaint of the restored page, for comparison with the steps above.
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
    state.counters["repaint_ms"] = paintMs;
}
BENCHMARK(restore)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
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
