// Constant tables and fixed palettes of the colour reductions.
#pragma once

#include <array>
#include <cstdint>

#include "tov/image.h"

// floor(255 * (v / 255)^0.45), generated offline (tables/make_gamma.py) so that no floating-point
// library can round an entry differently.
inline constexpr std::array<uint8_t, 256> kReduceGamma = {
#include "../tables/gamma045.inc"
};
static_assert(kReduceGamma[1] == 21 && kReduceGamma[128] == 186 && kReduceGamma[254] == 254 &&
              kReduceGamma[255] == 255);

// Floyd-Steinberg shares k * d / 16 (truncated toward zero) for d = -255..255, at [d + 255].
struct TovShareTable {
  std::array<int32_t, 511> entries{};
  explicit constexpr TovShareTable(int k) {
    for (int d = -255; d <= 255; ++d) entries[static_cast<size_t>(d + 255)] = k * d / 16;
  }
  constexpr int32_t operator[](int d) const { return entries[static_cast<size_t>(d + 255)]; }
};
inline constexpr TovShareTable kShare1{1}, kShare3{3}, kShare5{5}, kShare7{7};

// Entry r * 32 + g * 4 + b: red r * 255 / 7, green g * 255 / 7, blue b * 85.
constexpr std::array<TovColor, 256> TovMake332Palette() {
  std::array<TovColor, 256> p{};
  for (int r = 0; r < 8; ++r)
    for (int g = 0; g < 8; ++g)
      for (int b = 0; b < 4; ++b)
        p[static_cast<size_t>(r * 32 + g * 4 + b)] = {static_cast<uint8_t>(b * 85), static_cast<uint8_t>(g * 255 / 7),
                                                      static_cast<uint8_t>(r * 255 / 7)};
  return p;
}
inline constexpr std::array<TovColor, 256> kPalette332 = TovMake332Palette();

// Entry k: red when k & 4, green when k & 2, blue when k & 1.
constexpr std::array<TovColor, 8> TovMakeCornerPalette() {
  std::array<TovColor, 8> p{};
  for (int k = 0; k < 8; ++k)
    p[static_cast<size_t>(k)] = {static_cast<uint8_t>(k & 1 ? 255 : 0), static_cast<uint8_t>(k & 2 ? 255 : 0),
                                 static_cast<uint8_t>(k & 4 ? 255 : 0)};
  return p;
}
inline constexpr std::array<TovColor, 8> kCornerPalette = TovMakeCornerPalette();
