/*
 * Maps a source image to palette indices row by row, passing each pixel's colour error on to its
 * neighbours so that areas keep their average colour. The public forms check the result's depth
 * and model and hand over to TovDiffuseRows, which stores the palette in the result and starts the
 * loop built for the target. The loop finds each index by bit arithmetic or by a cached palette
 * search, then measures the error against the stored colours. Two error rows swap roles after each
 * image row.
 */
#include <algorithm>
#include <cstring>

#include "tov/image.h"
#include "reduce_internal.h"
#include "reduce_tables.h"
#include "source_rows.h"
#include "tov/color.h"
#include "tov/reduce.h"
#include "work_buffer.h"

namespace {

// Nearest palette entry of a wanted colour, remembered per 6-6-5-bit key: the first colour met
// with a key decides the index of all later colours with that key.
class PaletteSearch {
 public:
  PaletteSearch(const TovColor* palette, int count) : palette_(palette), count_(count) {
    useCache_ = cache_.Allocate(kSlots);  // without it every pixel is searched in full
    if (useCache_)
      for (size_t i = 0; i < kSlots; ++i) cache_[i] = {-1, 0};
  }

  int Find(int r, int g, int b) {
    if (!useCache_) return Nearest(r, g, b);
    // Keeps the top 6 bits of red and green and the top 5 of blue, so blue 50 and 55 both become
    // 48 and share a key.
    const int32_t key = ((r << 16) | (g << 8) | b) & 0xFCFCF8;
    uint32_t slot = static_cast<uint32_t>(key) % kSlots;
    // The step grows by 2, so the probes lie 1, 4, 9 and so on past the first slot.
    for (uint32_t step = 1;; step += 2) {
      Slot& s = cache_[slot];
      if (s.key == key) return s.index;
      if (s.key == -1) {
        s = {key, Nearest(r, g, b)};
        return s.index;
      }
      // Giving up is lasting: useCache_ stays false and later colours are searched in full. The
      // limit also keeps step below kSlots, so one subtraction is enough to wrap the slot.
      if (step > kSlots - 1) {
        useCache_ = false;
        return Nearest(r, g, b);
      }
      slot += step;
      if (slot >= kSlots) slot -= kSlots;
    }
  }

 private:
  static constexpr uint32_t kSlots = 99989;
  // A key of -1 marks a free slot; real keys are masked to 24 bits and so cannot be negative.
  struct Slot {
    int32_t key, index;
  };
  int Nearest(int r, int g, int b) const {
    return TovNearestColor({static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)}, palette_,
                           count_);
  }

  const TovColor* palette_;
  int count_;
  bool useCache_ = false;
  TovWorkBuffer<Slot> cache_;
};

struct Job {
  const TovImage* source;
  TovImage* result;
  const TovColor* palette;  // the result's colours, indexed by the chosen index
  bool gamma;
  bool nibbles;
};

// The target is a template argument, so the choice of index formula costs nothing per pixel. The
// search is used only for Palette and is null for the other two.
template <TovDiffuseTarget kTarget>
int Run(TovProgress* progress, const Job& job, PaletteSearch* search) {
  const int32_t w = job.result->width, h = job.result->height;
  TovWorkBuffer<uint8_t> row;
  TovWorkBuffer<int32_t> errors;
  // One spare pixel on each side takes the error pushed past the row's ends, so the loop needs no
  // edge tests. A width of 4 gives 6 x 3 = 18 entries.
  const size_t errorRow = (static_cast<size_t>(w) + 2) * 3;
  if (!row.Allocate(3 * static_cast<size_t>(w)) || !errors.Allocate(2 * errorRow, true)) return TOV_ERR_NOMEMORY;
  TovSourceRows rows;
  if (const int rc = rows.Init(job.source, w, h, TOV_RESAMPLE_COLOR); rc != TOV_OK) return rc;
  // Pixel x of a row: its red, green and blue sums at [3 * (x + 1)].
  int32_t* cur = errors.data();
  int32_t* next = errors.data() + errorRow;

  for (int32_t y = 0; y < h; ++y) {
    rows.Read(y, row.data());
    // After the swap this buffer still holds the errors of a finished row, which must not leak
    // into the next one.
    std::memset(next, 0, errorRow * sizeof(int32_t));
    uint8_t* out = TovGetRowAddress(job.result, y);
    // Odd rows run right to left, so the error is not always pushed the same way. d3 is the same
    // step in error entries.
    const int d = (y & 1) ? -1 : 1;
    const ptrdiff_t d3 = 3 * d;
    int32_t x = d > 0 ? 0 : w - 1;
    for (int32_t i = 0; i < w; ++i, x += d) {
      const uint8_t* s = row.data() + 3 * static_cast<size_t>(x);
      int b = s[0], g = s[1], r = s[2];
      if (job.gamma) b = kReduceGamma[b], g = kReduceGamma[g], r = kReduceGamma[r];
      int32_t* e = cur + 3 * (static_cast<ptrdiff_t>(x) + 1);
      // Clamping before the index is chosen keeps each error within -255 to 255, the span in which
      // the share tables are indexed by signed value.
      r = std::clamp(r + e[0], 0, 255);
      g = std::clamp(g + e[1], 0, 255);
      b = std::clamp(b + e[2], 0, 255);
      int index;
      // For red 200, green 100 and blue 50, the 3-3-2 index is 192 | 12 | 0 = 204, and the corner
      // index is 4, as only red has its top bit set.
      if constexpr (kTarget == TovDiffuseTarget::P332) index = (b >> 6) | ((g >> 3) & 0x1C) | (r & 0xE0);
      else if constexpr (kTarget == TovDiffuseTarget::Corners) index = (r >> 7) << 2 | (g >> 7) << 1 | (b >> 7);
      else index = search->Find(r, g, b);
      if (job.nibbles) {
        uint8_t& byte = out[x >> 1];
        // Only this pixel's nibble is replaced; the other one belongs to a neighbour.
        byte = (x & 1) ? static_cast<uint8_t>((byte & 0xF0) | index) : static_cast<uint8_t>((byte & 0x0F) | (index << 4));
      } else {
        out[x] = static_cast<uint8_t>(index);
      }
      const TovColor& c = job.palette[index];
      const int er = r - c.red, eg = g - c.green, eb = b - c.blue;
      int32_t* n = next + 3 * (static_cast<ptrdiff_t>(x) + 1);
      // This is the Floyd-Steinberg pattern: the next pixel in walking order, then on the row
      // below the one behind, the one straight below and the one ahead. The sign of d3 mirrors it
      // on odd rows.
      e[d3 + 0] += kShare7[er];
      e[d3 + 1] += kShare7[eg];
      e[d3 + 2] += kShare7[eb];
      n[-d3 + 0] += kShare3[er];
      n[-d3 + 1] += kShare3[eg];
      n[-d3 + 2] += kShare3[eb];
      n[0] += kShare5[er];
      n[1] += kShare5[eg];
      n[2] += kShare5[eb];
      n[d3 + 0] += kShare1[er];
      n[d3 + 1] += kShare1[eg];
      n[d3 + 2] += kShare1[eb];
    }
    std::swap(cur, next);
    if (TovReportProgress(progress, static_cast<uint32_t>(y + 1), static_cast<uint32_t>(h))) return TOV_ERR_CANCELLED;
  }
  return TOV_OK;
}

}  // namespace

