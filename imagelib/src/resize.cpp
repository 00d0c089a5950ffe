/*
 * Resizes a whole image into a newly created one, by picking the nearest source pixel or by a
 * bilinear blend. Both ways first build tables for each axis, which the bands then only read while
 * filling their own ranges of result rows. The nearest way copies pixel values unchanged, so it
 * also suits palette indices; the smooth way takes 8-bit grey and 24-bit colour only. The caller's
 * result pointer stays null until all rows are done, and on failure or cancelling the TovImagePtr
 * still owns the unfinished image.
 */
#include <algorithm>
#include <cstring>

#include "bands.h"
#include "tov/image.h"
#include "resize_blend.h"
#include "resize_columns.h"
#include "tov/resize.h"
#include "work_buffer.h"

namespace {

// Source column or row of each output one: the position rounded up, never past src - 1.
void NearestAxis(int64_t src, int64_t dst, int32_t* out) {
  // 4 source and 8 output pixels give step 1536 and the indices 0, 1, 1, 2, 2, 2, 3, 3. The step
  // is rounded down, so pos stays at or below (src - 1) * 4096 and rounding it up cannot pass the
  // last index.
  const int64_t step = ((src - 1) << 12) / dst;
  int64_t pos = 0;
  for (int64_t i = 0; i < dst; ++i, pos += step) out[i] = static_cast<int32_t>((pos + 4095) / 4096);
}

void SampleRow24(const uint8_t* __restrict src, uint8_t* __restrict dst, const int32_t* cols, int32_t width) {
  int32_t j = 0;
  // Four-byte moves, each overwritten in its fourth byte by the next pixel; the last pixel
  // moves three bytes so that nothing is read or written past the rows.
  for (; j + 1 < width; ++j) {
    uint32_t v;
    std::memcpy(&v, src + 3 * static_cast<size_t>(cols[j]), 4);
    std::memcpy(dst + 3 * static_cast<size_t>(j), &v, 4);
  }
  std::memcpy(dst + 3 * static_cast<size_t>(j), src + 3 * static_cast<size_t>(cols[j]), 3);
}

void SampleRow8(const uint8_t* __restrict src, uint8_t* __restrict dst, const int32_t* cols, int32_t width) {
  for (int32_t j = 0; j < width; ++j) dst[j] = src[cols[j]];
}

void SampleRow4(const uint8_t* __restrict src, uint8_t* __restrict dst, const int32_t* cols, int32_t width) {
  auto nibble = [src](int32_t s) { return (s & 1) ? src[s >> 1] & 0x0F : src[s >> 1] >> 4; };
  int32_t j = 0;
  for (; j + 1 < width; j += 2) dst[j >> 1] = static_cast<uint8_t>(nibble(cols[j]) << 4 | nibble(cols[j + 1]));
  // An odd width ends in a half-used byte, whose low four bits are set to 0.
  if (j < width) dst[j >> 1] = static_cast<uint8_t>(nibble(cols[j]) << 4);
}

// 1 bit: the source byte of each output column and its bit mask.
struct BitColumn {
  // Source column 10 gives byte 1 and mask 0x20. Working this out once per column spares the
  // shifts in every row.
  int32_t byte;
  uint8_t mask;
};

void SampleRow1(const uint8_t* __restrict src, uint8_t* __restrict dst, const BitColumn* cols, int32_t width) {
  for (int32_t j0 = 0; j0 < width; j0 += 8) {
    const int32_t n = std::min(8, width - j0);
    unsigned bits = 0;
    for (int32_t k = 0; k < n; ++k)
      if (src[cols[j0 + k].byte] & cols[j0 + k].mask) bits |= 0x80u >> k;
    // The whole byte is stored, so bits past the width in the last byte become 0.
    dst[j0 >> 3] = static_cast<uint8_t>(bits);
  }
}

}  // namespace

