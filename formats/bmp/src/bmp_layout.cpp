#include "bmp_layout.h"

#include <algorithm>
#include <array>
#include <limits>

#include "fmt/format.h"

namespace bmp {
namespace {

using fmtio::LoadLE16;
using fmtio::LoadLE32;
int32_t LoadLE32s(const uint8_t* p) { return static_cast<int32_t>(LoadLE32(p)); }

// Information header sizes that exist: OS/2 1.x, OS/2 2.x (any length from 16 to 64, which takes
// in the Windows 40, 52 and 56 byte forms) and the Windows 4 and 5 headers.
bool KnownHeaderSize(uint32_t cbFix) { return cbFix == 12 || (cbFix >= 16 && cbFix <= 64) || cbFix == 108 || cbFix == 124; }

// Compression values read: 0 none; 1, 2 and 4 run-length, each only at its own bit count.
int CheckCompression(uint32_t compression, int bitCount, bool& rle) {
  rle = compression != 0;
  switch (compression) {
    case 0: return 0;
    case 1: return bitCount == 8 ? 0 : FMT_ERR_DEPTH;
    case 2: return bitCount == 4 ? 0 : FMT_ERR_DEPTH;
    case 4: return bitCount == 24 ? 0 : FMT_ERR_DEPTH;
    default: return FMT_ERR_DEPTH;  // 3 (bit fields or Huffman) and everything above
  }
}

}  // namespace

int ReadBmpHeaderType(fmtio::ByteReader& in, int64_t& headerBytes) {
  uint8_t word[2];
  headerBytes = 2;
  if (in.Read(word, 2) != 2) return FMT_ERR_SIGNATURE;
  if (word[0] == 'B' && word[1] == 'A') {
    // A bitmap array: the first element's file header follows its 14-byte array header.
    headerBytes = 16;
    if (!in.Skip(12) || in.Read(word, 2) != 2) return FMT_ERR_READ;
  }
  return word[0] == 'B' && word[1] == 'M' ? 0 : FMT_ERR_SIGNATURE;
}

int ReadBmpLayout(fmtio::ByteReader& in, int64_t available, BmpLayout& out) {
  int64_t headerBytes = 0;
  if (const int rc = ReadBmpHeaderType(in, headerBytes)) return rc;

  uint8_t fileHeader[12];
  if (in.Read(fileHeader, sizeof fileHeader) != sizeof fileHeader) return FMT_ERR_READ;
  // The file size (and, below, the image size) is not read: writers get both wrong, and the
  // data's own end tells what is there.
  const uint32_t offBits = LoadLE32(fileHeader + 8);

  const int64_t infoStart = headerBytes + static_cast<int64_t>(sizeof fileHeader);
  std::array<uint8_t, 124> info{};
  if (in.Read(info.data(), 4) != 4) return FMT_ERR_READ;
  out.cbFix = LoadLE32(info.data());
  if (out.cbFix < 12) return TOV_ERR_NOTFORMAT;
  if (!KnownHeaderSize(out.cbFix)) return FMT_ERR_STRUCTURE;
  if (in.Read(info.data() + 4, out.cbFix - 4) != out.cbFix - 4) return FMT_ERR_READ;
  const uint8_t* h = info.data();

  int64_t width, height;
  if (out.cbFix == 12) {
    width = LoadLE16(h + 4);
    height = LoadLE16(h + 6);
  } else {
    width = LoadLE32s(h + 4);
    height = LoadLE32s(h + 8);
  }
  const int planes = LoadLE16(h + (out.cbFix == 12 ? 8 : 12));
  out.bitCount = LoadLE16(h + (out.cbFix == 12 ? 10 : 14));
  if (out.bitCount != 1 && out.bitCount != 4 && out.bitCount != 8 && out.bitCount != 24) return FMT_ERR_DEPTH;
  // More planes would multiply the depth into pairings no decoder here reads.
  if (planes != 1) return FMT_ERR_DEPTH;
  const uint32_t compression = out.cbFix >= 20 ? LoadLE32(h + 16) : 0;
  if (const int rc = CheckCompression(compression, out.bitCount, out.rle)) return rc;
  if (out.cbFix >= 32) {
    out.xResolution = LoadLE32s(h + 24);
    out.yResolution = LoadLE32s(h + 28);
  }
  const uint32_t colorsUsed = out.cbFix >= 36 ? LoadLE32(h + 32) : 0;

  // Negative heights store the top row first; run-length data is always bottom-up.
  out.topDown = height < 0;
  if (out.topDown) height = -height;
  if (width <= 0 || height <= 0 || height > std::numeric_limits<int32_t>::max()) return TOV_ERR_INVALID;
  if (out.topDown && out.rle) return FMT_ERR_STRUCTURE;
  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(height);

  // Everything the headers promise must lie inside the file.
  out.paletteStart = infoStart + out.cbFix;
  out.pixelStart = offBits;
  if (out.pixelStart < out.paletteStart) return FMT_ERR_STRUCTURE;
  if (available >= 0) {
    if (offBits > available) return FMT_ERR_READ;
    // Rows times row bytes may pass 63 bits; divided, it cannot.
    if (!out.rle && TovRowBytes(width, out.bitCount) > (available - offBits) / height) return FMT_ERR_READ;
  }

  // Palette: OS/2 1.x files hold exactly 2^bits entries of 3 bytes, the others up to the colours
  // used (all 2^bits when 0) of 4 bytes, of which the first 2^bits count; none is read from the
  // pixel data.
  if (out.bitCount <= 8) {
    const int64_t full = int64_t{1} << out.bitCount;
    out.entrySize = out.cbFix == 12 ? 3 : 4;
    const int64_t room = (out.pixelStart - out.paletteStart) / out.entrySize;
    int64_t entries = full;
    if (out.cbFix == 12) {
      if (room < full) return FMT_ERR_STRUCTURE;
    } else {
      // A count past the depth's maximum is common, a palette larger than the file is not.
      if (available >= 0 && colorsUsed > (available - out.paletteStart) / out.entrySize) return FMT_ERR_STRUCTURE;
      entries = std::min<int64_t>({colorsUsed ? colorsUsed : full, full, room});
      if (entries <= 0) return FMT_ERR_STRUCTURE;
    }
    out.paletteEntries = static_cast<int>(entries);
  }
  return 0;
}

}  // namespace bmp
