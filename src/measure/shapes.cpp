/*
 * Constructs each shape with its fixed settings and creates the matching graphics item. The
 * constructors pass scene, unit and handle constraint to Base; createItem() later builds the item
 * from the shape itself and the inherited text and scene. As createItem() is virtual, a call made
 * inside Base's constructor would not reach these overrides, so the item has to be created after
 * construction. The item headers are included here, which keeps shapes.h free of them.
 */
#include "measure/shapes.h"

#include "measure/graphicsline.h"
#include "measure/graphicshline.h"
#include "measure/graphicsvline.h"
#include "measure/graphicspar.h"
#include "measure/graphicsver.h"
#include "measure/graphicsang.h"
#include "measure/graphicsrect.h"
#include "measure/graphicsarc.h"
#include "measure/graphicscir.h"
#include "measure/graphicsring.h"
#include "measure/graphicspoly.h"
#include "measure/graphicslcir.h"
#include "measure/graphicstcir.h"
#include "measure/graphicsltext.h"
#include "measure/graphicslcali.h"
#include "measure/graphicsccali.h"

Line::Line(MainScene *scene, int unit) : Base(scene, unit, 0) {}
GraphicsConnect *Line::createItem() { return new GraphicsLine(this, text, scene); }

// HLine passes 2 as its handle constraint and VLine passes 1; the other shapes pass 0.
HLine::HLine(MainScene *scene, int unit) : Base(scene, unit, 2) {}
GraphicsConnect *HLine::createItem() { return new GraphicsHLine(this, text, scene); }

VLine::VLine(MainScene *scene, int unit) : Base(scene, unit, 1) {}
GraphicsConnect *VLine::createItem() { return new GraphicsVLine(this, text, scene); }

Par::Par(MainScene *scene, int unit) : Base(scene, unit, 0) {}
GraphicsConnect *Par::createItem() { return new GraphicsPar(this, text, scene); }

Ver::Ver(MainScene *scene, int unit) : Base(scene, unit, 0) {}
GraphicsConnect *Ver::createItem() { return new GraphicsVer(this, text, scene); }

// The unit argument is accepted so that all shapes share one constructor signature, but it is
// dropped: the unit is UnitDegree whatever the caller passes.
Ang::Ang(MainScene *scene, int unit) : Base(scene, UnitDegree, 0) { Q_UNUSED(unit) }
GraphicsConnect *Ang::createItem() { return new GraphicsAng(this, text, scene); }

Rect::Rect(MainScene *scene, int unit) : Base(scene, unit, 0) {}
GraphicsConnect *Rect::createItem() { return new GraphicsRect(this, text, scene); }

Arc::Arc(MainScene *scene, int unit) : Base(scene, unit, 0) {}
GraphicsConnect *Arc::createItem() { return new GraphicsArc(this, text, scene); }

Cir::Cir(MainScene *scene, int unit) : Base(scene, unit, 0) {}
GraphicsConnect *Cir::createItem() { return new GraphicsCir(this, text, scene); }

Ring::Ring(MainScene *scene, int unit) : Base(scene, unit, 0) {}
GraphicsConnect *Ring::createItem() { return new GraphicsRing(this, text, scene); }

Poly::Poly(MainScene *scene, int unit) : Base(scene, unit, 0) {}
GraphicsConnect *Poly::createItem() { return new GraphicsPoly(this, text, scene); }

LCir::LCir(MainScene *scene, int unit) : Base(scene, unit, 0) {}
GraphicsConnect *LCir::createItem() { return new GraphicsLCir(this, text, scene); }

TCir::TCir(MainScene *scene, int unit) : Base(scene, unit, 0) {}
GraphicsConnect *TCir::createItem() { return new GraphicsTCir(this, text, scene); }

// Like Ang, this ignores the requested unit, and settles on UnitNone.
LText::LText(MainScene *scene, int unit) : Base(scene, UnitNone, 0) { Q_UNUSED(unit) }
GraphicsConnect *LText::createItem() { return new GraphicsLText(this, text, scene); }

LCali::LCali(MainScene *scene, int unit) : Base(scene, unit, 0) {}
GraphicsConnect *LCali::createItem() { return new GraphicsLCali(this, text, scene); }

// A further shape would follow the same pattern: pass the unit on unless it is fixed, and return a
// new item as a GraphicsConnect.
CCali::CCali(MainScene *scene, int unit) : Base(scene, unit, 0) {}
GraphicsConnect *CCali::createItem() { return new GraphicsCCali(this, text, scene); }