int TovResizeImage(TovProgress* progress, const TovImage* image, TovImage** result, int32_t width, int32_t height) {
  if (!result) return TOV_ERR_INVALID;
  *result = nullptr;
  if (!image) return TOV_ERR_INVALID;
  if (image->model < TOV_MODEL_BW || image->model > TOV_MODEL_TRUECOLOR) return TOV_ERR_UNSUPPORTED;
  TovProgressEnd end(progress);
  TovImage* raw = nullptr;
  const int rc =
      TovCreateImage(&raw, width, height, image->bitCount, image->xResolution, image->yResolution, image->model);
  if (rc != TOV_OK) return rc;
  TovImagePtr out(raw);
  // The values are copied as they are, so the result needs the source's entries to show the same
  // colours: 16 of them at 4 bits.
  if (image->model == TOV_MODEL_GRAY || image->model == TOV_MODEL_PALETTE)
    TovSetPalette(out.get(), 0, 1 << image->bitCount, image->palette);

  TovWorkBuffer<int32_t> cols, rows;
  TovWorkBuffer<BitColumn> bitCols;
  if (!cols.Allocate(static_cast<size_t>(width)) || !rows.Allocate(static_cast<size_t>(height)))
    return TOV_ERR_NOMEMORY;
  NearestAxis(image->width, width, cols.data());
  NearestAxis(image->height, height, rows.data());
  const int depth = image->bitCount;
  if (depth == 1) {
    if (!bitCols.Allocate(static_cast<size_t>(width))) return TOV_ERR_NOMEMORY;
    for (int32_t j = 0; j < width; ++j)
      bitCols[static_cast<size_t>(j)] = {cols[static_cast<size_t>(j)] >> 3,
                                         static_cast<uint8_t>(0x80u >> (cols[static_cast<size_t>(j)] & 7))};
  }
  const auto rowBytes = static_cast<size_t>(out->rowBytes);
  const int status = TovForBands(progress, height, static_cast<int64_t>(rowBytes), [&](int32_t first, int32_t last,
                                                                                      const TovRowDone& done) -> int {
    for (int32_t i = first; i < last; ++i) {
      uint8_t* dst = TovGetRowAddress(out.get(), i);
      const int32_t sy = rows[static_cast<size_t>(i)];
      // Equal neighbours in the row table occur when enlarging. The previous row is reused only if
      // this band wrote it; at the first row of a band it belongs to another band and need not be
      // filled yet.
      if (i > first && sy == rows[static_cast<size_t>(i) - 1]) {
        std::memcpy(dst, dst - rowBytes, rowBytes);  // the same source row as the row below
      } else {
        const uint8_t* src = TovGetRowAddress(image, sy);
        switch (depth) {
          case 1: SampleRow1(src, dst, bitCols.data(), width); break;
          case 4: SampleRow4(src, dst, cols.data(), width); break;
          case 8: SampleRow8(src, dst, cols.data(), width); break;
          default: SampleRow24(src, dst, cols.data(), width); break;
        }
      }
      if (!done(i + 1)) return TOV_ERR_CANCELLED;
    }
    return TOV_OK;
  });
  if (status != TOV_OK) return status;
  *result = out.release();
  return TOV_OK;
}

namespace {

// Column-blended source rows, kept while the next output rows blend the same source rows.
template <int C>
class BlendedRows {
 public:
  // Must succeed before Get is called. Only the table pointers are kept, so the resampler has to
  // outlive this object.
  bool Init(const TovImage* image, const TovBlendColumns& cols) {
    image_ = image;
    cols_ = cols;
    const size_t n = static_cast<size_t>(cols.count) * C;
    return slot_[0].buffer.Allocate(n) && slot_[1].buffer.Allocate(n);
  }
  // The blended form of source row y, computed unless cached; never evicts the row `keep`.
  const uint8_t* Get(int32_t y, int32_t keep) {
    for (auto& s : slot_)
      if (s.row == y) return s.buffer.data();
    // For the row pairs (0, 1), (0, 1), (1, 2) slot 1 takes row 0 and slot 0 row 1, both are
    // reused, and then row 2 replaces row 0, so each source row is blended once. Passing the low
    // row as `keep` protects the pointer the caller still holds while the high row is computed.
    Slot& s = slot_[0].row == keep ? slot_[1] : slot_[0];
    if constexpr (C == 3) TovLerpColumns3(TovGetRowAddress(image_, y), image_->width, cols_, s.buffer.data());
    else TovLerpColumns<C>(TovGetRowAddress(image_, y), cols_, s.buffer.data());
    s.row = y;
    return s.buffer.data();
  }

