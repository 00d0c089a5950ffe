// The sliding row window of the neighbourhood filters: n rows around the output row, each with
// its edge pixel repeated half times on both sides, holding the rows as they were before the
// filter wrote any output row.
#pragma once

#include <algorithm>
#include <cstring>

#include "bands.h"
#include "tov/image.h"
#include "work_buffer.h"

// Bytes per pixel of the images the filters handle (8-bit grey or 24-bit), 0 for any other.
inline int TovFilterPixelBytes(const TovImage* image) {
  if (image->bitCount == 24) return 3;
  if (image->bitCount == 8 && image->model == TOV_MODEL_GRAY) return 1;
  return 0;
}

class TovRowWindow {
 public:
  // False when out of memory. A window of a band starts at its first row and reads the rows of
  // the bands beside it from their copies in `edges`.
  bool Init(const TovImage* image, int n, int pixelBytes, int32_t first = 0, int32_t last = 0,
            const TovBandEdges* edges = nullptr) {
    image_ = image;
    edges_ = edges;
    first_ = first;
    last_ = last;
    n_ = n;
    half_ = n / 2;
    bpp_ = pixelBytes;
    rowLen_ = static_cast<size_t>(image->width) * static_cast<size_t>(bpp_);
    stride_ = rowLen_ + 2 * static_cast<size_t>(half_) * static_cast<size_t>(bpp_);
    if (!storage_.Allocate(stride_ * static_cast<size_t>(n)) || !rows_.Allocate(static_cast<size_t>(n))) return false;
    for (int i = 0; i < n; ++i) rows_[static_cast<size_t>(i)] = storage_.data() + static_cast<size_t>(i) * stride_;
    for (int i = 0; i < n - 1; ++i) Load(i, first + i - half_);
    return true;
  }

  // Before output row y: brings in row y + half as the top of the window.
  void Enter(int32_t y) { Load(n_ - 1, y + half_); }
  // After output row y: the oldest buffer becomes the next top.
  void Advance() { std::rotate(rows_.data(), rows_.data() + 1, rows_.data() + n_); }

  // Pixel 0 of window row i (0 = the lowest); pixels -half..width-1+half are readable.
  const uint8_t* Row(int i) const { return rows_[static_cast<size_t>(i)] + static_cast<size_t>(half_) * bpp_; }
  size_t RowLength() const { return rowLen_; }

 private:
  void Load(int slot, int32_t row) {
    uint8_t* dst = rows_[static_cast<size_t>(slot)];
    const uint8_t* src = edges_ ? edges_->Row(row, first_, last_) : TovGetRowAddress(image_, row);
    const size_t edge = static_cast<size_t>(half_) * bpp_;
    std::memcpy(dst + edge, src, rowLen_);
    for (int i = 0; i < half_; ++i) {
      std::memcpy(dst + static_cast<size_t>(i) * bpp_, src, static_cast<size_t>(bpp_));
      std::memcpy(dst + edge + rowLen_ + static_cast<size_t>(i) * bpp_, src + rowLen_ - bpp_,
                  static_cast<size_t>(bpp_));
    }
  }

  const TovImage* image_ = nullptr;
  const TovBandEdges* edges_ = nullptr;
  int32_t first_ = 0, last_ = 0;
  int n_ = 0, half_ = 0, bpp_ = 0;
  size_t rowLen_ = 0, stride_ = 0;
  TovWorkBuffer<uint8_t> storage_;
  TovWorkBuffer<uint8_t*> rows_;
};
