// A page with 500 finished measurements of mixed types on a 1920x1080 picture:
// the cost of one handle drag step and of repainting the whole view.
#include "../support/benchshapes.h"
#include "measure/base.h"
#include "measure/graphicspoint.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "measure/measuresettings.h"
#include "page/showlabel.h"
#include "page/resultswindow.h"
#include "page/showwidget.h"
#include "page/videowidget.h"

#include <QApplication>
#include <QLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <string>

namespace {

const int kShapes = 500;
const QSize kSize(1920, 1080);
// --bsp-index: the scenes keep Qt's BSP tree of their items, as they did before
// they walked the items instead, so that both can be compared on one machine.
bool bspIndex = false;

// A page of the program with its measurement list, refreshed on itemUpdate.
struct Page {
    ShowWidget widget;
    MainScene &scene;
    GraphicsView &view;
    QListWidget &list;
    int rowUpdates = 0;

    explicit Page(bool live = false, int shapes = kShapes)
        : widget(nullptr, live),
          scene(*widget.measureScene()),
          view(*widget.graphicsView()),
          list(*widget.findChild<QListWidget *>("listWidget"))
    {
        if (bspIndex)
            scene.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
        widget.findChild<QWidget *>("widget")->setFixedSize(kSize);
        widget.resize(kSize.width() + 300, kSize.height());
        widget.measureScene()->settings()->setCalibration(1.0);
        widget.measureScene()->settings()->setUnit(4);
        widget.measureScene()->settings()->setDrawProperty(LineColor, QColor(Qt::green));
        widget.measureScene()->settings()->setDrawProperty(LineWidth, 2);
        widget.measureScene()->settings()->setDrawProperty(PointColor, QColor(Qt::red));
        widget.measureScene()->settings()->setDrawProperty(TextColor, QColor(Qt::yellow));
        widget.measureScene()->settings()->setDrawProperty(TextSize, 16);
        QObject::connect(&scene, &MainScene::itemUpdate, &list, [this](Base *) { ++rowUpdates; });
        if (live) {
            widget.setFrameSize(kSize);
        } else {
            QPixmap picture(kSize);
            picture.fill(Qt::darkGray);
            widget.setPixmap(picture);
        }
        widget.show();
        widget.layout()->activate();
        widget.relayout();
        fill(shapes);
        widget.measureScene()->settings()->setTool(0);
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    }

