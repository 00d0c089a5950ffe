// Images made from pictures for the writers' tests: indices (or colours) top row first, placed
// with TovSetPixel so the tests do not depend on the modules' own packing.
#pragma once

#include <array>
#include <vector>

#include "harness.h"

namespace fmt_test {

// An image of 1, 4 or 8 bits from indices, top row first; the table (RGB) becomes the palette
// of palette and black-and-white images.
inline ImagePtr MakeIndexedImage(int width, int height, int bits, int model, const std::vector<uint8_t>& indices,
                                 const std::vector<std::array<uint8_t, 3>>& table = {}) {
  TovImage* raw = nullptr;
  if (TovCreateImage(&raw, width, height, bits, 0, 0, model) != 0) return nullptr;
  ImagePtr image(raw);
  if (!table.empty() && model != TOV_MODEL_GRAY) {
    std::vector<TovColor> colours;
    for (const auto& c : table) colours.push_back({c[2], c[1], c[0]});
    TovSetPalette(raw, 0, static_cast<int>(colours.size()), colours.data());
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      TovSetPixel(raw, x, height - 1 - y, indices[static_cast<size_t>(y) * width + x], TovColor{});
  return image;
}

// A 24-bit image from an RGB picture, top row first.
inline ImagePtr MakeTruecolorImage(const Rgb& rgb) {
  TovImage* raw = nullptr;
  if (TovCreateImage(&raw, rgb.width, rgb.height, 24, 0, 0, TOV_MODEL_TRUECOLOR) != 0) return nullptr;
  for (int y = 0; y < rgb.height; ++y)
    for (int x = 0; x < rgb.width; ++x) {
      const uint8_t* p = &rgb.pixels[(static_cast<size_t>(y) * rgb.width + x) * 3];
      TovSetPixel(raw, x, rgb.height - 1 - y, 0, TovColor{p[2], p[1], p[0]});
    }
  return ImagePtr(raw);
}

}  // namespace fmt_test
