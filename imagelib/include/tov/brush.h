// Brushes with per-weight blend tables, stamped along lines, cloned between images, and the
// small rectangle helpers they clip with.
#pragma once

#include "tov/image.h"

extern "C" {

struct TovRect {
  int32_t x0, x1, y0, y1;  // x1 and y1 exclusive
};
static_assert(sizeof(TovRect) == 16);

struct TovBrush {
  int32_t width;
  int32_t height;
  int32_t** weights;            // height rows of width weights 0..255, bottom row first
  int32_t* blendTables[256];    // the table of weight w, 511 entries for differences -255..255
  int32_t value;
  TovColor color;
};

int TovCreateBrush(TovBrush** brush, int32_t width, int32_t height, const int32_t* weights);
int TovDeleteBrush(TovBrush* brush);
int TovSetBrushColor(TovBrush* brush, int32_t value, const TovColor* color);
int TovBrushLine(TovImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TovBrush* brush);
int TovCloneStamp(TovImage* destination, const TovImage* source, int32_t x, int32_t row, int32_t sourceX,
                  int32_t sourceRow, const TovBrush* brush);
int TovSwapColorBrush(TovImage* image, int32_t x, int32_t row, const TovBrush* brush, int32_t newIndex,
                      int32_t oldIndex, TovColor newColor, TovColor oldColor);
int TovCopyImagePart(TovImage* small, const TovImage* large, int32_t x, int32_t row);
int TovAverageUnderBrush(const TovImage* image, int32_t x, int32_t row, const TovBrush* brush, TovColor* color);

int TovSetRectEmpty(TovRect* rect);
int TovOffsetRect(TovRect* rect, int32_t dx, int32_t dy);
int TovIsRectEmpty(const TovRect* rect);
int TovIntersectRect(TovRect* out, const TovRect* a, const TovRect* b);
int TovInflateRect(TovRect* rect, int32_t dx, int32_t dy);

}  // extern "C"

// Blend of a channel p toward q under a weight's table: p + t[q - p].
inline int TovBlend(const int32_t* table, int p, int q) { return p + table[q - p + 255]; }
