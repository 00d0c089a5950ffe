#include <algorithm>
#include <cstring>

#include "geometry_bits.h"
#include "bands.h"
#include "tov/image.h"
#include "tov/geometry.h"

namespace {

// Bits [x0, x1) of a row, most significant bit first, all set or all cleared.
void FillBits(uint8_t* p, int64_t x0, int64_t x1, bool set) {
  const auto paint = [&](int64_t byte, unsigned mask) {
    p[byte] = static_cast<uint8_t>(set ? (p[byte] | mask) : (p[byte] & ~mask));
  };
  const int64_t b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
  const unsigned head = 0xFFu >> (x0 & 7), tail = (0xFF00u >> (((x1 - 1) & 7) + 1)) & 0xFF;
  if (b0 == b1) {
    paint(b0, head & tail);
    return;
  }
  paint(b0, head);
  std::memset(p + b0 + 1, set ? 0xFF : 0x00, static_cast<size_t>(b1 - b0 - 1));
  paint(b1, tail);
}

void FillNibbles(uint8_t* p, int64_t x0, int64_t x1, unsigned v) {
  int64_t i = x0;
  if (i & 1) {
    p[i >> 1] = static_cast<uint8_t>((p[i >> 1] & 0xF0) | v);
    ++i;
  }
  const int64_t pairs = (x1 - i) / 2;
  std::memset(p + (i >> 1), static_cast<int>(v * 0x11), static_cast<size_t>(pairs));
  i += 2 * pairs;
  if (i < x1) p[i >> 1] = static_cast<uint8_t>((p[i >> 1] & 0x0F) | v << 4);
}

void FillPixels24(uint8_t* p, int64_t count, TovColor c) {
  // One pixel, then the filled part doubled until the span is full.
  std::memcpy(p, &c, 3);
  const auto total = static_cast<size_t>(count) * 3;
  size_t done = 3;
  while (done < total) {
    const size_t n = std::min(done, total - done);
    std::memcpy(p + done, p, n);
    done += n;
  }
}

// Copies `count` bits starting at source bit `x` into a zeroed row from its first bit.
void CopyBits(const uint8_t* src, uint8_t* dst, int64_t x, int64_t count) {
  const int64_t first = x >> 3, last = (x + count - 1) >> 3;  // source bytes holding the pixels
  const int s = static_cast<int>(x & 7);
  const int64_t n = (count + 7) >> 3;
  for (int64_t k = 0; k < n; ++k) {
    unsigned v = static_cast<unsigned>(src[first + k]) << s;
    if (s && first + k + 1 <= last) v |= src[first + k + 1] >> (8 - s);
    dst[k] = static_cast<uint8_t>(v);
  }
  if (count & 7) dst[n - 1] &= static_cast<uint8_t>(0xFF00u >> (count & 7));
}

void CopyNibbles(const uint8_t* src, uint8_t* dst, int64_t x, int64_t count) {
  const int64_t first = x >> 1, last = (x + count - 1) >> 1;
  const int64_t n = (count + 1) >> 1;
  if (x & 1) {
    for (int64_t k = 0; k < n; ++k) {
      unsigned v = static_cast<unsigned>(src[first + k] & 0x0F) << 4;
      if (first + k + 1 <= last) v |= src[first + k + 1] >> 4;
      dst[k] = static_cast<uint8_t>(v);
    }
  } else {
    std::memcpy(dst, src + first, static_cast<size_t>(n));
  }
  if (count & 1) dst[n - 1] &= 0xF0;
}

// Row reversal in place, from both ends toward the middle.
void MirrorRow1(uint8_t* p, int32_t width) {
  const int32_t n = (width + 7) / 8;
  for (int32_t i = 0, j = n - 1; i <= j; ++i, --j) {
    const uint8_t a = TovBitReverse[p[i]], b = TovBitReverse[p[j]];
    p[i] = b;
    p[j] = a;
  }
  // The reversed bytes hold the pixels s bits too far right, behind the row's former padding bits.
  if (const int s = (8 - width % 8) % 8) {
    for (int32_t k = 0; k + 1 < n; ++k) p[k] = static_cast<uint8_t>(p[k] << s | p[k + 1] >> (8 - s));
    p[n - 1] = static_cast<uint8_t>(p[n - 1] << s);
  }
}

void MirrorRow4(uint8_t* p, int32_t width) {
  const int32_t n = (width + 1) / 2;
  for (int32_t i = 0, j = n - 1; i <= j; ++i, --j) {
    const uint8_t a = TovNibbleSwap[p[i]], b = TovNibbleSwap[p[j]];
    p[i] = b;
    p[j] = a;
  }
  if (width & 1) {
    for (int32_t k = 0; k + 1 < n; ++k) p[k] = static_cast<uint8_t>(p[k] << 4 | p[k + 1] >> 4);
    p[n - 1] = static_cast<uint8_t>(p[n - 1] << 4);
  }
}

void MirrorRow8(uint8_t* p, int32_t width) {
  uint8_t* a = p;
  uint8_t* b = p + width;
  // Eight bytes from each end at a time, byte-reversed and exchanged.
  for (; b - a >= 16; a += 8, b -= 8) {
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b - 8, 8);
    x = __builtin_bswap64(x);
    y = __builtin_bswap64(y);
    std::memcpy(a, &y, 8);
    std::memcpy(b - 8, &x, 8);
  }
  std::reverse(a, b);
}

