/*
 * Reduces the colours of a 24-bit image to a palette of at most 256 entries. Pixels are first
 * counted in a table of 32 x 64 x 32 colour cells; the cut then starts from one box around the
 * used cells and halves boxes until enough exist or none can be split. Each box yields its
 * pixel-weighted mean colour, and the palette is ordered by pixel count. The caller owns the table
 * throughout, but its counts are gone after a successful cut.
 */
#include <algorithm>
#include <array>
#include <cstring>

#include "tov/gray.h"
#include "work_buffer.h"

// Pixels are stored blue, green, red, hence the reversed arguments. On success the caller owns the
// table and releases it with TovDeleteHistogram; on failure the pointer is null.
int TovColorHistogram(const TovImage* image, uint32_t** histogram) {
  if (!histogram) return TOV_ERR_INVALID;
  *histogram = nullptr;
  // Other depths would be read as three bytes a pixel past their rows.
  if (!image || image->bitCount != 24) return TOV_ERR_INVALID;
  auto* cells = static_cast<uint32_t*>(_getmem(sizeof(uint32_t) * TOV_HISTOGRAM_CELLS));
  if (!cells) return TOV_ERR_NOMEMORY;
  std::memset(cells, 0, sizeof(uint32_t) * TOV_HISTOGRAM_CELLS);
  for (int32_t y = 0; y < image->height; ++y) {
    const uint8_t* p = TovGetRowAddress(image, y);
    for (int32_t x = 0; x < image->width; ++x, p += 3) ++cells[TovHistogramCell(p[2], p[1], p[0])];
  }
  *histogram = cells;
  return TOV_OK;
}

int TovDeleteHistogram(uint32_t* histogram) {
  if (histogram) _freemem(histogram);
  return TOV_OK;
}

namespace {

constexpr int kRed = 0, kGreen = 1, kBlue = 2;
constexpr int kTop[3] = {31, 63, 31};
constexpr int kScale[3] = {8, 4, 8};  // a cell step in 8-bit units

// Bounds are inclusive and in cell units, so a range of 0 still spans one plane. The occupied
// field counts nonzero cells, not pixels.
struct Box {
  std::array<int, 3> low{}, high{};
  int occupied = 0;
  int Range(int axis) const { return high[axis] - low[axis]; }
};

class Cutter {
 public:
  explicit Cutter(const uint32_t* cells) : cells_(cells) {}

  // Red is the slowest index and blue the fastest; the top cell (31, 63, 31) is 65535.
  uint32_t Cell(int r, int g, int b) const { return cells_[r * 2048 + g * 32 + b]; }

  // Whether the plane axis = v of the box holds a nonzero cell.
  bool PlaneUsed(const Box& box, int axis, int v) const {
    std::array<int, 3> lo = box.low, hi = box.high;
    lo[axis] = hi[axis] = v;
    for (int r = lo[kRed]; r <= hi[kRed]; ++r)
      for (int g = lo[kGreen]; g <= hi[kGreen]; ++g)
        for (int b = lo[kBlue]; b <= hi[kBlue]; ++b)
          if (Cell(r, g, b)) return true;
    return false;
  }

  // Trims unused planes from both ends of each axis, then recounts the cells. One pass is enough,
  // because trimming an axis removes only empty cells and cannot empty an end plane of another
  // axis. A box without any used cell collapses to a single cell with occupied 0.
  void Shrink(Box& box) const {
    for (int axis : {kRed, kGreen, kBlue}) {
      if (box.low[axis] >= box.high[axis]) continue;
      while (box.low[axis] < box.high[axis] && !PlaneUsed(box, axis, box.low[axis])) ++box.low[axis];
      while (box.high[axis] > box.low[axis] && !PlaneUsed(box, axis, box.high[axis])) --box.high[axis];
    }
    box.occupied = 0;
    for (int r = box.low[kRed]; r <= box.high[kRed]; ++r)
      for (int g = box.low[kGreen]; g <= box.high[kGreen]; ++g)
        for (int b = box.low[kBlue]; b <= box.high[kBlue]; ++b) box.occupied += Cell(r, g, b) != 0;
  }

 private:
  const uint32_t* cells_;
};

struct Mean {
  TovColor color;
  uint64_t pixels;
};

}  // namespace

