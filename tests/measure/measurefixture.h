#pragma once
// A scene shown through a real view, and helpers that build shapes the way
// clicks do.
#include "measure/base.h"
#include "measure/graphicsview.h"
#include "measure/graphicspoint.h"
#include "measure/mainscene.h"
#include "measure/measuresettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QtTest>

struct SceneView {
    MainScene scene;
    GraphicsView view;

    explicit SceneView(int w = 640, int h = 480)
    {
        scene.setSceneRect(0, 0, w, h);
        scene.settings()->setCalibration(1.0);
        scene.settings()->setUnit(1);
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(w, h);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning("view not exposed");
    }
    QPoint at(const QPointF &p) const { return view.mapFromScene(p); }
    void click(const QPointF &p, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseClick(view.viewport(), b, Qt::NoModifier, at(p));
    }
    void press(const QPointF &p) { QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(p)); }
    void release(const QPointF &p) { QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(p)); }
    void move(const QPointF &p) { QTest::mouseMove(view.viewport(), at(p)); }
    // A move with the left button held, as the window system delivers it during a drag.
    void drag(const QPointF &p, Qt::MouseButtons held = Qt::LeftButton)
    {
        QMouseEvent e(QEvent::MouseMove, at(p), view.viewport()->mapToGlobal(at(p)), Qt::NoButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &e);
    }
    // A user's double click: the first click of the pair is a press, the second
    // arrives as a double-click event.
    void doubleClick(const QPointF &p)
    {
        click(p);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(p));
    }
    // Clicks every point in turn, moving the mouse there first.
    void draw(int type, const QList<QPointF> &pts)
    {
        scene.settings()->setTool(type);
        for (const QPointF &p : pts) {
            move(p);
            click(p);
        }
    }
    void paint() { view.viewport()->repaint(); }
};

// Builds a model as clicks do: first point, then each further point is
// reached by the floating point and fixed by the next click.
inline Base *buildShape(MainScene &scene, int type, const QList<QPointF> &pts)
{
    Base *b = scene.createShape(type);
    if (!b)
        return nullptr;
    b->addPoint(pts.first());
    for (int i = 1; i < pts.size(); ++i) {
        if (i >= 2)
            b->addPoint(pts[i - 1]);
        b->moveLastPoint(pts[i]);
    }
    return b;
}

// Frame width over display width, as a page showing its picture at 1024 px
// wide reports it: exact for the factors the tests use.
inline void setFrameRatio(MainScene &scene, double factor)
{
    scene.setDisplayWidth(1024, 1024 * factor);
}

// A measurement document holding one record.
inline QByteArray recordDocument(int type, const QList<QPointF> &pts)
{
    QJsonArray list;
    for (const QPointF &p : pts)
        list.append(QJsonObject{{"x", p.x()}, {"y", p.y()}});
    return QJsonDocument(QJsonArray{QJsonObject{{"type", type}, {"point", list}}}).toJson();
}
