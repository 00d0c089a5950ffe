// Paste through masks, conversion to another image's kind, hue and saturation, brightness and
// contrast, and mosaic.
#pragma once

#include "tov/image.h"

extern "C" {

int TovPasteImage(TovProgress* progress, TovImage* destination, const TovImage* source, int32_t x, int32_t row);
int TovConvertLike(TovProgress* progress, const TovImage* model, const TovImage* image, TovImage** result,
                   int32_t width, int32_t height);
int TovAdjustHueSaturation(TovProgress* progress, TovImage* image, int32_t hueShift, int32_t saturationChange);
int TovBrightnessContrastTable(int32_t* table, int32_t brightness, int32_t contrast);
int TovAdjustBrightnessContrast(TovProgress* progress, TovImage* image, int32_t brightness, int32_t contrast);
int TovMosaic(TovProgress* progress, TovImage* image, int32_t blockSize);

}  // extern "C"

// The contrast curve: 1000 * tan(0.9 degree * i), entry 50 exactly 1000.
extern const int32_t TovContrastCurve[101];
