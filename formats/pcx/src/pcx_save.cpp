// PCX writer: version 5, run-length encoded, 1 bit in one plane, 4 bits as four 1-bit planes,
// 8 bits in one plane with the 256-colour trailer, 24 bits as three 8-bit planes.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "fmt/format.h"
#include "fmt/stream_io.h"
#include "pcx/pcx.h"

namespace {

constexpr size_t kHeaderSize = 128;

uint32_t PixelsPerMetreToDpi(int32_t ppm) {
  return static_cast<uint32_t>(std::clamp<int64_t>((int64_t{ppm} * 254 + 5000) / 10000, 0, 0xFFFF));
}

// An image row into its plane lines of bpl bytes each.
void SplitPcxRow(const uint8_t* row, int bits, int32_t width, size_t bpl, uint8_t* planes) {
  switch (bits) {
    case 4:
      std::memset(planes, 0, 4 * bpl);
      for (int32_t i = 0; i < width; ++i) {
        const int v = (i % 2 ? row[i / 2] : row[i / 2] >> 4) & 0x0F;
        const auto bit = static_cast<uint8_t>(0x80 >> (i % 8));
        for (int k = 0; k < 4; ++k)
          if (v & (1 << k)) planes[k * bpl + i / 8] |= bit;
      }
      break;
    case 24:
      for (int32_t i = 0; i < width; ++i) {
        planes[i] = row[3 * i + 2];
        planes[bpl + i] = row[3 * i + 1];
        planes[2 * bpl + i] = row[3 * i];
      }
      break;
    default:
      std::memcpy(planes, row, bpl);
      break;
  }
}

// Runs of equal bytes, at most 63, as (0xC0 | count, byte); a lone byte stands for itself unless
// its top two bits are set, as they mark a run.
void EncodePcxLine(fmtio::ByteWriter& out, const uint8_t* bytes, size_t count) {
  uint8_t* const start = out.Reserve(2 * count);
  uint8_t* o = start;
  for (size_t i = 0; i < count;) {
    const uint8_t v = bytes[i];
    if (i + 1 == count || bytes[i + 1] != v) {
      // A lone byte, the common case: 0xC1 is overwritten by the byte unless it needs the prefix.
      const bool prefix = v >= 0xC0;
      o[0] = 0xC1;
      o[prefix] = v;
      o += 1 + prefix;
      ++i;
      continue;
    }
    size_t run = 2;
    while (i + run < count && run < 63 && bytes[i + run] == v) ++run;
    o[0] = static_cast<uint8_t>(0xC0 | run);
    o[1] = v;
    o += 2;
    i += run;
  }
  out.Commit(static_cast<size_t>(o - start));
}

int SavePcx(TovProgress* progress, TovImage* image, FILE* stream) {
  TovImageInfo info;
  TovQueryImageInfo(image, &info);
  int planeBits = 0, planes = 0;
  switch (info.bitCount) {
    case 1: planeBits = 1, planes = 1; break;
    case 4: planeBits = 1, planes = 4; break;
    case 8: planeBits = 8, planes = 1; break;
    case 24: planeBits = 8, planes = 3; break;
    default: return FMT_ERR_VARIANT;
  }
  const int64_t bpl64 = ((int64_t{info.width} * info.bitCount + 7) / 8 + planes - 1) / planes;
  // The header holds 16-bit fields: a larger picture cannot be described.
  if (info.width > 0x10000 || info.height > 0x10000 || bpl64 > 0xFFFF) return FMT_ERR_VARIANT;
  const auto bpl = static_cast<size_t>(bpl64);

  uint8_t h[kHeaderSize] = {};
  h[0] = 0x0A;
  h[1] = 5;
  h[2] = 1;
  h[3] = static_cast<uint8_t>(planeBits);
  fmtio::StoreLE16(h + 8, static_cast<uint32_t>(info.width - 1));
  fmtio::StoreLE16(h + 10, static_cast<uint32_t>(info.height - 1));
  fmtio::StoreLE16(h + 12, PixelsPerMetreToDpi(info.xResolution));
  fmtio::StoreLE16(h + 14, PixelsPerMetreToDpi(info.yResolution));
  std::memset(h + 16, 0xFF, 48);
  std::array<TovColor, 256> palette{};
  if (info.bitCount <= 8) {
    TovGetPalette(image, 0, 1 << info.bitCount, palette.data());
    for (int i = 0; i < std::min(1 << info.bitCount, 16); ++i) {
      h[16 + 3 * i] = palette[i].red;
      h[17 + 3 * i] = palette[i].green;
      h[18 + 3 * i] = palette[i].blue;
    }
  }
  h[65] = static_cast<uint8_t>(planes);
  fmtio::StoreLE16(h + 66, static_cast<uint32_t>(bpl));
  fmtio::StoreLE16(h + 68, 2);

  fmtio::ByteWriter out(stream);
  out.Write(h, sizeof h);
  std::vector<uint8_t> lines(planes * bpl);
  for (int32_t r = info.height - 1; r >= 0; --r) {
    SplitPcxRow(TovGetRowAddress(image, r), info.bitCount, info.width, bpl, lines.data());
    for (int k = 0; k < planes; ++k) EncodePcxLine(out, lines.data() + k * bpl, bpl);
    if (FormatRowDone(progress, static_cast<uint32_t>(info.height - r), static_cast<uint32_t>(info.height)))
      return TOV_ERR_CANCELLED;
  }
  if (info.bitCount == 8) {
    out.Put(0x0C);
    for (const TovColor& c : palette) {
      out.Put(c.red);
      out.Put(c.green);
      out.Put(c.blue);
    }
  }
  return out.Finish() ? int{TOV_OK} : int{FMT_ERR_WRITE};
}

}  // namespace

int PcxSaveImage(TovProgress* progress, TovImage* image, FILE* stream) {
  TovProgressEnd scope(progress);
  try {
    return SavePcx(progress, image, stream);
  } catch (const std::bad_alloc&) {
    return FMT_ERR_NOMEMORY;
  }
}
