#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "pixel_bits.h"
#include "tov/floodfill.h"

namespace {

enum : uint8_t { kOut = 0, kTaken = 1, kFilled = 2 };  // kOut must stay 0 for the word tests

// Pixel reading, matching and writing for one depth, fixed at compile time so that the per-pixel
// tests hold no switch.
template <int Bits>
struct Pixels {
  TovImage* image;
  bool grayTolerance;
  uint32_t seed;
  int t1, t2, t3;
  int32_t fillValue;
  TovColor fillColor;
  // Per byte of a 24-bit pixel (blue, green, red): a value v matches when v - low is at most span,
  // the same as |v - seed| <= tolerance.
  int low[3] = {0, 0, 0};
  unsigned span[3] = {0, 0, 0};

  void SetSeed(uint32_t value) {
    seed = value;
    const int tolerance[3] = {t3, t2, t1};
    for (int c = 0; c < 3; ++c) {
      const int s = static_cast<int>((value >> (8 * c)) & 0xFF);
      const int t = std::clamp(tolerance[c], -1, 255);  // the same matches, and no overflow
      const int lo = std::max(0, s - t), hi = std::min(255, s + t);
      // A negative tolerance matches nothing: a low end above every byte.
      low[c] = t < 0 ? 256 : lo;
      span[c] = t < 0 ? 0 : static_cast<unsigned>(hi - lo);
    }
  }


  uint32_t Get(const uint8_t* row, int32_t x) const {
    if constexpr (Bits < 8) {
      return static_cast<uint32_t>(TovGetPacked(row, x, Bits));
    } else if constexpr (Bits == 8) {
      return row[x];
    } else {
      const uint8_t* p = row + 3 * static_cast<size_t>(x);
      return p[0] | (p[1] << 8) | (p[2] << 16);
    }
  }
  bool Matches(const uint8_t* row, int32_t x) const {
    if constexpr (Bits == 24) {
      const uint8_t* p = row + 3 * static_cast<size_t>(x);
      return static_cast<unsigned>(p[2] - low[2]) <= span[2] && static_cast<unsigned>(p[1] - low[1]) <= span[1] &&
             static_cast<unsigned>(p[0] - low[0]) <= span[0];
    } else {
      const uint32_t v = Get(row, x);
      if (grayTolerance) return std::abs(static_cast<int>(v) - static_cast<int>(seed)) <= t1;
      return v == seed;
    }
  }
  // Marks the untaken matching pixels of a row from x on, stepping by `step` (1 or -1) while they
  // last; returns the first pixel not marked. The ranges live in locals: the map's byte stores
  // would otherwise make the compiler reload them for every pixel.
  int32_t Take(const uint8_t* row, uint8_t* map, int32_t x, int32_t width, int step) const {
    if constexpr (Bits == 24) {
      const int l0 = low[0], l1 = low[1], l2 = low[2];
      const unsigned s0 = span[0], s1 = span[1], s2 = span[2];
      for (; x >= 0 && x < width && map[x] == kOut; x += step) {
        const uint8_t* p = row + 3 * static_cast<size_t>(x);
        if (static_cast<unsigned>(p[2] - l2) > s2 || static_cast<unsigned>(p[1] - l1) > s1 ||
            static_cast<unsigned>(p[0] - l0) > s0)
          break;
        map[x] = kTaken;
      }
    } else {
      for (; x >= 0 && x < width && map[x] == kOut && Matches(row, x); x += step) map[x] = kTaken;
    }
    return x;
  }

