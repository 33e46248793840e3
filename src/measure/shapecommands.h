#pragma once
// Undoable changes of a page's measurements. A removed shape is only hidden
// and kept by the command that removed it (or by the undone command that
// added it), so that an undo brings back the very same shape.
#include <QList>
#include <QPen>
#include <QPointF>
#include <QString>
#include <QUndoCommand>

class Base;
class MainScene;

// A shape the user finished drawing.
class AddShapeCommand : public QUndoCommand
{
public:
    AddShapeCommand(MainScene *scene, Base *shape);
    ~AddShapeCommand() override;
    void undo() override;
    void redo() override;
    Base *shape() const { return added; }

private:
    MainScene *scene;
    Base *added;
    int index = -1;
    bool removed = false;
    bool first = true;
};

// One or several shapes deleted at once (删除, Delete, 删除所有).
class RemoveShapesCommand : public QUndoCommand
{
public:
    RemoveShapesCommand(MainScene *scene, const QList<Base *> &shapes);
    ~RemoveShapesCommand() override;
    void undo() override;
    void redo() override;

private:
    MainScene *scene;
    // In list order, with the index each had.
    QList<Base *> shapes;
    QList<int> indexes;
    bool removed = false;
};

// Shapes, handles or result labels dragged: every handle's scene position, and
// the label's position and offset from its anchor, before and after.
class MoveShapesCommand : public QUndoCommand
{
public:
    struct Label {
        QPointF pos;
        QPointF offset;
    };
    struct Move {
        Base *shape;
        QList<QPointF> before;
        QList<QPointF> after;
        Label labelBefore;
        Label labelAfter;
    };
    MoveShapesCommand(MainScene *scene, const QList<Move> &moves);
    void undo() override;
    void redo() override;

private:
    void apply(bool after);
    MainScene *scene;
    QList<Move> moves;
    bool first = true;
};

// The text of a text label.
class TextCommand : public QUndoCommand
{
public:
    TextCommand(MainScene *scene, Base *shape, const QString &before, const QString &after);
    void undo() override;
    void redo() override;

private:
    MainScene *scene;
    Base *shape;
    QString before, after;
};

// Pen and lock of one measurement, as the item dialog left them.
class PenCommand : public QUndoCommand
{
public:
    struct State {
        QPen pen;
        bool movable = true;
    };
    PenCommand(MainScene *scene, Base *shape, const State &before, const State &after);
    void undo() override;
    void redo() override;

private:
    void apply(const State &s);
    MainScene *scene;
    Base *shape;
    State before, after;
    bool first = true;
};