// Makes no closing progress call; that is left to the caller's guard, so TovReduceColors and the
// public forms each close once. The given palette and count are ignored for the two fixed targets.
int TovDiffuseRows(TovProgress* progress, const TovImage* source, TovImage* result, TovDiffuseTarget target,
                   int colors, const TovColor* palette) {
  const bool nibbles = result->bitCount == 4;
  if (target == TovDiffuseTarget::P332) {
    palette = kPalette332.data();
    colors = 256;
  } else if (target == TovDiffuseTarget::Corners) {
    palette = kCornerPalette.data();
    colors = 8;
  }
  // The palette must be stored first, since both the search and the error calculation read it back
  // from the result.
  if (const int rc = TovSetPalette(result, 0, colors, palette); rc != TOV_OK) return rc;
  // The gamma table is applied for the corner colours and for an eight-colour palette in a 4-bit
  // result.
  Job job{source, result, result->palette, target == TovDiffuseTarget::Corners || (nibbles && colors == 8), nibbles};
  switch (target) {
    case TovDiffuseTarget::P332: return Run<TovDiffuseTarget::P332>(progress, job, nullptr);
    case TovDiffuseTarget::Corners: return Run<TovDiffuseTarget::Corners>(progress, job, nullptr);
    default: {
      PaletteSearch search(result->palette, colors);
      return Run<TovDiffuseTarget::Palette>(progress, job, &search);
    }
  }
}

namespace {

// The public forms check what the result can hold, then close the progress themselves.
int Diffuse(TovProgress* progress, const TovImage* source, TovImage* result, int bits, TovDiffuseTarget target,
            int colors, const TovColor* palette) {
  if (!source || !result || result->bitCount != bits || result->model != TOV_MODEL_PALETTE) return TOV_ERR_INVALID;
  // A 4-bit result holds at most 16 colours and an 8-bit one 256; a larger index would spill into
  // the neighbouring nibble or be cut off.
  if (target == TovDiffuseTarget::Palette && (!palette || colors < 1 || colors > (1 << bits))) return TOV_ERR_INVALID;
  TovProgressEnd end(progress);
  return TovDiffuseRows(progress, source, result, target, colors, palette);
}

}  // namespace

int TovDiffuseToPalette8(TovProgress* progress, const TovImage* source, TovImage* result, int colors,
                         const TovColor* palette) {
  return Diffuse(progress, source, result, 8, TovDiffuseTarget::Palette, colors, palette);
}

// Takes 1 to 16 colours; a count of exactly 8 also switches on the gamma table.
int TovDiffuseToPalette4(TovProgress* progress, const TovImage* source, TovImage* result, int colors,
                         const TovColor* palette) {
  return Diffuse(progress, source, result, 4, TovDiffuseTarget::Palette, colors, palette);
}

int TovDiffuseTo332(TovProgress* progress, const TovImage* source, TovImage* result) {
  return Diffuse(progress, source, result, 8, TovDiffuseTarget::P332, 256, nullptr);
}

// The result is 4 bits deep, though the corner formula yields only indices 0 to 7.
int TovDiffuseToCorners(TovProgress* progress, const TovImage* source, TovImage* result) {
  return Diffuse(progress, source, result, 4, TovDiffuseTarget::Corners, 8, nullptr);
}
