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

// How a run's bytes turned out.
enum class Run { kOk, kShort, kBadIndex };

// An encoded run: n pixels of one value (two alternating nibbles at 4 bits).
Run EncodedRun(fmtio::ByteReader& in, const RleRow& row, int32_t x, int32_t n) {
  const int32_t kept = Kept(row, x, n);
  if (row.bitCount == 8) {
    const int v = in.Get();
    if (v < 0) return Run::kShort;
    if (kept > 0 && v >= row.entries) return Run::kBadIndex;
    std::memset(row.pixels + x, v, static_cast<size_t>(kept));
  } else if (row.bitCount == 4) {
    const int v = in.Get();
    if (v < 0) return Run::kShort;
    if ((kept > 0 && v >> 4 >= row.entries) || (kept > 1 && (v & 0x0F) >= row.entries)) return Run::kBadIndex;
    for (int32_t i = 0; i < kept; ++i) SetNibble(row.pixels, x + i, (i & 1) ? (v & 0x0F) : (v >> 4));
  } else {
    uint8_t bgr[3];
    if (in.Read(bgr, 3) != 3) return Run::kShort;
    uint8_t* p = row.pixels + static_cast<size_t>(x) * 3;
    for (int32_t i = 0; i < kept; ++i, p += 3) std::memcpy(p, bgr, 3);
  }
  return Run::kOk;
}

// An absolute run of n pixels held in bytes data bytes, padded to an even count.
Run AbsoluteRun(fmtio::ByteReader& in, const RleRow& row, int32_t x, int32_t n, int32_t bytes) {
  const int32_t kept = Kept(row, x, n);
  int32_t used = 0;
  if (row.bitCount == 8 || row.bitCount == 24) {
    const int32_t size = row.bitCount / 8;
    used = kept * size;
    uint8_t* p = row.pixels + static_cast<size_t>(x) * size;
    if (in.Read(p, static_cast<size_t>(used)) != static_cast<size_t>(used)) return Run::kShort;
    if (size == 1 && kept > 0 && *std::max_element(p, p + kept) >= row.entries) return Run::kBadIndex;
  } else {
    for (int32_t i = 0; i < kept; i += 2, ++used) {
      const int v = in.Get();
      if (v < 0) return Run::kShort;
      if (v >> 4 >= row.entries || (i + 1 < kept && (v & 0x0F) >= row.entries)) return Run::kBadIndex;
      SetNibble(row.pixels, x + i, v >> 4);
      if (i + 1 < kept) SetNibble(row.pixels, x + i + 1, v & 0x0F);
    }
  }
  return in.Skip(static_cast<size_t>(bytes - used + (bytes & 1))) ? Run::kOk : Run::kShort;
}

RleEnd Ended(Run r) { return r == Run::kShort ? RleEnd::kEndOfData : RleEnd::kBadRun; }

}  // namespace

RleEnd DecodeBmpRleRow(fmtio::ByteReader& in, const RleRow& row, int32_t& x, uint8_t delta[2]) {
  for (;;) {
    const int n = in.Get();
    if (n < 0) return RleEnd::kEndOfData;
    if (n > 0) {
      if (x + n > row.limit) return RleEnd::kBadRun;
      if (const Run r = EncodedRun(in, row, x, n); r != Run::kOk) return Ended(r);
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
        // e pixels: e bytes at 8 bits, (e + 1) / 2 at 4, 3 x e at 24 (as the writers count them).
        const int32_t bytes = row.bitCount == 4 ? (e + 1) / 2 : row.bitCount == 24 ? 3 * e : e;
        if (x + e > row.limit) return RleEnd::kBadRun;
        if (const Run r = AbsoluteRun(in, row, x, e, bytes); r != Run::kOk) return Ended(r);
        x += e;
      }
    }
  }
}

}  // namespace bmp
