// Flood fill of the 4-connected region around a pixel.
#pragma once

#include "tov/image.h"

extern "C" {

// Tolerances: red (or grey), green, blue; indexed images match the seed exactly.
int TovFloodFill(TovProgress* progress, TovImage* image, int32_t x, int32_t row, int tolerance1, int tolerance2,
                 int tolerance3, int32_t fillValue, TovColor fillColor);

}  // extern "C"
