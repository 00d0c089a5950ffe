// Grey conversion, the median-cut palette of a true-colour image, and palette usage counts.
#pragma once

#include <cstdint>

#include "tov/image.h"

// Cells of the colour histogram: 5 bits of red, 6 of green, 5 of blue.
inline constexpr int TOV_HISTOGRAM_CELLS = 32 * 64 * 32;
constexpr int TovHistogramCell(int red, int green, int blue) {
  return (red >> 3) * 2048 + (green >> 2) * 32 + (blue >> 3);
}

extern "C" {

struct TovPaletteUsageEntry {
  TovColor color;
  uint8_t fill;
  int32_t count;  // pixels using the entry
  int32_t index;  // the palette index the entry describes
  int32_t rank;   // read at position k: the sorted position of palette index k
};
static_assert(sizeof(TovPaletteUsageEntry) == 16);

// A 16-level (levels 2..16, 4-bit) or 256-level (17..256, 8-bit) grey image; 0 keeps a size.
int TovConvertToGray(TovProgress* progress, const TovImage* image, TovImage** result, int32_t width,
                     int32_t height, int levels);
// Counts every pixel of a true-colour image into its cell (TOV_HISTOGRAM_CELLS counts).
int TovColorHistogram(const TovImage* image, uint32_t** histogram);
int TovDeleteHistogram(uint32_t* histogram);
// Up to *colorCount (1..256) colours by median cut, most used first; *colorCount becomes the
// number made. Uses the histogram up (its cells are zero afterwards).
int TovMedianCut(uint32_t* histogram, int* colorCount, TovColor* palette);
// One entry per palette index, sorted by use (most used first).
int TovPaletteUsage(const TovImage* image, TovPaletteUsageEntry** table, int* entryCount);
int TovDeletePaletteUsage(TovPaletteUsageEntry* table);

}  // extern "C"
