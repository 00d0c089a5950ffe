// Resizing by nearest pixel and bilinearly, and the row resampler that the size-changing
// conversions use to produce each output row directly at the new size.
#pragma once

#include <cstdint>

#include "tov/image.h"

extern "C" {

// Forms of TovResampleRow.
enum : int { TOV_RESAMPLE_NONE = 0, TOV_RESAMPLE_GRAY = 1, TOV_RESAMPLE_COLOR = 2, TOV_RESAMPLE_UNUSED = 3 };

// For each output column and row: the two source columns or rows to blend and the weight
// (0..4095, in 1/4096) of the high one. Rows count from the bottom.
struct TovResampler {
  int32_t srcWidth, srcHeight, dstWidth, dstHeight;
  int32_t* colLow;
  int32_t* colHigh;
  int32_t* colFraction;
  int32_t* rowLow;
  int32_t* rowHigh;
  int32_t* rowFraction;
  uint8_t* rowBuffer1;  // srcWidth * 4 bytes each: the two source rows in the form being produced
  uint8_t* rowBuffer2;
};

int TovResizeImage(TovProgress* progress, const TovImage* image, TovImage** result, int32_t width, int32_t height);
int TovResizeImageSmooth(TovProgress* progress, const TovImage* image, TovImage** result, int32_t width,
                         int32_t height);
int TovInitResampler(int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight,
                     TovResampler* resampler);
int TovResampleRow(const TovImage* image, TovResampler* resampler, int32_t row, int32_t rowCount,
                   uint8_t* destination, int form);
int TovFreeResampler(TovResampler* resampler);

}  // extern "C"
