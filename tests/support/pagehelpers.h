#pragma once
// Helpers for tests that drive image pages the way a user does: wheel turns,
// clicks and drawn lines on the page's view, and small pictures and documents.
#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QSize>

class QImage;
class QListWidget;
class QString;
class QWidget;
class ShowWidget;

// Delivers a wheel turn the way the window system does, so that ignored
// events travel on to the parents. True when the target accepted it.
bool turnWheel(QWidget *target, int delta);
bool turnWheel(QWidget *target, int delta, Qt::KeyboardModifiers modifiers);
// The same for a sideways swipe (a horizontal wheel or touchpad).
bool swipeSideways(QWidget *target, int delta);

// Moves to and clicks each point of the page's scene in turn.
void clickOn(ShowWidget *page, const QList<QPointF> &points);
// Draws a line with two clicks, then leaves the drawing tool.
void drawLine(ShowWidget *page, const QPointF &from, const QPointF &to);
// A press, moves with the button held, and a release, as a user drags.
void dragOn(ShowWidget *page, const QPointF &from, const QPointF &to);

// Gives the page's display area exactly aw x ah and lays the page out.
void setDisplayArea(ShowWidget *page, int aw, int ah);

// The page's measurement list.
QListWidget *list(ShowWidget *page);

// A grey RGB32 picture.
QImage grey(const QSize &size);
// Near red, so that JPEG pictures can be checked as well.
bool isNearRed(const QImage &img, int x, int y);

QByteArray readAll(const QString &path);

// A measurement document with two lines: (10,10)-(110,10) and (10,50)-(10,150).
extern const QByteArray twoLines;
