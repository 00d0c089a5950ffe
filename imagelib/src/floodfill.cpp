#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "pixel_bits.h"
#include "tov/floodfill.h"

namespace {

enum : uint8_t { kOut = 0, kTaken = 1, kFilled = 2 };

// Pixel reading, matching and writing for one depth.
struct Pixels {
  TovImage* image;
  int bits;
  bool grayTolerance;
  uint32_t seed;
  int t1, t2, t3;
  int32_t fillValue;
  TovColor fillColor;

  uint32_t Get(const uint8_t* row, int32_t x) const {
    switch (bits) {
      case 1:
      case 4: return static_cast<uint32_t>(TovGetPacked(row, x, bits));
      case 8: return row[x];
      default: {
        const uint8_t* p = row + 3 * static_cast<size_t>(x);
        return p[0] | (p[1] << 8) | (p[2] << 16);
      }
    }
  }
  bool Matches(const uint8_t* row, int32_t x) const {
    const uint32_t v = Get(row, x);
    if (bits == 24) {
      return std::abs(static_cast<int>((v >> 16) & 0xFF) - static_cast<int>((seed >> 16) & 0xFF)) <= t1 &&
             std::abs(static_cast<int>((v >> 8) & 0xFF) - static_cast<int>((seed >> 8) & 0xFF)) <= t2 &&
             std::abs(static_cast<int>(v & 0xFF) - static_cast<int>(seed & 0xFF)) <= t3;
    }
    if (grayTolerance) return std::abs(static_cast<int>(v) - static_cast<int>(seed)) <= t1;
    return v == seed;
  }
  void Fill(uint8_t* row, int32_t x) const {
    switch (bits) {
      case 1:
      case 4: TovPutPacked(row, x, bits, fillValue); break;
      case 8: row[x] = static_cast<uint8_t>(fillValue); break;
      default: std::memcpy(row + 3 * static_cast<size_t>(x), &fillColor, 3); break;
    }
  }
};

struct StackEntry {
  int direction;  // -1: the row below was entered from here; +1: the row above
  int32_t row;
};

class Fill {
 public:
  Fill(const Pixels& px) : px_(px), width_(px.image->width), maps_(static_cast<size_t>(px.image->height)) {}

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

  void FillTaken(int32_t r) {
    uint8_t* row = Row(r);
    auto& m = Map(r);
    for (int32_t i = 0; i < width_; ++i)
      if (m[i] == kTaken) {
        px_.Fill(row, i);
        m[i] = kFilled;
      }
  }

  // Marks the spans of row `next` that touch the region of row `from`; true when one was found.
  bool Examine(int32_t from, int32_t next) {
    const auto& p = Map(from);
    auto& v = Map(next);
    const uint8_t* row = Row(next);
    bool found = false;
    for (int32_t i = 0; i < width_; ++i) {
      if (p[i] == kOut || v[i] != kOut || !px_.Matches(row, i)) continue;
      v[i] = kTaken;
      for (int32_t j = i - 1; j >= 0 && v[j] == kOut && px_.Matches(row, j); --j) v[j] = kTaken;
      int32_t j = i + 1;
      for (; j < width_ && v[j] == kOut && px_.Matches(row, j); ++j) v[j] = kTaken;
      found = true;
      i = j - 1;
    }
    return found;
  }

  const Pixels& px_;
  int32_t width_;
  std::vector<std::vector<uint8_t>> maps_;
};

}  // namespace

int TovFloodFill(TovProgress* progress, TovImage* image, int32_t x, int32_t row, int tolerance1, int tolerance2,
                 int tolerance3, int32_t fillValue, TovColor fillColor) {
  if (x < 0 || x >= image->width || row < 0 || row >= image->height) return TOV_ERR_OUTSIDE;
  Pixels px{image, image->bitCount, image->bitCount == 8 && image->model == TOV_MODEL_GRAY, 0,
            tolerance1, tolerance2, tolerance3, fillValue, fillColor};
  px.seed = px.Get(TovGetRowAddress(image, row), x);
  int rc = TOV_OK;
  try {
    Fill(px).Run(x, row);
  } catch (const std::bad_alloc&) {
    rc = TOV_ERR_NOMEMORY;  // the part filled so far stays
  }
  TovEndProgress(progress);
  return rc;
}