    QPoint at(const QPointF &p) const { return view.mapFromScene(p); }
    void mouse(QEvent::Type type, const QPointF &p, Qt::MouseButtons held)
    {
        QMouseEvent e(type, at(p), view.viewport()->mapToGlobal(at(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &e);
    }
    void click(const QPointF &p)
    {
        mouse(QEvent::MouseMove, p, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }

    // Up to 500 shapes, cycling through the tools.
    void fill(int shapes)
    {
        for (int n = 0; n < shapes; ++n) {
            int type = 0;
            const QList<QPointF> pts = benchShapeClicks(n, &type);
            widget.measureScene()->settings()->setTool(type);
            for (int i = 0; i < pts.size(); ++i) {
                click(pts[i]);
                if (type == 11 && i == pts.size() - 1) {
                    QMouseEvent e(QEvent::MouseButtonDblClick, at(pts[i]), view.viewport()->mapToGlobal(at(pts[i])),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(view.viewport(), &e);
                }
            }
        }
    }
};

std::unique_ptr<Page> thePage;

Page &page()
{
    if (!thePage)
        thePage.reset(new Page);
    return *thePage;
}

// One drag step of a handle: the handle moves, its shape and label follow, the
// list row is told. arg: index of the shape (its type cycles with it).
// Drags the last handle of shape `index` a few pixels back and forth, one step
// per iteration; with `events`, each step's event processing and repaint too.
Base *dragSteps(Page &p, benchmark::State &state, int index, bool events)
{
    Base *b = p.scene.itemList().at(index);
    GraphicsPoint *h = b->pointList().last();
    const QPointF start = h->pos();
    p.mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    int i = 0;
    for (auto _ : state) {
        const QPointF to = start + QPointF((i & 1) ? 3 : -3, (i & 2) ? 2 : -2);
        p.mouse(QEvent::MouseMove, to, Qt::LeftButton);
        if (events)
            QCoreApplication::processEvents();
        ++i;
    }
    p.mouse(QEvent::MouseButtonRelease, h->pos(), Qt::NoButton);
    return b;
}

void BM_HandleDragStep(benchmark::State &state)
{
    Page &p = page();
    const int before = p.rowUpdates;
    Base *b = dragSteps(p, state, int(state.range(0)), false);
    state.counters["updates/step"] = double(p.rowUpdates - before) / double(state.iterations());
    state.SetLabel(b->typeName().toStdString());
    QCoreApplication::processEvents();
}
BENCHMARK(BM_HandleDragStep)->Arg(0)->Arg(8)->Arg(10)->Arg(13)->Unit(benchmark::kMicrosecond);

// The same step followed by the event processing and repaint it causes (the
// changed region of the view; the list too when it is shown). arg 1: list shown.
void BM_HandleDragStepWithRepaint(benchmark::State &state)
{
    Page &p = page();
    p.list.setVisible(state.range(1) != 0);
    Base *b = dragSteps(p, state, int(state.range(0)), true);
    state.SetLabel(b->typeName().toStdString() + (state.range(1) ? ", list shown" : ", list hidden"));
    p.list.show();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_HandleDragStepWithRepaint)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Unit(benchmark::kMicrosecond);

// Repaint of the whole 1920x1080 view with all 500 shapes, labels and handles.
// arg: antialiasing off (0) or on (1), as the page's Antialiasing setting.
void BM_FullRepaint(benchmark::State &state)
{
    Page &p = page();
    p.view.setRenderHint(QPainter::Antialiasing, state.range(0) != 0);
    for (auto _ : state)
        p.view.viewport()->repaint();
    p.view.setRenderHint(QPainter::Antialiasing, false);
}
BENCHMARK(BM_FullRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Painting the 500 shapes into a saved 1920x1080 picture.
void BM_RenderItems(benchmark::State &state)
{
    Page &p = page();
    QImage picture(kSize, QImage::Format_RGB32);
    for (auto _ : state) {
        picture.fill(Qt::black);
        p.scene.renderItems(&picture);
    }
}
BENCHMARK(BM_RenderItems)->Unit(benchmark::kMillisecond);

// GUI time of one live frame on a 1920x1080 live page carrying 0, 100 or 500
// measurements: the frame is handed to the page and the picture repainted, as
// the window does for every frame. arg: number of shapes.
// Live pages by number of shapes, kept across the runs of one row. Emptied by
// main() before the application goes, whichever rows a filter left.
std::map<int, std::unique_ptr<Page>> livePages;

void BM_LiveFrame(benchmark::State &state)
{
    std::unique_ptr<Page> &p = livePages[int(state.range(0))];
    if (!p)
        p.reset(new Page(true, int(state.range(0))));
    QPixmap frames[2] = {QPixmap(kSize), QPixmap(kSize)};
    frames[0].fill(Qt::darkGray);
    frames[1].fill(Qt::gray);
    ShowLabel *label = p->widget.display()->showLabel();
    int i = 0;
    for (auto _ : state) {
        p->widget.setLiveFrame(&frames[i++ & 1]);
        label->repaint();
    }
    state.SetLabel(std::to_string(p->scene.itemList().size()) + " shapes");
}
BENCHMARK(BM_LiveFrame)->Arg(0)->Arg(100)->Arg(kShapes)->Unit(benchmark::kMillisecond);

// The page with its results table open (a page of its own, so that the rows
// above keep measuring the page without it).
std::unique_ptr<Page> theResultsPage;

Page &resultsPage()
{
    if (!theResultsPage) {
        theResultsPage.reset(new Page);
        theResultsPage->widget.showResults(nullptr);
        QCoreApplication::processEvents();
    }
    return *theResultsPage;
}

// One drag step of a handle with the results table open: the step of
// BM_HandleDragStep plus the table's row and statistics. arg 1: with the event
// processing and repaint it causes (the table's too).
void BM_HandleDragStepWithResults(benchmark::State &state)
{
    Page &p = resultsPage();
    Base *b = dragSteps(p, state, int(state.range(0)), state.range(1) != 0);
    state.SetLabel(b->typeName().toStdString() + (state.range(1) ? ", repainted" : ""));
    QCoreApplication::processEvents();
}
BENCHMARK(BM_HandleDragStepWithResults)
    ->Args({0, 0})
    ->Args({8, 0})
    ->Args({0, 1})
    ->Args({8, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i)
        bspIndex = bspIndex || QByteArray(argv[i]) == "--bsp-index";
    if (page().scene.itemList().size() != kShapes) {
        fprintf(stderr, "scene holds %d shapes instead of %d\n", int(page().scene.itemList().size()), kShapes);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    // Widgets go before the application object.
    livePages.clear();
    theResultsPage.reset();
    thePage.reset();
    return 0;
}
