#include "bmp_rle.h"

#include <algorithm>
#include <cstring>

namespace bmp {
namespace {

void SetNibble(uint8_t* pixels, int32_t x, int value) {
  uint8_t& b = pixels[x >> 1];
  b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | value) : static_cast<uint8_t>((b & 0x0F) | value << 4);
}

// Pixels of a run of n starting at x that land inside the kept width.
int32_t Kept(const RleRow& row, int32_t x, int32_t n) { return std::clamp(row.width - x, 0, n); }

// An encoded run: n pixels of one value.
bool EncodedRun(fmtio::ByteReader& in, const RleRow& row, int32_t x, int32_t n) {
  const int32_t kept = Kept(row, x, n);
  if (row.bitCount == 8) {
    const int v = in.Get();
    if (v < 0) return false;
    std::memset(row.pixels + x, v, static_cast<size_t>(kept));
  } else if (row.bitCount == 4) {
    const int v = in.Get();
    if (v < 0) return false;
    for (int32_t i = 0; i < kept; ++i) SetNibble(row.pixels, x + i, (i & 1) ? (v & 0x0F) : (v >> 4));
  } else {
    uint8_t bgr[3];
    if (in.Read(bgr, 3) != 3) return false;
    uint8_t* p = row.pixels + static_cast<size_t>(x) * 3;
    for (int32_t i = 0; i < kept; ++i, p += 3) std::memcpy(p, bgr, 3);
  }
  return true;
}

// An absolute run of n pixels held in bytes data bytes, padded to an even count.
bool AbsoluteRun(fmtio::ByteReader& in, const RleRow& row, int32_t x, int32_t n, int32_t bytes) {
  const int32_t kept = Kept(row, x, n);
  int32_t used = 0;
  if (row.bitCount == 8 || row.bitCount == 24) {
    const int32_t size = row.bitCount / 8;
    used = kept * size;
    if (in.Read(row.pixels + static_cast<size_t>(x) * size, static_cast<size_t>(used)) != static_cast<size_t>(used))
      return false;
  } else {
    for (int32_t i = 0; i < kept; i += 2, ++used) {
      const int v = in.Get();
      if (v < 0) return false;
      SetNibble(row.pixels, x + i, v >> 4);
      if (i + 1 < kept) SetNibble(row.pixels, x + i + 1, v & 0x0F);
    }
  }
  return in.Skip(static_cast<size_t>(bytes - used + (bytes & 1)));
}

}  // namespace

RleEnd DecodeBmpRleRow(fmtio::ByteReader& in, const RleRow& row, int32_t& x, uint8_t delta[2]) {
  for (;;) {
    const int n = in.Get();
    if (n < 0) return RleEnd::kEndOfData;
    if (n > 0) {
      if (x + n > row.limit) return RleEnd::kBadRun;
      if (!EncodedRun(in, row, x, n)) return RleEnd::kEndOfData;
      x += n;
      continue;
    }
    const int e = in.Get();
    switch (e) {
      case -1: return RleEnd::kEndOfData;
      case 0: return RleEnd::kLine;
      case 1: return RleEnd::kBitmap;
      case 2:
        return in.Read(delta, 2) == 2 ? RleEnd::kDelta : RleEnd::kEndOfData;
      default: {
        // 8 bits: e pixel bytes; 4 bits: e pixels in (e + 1) / 2 bytes; 24 bits: e bytes of
        // whole pixels.
        int32_t pixels = e, bytes = e;
        if (row.bitCount == 4) bytes = (e + 1) / 2;
        if (row.bitCount == 24) {
          if (e % 3 != 0) return RleEnd::kBadRun;
          pixels = e / 3;
        }
        if (x + pixels > row.limit) return RleEnd::kBadRun;
        if (!AbsoluteRun(in, row, x, pixels, bytes)) return RleEnd::kEndOfData;
        x += pixels;
      }
    }
  }
}

}  // namespace bmp
