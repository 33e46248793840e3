/*
 * Drives an image page with synthetic input and supplies small fixtures to check it with. Wheel
 * helpers share one event builder, while mouse helpers turn scene positions into viewport pixels
 * and send the events there.
 */
#include "pagehelpers.h"

#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "measure/measuresettings.h"
#include "page/showwidget.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

namespace {
// The spontaneous mark makes notify treat the event as coming from the window system and pass it
// up through the parents when ignored. The accepted flag is read after that.
bool wheel(QWidget *target, const QPoint &angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint pos(5, 5);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
    return event.isAccepted();
}
}  // namespace

bool turnWheel(QWidget *target, int delta)
{
    return wheel(target, QPoint(0, delta));
}

bool turnWheel(QWidget *target, int delta, Qt::KeyboardModifiers modifiers)
{
    return wheel(target, QPoint(0, delta), modifiers);
}

bool swipeSideways(QWidget *target, int delta)
{
    return wheel(target, QPoint(delta, 0));
}

// Each point is mapped just before its use, so a view that an earlier click scrolled or zoomed is
// still hit correctly.
void clickOn(ShowWidget *page, const QList<QPointF> &points)
{
    GraphicsView *view = page->graphicsView();
    for (const QPointF &p : points) {
        QTest::mouseMove(view->viewport(), view->mapFromScene(p));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(p));
    }
}

void drawLine(ShowWidget *page, const QPointF &from, const QPointF &to)
{
    page->measureScene()->settings()->setTool(ShapeLine);
    clickOn(page, {from, to});
    page->measureScene()->settings()->setTool(ShapeNone);
}

// Both ends are mapped before the press, so scrolling during the drag does not bend the path.
void dragOn(ShowWidget *page, const QPointF &from, const QPointF &to)
{
    QWidget *viewport = page->graphicsView()->viewport();
    const QPoint a = page->graphicsView()->mapFromScene(from);
    const QPoint b = page->graphicsView()->mapFromScene(to);
    QTest::mouseMove(viewport, a);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, a);
    for (int i = 1; i <= 4; ++i) {
        // Multiplying before dividing keeps rounding from adding up, and the fourth step lands
        // exactly on b: a drag of 40 pixels stops at 10, 20, 30 and 40.
        const QPoint p = a + (b - a) * i / 4;
        // A move has no button of its own, hence NoButton; the held left button goes into the
        // button state.
        QMouseEvent e(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, b);
}

void setDisplayArea(ShowWidget *page, int aw, int ah)
{
    auto *area = page->findChild<QWidget *>("widget");
    area->setFixedSize(aw, ah);
    page->resize(aw + 300, ah);
    page->show();
    // Applies the pending layout at once instead of in the event loop, so relayout works with the
    // final sizes.
    page->layout()->activate();
    page->relayout();
}

QListWidget *list(ShowWidget *page)
{
    return page->findChild<QListWidget *>("listWidget");
}

QImage grey(const QSize &size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::gray);
    return img;
}

bool isNearRed(const QImage &img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
}

// An unreadable file and an empty one both give an empty array.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The header's extern declaration gives this constant external linkage; const alone would keep it
// local to this file.
const QByteArray twoLines = R"([{"type":1,"point":[{"x":10,"y":10},{"x":110,"y":10}],"text":""},
                                {"type":1,"point":[{"x":10,"y":50},{"x":10,"y":150}],"text":""}])";
