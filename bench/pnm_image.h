// Test images for the image-library benchmarks: a photo-like PNM file (gradients, a checker of
// blocks and a little noise), loading a PNM file into a TovImage, and the command line the
// benchmarks share.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "tov/image.h"

// Writes WIDTH x HEIGHT pixels: colour for a .ppm name, grey for a .pgm one. 0 on success.
inline int BenchMakePnm(const std::string& path, int w, int h) {
  const bool grey = path.size() >= 4 && path.compare(path.size() - 4, 4, ".pgm") == 0;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 1;
  std::fprintf(f, "P%c\n%d %d\n255\n", grey ? '5' : '6', w, h);
  std::string row(static_cast<size_t>(w) * (grey ? 1 : 3), '\0');
  uint32_t state = 2463534242u;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      const int noise = static_cast<int>(state & 15) - 8;
      const int red = std::clamp(x * 255 / w + noise, 0, 255);
      const int green = std::clamp(y * 255 / h + noise, 0, 255);
      const int blue = std::clamp((((x >> 6) ^ (y >> 6)) & 1) * 150 + 50 + noise, 0, 255);
      if (grey) {
        row[static_cast<size_t>(x)] = static_cast<char>((red * 76 + green * 150 + blue * 29) >> 8);
      } else {
        row[3 * static_cast<size_t>(x)] = static_cast<char>(red);
        row[3 * static_cast<size_t>(x) + 1] = static_cast<char>(green);
        row[3 * static_cast<size_t>(x) + 2] = static_cast<char>(blue);
      }
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0 ? 0 : 1;
}

// P5 (8-bit grey) or P6 (true colour) with maxval 255. The file's rows run top down and red
// first; the record's run bottom up and blue first. None on any failure.
inline TovImage* BenchLoadPnm(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  char kind = 0;
  int w = 0, h = 0, maxval = 0;
  TovImage* image = nullptr;
  if (std::fscanf(f, "P%c %d %d %d", &kind, &w, &h, &maxval) == 4 && (kind == '5' || kind == '6') && maxval == 255 &&
      std::fgetc(f) != EOF) {
    const bool colour = kind == '6';
    if (TovCreateImage(&image, w, h, colour ? 24 : 8, 0, 0, colour ? TOV_MODEL_TRUECOLOR : TOV_MODEL_GRAY) == TOV_OK) {
      const size_t n = static_cast<size_t>(w) * (colour ? 3 : 1);
      for (int y = h - 1; y >= 0; --y) {
        uint8_t* row = TovGetRowAddress(image, y);
        if (std::fread(row, 1, n, f) != n) {
          TovDeleteImage(image);
          image = nullptr;
          break;
        }
        if (colour)
          for (size_t i = 0; i < n; i += 3) std::swap(row[i], row[i + 2]);
      }
    }
  }
  std::fclose(f);
  return image;
}

// The peak resident size of the process so far, in KB.
inline long BenchPeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The benchmarks' commands:
//   make FILE WIDTH HEIGHT      writes a test image with make(path, width, height)
//   run FILE OPERATION [RUNS]   the best of RUNS (3) timings of runOnce(operation, image, ms) on the
//                               loaded FILE, printed as "OPERATION ms=<best> rss_kb=<peak>" and, with
//                               withBase, " base_kb=<peak after the load>"
template <typename Make, typename RunOnce>
int BenchImageMain(int argc, char** argv, Make make, RunOnce runOnce, bool withBase) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "make" && argc == 5) return make(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (cmd != "run" || argc < 4) {
    std::fprintf(stderr, "usage: %s make FILE WIDTH HEIGHT | run FILE OPERATION [RUNS]\n", argv[0]);
    return 2;
  }
  TovImage* image = BenchLoadPnm(argv[2]);
  if (!image) {
    std::fprintf(stderr, "cannot load %s\n", argv[2]);
    return 1;
  }
  const long baseKb = BenchPeakKb();
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    double ms = 0;
    if (const int rc = runOnce(argv[3], image, ms); rc != TOV_OK) {
      std::fprintf(stderr, "%s failed: 0x%x\n", argv[3], rc);
      return 1;
    }
    best = std::min(best, ms);
  }
  if (withBase)
    std::printf("%s ms=%.1f rss_kb=%ld base_kb=%ld\n", argv[3], best, BenchPeakKb(), baseKb);
  else
    std::printf("%s ms=%.1f rss_kb=%ld\n", argv[3], best, BenchPeakKb());
  TovDeleteImage(image);
  return 0;
}
