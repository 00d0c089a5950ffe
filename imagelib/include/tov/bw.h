// Black-and-white conversion of any image by threshold, ordered dither or serpentine error diffusion.
#pragma once

#include <cstdint>

#include "tov/image.h"

extern "C" {

enum : int { TOV_BW_THRESHOLD = 1, TOV_BW_ORDERED = 2, TOV_BW_DIFFUSE = 3 };

// Ordered kinds 1, 2, 3, 4 (Bayer 2, 4, 8, 16), 12, 13, 14 (clustered 4, 8, 16); diffusion kinds
// 1 Floyd-Steinberg, 2 Stucki, 3 Jarvis-Judice-Ninke. A width or height of 0 keeps the source's.
int TovConvertToBW(TovProgress* progress, const TovImage* image, TovImage** result, int32_t width, int32_t height,
                   int method, int thresholdPercent, int kind, int lossPercent, int randomPercent);

}  // extern "C"
