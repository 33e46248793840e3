/*
 * Holds the constant table that tells the measurement types apart and looks rows up by type. A row
 * joins the numbers and flags that describe a type with a function that builds its graphics item,
 * so a caller can go from a type to a finished item without a switch. The columns are filled by
 * position and must follow the field order of ShapeKind: swapping two neighbouring flags would
 * still compile.
 */
#include "measure/shapes.h"

#include "measure/graphicsang.h"
#include "measure/graphicsarc.h"
#include "measure/graphicsccali.h"
#include "measure/graphicscir.h"
#include "measure/graphicshline.h"
#include "measure/graphicslcali.h"
#include "measure/graphicslcir.h"
#include "measure/graphicsline.h"
#include "measure/graphicsltext.h"
#include "measure/graphicspar.h"
#include "measure/graphicspoly.h"
#include "measure/graphicsrect.h"
#include "measure/graphicsring.h"
#include "measure/graphicstcir.h"
#include "measure/graphicsver.h"
#include "measure/graphicsvline.h"

namespace {
// Gives each item class a plain function of one signature, which is what the createItem pointer
// can hold; a constructor's address cannot be taken. The item comes from new and nothing here
// keeps it.
template <class Item> GraphicsConnect *make(Base *shape, GraphicsText *label, MeasureContext *context)
{
    return new Item(shape, label, context);
}

// clang-format off
const ShapeKind kinds[] = {
    // type, name, tool name, points, constraint, unit, circles, distances, calibration, freeText
    {ShapeLine,  "Line",  QT_TRANSLATE_NOOP("MeasureStatus", "直线"),  2,  0, -1,         0, true,  false, false, make<GraphicsLine>},
    {ShapeHLine, "HLine", QT_TRANSLATE_NOOP("MeasureStatus", "水平线"), 2,  2, -1,         0, true,  false, false, make<GraphicsHLine>},
    {ShapeVLine, "VLine", QT_TRANSLATE_NOOP("MeasureStatus", "竖直线"), 2,  1, -1,         0, true,  false, false, make<GraphicsVLine>},
    {ShapePar,   "Par",   QT_TRANSLATE_NOOP("MeasureStatus", "平行线"), 3,  0, -1,         0, false, false, false, make<GraphicsPar>},
    {ShapeVer,   "Ver",   QT_TRANSLATE_NOOP("MeasureStatus", "垂线"),  3,  0, -1,         0, false, false, false, make<GraphicsVer>},
    {ShapeAng,   "Ang",   QT_TRANSLATE_NOOP("MeasureStatus", "角度"),  4,  0, UnitDegree, 0, false, false, false, make<GraphicsAng>},
    {ShapeRect,  "Rect",  QT_TRANSLATE_NOOP("MeasureStatus", "矩形"),  2,  0, -1,         0, false, false, false, make<GraphicsRect>},
    {ShapeArc,   "Arc",   QT_TRANSLATE_NOOP("MeasureStatus", "弧线"),  3,  0, -1,         1, false, false, false, make<GraphicsArc>},
    {ShapeCir,   "Cir",   QT_TRANSLATE_NOOP("MeasureStatus", "圆"),    3,  0, -1,         1, false, false, false, make<GraphicsCir>},
    {ShapeRing,  "Ring",  QT_TRANSLATE_NOOP("MeasureStatus", "同心圆"), 3,  0, -1,         1, true,  false, false, make<GraphicsRing>},
    {ShapePoly,  "Poly",  QT_TRANSLATE_NOOP("MeasureStatus", "多边形"), 10, 0, -1,         0, false, false, false, make<GraphicsPoly>},
    {ShapeLCir,  "LCir",  QT_TRANSLATE_NOOP("MeasureStatus", "线圆"),  4,  0, -1,         1, false, false, false, make<GraphicsLCir>},
    {ShapeTCir,  "TCir",  QT_TRANSLATE_NOOP("MeasureStatus", "双圆"),  6,  0, -1,         2, false, false, false, make<GraphicsTCir>},
    {ShapeLText, "LText", QT_TRANSLATE_NOOP("MeasureStatus", "文字"),  2,  0, UnitNone,   0, false, false, true,  make<GraphicsLText>},
    {ShapeLCali, "LCali", QT_TRANSLATE_NOOP("MeasureStatus", "直线标定"), 2,  0, -1,         0, false, true,  false, make<GraphicsLCali>},
    {ShapeCCali, "CCali", QT_TRANSLATE_NOOP("MeasureStatus", "圆标定"), 3,  0, -1,         1, false, true,  false, make<GraphicsCCali>},
};
// clang-format on
}  // namespace

// The pointer leads into the constant table, so it stays valid while the program runs and must not
// be deleted.
const ShapeKind *shapeKind(int type)
{
    // Compares the type field instead of using the type as an index, so rows may stand in any
    // order and types may have gaps. ShapeRing, for example, yields the row with 3 points, 1
    // circle and distances set.
    for (const ShapeKind &k : kinds) {
        if (k.type == type)
            return &k;
    }
    return nullptr;
}
