// Colour cube palettes and the ordered dither to the 6 x 6 x 6 cube, HSV conversion, nearest
// palette colour and the in-place negative. The constant tables are shared with the reductions.
#pragma once

#include <array>
#include <cstdint>

#include "tov/image.h"

extern "C" {

struct TovHsv {
  uint16_t hue;        // degrees 0-359
  uint8_t saturation;  // percent 0-100
  uint8_t value;       // percent 0-100
};
static_assert(sizeof(TovHsv) == 4);

// Fills entry (r * G + g) * B + b of a palette image with the R x G x B cube (each count >= 2).
int TovSetCubePalette(TovImage* image, int redLevels, int greenLevels, int blueLevels);
// A new 8-bit palette image of the 6 x 6 x 6 cube, ordered-dithered from a true-colour image.
int TovDitherToCube(TovProgress* progress, const TovImage* image, TovImage** result);
// Re-dithers one rectangle of a true-colour image into the cube image made from it.
int TovDitherRectToCube(const TovImage* image, TovImage* cube, int32_t x, int32_t row, int32_t width,
                        int32_t height);
int TovHsvToRgb(const TovHsv* hsv, TovColor* colors, int count);
int TovRgbToHsv(const TovColor* colors, TovHsv* hsv, int count);
// Index of the palette entry nearest to the colour (the first of equally near ones); 0 for no entries.
int TovNearestColor(TovColor color, const TovColor* palette, int count);
int TovInvertImage(TovProgress* progress, TovImage* image);

}  // extern "C"

// Squares of channel differences -255..255, addressed by the difference itself.
struct TovSquareTable {
  std::array<int32_t, 511> entries{};
  constexpr TovSquareTable() {
    for (int k = -255; k <= 255; ++k) entries[k + 255] = k * k;
  }
  constexpr int32_t operator[](int difference) const { return entries[difference + 255]; }
};
inline constexpr TovSquareTable TovSquares{};

// Cube levels of the 6-level dither: level(v) = (m * 256 + TovCubeLevels[v]) >> 16, 0..5.
constexpr std::array<int32_t, 256> TovMakeCubeLevels() {
  std::array<int32_t, 256> t{};
  for (int v = 0; v < 256; ++v) t[v] = v * 1286;
  return t;
}
inline constexpr std::array<int32_t, 256> TovCubeLevels = TovMakeCubeLevels();

// The recursive 16 x 16 Bayer matrix, values 0..255, [row & 15][column & 15].
using TovBayerMatrix = std::array<std::array<uint8_t, 16>, 16>;
constexpr TovBayerMatrix TovMakeBayer16() {
  TovBayerMatrix m{};
  constexpr int d[2][2] = {{0, 2}, {3, 1}};
  for (int n = 1; n < 16; n *= 2) {
    // Build the 2n matrix from the n one, largest indices first so that the source cells survive.
    for (int i = 2 * n - 1; i >= 0; --i)
      for (int j = 2 * n - 1; j >= 0; --j)
        m[i][j] = static_cast<uint8_t>(4 * m[i % n][j % n] + d[i / n][j / n]);
  }
  return m;
}
inline constexpr TovBayerMatrix TovBayer16 = TovMakeBayer16();
static_assert(TovBayer16[0][1] == 128 && TovBayer16[0][2] == 32 && TovBayer16[0][15] == 170);
