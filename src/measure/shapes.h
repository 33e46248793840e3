/*
 * Gives each kind of measurement a small class that answers for its name, its numeric id, how many
 * points it takes at most and which graphics item belongs to it. None of the classes adds a field,
 * so the shared state sits in Base and code can work through Base pointers, as the undo commands
 * do, deletion included. The names match the class names, and each id is used once: 1 to 12, then
 * 14 to 17.
 */
#pragma once
// The sixteen measurement shapes. They differ only in type, point count,
// handle constraint, unit and graphics item; the rest lives in Base.
#include "measure/base.h"

// HLine and VLine take two points as well, but derive from Base rather than from Line, so a cast
// to Line does not find them.
class Line : public Base
{
public:
    Line(MainScene *scene, int unit);
    QString typeName() const override { return QStringLiteral("Line"); }
    int typeId() const override { return 1; }
    int maxPoints() const override { return 2; }

protected:
    GraphicsConnect *createItem() override;
};

// Set apart from Line by its name, id, item and handle constraint, not by its point count.
class HLine : public Base
{
public:
    HLine(MainScene *scene, int unit);
    QString typeName() const override { return QStringLiteral("HLine"); }
    int typeId() const override { return 2; }
    int maxPoints() const override { return 2; }

protected:
    GraphicsConnect *createItem() override;
};

class VLine : public Base
{
public:
    VLine(MainScene *scene, int unit);
    QString typeName() const override { return QStringLiteral("VLine"); }
    int typeId() const override { return 3; }
    int maxPoints() const override { return 2; }

protected:
    GraphicsConnect *createItem() override;
};

// Par and Ver both take three points, so the count alone cannot tell them apart; typeId() can.
class Par : public Base
{
public:
    Par(MainScene *scene, int unit);
    QString typeName() const override { return QStringLiteral("Par"); }
    int typeId() const override { return 4; }
    int maxPoints() const override { return 3; }

protected:
    GraphicsConnect *createItem() override;
};

class Ver : public Base
{
public:
    Ver(MainScene *scene, int unit);
    QString typeName() const override { return QStringLiteral("Ver"); }
    int typeId() const override { return 5; }
    int maxPoints() const override { return 3; }

protected:
    GraphicsConnect *createItem() override;
};

// The unit parameter has no effect on this shape, because the constructor gives Base UnitDegree
// instead.
class Ang : public Base
{
public:
    Ang(MainScene *scene, int unit);
    QString typeName() const override { return QStringLiteral("Ang"); }
    int typeId() const override { return 6; }
    int maxPoints() const override { return 4; }

protected:
    GraphicsConnect *createItem() override;
};

class Rect : public Base
{
public:
    Rect(MainScene *scene, int unit);
    QString typeName() const override { return QStringLiteral("Rect"); }
    int typeId() const override { return 7; }
    int maxPoints() const override { return 2; }

protected:
    GraphicsConnect *createItem() override;
};

// Arc, Cir and Ring agree in all but name, id and item: three points, the caller's unit and
// constraint 0. Any difference in how the points are used must therefore hang on the item or the
// type.
class Arc : public Base
{
public:
    Arc(MainScene *scene, int unit);
    QString typeName() const override { return QStringLiteral("Arc"); }
    int typeId() const override { return 8; }
    int maxPoints() const override { return 3; }

protected:
    GraphicsConnect *createItem() override;
};

class Cir : public Base
{
public:
    Cir(MainScene *scene, int unit);
    QString typeName() const override { return QStringLiteral("Cir"); }
    int typeId() const override { return 9; }
    int maxPoints() const override { return 3; }

protected:
    GraphicsConnect *createItem() override;
};

class Ring : public Base
{
public:
    Ring(MainScene *scene, int unit);
    QString typeName() const override { return QStringLiteral("Ring"); }
    int typeId() const override { return 10; }
    int maxPoints() const override { return 3; }

protected:
    GraphicsConnect *createItem() override;
};

// Ten is the highest point count among the shapes, so a buffer sized for any of them has to allow
// for it.
class Poly : public Base
{
public:
    Poly(MainScene *scene, int unit);
    QString typeName() const override { return QStringLiteral("Poly"); }
    int typeId() const override { return 11; }
    int maxPoints() const override { return 10; }

protected:
    GraphicsConnect *createItem() override;
};

class LCir : public Base
{
public:
    LCir(MainScene *scene, int unit);
    QString typeName() const override { return QStringLiteral("LCir"); }
    int typeId() const override { return 12; }
    int maxPoints() const override { return 4; }

protected:
    GraphicsConnect *createItem() override;
};

// The id jumps from 12 to 14 here, so ids cannot serve as consecutive indexes: sixteen shapes
// reach up to 17.
class TCir : public Base
{
public:
    TCir(MainScene *scene, int unit);
    QString typeName() const override { return QStringLiteral("TCir"); }
    int typeId() const override { return 14; }
    int maxPoints() const override { return 6; }

protected:
    GraphicsConnect *createItem() override;
};

// Takes points like the other shapes, yet carries UnitNone whatever unit is passed in.
class LText : public Base
{
public:
    LText(MainScene *scene, int unit);
    QString typeName() const override { return QStringLiteral("LText"); }
    int typeId() const override { return 15; }
    int maxPoints() const override { return 2; }

protected:
    GraphicsConnect *createItem() override;
};

class LCali : public Base
{
public:
    LCali(MainScene *scene, int unit);
    QString typeName() const override { return QStringLiteral("LCali"); }
    int typeId() const override { return 16; }
    int maxPoints() const override { return 2; }

protected:
    GraphicsConnect *createItem() override;
};

// Takes one point more than LCali; both keep the unit they are given, unlike Ang and LText.
class CCali : public Base
{
public:
    CCali(MainScene *scene, int unit);
    QString typeName() const override { return QStringLiteral("CCali"); }
    int typeId() const override { return 17; }
    int maxPoints() const override { return 3; }

protected:
    GraphicsConnect *createItem() override;
};
