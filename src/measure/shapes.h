#pragma once
// The measurement types. They differ only in the row of the table below and in
// their graphics item; everything else lives in Base.
#include "common/types.h"

class Base;
class GraphicsConnect;
class GraphicsText;
class MeasureContext;

struct ShapeKind {
    ShapeType type;
    const char *name;      // in the list, the CSV and the tool's records
    const char *toolName;  // the tool in the status row; translated in the context "MeasureStatus"
    int points;            // handles at which a shape is complete (clicks that draw it)
    int constraint;        // handle constraint: 0 free, 1 handles keep their x, 2 their y
    int fixedUnit;         // -1: measures in the page's unit; else always in this one
    int circles;           // circles through three consecutive handles (collinear hint)
    // Its results use the ring or line distances, given in the page's unit: scale
    // and unit changes recompute its construction.
    bool distances;
    bool calibration;  // measures a calibration length; never kept on the page
    bool freeText;     // its label holds text the user types
    GraphicsConnect *(*createItem)(Base *shape, GraphicsText *label, MeasureContext *context);
};

// The row of `type`; null for types without a shape (none, the hidden button).
const ShapeKind *shapeKind(int type);
