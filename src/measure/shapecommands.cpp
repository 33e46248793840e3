/*
 * Applies, reverts and repeats edits to a page's shapes through MainScene, for use on a
 * QUndoStack. The stack calls redo() as soon as a command is pushed, so commands whose change is
 * already on the page skip that first call, while removal and text changes are carried out by it.
 * Adding and removing also pass ownership: while a shape is off the page, the command that took it
 * off must delete it.
 */
#include "measure/shapecommands.h"

#include "measure/base.h"
#include "measure/graphicsconnect.h"
#include "measure/graphicspoint.h"
#include "measure/mainscene.h"

#include <algorithm>

AddShapeCommand::AddShapeCommand(MainScene *page, Base *shape)
    : QUndoCommand(QStringLiteral("add")), scene(page), added(shape)
{
}

AddShapeCommand::~AddShapeCommand()
{
    // Undone: the shape is hidden and nobody else holds it.
    if (removed)
        delete added;
}

void AddShapeCommand::undo()
{
    // A negative index means the page did not give the shape up. The command then does not own it,
    // and neither the destructor nor redo() touches it.
    index = scene->detachShape(added);
    removed = index >= 0;
}

void AddShapeCommand::redo()
{
    if (first) {
        first = false;  // pushed right after the shape joined the page
        return;
    }
    if (removed)
        scene->attachShape(added, index);
    removed = false;
}

RemoveShapesCommand::RemoveShapesCommand(MainScene *page, const QList<Base *> &list)
    : QUndoCommand(QStringLiteral("remove")), scene(page)
{
    for (Base *b : list) {
        const int i = scene->indexOf(b);
        // A shape the page doesn't list has no index to return to, and one named twice would be
        // deleted twice by the destructor.
        if (i >= 0 && !shapes.contains(b)) {
            shapes.append(b);
            indexes.append(i);
        }
    }
    // In list order, so that putting them back in this order restores every index.
    QList<int> order;
    for (int i = 0; i < shapes.size(); ++i)
        order.append(i);
    // Sorts positions, not shapes, so both lists can be reordered alike: indexes 4, 0, 2 give the
    // order 1, 2, 0 and end as 0, 2, 4. Undo then finds all lower places filled before each
    // insertion.
    std::sort(order.begin(), order.end(), [this](int a, int b) { return indexes[a] < indexes[b]; });
    QList<Base *> s;
    QList<int> ix;
    for (int i : order) {
        s.append(shapes[i]);
        ix.append(indexes[i]);
    }
    shapes = s;
    indexes = ix;
}

RemoveShapesCommand::~RemoveShapesCommand()
{
    if (removed)
        qDeleteAll(shapes);
}

void RemoveShapesCommand::redo()
{
    if (removed)
        return;
    // From the end: the indexes still to go stay valid.
    for (int i = shapes.size() - 1; i >= 0; --i)
        scene->detachShape(shapes[i]);
    removed = true;
}

void RemoveShapesCommand::undo()
{
    if (!removed)
        return;
    for (int i = 0; i < shapes.size(); ++i)
        scene->attachShape(shapes[i], indexes[i]);
    removed = false;
}

MoveShapesCommand::MoveShapesCommand(MainScene *page, const QList<Move> &list)
    : QUndoCommand(QStringLiteral("move")), scene(page), moves(list)
{
}

void MoveShapesCommand::undo()
{
    apply(false);
}

void MoveShapesCommand::redo()
{
    if (first) {
        first = false;  // the drag already put them there
        return;
    }
    apply(true);
}

void MoveShapesCommand::apply(bool after)
{
    for (const Move &m : qAsConst(moves)) {
        scene->placeHandles(m.shape, after ? m.after : m.before);
        const Label &label = after ? m.labelAfter : m.labelBefore;
        scene->placeLabel(m.shape, label.pos, label.offset);
    }
}

TextCommand::TextCommand(MainScene *page, Base *edited, const QString &oldText, const QString &newText)
    : QUndoCommand(QStringLiteral("text")), scene(page), shape(edited), before(oldText), after(newText)
{
}

void TextCommand::undo()
{
    scene->applyText(shape, before);
}

void TextCommand::redo()
{
    scene->applyText(shape, after);
}

PenCommand::PenCommand(MainScene *page, Base *edited, const State &oldState, const State &newState)
    : QUndoCommand(QStringLiteral("pen")), scene(page), shape(edited), before(oldState), after(newState)
{
}

void PenCommand::undo()
{
    apply(before);
}

void PenCommand::redo()
{
    if (first) {
        first = false;  // the dialog already applied it
        return;
    }
    apply(after);
}

void PenCommand::apply(const State &s)
{
    // Without a graphics item nothing changes and no edit is announced.
    GraphicsConnect *item = shape->graphicsItem();
    if (!item)
        return;
    // Only the pen's width and colour are carried over; its other attributes in the state are not
    // applied.
    item->setPenWidth(s.pen.width());
    item->setPenColor(s.pen.color());
    item->setMovable(s.movable);
    emit scene->shapesEdited();
}
