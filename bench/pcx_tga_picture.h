// The 6000 x 4000 photograph-like picture of the PCX and Targa benchmarks (gradients with noise:
// short runs, as in scanned and photographed images).
#pragma once

#include <cstdlib>

#include "format_bench.h"
#include "tov/image.h"

namespace pcx_tga_bench {

constexpr int kWidth = 6000, kHeight = 4000;

inline TovImage* MakePhoto(int bits) {
  TovImage* image = nullptr;
  const int32_t model = bits == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE;
  if (TovCreateImage(&image, kWidth, kHeight, bits, 0, 0, model) != 0) std::exit(1);
  if (bits == 8) format_bench::SetBenchPalette(image);
  uint32_t noise = 12345;
  const int bytes = bits / 8;
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = TovGetRowAddress(image, y);
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < bytes; ++c) {
        noise = noise * 1103515245 + 12345;
        row[x * bytes + c] = static_cast<uint8_t>((x / 24 + y / 16 + c * 60) + (noise >> 30));
      }
    }
  }
  return image;
}

}  // namespace pcx_tga_bench
