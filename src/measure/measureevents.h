#pragma once
// What measurement items report to their page.
#include <QObject>
#include <QString>

class Base;
class GraphicsText;

class MeasureEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A shape's results or text may have changed.
    void itemUpdate(Base *b);
    // A crosshair line moves (null), or one was picked to edit.
    void crossStatusChanged(void *item);
    // A label's free text was edited in place from `before` to `after`.
    void labelEdited(GraphicsText *label, const QString &before, const QString &after);
};
