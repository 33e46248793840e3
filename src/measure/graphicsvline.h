#pragma once
#include "measure/graphicsline.h"

// Vertical line: its handles keep their x.
class GraphicsVLine : public GraphicsLine
{
public:
    using GraphicsLine::GraphicsLine;
};