 private:
  struct Slot {
    TovWorkBuffer<uint8_t> buffer;
    // -1 marks an empty slot, so rows passed to Get must already be clamped to 0 or more.
    int32_t row = -1;
  };
  const TovImage* image_ = nullptr;
  TovBlendColumns cols_{};
  Slot slot_[2];
};

template <int C>
int SmoothRows(TovProgress* progress, const TovImage* image, TovImage* out, const TovResampler& r) {
  const TovBlendColumns cols{r.colLow, r.colHigh, r.colFraction, r.dstWidth};
  const size_t n = static_cast<size_t>(r.dstWidth) * C;
  return TovForBands(progress, r.dstHeight, std::max<int64_t>(static_cast<int64_t>(n), image->rowBytes), [&](int32_t first, int32_t last, const TovRowDone& done) -> int {
    // One cache for each band: Get overwrites the slots, so bands cannot share it.
    BlendedRows<C> cache;
    if (!cache.Init(image, cols)) return TOV_ERR_NOMEMORY;
    for (int32_t i = first; i < last; ++i) {
      uint8_t* dst = TovGetRowAddress(out, i);
      // Row reads clamp, so the cache works with the rows actually read.
      const int32_t lowRow = std::clamp(r.rowLow[i], 0, image->height - 1);
      const int32_t highRow = std::clamp(r.rowHigh[i], 0, image->height - 1);
      const uint8_t* a = cache.Get(lowRow, -1);
      if (r.rowFraction[i] == 0 || highRow == lowRow) std::memcpy(dst, a, n);
      else TovLerpRows(a, cache.Get(highRow, lowRow), r.rowFraction[i], dst, n);
      if (!done(i + 1)) return TOV_ERR_CANCELLED;
    }
    return TOV_OK;
  });
}

}  // namespace

int TovResizeImageSmooth(TovProgress* progress, const TovImage* image, TovImage** result, int32_t width,
                         int32_t height) {
  if (!result) return TOV_ERR_INVALID;
  *result = nullptr;
  if (!image) return TOV_ERR_INVALID;
  // TovInitResampler refuses such sizes too, but its failure is reported below as lack of memory.
  if (width <= 0 || height <= 0) return TOV_ERR_INVALID;
  // Blending averages pixel values, which has no meaning for palette indices, and the row code
  // works on whole bytes per channel.
  const bool gray8 = image->bitCount == 8 && image->model == TOV_MODEL_GRAY;
  const bool color = image->bitCount == 24 && image->model == TOV_MODEL_TRUECOLOR;
  if (!gray8 && !color) return TOV_ERR_UNSUPPORTED;
  TovProgressEnd end(progress);
  TovResampler r{};
  if (TovInitResampler(image->width, image->height, width, height, &r) != TOV_OK) return TOV_ERR_NOMEMORY;
  // Declared once the tables exist, so each return from here on frees them; a failed
  // TovInitResampler has already freed its own.
  struct FreeTables {
    TovResampler* r;
    ~FreeTables() { TovFreeResampler(r); }
  } freeTables{&r};
  TovImage* raw = nullptr;
  const int rc =
      TovCreateImage(&raw, width, height, image->bitCount, image->xResolution, image->yResolution, image->model);
  if (rc != TOV_OK) return rc;
  TovImagePtr out(raw);
  const int status = gray8 ? SmoothRows<1>(progress, image, out.get(), r) : SmoothRows<3>(progress, image, out.get(), r);
  if (status != TOV_OK) return status;
  *result = out.release();
  return TOV_OK;
}
