// The 6000 x 4000 pictures of the TIFF and JPEG benchmarks: a photograph-like true-colour one
// (smooth gradients with a little noise) and a page-like black-and-white one (lines of "text"
// blocks on white, the kind of page fax codings are made for).
#pragma once

#include <cstdlib>

#include "tov/image.h"

namespace tiff_jpeg_bench {

constexpr int kWidth = 6000, kHeight = 4000;

inline TovImage* MakePhoto() {
  TovImage* image = nullptr;
  if (TovCreateImage(&image, kWidth, kHeight, 24, 11811, 11811, TOV_MODEL_TRUECOLOR) != 0) std::exit(1);
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = TovGetRowAddress(image, y);
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245 + 12345;
      const int n = static_cast<int>(noise >> 29);
      row[3 * x] = static_cast<uint8_t>(x / 24 + n);
      row[3 * x + 1] = static_cast<uint8_t>(y / 16 + (x * y) / 400000 + n);
      row[3 * x + 2] = static_cast<uint8_t>((x + y) / 40 + n);
    }
  }
  return image;
}

inline TovImage* MakePage() {
  TovImage* image = nullptr;
  if (TovCreateImage(&image, kWidth, kHeight, 1, 11811, 11811, TOV_MODEL_BW) != 0) std::exit(1);
  uint32_t noise = 777;
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = TovGetRowAddress(image, y);
    const int line = y % 60;  // 40 rows of characters, 20 of spacing
    for (int x = 0; x < kWidth; ++x) {
      if (x % 24 == 0) noise = noise * 1103515245 + 12345;
      const bool ink = line < 40 && x > 300 && x < kWidth - 300 && x % 24 < 18 && ((noise >> (line / 5)) & 1) &&
                       ((x / 3 + line) % 7 < 4);
      if (!ink) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));  // 1 = white
    }
  }
  return image;
}

// What making a new image of that size costs before any decoding: the record and the first touch
// of each of its pages (the tools stream rows and have no such picture in memory).
inline void MakeAndTouch(int bits, int model) {
  TovImage* image = nullptr;
  if (TovCreateImage(&image, kWidth, kHeight, bits, 0, 0, model) != 0) std::exit(1);
  uint8_t* pixels = TovGetRowAddress(image, 0);
  for (int32_t i = 0; i < image->pixelBytes; i += 4096) pixels[i] = 1;
  TovDeleteImage(image);
}

}  // namespace tiff_jpeg_bench