// On entry colorCount holds the number of colours wanted, on return the number made, which is
// smaller when the image has too few distinct cells and 0 for an empty table. Palette entries past
// that number are not written.
int TovMedianCut(uint32_t* histogram, int* colorCount, TovColor* palette) {
  // More than 256 would overrun the palette.
  if (!histogram || !colorCount || !palette || *colorCount < 1 || *colorCount > 256) return TOV_ERR_INVALID;
  const int wanted = *colorCount;
  const Cutter cutter(histogram);
  std::array<Box, 256> boxes{};
  int count = 1;
  boxes[0].high = {kTop[kRed], kTop[kGreen], kTop[kBlue]};
  cutter.Shrink(boxes[0]);

  while (count < wanted) {
    // First by occupied cells, once half the boxes exist by extent; only a strictly greater
    // value wins, so boxes without any range are never chosen.
    const bool byCells = wanted >= 2 * count;
    int chosen = -1;
    int64_t best = 0;
    for (int i = 0; i < count; ++i) {
      const Box& b = boxes[static_cast<size_t>(i)];
      const bool hasRange = b.Range(kRed) || b.Range(kGreen) || b.Range(kBlue);
      int64_t value = 0;
      if (byCells) {
        value = hasRange ? b.occupied : 0;
      } else {
        // The squared diagonal in 8-bit units: ranges of 3, 4 and 1 cells give 24, 16 and 8, so
        // 576 + 256 + 64 = 896.
        for (int axis : {kRed, kGreen, kBlue}) {
          const int64_t e = int64_t{kScale[axis]} * b.Range(axis);
          value += e * e;
        }
      }
      if (value > best) {
        best = value;
        chosen = i;
      }
    }
    if (chosen < 0) break;

    Box& box = boxes[static_cast<size_t>(chosen)];
    const int er = 8 * box.Range(kRed), eg = 4 * box.Range(kGreen), eb = 8 * box.Range(kBlue);
    // The longest side is cut. Ties go to red first, then green: extents 40, 48, 48 choose green.
    const int axis = (eb > er && eb > eg) ? kBlue : (eg > er ? kGreen : kRed);
    // Halves the extent, not the pixel count: 10..13 becomes 10..11 and 12..13. Since shrunken
    // boxes have used cells on both end planes, neither half is empty.
    const int middle = (box.low[axis] + box.high[axis]) / 2;
    Box& added = boxes[static_cast<size_t>(count++)];
    added = box;
    box.high[axis] = middle;
    added.low[axis] = middle + 1;
    cutter.Shrink(box);
    cutter.Shrink(added);
  }

  // Means at cell precision; 64-bit sums, since 32 bits overflow on images of some 34 M pixels.
  std::array<Mean, 256> means{};
  int made = 0;
  for (int i = 0; i < count; ++i) {
    const Box& b = boxes[static_cast<size_t>(i)];
    uint64_t n = 0, sr = 0, sg = 0, sb = 0;
    for (int r = b.low[kRed]; r <= b.high[kRed]; ++r)
      for (int g = b.low[kGreen]; g <= b.high[kGreen]; ++g)
        for (int bl = b.low[kBlue]; bl <= b.high[kBlue]; ++bl) {
          const uint64_t c = cutter.Cell(r, g, bl);
          n += c;
          sr += c * static_cast<uint64_t>(r);
          sg += c * static_cast<uint64_t>(g);
          sb += c * static_cast<uint64_t>(bl);
        }
    if (n == 0) continue;  // only an empty histogram has an empty box
    // Rounds the mean to the nearest cell and shifts it back to 8 bits, in blue, green, red order.
    // The low bits stay zero, so pure white comes out as 248, 252, 248.
    means[static_cast<size_t>(made++)] = {{static_cast<uint8_t>(((sb + n / 2) / n) << 3),
                                           static_cast<uint8_t>(((sg + n / 2) / n) << 2),
                                           static_cast<uint8_t>(((sr + n / 2) / n) << 3)},
                                          n};
  }
  std::stable_sort(means.begin(), means.begin() + made, [](const Mean& a, const Mean& b) { return a.pixels > b.pixels; });
  for (int i = 0; i < made; ++i) palette[i] = means[static_cast<size_t>(i)].color;
  *colorCount = made;
  std::memset(histogram, 0, sizeof(uint32_t) * TOV_HISTOGRAM_CELLS);
  return TOV_OK;
}
