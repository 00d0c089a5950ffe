// Builds bitmap files byte by byte for the bitmap tests and benchmarks: every header form, bitmap
// arrays, and run-length data for the variants no tool writes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace bmp_fixture {

struct Bgr {
  uint8_t blue, green, red;
};

struct Spec {
  uint32_t cbFix = 40;  // 12: OS/2 1.x, 16-64: OS/2 2.x and Windows, 108, 124
  int32_t width = 1;
  int32_t height = 1;  // negative: top row first
  uint16_t planes = 1;
  uint16_t bitCount = 8;
  uint32_t compression = 0;
  uint32_t imageSize = 0;
  int32_t xResolution = 0;
  int32_t yResolution = 0;
  uint32_t colorsUsed = 0;
  std::vector<Bgr> palette;        // 3 bytes an entry for cbFix 12, else 4
  std::vector<uint8_t> pixels;     // the pixel data as stored
  std::optional<uint32_t> offBits; // default: right behind the palette
  std::optional<uint32_t> fileSize;// default: the file's length
  bool array = false;              // the first element of an OS/2 bitmap array
};

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

inline std::vector<uint8_t> Build(const Spec& s) {
  std::vector<uint8_t> out;
  const uint32_t arrayHeader = s.array ? 14 : 0;
  const uint32_t entry = s.cbFix == 12 ? 3 : 4;
  const uint32_t offBits = s.offBits.value_or(arrayHeader + 14 + s.cbFix + entry * static_cast<uint32_t>(s.palette.size()));
  const uint32_t length = std::max<uint32_t>(offBits, arrayHeader + 14 + s.cbFix + entry * s.palette.size()) +
                          static_cast<uint32_t>(s.pixels.size());
  if (s.array) {
    out.push_back('B');
    out.push_back('A');
    Put32(out, 40);  // element size
    Put32(out, 0);   // no next element
    Put16(out, 640);
    Put16(out, 480);
  }
  out.push_back('B');
  out.push_back('M');
  Put32(out, s.fileSize.value_or(length));
  Put32(out, 0);
  Put32(out, offBits);
  Put32(out, s.cbFix);
  if (s.cbFix == 12) {
    Put16(out, static_cast<uint32_t>(s.width));
    Put16(out, static_cast<uint32_t>(s.height));
    Put16(out, s.planes);
    Put16(out, s.bitCount);
  } else {
    std::vector<uint8_t> info;
    Put32(info, static_cast<uint32_t>(s.width));
    Put32(info, static_cast<uint32_t>(s.height));
    Put16(info, s.planes);
    Put16(info, s.bitCount);
    Put32(info, s.compression);
    Put32(info, s.imageSize);
    Put32(info, static_cast<uint32_t>(s.xResolution));
    Put32(info, static_cast<uint32_t>(s.yResolution));
    Put32(info, s.colorsUsed);
    info.resize(std::max<size_t>(info.size(), s.cbFix - 4), 0);
    out.insert(out.end(), info.begin(), info.begin() + (s.cbFix - 4));
  }
  for (const Bgr& c : s.palette) {
    out.push_back(c.blue);
    out.push_back(c.green);
    out.push_back(c.red);
    if (entry == 4) out.push_back(0);
  }
  out.resize(std::max<size_t>(out.size(), offBits), 0);
  out.insert(out.end(), s.pixels.begin(), s.pixels.end());
  return out;
}

// Stored rows (bottom row first, padded to 4 bytes) of pixels given top row first, one value
// per pixel for 1, 4 and 8 bits, blue, green, red per pixel for 24.
inline std::vector<uint8_t> PackRows(const std::vector<uint8_t>& values, int width, int height, int bits) {
  const size_t rowBytes = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  std::vector<uint8_t> out(rowBytes * height, 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = &out[rowBytes * (height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      if (bits == 24) {
        std::copy_n(&values[i * 3], 3, row + 3 * x);
      } else if (bits == 8) {
        row[x] = values[i];
      } else if (bits == 4) {
        row[x / 2] |= static_cast<uint8_t>((values[i] & 15) << ((x & 1) ? 0 : 4));
      } else {
        row[x / 8] |= static_cast<uint8_t>((values[i] & 1) << (7 - x % 8));
      }
    }
  }
  return out;
}

// Run-length data (RLE8, RLE4 or the 24-bit form) of pixels given as for PackRows: encoded runs
// for repeats, absolute runs for the rest, an end of line after each row and an end of bitmap.
inline std::vector<uint8_t> EncodeRle(const std::vector<uint8_t>& values, int width, int height, int bits) {
  const size_t size = bits == 24 ? 3 : 1;
  auto same = [&](size_t a, size_t b) { return std::equal(&values[a * size], &values[a * size] + size, &values[b * size]); };
  std::vector<uint8_t> out;
  for (int y = height - 1; y >= 0; --y) {
    const size_t row = static_cast<size_t>(y) * width;
    int x = 0;
    while (x < width) {
      int run = 1;
      while (x + run < width && run < 255 && same(row + x, row + x + run)) ++run;
      if (run >= 3 || width - x < 3) {
        run = std::max(1, std::min(run, width - x));
        out.push_back(static_cast<uint8_t>(run));
        if (bits == 4) {
          out.push_back(static_cast<uint8_t>(values[row + x] << 4 | values[row + x]));
        } else {
          out.insert(out.end(), &values[(row + x) * size], &values[(row + x) * size] + size);
        }
        x += run;
        continue;
      }
      // Literal pixels up to the next repeat of three.
      int n = 0;
      while (x + n < width && n < 255 &&
             !(x + n + 2 < width && same(row + x + n, row + x + n + 1) && same(row + x + n, row + x + n + 2)))
        ++n;
      n = std::max(n, 3);
      n = std::min(n, width - x);
      out.push_back(0);
      out.push_back(static_cast<uint8_t>(n));
      size_t bytes = 0;
      if (bits == 4) {
        for (int i = 0; i < n; i += 2, ++bytes)
          out.push_back(static_cast<uint8_t>(values[row + x + i] << 4 | (i + 1 < n ? values[row + x + i + 1] : 0)));
      } else {
        out.insert(out.end(), &values[(row + x) * size], &values[(row + x + n) * size]);
        bytes = n * size;
      }
      if (bytes & 1) out.push_back(0);
      x += n;
    }
    out.push_back(0);
    out.push_back(0);
  }
  out.push_back(0);
  out.push_back(1);
  return out;
}

}  // namespace bmp_fixture
