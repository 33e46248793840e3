#pragma once
#include "measure/graphicsline.h"

// Horizontal line: its handles keep their y.
class GraphicsHLine : public GraphicsLine
{
public:
    using GraphicsLine::GraphicsLine;
};
