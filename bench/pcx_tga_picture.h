// The 6000 x 4000 photograph-like picture of the PCX and Targa benchmarks (gradients with noise:
// short runs, as in scanned and photographed images), and its PPM copy for the peer tools.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tov/image.h"

namespace pcx_tga_bench {

constexpr int kWidth = 6000, kHeight = 4000;

inline TovImage* MakePhoto(int bits) {
  TovImage* image = nullptr;
  const int32_t model = bits == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE;
  if (TovCreateImage(&image, kWidth, kHeight, bits, 0, 0, model) != 0) std::exit(1);
  if (bits == 8) {
    TovColor palette[256];
    for (int i = 0; i < 256; ++i)
      palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>((i * 7) & 0xFF), static_cast<uint8_t>(255 - i)};
    TovSetPalette(image, 0, 256, palette);
  }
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

inline void WritePpm(const TovImage* image, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::exit(1);
  std::fprintf(f, "P6\n%d %d\n255\n", image->width, image->height);
  std::vector<uint8_t> bgr(static_cast<size_t>(image->width) * 3), rgb(bgr.size());
  for (int r = image->height - 1; r >= 0; --r) {
    TovGetRows(image, r, 1, bgr.data(), TOV_ROWS_COLOR);
    for (size_t i = 0; i < bgr.size(); i += 3) rgb[i] = bgr[i + 2], rgb[i + 1] = bgr[i + 1], rgb[i + 2] = bgr[i];
    std::fwrite(rgb.data(), 1, rgb.size(), f);
  }
  if (std::fclose(f) != 0) std::exit(1);
}

inline bool SamePixels(const TovImage* a, const TovImage* b) {
  return a->pixelBytes == b->pixelBytes &&
         std::equal(TovGetRowAddress(a, 0), TovGetRowAddress(a, 0) + a->pixelBytes, TovGetRowAddress(b, 0));
}

}  // namespace pcx_tga_bench
