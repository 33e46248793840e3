// The live page at 100 % on a 1920x1080 frame with 500 measurements and a 20x20
// crosshair grid: GUI time per live frame (pixmap, label and the transparent view
// on top) and per drag step of a grid line (the move and the repaint it causes).
#include "../support/benchshapes.h"
#include "measure/graphicscross.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "measure/measuresettings.h"
#include "page/showlabel.h"
#include "page/showwidget.h"
#include "page/videowidget.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

const QSize kFrame(1920, 1080);
// --bsp-index: the scene keeps Qt's BSP tree of its items, as it did before it
// walked the items instead, so that both can be compared on one machine.
bool bspIndex = false;

struct LivePage {
    ShowWidget page{nullptr, true};

    LivePage()
    {
        if (bspIndex)
            page.measureScene()->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
        page.setFrameSize(kFrame);
        page.findChild<QWidget *>("widget")->setFixedSize(kFrame);
        page.resize(kFrame.width() + 300, kFrame.height());
        page.show();
        page.layout()->activate();
        page.relayout();
        DrawProperties p;
        p[LineColor] = QColor(Qt::green);
        p[LineWidth] = 2;
        p[PointColor] = QColor(Qt::red);
        p[TextColor] = QColor(Qt::yellow);
        p[TextSize] = 16;
        p[DrawCrossColor] = QColor(Qt::cyan);
        p[DrawCrossWidth] = 1;
        page.measureScene()->settings()->setDrawProperties(p);
        page.measureScene()->settings()->setCalibration(1.0);
        page.measureScene()->settings()->setUnit(4);
        QCoreApplication::processEvents();
    }
    MainScene *scene() { return page.measureScene(); }
    GraphicsView *view() { return page.graphicsView(); }
    QPoint at(const QPointF &p) { return view()->mapFromScene(p); }
    void mouse(QEvent::Type type, const QPointF &p, Qt::MouseButtons held)
    {
        QWidget *viewport = view()->viewport();
        QMouseEvent e(type, at(p), viewport->mapToGlobal(at(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }
    void click(const QPointF &p)
    {
        mouse(QEvent::MouseMove, p, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    // 500 shapes of every tool on a 25 x 20 grid of cells, as in the measurement benchmark.
    void fill()
    {
        for (int n = 0; n < 500; ++n) {
            int type = 0;
            const QList<QPointF> pts = benchShapeClicks(n, &type);
            page.measureScene()->settings()->setTool(type);
            for (int i = 0; i < pts.size(); ++i) {
                click(pts[i]);
                if (type == 11 && i == pts.size() - 1) {
                    QMouseEvent e(QEvent::MouseButtonDblClick, at(pts[i]), view()->viewport()->mapToGlobal(at(pts[i])),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(view()->viewport(), &e);
                }
            }
        }
        page.measureScene()->settings()->setTool(0);
    }
    void grid(int n)
    {
        scene()->crossGrid()->setVisible(true);
        scene()->crossGrid()->setHorizontalCount(n);
        scene()->crossGrid()->setVerticalCount(n);
    }
};

std::unique_ptr<LivePage> thePage;
LivePage &live()
{
    if (!thePage)
        thePage.reset(new LivePage);
    return *thePage;
}

// One live frame in the GUI thread: the pixmap of the frame (already scaled to
// the label by the capture thread), the label, and the view painted over it.
// args: shapes shown (0/1), grid lines per direction, measurement layer (0/1).
void BM_LiveFrame(benchmark::State &state)
{
    LivePage &p = live();
    const bool shapes = state.range(0) != 0;
    if (shapes && p.scene()->itemList().isEmpty())
        p.fill();
    else if (!shapes)
        p.scene()->clearItems();
    p.grid(int(state.range(1)));
    if (state.range(1) == 0)
        p.scene()->crossGrid()->setVisible(false);
    p.view()->setOverlayCache(state.range(2) != 0);
    QCoreApplication::processEvents();
    QImage frames[2] = {QImage(kFrame, QImage::Format_RGB32), QImage(kFrame, QImage::Format_RGB32)};
    frames[0].fill(QColor(90, 90, 90));
    frames[1].fill(QColor(120, 110, 100));
    ShowLabel *label = p.page.display()->showLabel();
    int i = 0;
    for (auto _ : state) {
        QPixmap shown = QPixmap::fromImage(frames[i++ & 1]);
        p.page.setLiveFrame(&shown);
        label->repaint();
    }
    state.SetLabel(QString("%1 shapes, %2x%2 grid%3")
                       .arg(p.scene()->itemList().size())
                       .arg(state.range(1))
                       .arg(state.range(2) ? "" : ", no layer")
                       .toStdString());
    p.view()->setOverlayCache(true);
}
BENCHMARK(BM_LiveFrame)
    ->Args({0, 0, 1})
    ->Args({0, 20, 1})
    ->Args({1, 0, 1})
    ->Args({1, 20, 1})
    ->Args({1, 20, 0})
    ->Unit(benchmark::kMillisecond);

// A drag step of one vertical grid line with 500 shapes and the 20x20 grid: the
// move, then the events and the repaint it causes (the strip the line left and
// the one it entered are drawn into the layer again).
void BM_GridLineDragStep(benchmark::State &state)
{
    LivePage &p = live();
    if (p.scene()->itemList().isEmpty())
        p.fill();
    p.grid(20);
    QCoreApplication::processEvents();
    GraphicsCross *line = nullptr;
    for (GraphicsCross *c : p.scene()->crossGrid()->lines())
        if (c->directionValue() == GraphicsCross::Vertical && !line)
            line = c;
    // A point of the line that no shape, handle or label covers.
    line->setPos(600, 0);
    QPointF start;
    for (int y = 1; y < kFrame.height(); ++y) {
        start = QPointF(600, y);
        if (p.scene()->itemAt(start, QTransform()) == line)
            break;
    }
    const double x0 = line->pos().x();
    double moved = 0;
    p.mouse(QEvent::MouseMove, start, Qt::NoButton);
    p.mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    int i = 0;
    for (auto _ : state) {
        p.mouse(QEvent::MouseMove, start + QPointF((i & 1) ? 4 : -4, 0), Qt::LeftButton);
        QCoreApplication::processEvents();
        moved += std::abs(line->pos().x() - x0);
        ++i;
    }
    if (moved == 0)
        state.SkipWithError("the line did not move");
    p.mouse(QEvent::MouseButtonRelease, line->pos(), Qt::NoButton);
    QCoreApplication::processEvents();
}
BENCHMARK(BM_GridLineDragStep)->Unit(benchmark::kMillisecond);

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
    benchmark::RunSpecifiedBenchmarks();
    thePage.reset();  // widgets go before the application object
    return 0;
}
