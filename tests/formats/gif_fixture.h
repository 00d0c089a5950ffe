// Hand-made GIF files for the GIF module's tests: a plain LZW encoder of its own (a map, no hash)
// with knobs for the code streams no tool writes, and a file builder around it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace gif_fixture {

struct LzwOptions {
  int minCodeSize = 8;
  size_t subBlock = 255;      // data bytes per sub-block (the last one shorter)
  int clearEvery = 0;         // a clear code after this many data codes; 0: only when the table is full
  bool deferredClear = false; // a full table is kept (no clear), as decoders must accept
  bool endCode = true;
  bool terminator = true;     // the zero-length block after the data
  size_t stopAfter = SIZE_MAX;  // encode only this many pixels (data that ends early)
};

// The code stream of the pixels as bytes, least significant bit first, without sub-blocks.
inline std::vector<uint8_t> LzwCodes(const std::vector<uint8_t>& pixels, const LzwOptions& o) {
  const int clear = 1 << o.minCodeSize;
  std::vector<uint8_t> out;
  uint64_t acc = 0;
  int accBits = 0;
  int size = o.minCodeSize + 1;
  // The decoder's next free code, which decides the width of every code it reads.
  int decoderNext = clear + 2;
  bool firstAfterClear = true;
  std::map<std::pair<int, int>, int> dict;
  int next = clear + 2;
  int dataCodes = 0;

  auto put = [&](int code) {
    acc |= static_cast<uint64_t>(code) << accBits;
    accBits += size;
    while (accBits >= 8) {
      out.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      accBits -= 8;
    }
  };
  auto reset = [&] {
    put(clear);
    size = o.minCodeSize + 1;
    decoderNext = clear + 2;
    firstAfterClear = true;
    dict.clear();
    next = clear + 2;
    dataCodes = 0;
  };
  auto emit = [&](int code) {
    put(code);
    if (firstAfterClear) {
      firstAfterClear = false;
    } else if (decoderNext < 4096) {
      ++decoderNext;
      if (decoderNext == (1 << size) && size < 12) ++size;
    }
    ++dataCodes;
  };

  reset();
  int prefix = -1;
  const size_t n = std::min(pixels.size(), o.stopAfter);
  for (size_t i = 0; i < n; ++i) {
    const int p = pixels[i];
    if (prefix < 0) {
      prefix = p;
      continue;
    }
    auto it = dict.find({prefix, p});
    if (it != dict.end()) {
      prefix = it->second;
      continue;
    }
    emit(prefix);
    if (next < 4096) {
      dict[{prefix, p}] = next++;
    } else if (!o.deferredClear) {
      reset();
    }
    if (o.clearEvery > 0 && dataCodes >= o.clearEvery) reset();
    prefix = p;
  }
  if (prefix >= 0) emit(prefix);
  if (o.endCode) put(clear + 1);
  if (accBits > 0) out.push_back(static_cast<uint8_t>(acc));
  return out;
}

// Cuts data into sub-blocks of at most `size` bytes, with the terminator when asked.
inline void AppendSubBlocks(std::vector<uint8_t>& file, const std::vector<uint8_t>& data, size_t size,
                            bool terminator) {
  for (size_t i = 0; i < data.size(); i += size) {
    const size_t k = std::min(size, data.size() - i);
    file.push_back(static_cast<uint8_t>(k));
    file.insert(file.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                data.begin() + static_cast<std::ptrdiff_t>(i + k));
  }
  if (terminator) file.push_back(0);
}

using Rgb3 = std::array<uint8_t, 3>;

// Colour-table size bits n for a table of 2^(n + 1) entries.
inline int TableBits(size_t entries) {
  int n = 0;
  while ((size_t{2} << n) < entries) ++n;
  return n;
}

struct GifFile {
  int width = 1, height = 1;
  bool gif89 = false;
  std::vector<Rgb3> global;  // a power of two from 2 to 256 entries, or none
  int screenBits = 0;        // the screen flags' size bits when there is no global table
  std::vector<Rgb3> local;
  bool interlaced = false;
  std::vector<std::vector<uint8_t>> before;  // raw blocks (extensions, stray bytes) before the image
  std::vector<uint8_t> pixels;               // picture order, top row first
  bool pixelsInFileOrder = false;            // interlaced pixels given as the file holds them
  LzwOptions lzw;
  bool trailer = true;
};