// dst pixel k = src pixel n - 1 - k, three bytes each, the two not overlapping; src has one
// readable byte after its last pixel. Four-byte moves, each overwritten in its fourth byte by
// the next pixel, and three bytes for the last.
void ReversePixels24(const uint8_t* __restrict src, uint8_t* __restrict dst, size_t n) {
  const uint8_t* s = src + 3 * (n - 1);
  for (size_t k = 0; k + 1 < n; ++k, s -= 3, dst += 3) {
    uint32_t v;
    std::memcpy(&v, s, 4);
    std::memcpy(dst, &v, 4);
  }
  std::memcpy(dst, s, 3);
}

void MirrorRow24(uint8_t* p, int32_t width) {
  // The right chunk waits in a small buffer while the left one is written reversed in its place;
  // then the buffer comes back reversed on the left. A middle left over goes the same way.
  constexpr size_t kChunk = 128;
  uint8_t saved[2 * 3 * kChunk + 1] = {};
  size_t a = 0, b = static_cast<size_t>(width);
  for (; b - a > 2 * kChunk; a += kChunk, b -= kChunk) {
    std::memcpy(saved, p + 3 * (b - kChunk), 3 * kChunk);
    ReversePixels24(p + 3 * a, p + 3 * (b - kChunk), kChunk);  // reads one byte of the gap between
    ReversePixels24(saved, p + 3 * a, kChunk);
  }
  if (b > a) {
    std::memcpy(saved, p + 3 * a, 3 * (b - a));
    ReversePixels24(saved, p + 3 * a, b - a);
  }
}

void SwapBytes(uint8_t* a, uint8_t* b, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    std::memcpy(a + i, &y, 8);
    std::memcpy(b + i, &x, 8);
  }
  for (; i < n; ++i) std::swap(a[i], b[i]);
}

}  // namespace