  // Pixels [from, to) of a row.
  void FillRun(uint8_t* row, int32_t from, int32_t to) const {
    if constexpr (Bits < 8) {
      for (int32_t x = from; x < to; ++x) TovPutPacked(row, x, Bits, fillValue);
    } else if constexpr (Bits == 8) {
      std::memset(row + from, fillValue & 0xFF, static_cast<size_t>(to - from));
    } else {
      // Eight pixels of the colour at a time, then the rest one by one.
      uint8_t pattern[24];
      for (int k = 0; k < 8; ++k) std::memcpy(pattern + 3 * k, &fillColor, 3);
      uint8_t* p = row + 3 * static_cast<size_t>(from);
      int32_t x = from;
      for (; x + 8 <= to; x += 8, p += 24) std::memcpy(p, pattern, 24);
      for (; x < to; ++x, p += 3) std::memcpy(p, &fillColor, 3);
    }
  }
};

inline uint64_t Word(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
constexpr uint64_t kOnes = 0x0101010101010101ull;
// True when one of the eight bytes is zero.
constexpr bool HasZeroByte(uint64_t w) { return ((w - kOnes) & ~w & (kOnes << 7)) != 0; }

struct StackEntry {
  int direction;  // -1: the row below was entered from here; +1: the row above
  int32_t row;
};

template <int Bits>
class Fill {
 public:
  Fill(const Pixels<Bits>& px) : px_(px), width_(px.image->width), maps_(static_cast<size_t>(px.image->height)) {}

  void Run(int32_t x, int32_t row) {
    uint8_t* seedRow = Row(row);
    std::vector<uint8_t>& seedMap = Map(row);
    for (int32_t i = x; i >= 0 && px_.Matches(seedRow, i); --i) seedMap[i] = kTaken;
    for (int32_t i = x + 1; i < width_ && px_.Matches(seedRow, i); ++i) seedMap[i] = kTaken;

    std::vector<StackEntry> stack;
    int32_t r = row;
    bool below = true;  // false: resume at the row above (after returning from below)
    for (;;) {
      if (below) {
        FillTaken(r);
        if (r > 0 && Examine(r, r - 1)) {
          stack.push_back({-1, r});
          --r;
          continue;
        }
      }
      below = true;
      if (r < px_.image->height - 1 && Examine(r, r + 1)) {
        stack.push_back({+1, r});
        ++r;
        continue;
      }
      // Return to the nearest row whose rows above are still to be examined.
      bool resumed = false;
      while (!stack.empty()) {
        const StackEntry e = stack.back();
        stack.pop_back();
        if (e.direction == -1) {
          r = e.row;
          below = false;
          resumed = true;
          break;
        }
      }
      if (!resumed) return;
    }
  }

 private:
  uint8_t* Row(int32_t r) const { return TovGetRowAddress(px_.image, r); }

  std::vector<uint8_t>& Map(int32_t r) {
    auto& m = maps_[static_cast<size_t>(r)];
    if (m.empty()) m.assign(static_cast<size_t>(width_), kOut);
    return m;
  }

  // Fills the runs of taken pixels of a row, found eight map bytes at a time.
  void FillTaken(int32_t r) {
    uint8_t* row = Row(r);
    uint8_t* m = Map(r).data();
    for (int32_t i = 0; i < width_;) {
      const void* hit = std::memchr(m + i, kTaken, static_cast<size_t>(width_ - i));
      if (!hit) return;
      i = static_cast<int32_t>(static_cast<const uint8_t*>(hit) - m);
      int32_t j = i + 1;
      while (j + 8 <= width_ && Word(m + j) == kOnes * kTaken) j += 8;
      while (j < width_ && m[j] == kTaken) ++j;
      px_.FillRun(row, i, j);
      std::memset(m + i, kFilled, static_cast<size_t>(j - i));
      i = j;
    }
  }

  // Marks the spans of row `next` that touch the region of row `from`; true when one was found.
  bool Examine(int32_t from, int32_t next) {
    const auto& p = Map(from);
    auto& v = Map(next);
    const uint8_t* row = Row(next);
    bool found = false;
    for (int32_t i = 0; i < width_; ++i) {
      // Eight at a time past pixels with no region below them or nothing left to take.
      while (i + 8 <= width_ && (Word(&p[i]) == 0 || !HasZeroByte(Word(&v[i])))) i += 8;
      if (i >= width_) break;
      if (p[i] == kOut || v[i] != kOut || !px_.Matches(row, i)) continue;
      v[i] = kTaken;
      px_.Take(row, v.data(), i - 1, width_, -1);
      const int32_t j = px_.Take(row, v.data(), i + 1, width_, 1);
      found = true;
      i = j - 1;
    }
    return found;
  }

  const Pixels<Bits>& px_;
  int32_t width_;
  std::vector<std::vector<uint8_t>> maps_;
};

}  // namespace

int TovFloodFill(TovProgress* progress, TovImage* image, int32_t x, int32_t row, int tolerance1, int tolerance2,
                 int tolerance3, int32_t fillValue, TovColor fillColor) {
  if (x < 0 || x >= image->width || row < 0 || row >= image->height) return TOV_ERR_OUTSIDE;
  const bool grayTolerance = image->bitCount == 8 && image->model == TOV_MODEL_GRAY;
  auto run = [&]<int Bits>() {
    Pixels<Bits> px{image, grayTolerance, 0, tolerance1, tolerance2, tolerance3, fillValue, fillColor};
    px.SetSeed(px.Get(TovGetRowAddress(image, row), x));
    Fill<Bits>(px).Run(x, row);
  };
  int rc = TOV_OK;
  try {
    switch (image->bitCount) {
      case 1: run.operator()<1>(); break;
      case 4: run.operator()<4>(); break;
      case 8: run.operator()<8>(); break;
      default: run.operator()<24>(); break;
    }
  } catch (const std::bad_alloc&) {
    rc = TOV_ERR_NOMEMORY;  // the part filled so far stays
  }
  TovEndProgress(progress);
  return rc;
}
