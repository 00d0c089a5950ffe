// Linear gradient over a whole image, fill under a mask, and the diffuse filter.
#pragma once

#include "tov/image.h"

extern "C" {

int TovGradientFill(TovProgress* progress, TovImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    int skip, int32_t endValue, TovColor endColor, int32_t startValue, TovColor startColor);
int TovFillMasked(TovProgress* progress, TovImage* image, const TovImage* mask, int32_t x, int32_t row,
                  int32_t value, TovColor color);
int TovDiffuse(TovProgress* progress, TovImage* image, int32_t horizontalRange, int32_t verticalRange);

}  // extern "C"