inline void Le16(std::vector<uint8_t>& f, int v) {
  f.push_back(static_cast<uint8_t>(v));
  f.push_back(static_cast<uint8_t>(v >> 8));
}

// The rows of an interlaced image in the order the file holds them.
inline std::vector<int> InterlacedOrder(int height) {
  std::vector<int> order;
  for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
    for (int y = start; y < height; y += step) order.push_back(y);
  return order;
}

inline std::vector<uint8_t> Build(const GifFile& g) {
  std::vector<uint8_t> f;
  for (char c : std::string(g.gif89 ? "GIF89a" : "GIF87a")) f.push_back(static_cast<uint8_t>(c));
  Le16(f, g.width);
  Le16(f, g.height);
  f.push_back(static_cast<uint8_t>(g.global.empty() ? (g.screenBits & 7) : 0x80 | TableBits(g.global.size())));
  f.push_back(0);
  f.push_back(0);
  for (const auto& c : g.global) f.insert(f.end(), c.begin(), c.end());
  for (const auto& b : g.before) f.insert(f.end(), b.begin(), b.end());
  f.push_back(0x2C);
  Le16(f, 0);
  Le16(f, 0);
  Le16(f, g.width);
  Le16(f, g.height);
  uint8_t flags = g.interlaced ? 0x40 : 0;
  if (!g.local.empty()) flags |= static_cast<uint8_t>(0x80 | TableBits(g.local.size()));
  f.push_back(flags);
  for (const auto& c : g.local) f.insert(f.end(), c.begin(), c.end());
  f.push_back(static_cast<uint8_t>(g.lzw.minCodeSize));

  std::vector<uint8_t> stream = g.pixels;
  if (g.interlaced && !g.pixelsInFileOrder) {
    stream.clear();
    for (int y : InterlacedOrder(g.height))
      stream.insert(stream.end(), g.pixels.begin() + static_cast<std::ptrdiff_t>(y) * g.width,
                    g.pixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * g.width);
  }
  AppendSubBlocks(f, LzwCodes(stream, g.lzw), g.lzw.subBlock, g.lzw.terminator);
  if (g.trailer) f.push_back(0x3B);
  return f;
}

// A grey-ish table of n distinct colours.
inline std::vector<Rgb3> Table(size_t n) {
  std::vector<Rgb3> t(n);
  for (size_t i = 0; i < n; ++i)
    t[i] = {static_cast<uint8_t>(i * 255 / (n - 1)), static_cast<uint8_t>((i * 37) & 0xFF),
            static_cast<uint8_t>(255 - i * 255 / (n - 1))};
  return t;
}

// Indices of a picture mixing flat areas, gradients and noise (so strings of every length occur).
inline std::vector<uint8_t> Picture(int width, int height, int colours, uint32_t seed = 1) {
  std::vector<uint8_t> p(static_cast<size_t>(width) * height);
  uint32_t s = seed;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      s = s * 1103515245u + 12345u;
      int v;
      if (y < height / 3)
        v = (x / 7) % colours;
      else if (y < 2 * height / 3)
        v = ((x + y) / 3 + (s >> 30)) % colours;
      else
        v = static_cast<int>((s >> 16) % static_cast<uint32_t>(colours));
      p[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(v);
    }
  return p;
}

// The RGB picture (top row first) of indices through a table.
inline std::vector<uint8_t> Expand(const std::vector<uint8_t>& indices, const std::vector<Rgb3>& table) {
  std::vector<uint8_t> rgb;
  rgb.reserve(indices.size() * 3);
  for (uint8_t i : indices) rgb.insert(rgb.end(), table[i].begin(), table[i].end());
  return rgb;
}

// The picture the tests expect, as fmt_test compares them.
inline fmt_test::Rgb ExpectedRgb(int width, int height, const std::vector<uint8_t>& indices,
                                 const std::vector<Rgb3>& table) {
  fmt_test::Rgb rgb;
  rgb.width = width;
  rgb.height = height;
  rgb.pixels = Expand(indices, table);
  return rgb;
}

// Writes a P6 file of the picture, for the tools to convert.
inline std::vector<uint8_t> Ppm(const fmt_test::Rgb& rgb) {
  const std::string head = "P6\n" + std::to_string(rgb.width) + " " + std::to_string(rgb.height) + "\n255\n";
  std::vector<uint8_t> f(head.begin(), head.end());
  f.insert(f.end(), rgb.pixels.begin(), rgb.pixels.end());
  return f;
}

}  // namespace gif_fixture
