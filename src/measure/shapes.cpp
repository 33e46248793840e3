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
template <class Item>
GraphicsConnect *make(Base *shape, GraphicsText *label, MainScene *scene)
{
    return new Item(shape, label, scene);
}

// clang-format off
const ShapeKind kinds[] = {
    //  type         name     points constraint unit       circles distances calibration freeText
    {ShapeLine,  "Line",  2,  0, -1,          0, true,  false, false, make<GraphicsLine>},
    {ShapeHLine, "HLine", 2,  2, -1,          0, true,  false, false, make<GraphicsHLine>},
    {ShapeVLine, "VLine", 2,  1, -1,          0, true,  false, false, make<GraphicsVLine>},
    {ShapePar,   "Par",   3,  0, -1,          0, false, false, false, make<GraphicsPar>},
    {ShapeVer,   "Ver",   3,  0, -1,          0, false, false, false, make<GraphicsVer>},
    {ShapeAng,   "Ang",   4,  0, UnitDegree,  0, false, false, false, make<GraphicsAng>},
    {ShapeRect,  "Rect",  2,  0, -1,          0, false, false, false, make<GraphicsRect>},
    {ShapeArc,   "Arc",   3,  0, -1,          1, false, false, false, make<GraphicsArc>},
    {ShapeCir,   "Cir",   3,  0, -1,          1, false, false, false, make<GraphicsCir>},
    {ShapeRing,  "Ring",  3,  0, -1,          1, true,  false, false, make<GraphicsRing>},
    {ShapePoly,  "Poly",  10, 0, -1,          0, false, false, false, make<GraphicsPoly>},
    {ShapeLCir,  "LCir",  4,  0, -1,          1, false, false, false, make<GraphicsLCir>},
    {ShapeTCir,  "TCir",  6,  0, -1,          2, false, false, false, make<GraphicsTCir>},
    {ShapeLText, "LText", 2,  0, UnitNone,    0, false, false, true,  make<GraphicsLText>},
    {ShapeLCali, "LCali", 2,  0, -1,          0, false, true,  false, make<GraphicsLCali>},
    {ShapeCCali, "CCali", 3,  0, -1,          1, false, true,  false, make<GraphicsCCali>},
};
// clang-format on
}  // namespace

const ShapeKind *shapeKind(int type)
{
    for (const ShapeKind &k : kinds) {
        if (k.type == type)
            return &k;
    }
    return nullptr;
}
