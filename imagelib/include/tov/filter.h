// In-place neighbourhood and point filters on 8-bit grey and true-colour images: convolution,
// adding two images, noise, median and adaptive smoothing.
#pragma once

#include <cstdint>

#include "tov/image.h"

extern "C" {

// n x n kernel (n odd), coefficients row by row, the first row applying to the lowest window row;
// each output channel is offset + (sum of ((c * 4096) / divisor) * v) >> 12, clamped to 0..255.
int TovConvolve(TovProgress* progress, TovImage* image, int n, const int32_t* coefficients, int32_t divisor,
                int32_t offset);
// Adds other into image byte by byte, saturating at 255; both of the same width, height and depth.
int TovAddImages(TovProgress* progress, TovImage* image, const TovImage* other);
// Adds ((R3 + R4 - R1 - R2) * amplitude) >> 15 to every channel.
int TovAddNoise(TovProgress* progress, TovImage* image, int32_t amplitude);
// Replaces each channel by the median of its n x n window when they differ by threshold % of 255 or more.
int TovMedianFilter(TovProgress* progress, TovImage* image, int n, int32_t thresholdPercent);
// Replaces each pixel of an 8-bit image by the mean of its nearest neighbours by value, more of
// them where the window varies more.
int TovSmoothAdaptive(TovProgress* progress, TovImage* image, int n);

}  // extern "C"
