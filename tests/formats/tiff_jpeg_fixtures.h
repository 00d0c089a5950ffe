// Pictures made in the test, written as PNM for the independent tools, and the tools' output read
// back, for the TIFF and JPEG modules' tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <utility>
#include <string>
#include <vector>

#include "harness.h"

namespace fmt_test {

inline uint32_t Mix(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x9E3779B1u ^ (y + seed) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// An image of the given kind with a picture that has both smooth areas and noise, so every coder
// has runs and literals to deal with; palette images get a palette of distinct colours.
inline ImagePtr MakePicture(int width, int height, int bits, int model, uint32_t seed = 1) {
  TovImage* raw = nullptr;
  if (TovCreateImage(&raw, width, height, bits, 2835, 2835, model) != TOV_OK) return nullptr;
  ImagePtr image(raw);
  if (model == TOV_MODEL_PALETTE) {
    TovColor colors[256];
    for (int i = 0; i < (1 << bits); ++i)
      colors[i] = {static_cast<uint8_t>(Mix(i, 1, seed)), static_cast<uint8_t>(Mix(i, 2, seed)),
                   static_cast<uint8_t>(Mix(i, 3, seed))};
    TovSetPalette(raw, 0, 1 << bits, colors);
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* row = TovGetRowAddress(raw, y);
    for (int x = 0; x < width; ++x) {
      const bool noisy = (x / 16 + y / 16) % 3 == 0;
      const uint32_t smooth = static_cast<uint32_t>(x * 255 / std::max(1, width - 1));
      const uint32_t v = noisy ? Mix(x, y, seed) & 0xFF : smooth;
      if (bits == 24) {
        row[3 * x] = static_cast<uint8_t>(v);
        row[3 * x + 1] = static_cast<uint8_t>(noisy ? Mix(x, y, seed + 7) : y * 255 / std::max(1, height - 1));
        row[3 * x + 2] = static_cast<uint8_t>(255 - v);
      } else if (bits == 8) {
        row[x] = static_cast<uint8_t>(v);
      } else if (bits == 4) {
        row[x / 2] |= static_cast<uint8_t>((v >> 4) << (x % 2 ? 0 : 4));
      } else if (v >= 128) {
        row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return image;
}

// A binary PGM (grey) or PPM (colour) of RGB pixels.
inline void WritePnm(const fs::path& path, const Rgb& rgb, bool gray) {
  std::vector<uint8_t> bytes;
  const std::string head =
      std::string(gray ? "P5\n" : "P6\n") + std::to_string(rgb.width) + " " + std::to_string(rgb.height) + "\n255\n";
  bytes.assign(head.begin(), head.end());
  for (size_t p = 0; p < rgb.pixels.size() / 3; ++p) {
    if (gray) {
      bytes.push_back(rgb.pixels[3 * p]);
    } else {
      bytes.insert(bytes.end(), rgb.pixels.begin() + 3 * p, rgb.pixels.begin() + 3 * p + 3);
    }
  }
  WriteFile(path, bytes);
}

// A binary PBM of an RGB picture that is black and white.
inline void WritePbm(const fs::path& path, const Rgb& rgb) {
  const std::string head = "P4\n" + std::to_string(rgb.width) + " " + std::to_string(rgb.height) + "\n";
  std::vector<uint8_t> bytes(head.begin(), head.end());
  const size_t rowBytes = (rgb.width + 7) / 8;
  for (int y = 0; y < rgb.height; ++y) {
    std::vector<uint8_t> row(rowBytes, 0);
    for (int x = 0; x < rgb.width; ++x)
      if (rgb.pixels[(static_cast<size_t>(y) * rgb.width + x) * 3] < 128) row[x / 8] |= 0x80 >> (x % 8);
    bytes.insert(bytes.end(), row.begin(), row.end());
  }
  WriteFile(path, bytes);
}

// What a command writes to its standard output; false when it fails.
inline bool Capture(const std::string& command, std::vector<uint8_t>& out) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  out.clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
  return pclose(p) == 0;
}
inline std::string CaptureText(const std::string& command) {
  std::vector<uint8_t> out;
  Capture(command, out);
  return {out.begin(), out.end()};
}

// A tool's PNM output read as RGB, with samples of a smaller maximum value scaled to 0..255.
inline bool ToolToRgb255(const std::string& command, Rgb& out) {
  std::vector<uint8_t> bytes;
  if (!Capture(command, bytes) || !ParsePnm(bytes, out)) return false;
  if (out.maxval != 255 && out.maxval > 0)
    for (auto& v : out.pixels) v = static_cast<uint8_t>((v * 255 + out.maxval / 2) / out.maxval);
  out.maxval = 255;
  return true;
}

// Equal pictures (every sample within tolerance), or where they first differ.
inline ::testing::AssertionResult SamePicture(const Rgb& actual, const Rgb& expected, int tolerance = 0) {
  if (actual.width != expected.width || actual.height != expected.height)
    return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                         << expected.width << "x" << expected.height;
  if (actual.pixels.size() != expected.pixels.size()) return ::testing::AssertionFailure() << "no pixels";
  for (size_t i = 0; i < actual.pixels.size(); ++i)
    if (std::abs(actual.pixels[i] - expected.pixels[i]) > tolerance) {
      const size_t p = i / 3;
      return ::testing::AssertionFailure()
             << "pixel (" << p % actual.width << ", " << p / actual.width << ") channel " << i % 3 << " is "
             << int{actual.pixels[i]} << ", expected " << int{expected.pixels[i]};
    }
  return ::testing::AssertionSuccess();
}

}  // namespace fmt_test
