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

inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A tool's command with $IN replaced by the input file.
inline std::string WithInput(std::string command, const fs::path& in) {
  command.replace(command.find("$IN"), 3, Quote(in));
  return command;
}

// Loads from bytes expecting the status; a failed load must set the image to none first.
inline ImagePtr LoadExpecting(const BoundModule& module, const std::vector<uint8_t>& bytes, int expectRc,
                              TovProgress* progress) {
  TovImage* raw = reinterpret_cast<TovImage*>(1);
  const int rc = module.LoadBytes(bytes, &raw, progress);
  EXPECT_EQ(rc, expectRc);
  if (rc != 0) {
    EXPECT_EQ(raw, nullptr);
  }
  return ImagePtr(rc == 0 ? raw : nullptr);
}

// The image's pixel value (index, or blue | green << 8 | red << 16) at x of row y (0 = bottom).
inline int32_t PixelAt(const TovImage* img, int x, int y) {
  int32_t index = -1;
  TovColor c{};
  TovGetPixel(img, x, y, &index, &c);
  return index >= 0 ? index : c.blue | c.green << 8 | c.red << 16;
}

}  // namespace fmt_test
