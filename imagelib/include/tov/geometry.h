// Rectangles and whole-row moves: crop to a new image, fill a rectangle, mirror and flip in place.
#pragma once

#include <cstdint>

#include "tov/image.h"

extern "C" {

// A new image of the rectangle's pixels (row 0 of the result is source row `row`); the
// rectangle must lie inside the image.
int TovCropImage(const TovImage* image, TovImage** result, int32_t x, int32_t row, int32_t width, int32_t height);
// Sets the rectangle's pixels to the index value (up to 8 bits) or the colour (24 bits); the part
// of the rectangle outside the image is left out.
int TovFillRect(TovProgress* progress, TovImage* image, int32_t x, int32_t row, int32_t width, int32_t height,
                int32_t value, TovColor color);
// Reverses every row (left becomes right).
int TovMirrorImage(TovProgress* progress, TovImage* image);
// Reverses the order of the rows (top becomes bottom).
int TovFlipImage(TovProgress* progress, TovImage* image);

}  // extern "C"
