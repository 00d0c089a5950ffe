// Times one image operation on a PNM file: the best of several runs, and the peak memory of the
// process (the loaded image included).
//   bench_imagelib_a make FILE WIDTH HEIGHT      writes a photo-like test image (.ppm colour, .pgm grey)
//   bench_imagelib_a run FILE OPERATION [RUNS]   prints "OPERATION ms=<best> rss_kb=<peak> base_kb=<after load>"
// Operations: half double smooth-half smooth-double rotate90 rotate17 invert mirror flip.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pnm_image.h"
#include "tov/color.h"
#include "tov/geometry.h"
#include "tov/image.h"
#include "tov/resize.h"
#include "tov/rotate.h"

namespace {

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

int Make(const std::string& path, int w, int h) {
  const bool colour = !EndsWith(path, ".pgm");
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 1;
  std::fprintf(f, "P%c\n%d %d\n255\n", colour ? '6' : '5', w, h);
  std::string row(static_cast<size_t>(w) * (colour ? 3 : 1), '\0');
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525 + 1013904223;
      const int noise = static_cast<int>(seed >> 28) - 8;
      const int r = std::clamp(x * 255 / w + noise, 0, 255), g = std::clamp(y * 255 / h + noise, 0, 255);
      const int b = std::clamp(((x / 64 + y / 64) & 1) * 160 + 40 + noise, 0, 255);
      if (colour) {
        row[3 * x] = static_cast<char>(r), row[3 * x + 1] = static_cast<char>(g), row[3 * x + 2] = static_cast<char>(b);
      } else {
        row[x] = static_cast<char>((r * 76 + g * 150 + b * 29) >> 8);
      }
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0 ? 0 : 1;
}

// Runs the operation once; the result, if any, is deleted after the clock stops.
int RunOnce(const std::string& op, TovImage* image, double& ms) {
  TovImage* out = nullptr;
  const auto start = std::chrono::steady_clock::now();
  int rc;
  if (op == "half") rc = TovResizeImage(nullptr, image, &out, image->width / 2, image->height / 2);
  else if (op == "double") rc = TovResizeImage(nullptr, image, &out, image->width * 2, image->height * 2);
  else if (op == "smooth-half") rc = TovResizeImageSmooth(nullptr, image, &out, image->width / 2, image->height / 2);
  else if (op == "smooth-double") rc = TovResizeImageSmooth(nullptr, image, &out, image->width * 2, image->height * 2);
  else if (op == "rotate90") rc = TovRotateImage(nullptr, image, &out, 900, {});
  else if (op == "rotate17") rc = TovRotateImage(nullptr, image, &out, 170, {});
  else if (op == "invert") rc = TovInvertImage(nullptr, image);
  else if (op == "mirror") rc = TovMirrorImage(nullptr, image);
  else if (op == "flip") rc = TovFlipImage(nullptr, image);
  else {
    std::fprintf(stderr, "unknown operation %s\n", op.c_str());
    return 2;
  }
  ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  TovDeleteImage(out);
  return rc;
}

}  // namespace

int main(int argc, char** argv) { return BenchImageMain(argc, argv, Make, RunOnce, true); }
