// Pictures, hand-made files and tool runs shared by the PCX and Targa tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "fmt/format.h"
#include "harness.h"

namespace fmt_test {

// A test picture of the given depth and model with runs and noise, so both run-length paths and
// literal paths are taken; palettes are distinct colours.
inline ImagePtr MakePicture(int width, int height, int bits, int32_t model, uint32_t seed = 1) {
  TovImage* raw = nullptr;
  if (TovCreateImage(&raw, width, height, bits, 0, 0, model) != TOV_OK) return nullptr;
  ImagePtr img(raw);
  uint32_t s = seed * 2654435761u + 12345;
  auto next = [&s] { return s = s * 1664525u + 1013904223u, s >> 24; };
  const int levels = bits == 24 ? 256 : 1 << bits;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Left third in runs of one value per 8 pixels, the rest noise.
      const uint32_t v = x < width / 3 ? static_cast<uint32_t>((x / 8 + y) * 37) : next();
      TovColor c{static_cast<uint8_t>(v), static_cast<uint8_t>(v * 7 + y), static_cast<uint8_t>(v * 13 + x)};
      TovSetPixel(img.get(), x, y, static_cast<int32_t>(v % levels), c);
    }
  }
  if (model == TOV_MODEL_PALETTE) {
    std::vector<TovColor> pal(static_cast<size_t>(levels));
    for (int i = 0; i < levels; ++i)
      pal[i] = {static_cast<uint8_t>(i * 53 + 7), static_cast<uint8_t>(i * 101 + 3), static_cast<uint8_t>(255 - i * 29)};
    TovSetPalette(img.get(), 0, levels, pal.data());
  }
  return img;
}

// A P6 file of an RGB picture, as the tools take it.
inline void WritePpm(const fs::path& path, const Rgb& rgb) {
  std::string head = "P6\n" + std::to_string(rgb.width) + " " + std::to_string(rgb.height) + "\n255\n";
  std::vector<uint8_t> bytes(head.begin(), head.end());
  bytes.insert(bytes.end(), rgb.pixels.begin(), rgb.pixels.end());
  WriteFile(path, bytes);
}

// Runs a tool on a file and returns its PNM output as RGB (empty on failure).
inline Rgb ToolRgb(const std::string& command) {
  Rgb out;
  if (!ToolToRgb(command + " 2>/dev/null", out)) return {};
  return out;
}

// Failure messages: size, maxval and the first pixels.
inline void PrintTo(const Rgb& rgb, std::ostream* os) {
  *os << rgb.width << "x" << rgb.height << " maxval " << rgb.maxval << " [";
  for (size_t i = 0; i < std::min<size_t>(rgb.pixels.size(), 18); ++i) *os << (i ? " " : "") << int{rgb.pixels[i]};
  *os << (rgb.pixels.size() > 18 ? " ...]" : "]");
}

inline std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Progress calls seen by a load or save; cancels once `cancelAt` rows were reported.
struct ProgressLog {
  TovProgress record{};
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  uint32_t cancelAt = 0;

  ProgressLog() {
    record.callback = [](TovProgress* p) {
      auto* self = static_cast<ProgressLog*>(p->userData);
      self->calls.emplace_back(p->done, p->total);
      return self->cancelAt != 0 && p->done >= self->cancelAt ? 1 : 0;
    };
    record.userData = this;
  }
  ProgressLog(const ProgressLog&) = delete;
  ProgressLog& operator=(const ProgressLog&) = delete;
};

// The image's pixel value (index, or blue | green << 8 | red << 16) at x of row y (0 = bottom).
inline int32_t PixelAt(const TovImage* img, int x, int y) {
  int32_t index = -1;
  TovColor c{};
  TovGetPixel(img, x, y, &index, &c);
  return index >= 0 ? index : c.blue | c.green << 8 | c.red << 16;
}

}  // namespace fmt_test
