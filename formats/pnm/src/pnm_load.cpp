// Portable anymap reader: the binary forms P4 (bitmap), P5 (grey) and P6 (colour) with a maximum
// value of 255. Refused: the text forms P1 to P3, other maximum values, sizes outside 1..2^31-1,
// and files shorter than the raster they declare.
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "fmt/format.h"
#include "fmt/stream_io.h"
#include "pnm/pnm.h"
#include "pnm_pixels.h"

namespace {

// The header's decimal numbers, read as a scanf "%d" would, with one character of look-ahead;
// values too large for any image saturate instead of overflowing.
class HeaderScanner {
 public:
  explicit HeaderScanner(fmtio::ByteReader& in) : in_(in), c_(in.Get()) {}

  bool Number(int64_t& value) {
    while (c_ == ' ' || c_ == '\t' || c_ == '\n' || c_ == '\r' || c_ == '\v' || c_ == '\f') c_ = in_.Get();
    const bool negative = c_ == '-';
    if (c_ == '-' || c_ == '+') c_ = in_.Get();
    if (c_ < '0' || c_ > '9') return false;
    value = 0;
    for (; c_ >= '0' && c_ <= '9'; c_ = in_.Get())
      if (value < kSaturated) value = value * 10 + (c_ - '0');
    if (negative) value = -value;
    return true;
  }
  // The byte after the last number: the one that ends the header (-1 at the end of the file).
  int Ahead() const { return c_; }

 private:
  static constexpr int64_t kSaturated = int64_t{1} << 40;
  fmtio::ByteReader& in_;
  int c_;
};

int LoadPnm(TovProgress* progress, TovImage** image, FILE* stream) {
  fmtio::ByteReader in(stream, 1 << 18);
  const int p = in.Get();
  const int kind = in.Get();
  if (p != 'P' || kind < '1' || kind > '6') return FMT_ERR_SIGNATURE;
  HeaderScanner scan(in);
  int64_t width = 0, height = 0;
  if (!scan.Number(width) || !scan.Number(height)) return FMT_ERR_SIGNATURE;
  if (kind <= '3') return FMT_ERR_VARIANT;
  if (kind != '4') {
    int64_t maxValue = 0;
    if (!scan.Number(maxValue) || maxValue != 255) return FMT_ERR_DEPTH;
  }
  // The byte after the last number ends the header whatever it is; with none the raster is missing.
  if (scan.Ahead() < 0) return FMT_ERR_READ;
  if (width <= 0 || height <= 0 || width > std::numeric_limits<int32_t>::max() ||
      height > std::numeric_limits<int32_t>::max())
    return TOV_ERR_INVALID;

  const int bits = kind == '4' ? 1 : kind == '5' ? 8 : 24;
  const size_t rowLen = static_cast<size_t>(kind == '4' ? (width + 7) / 8 : width * (bits / 8));
  // A file too short for the size it declares is refused before the image is made.
  if (const auto left = in.Remaining(); left && *left / rowLen < static_cast<uint64_t>(height)) return FMT_ERR_READ;

  TovImage* created = nullptr;
  const int model = kind == '4' ? TOV_MODEL_BW : kind == '5' ? TOV_MODEL_GRAY : TOV_MODEL_TRUECOLOR;
  if (const int rc = TovCreateImage(&created, static_cast<int32_t>(width), static_cast<int32_t>(height), bits, 0, 0,
                                    model))
    return rc;
  TovImagePtr owned(created);

  // Colour rows are read beside the image and exchanged into it (faster than in place).
  std::vector<uint8_t> fileRow(kind == '6' ? rowLen : 0);
  const auto rows = static_cast<uint32_t>(height);
  for (uint32_t r = 0; r < rows; ++r) {
    uint8_t* row = TovGetRowAddress(created, static_cast<int32_t>(rows - 1 - r));
    if (kind == '6') {
      if (in.Read(fileRow.data(), rowLen) < rowLen) return FMT_ERR_READ;
      SwapRedBlue(row, fileRow.data(), rowLen / 3);
    } else {
      if (in.Read(row, rowLen) < rowLen) return FMT_ERR_READ;
      // The file's 1 is black, the image's 1 white.
      if (kind == '4')
        for (size_t i = 0; i < rowLen; ++i) row[i] = static_cast<uint8_t>(~row[i]);
    }
    if (FormatRowDone(progress, r + 1, rows)) return TOV_ERR_CANCELLED;
  }
  TovSetAttr(created, TOV_ATTR_COMPRESSION, COMPRESSION_NONE);
  TovSetAttr(created, TOV_ATTR_FORMAT, FORMAT_PNM);
  *image = owned.release();
  return TOV_OK;
}

}  // namespace

int PnmLoadImage(TovProgress* progress, TovImage** image, FILE* stream) {
  *image = nullptr;
  TovProgressEnd scope(progress);
  try {
    return LoadPnm(progress, image, stream);
  } catch (const std::bad_alloc&) {
    return FMT_ERR_NOMEMORY;
  }
}
