// Pixel-level access for the reference computations of the geometry, resize and rotation tests.
#pragma once

#include <cstdint>
#include <random>

#include "pixel_fixture.h"
#include "tov/image.h"

// The pixel's index, or for 24 bits its colour as 0xRRGGBB.
inline uint32_t Px(const TovImage* image, int32_t x, int32_t y) {
  int32_t index = 0;
  TovColor c{};
  TovGetPixel(image, x, y, &index, &c);
  return image->bitCount == 24 ? uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue : static_cast<uint32_t>(index);
}

inline void SetPx(TovImage* image, int32_t x, int32_t y, uint32_t v) {
  const TovColor c{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
  TovSetPixel(image, x, y, static_cast<int32_t>(v), c);
}

inline int32_t ModelOf(int32_t bits) { return bits == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE; }

// Random pixels (padding included) and, below 24 bits, a random palette.
inline TovImagePtr RandomImage(int32_t w, int32_t h, int32_t bits, uint32_t seed, int32_t model = 0) {
  TovImagePtr image = MakeImage(w, h, bits, model ? model : ModelOf(bits));
  FillRandom(image.get(), seed);
  if (bits <= 8 && image->model == TOV_MODEL_PALETTE) {
    std::mt19937 gen(seed + 1);
    TovColor palette[256];
    for (auto& c : palette)
      c = {static_cast<uint8_t>(gen()), static_cast<uint8_t>(gen()), static_cast<uint8_t>(gen())};
    TovSetPalette(image.get(), 0, 1 << bits, palette);
  }
  return image;
}

// Equal sizes and pixel values, padding not compared.
inline bool SamePixelValues(const TovImage* a, const TovImage* b) {
  if (a->width != b->width || a->height != b->height || a->bitCount != b->bitCount) return false;
  for (int32_t y = 0; y < a->height; ++y)
    for (int32_t x = 0; x < a->width; ++x)
      if (Px(a, x, y) != Px(b, x, y)) return false;
  return true;
}