int TovCropImage(const TovImage* image, TovImage** result, int32_t x, int32_t row, int32_t width, int32_t height) {
  if (!result) return TOV_ERR_INVALID;
  *result = nullptr;
  if (!image) return TOV_ERR_INVALID;
  // Columns are not clamped: a rectangle reaching outside would read past the rows.
  if (width > 0 && height > 0 &&
      (x < 0 || row < 0 || int64_t{x} + width > image->width || int64_t{row} + height > image->height))
    return TOV_ERR_OUTSIDE;
  TovImage* out = nullptr;
  const int rc =
      TovCreateImage(&out, width, height, image->bitCount, image->xResolution, image->yResolution, image->model);
  if (rc != TOV_OK) return rc;
  if (image->model == TOV_MODEL_PALETTE) {
    const size_t n = size_t{1} << image->bitCount;
    std::memcpy(out->palette, image->palette, n * sizeof(TovColor));
    std::memcpy(out->grayTable, image->grayTable, n);
  }
  for (int32_t i = 0; i < height; ++i) {
    const uint8_t* src = TovGetRowAddress(image, row + i);
    uint8_t* dst = TovGetRowAddress(out, i);
    switch (image->bitCount) {
      case 1: CopyBits(src, dst, x, width); break;
      case 4: CopyNibbles(src, dst, x, width); break;
      case 8: std::memcpy(dst, src + x, static_cast<size_t>(width)); break;
      default: std::memcpy(dst, src + 3 * static_cast<size_t>(x), 3 * static_cast<size_t>(width)); break;
    }
  }
  *result = out;
  return TOV_OK;
}

int TovFillRect(TovProgress* progress, TovImage* image, int32_t x, int32_t row, int32_t width, int32_t height,
                int32_t value, TovColor color) {
  if (!image) return TOV_ERR_INVALID;
  TovProgressEnd end(progress);
  // The part outside the image is left out: columns are not clamped, rows would repeat the edge.
  const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t{x} + width, image->width);
  const int64_t y0 = std::max<int64_t>(row, 0), y1 = std::min<int64_t>(int64_t{row} + height, image->height);
  if (x0 >= x1 || y0 >= y1) return TOV_OK;
  const auto total = static_cast<uint32_t>(y1 - y0);
  for (int64_t y = y0; y < y1; ++y) {
    uint8_t* p = TovGetRowAddress(image, static_cast<int32_t>(y));
    switch (image->bitCount) {
      case 1: FillBits(p, x0, x1, value != 0); break;
      case 4: FillNibbles(p, x0, x1, static_cast<unsigned>(value) & 0x0F); break;
      case 8: std::memset(p + x0, value & 0xFF, static_cast<size_t>(x1 - x0)); break;
      default: FillPixels24(p + 3 * x0, x1 - x0, color); break;
    }
    if (TovReportProgress(progress, static_cast<uint32_t>(y - y0 + 1), total)) return TOV_ERR_CANCELLED;
  }
  return TOV_OK;
}

int TovMirrorImage(TovProgress* progress, TovImage* image) {
  if (!image) return TOV_ERR_INVALID;
  TovProgressEnd end(progress);
  return TovForBands(progress, image->height, image->rowBytes, [&](int32_t first, int32_t last, const TovRowDone& done) -> int {
    for (int32_t y = first; y < last; ++y) {
      uint8_t* p = TovGetRowAddress(image, y);
      switch (image->bitCount) {
        case 1: MirrorRow1(p, image->width); break;
        case 4: MirrorRow4(p, image->width); break;
        case 8: MirrorRow8(p, image->width); break;
        default: MirrorRow24(p, image->width); break;
      }
      if (!done(y + 1)) return TOV_ERR_CANCELLED;
    }
    return TOV_OK;
  });
}

int TovFlipImage(TovProgress* progress, TovImage* image) {
  if (!image) return TOV_ERR_INVALID;
  TovProgressEnd end(progress);
  // Exchanged in place, eight bytes at a time: no row buffer is needed.
  const auto rowBytes = static_cast<size_t>(image->rowBytes);
  return TovForBands(progress, image->height / 2, 2 * image->rowBytes, [&](int32_t first, int32_t last,
                                                                           const TovRowDone& done) -> int {
    for (int32_t i = first; i < last; ++i) {
      SwapBytes(TovGetRowAddress(image, i), TovGetRowAddress(image, image->height - 1 - i), rowBytes);
      if (!done(i + 1)) return TOV_ERR_CANCELLED;
    }
    return TOV_OK;
  });
}
