// Bitmaps. A bitmap keeps its bit count: 1, 4 and 8 bits are stored as 8-bit indexes whose
// surface palette is the bitmap's own colour table (1-bit: 0 and 1, drawn in the background and
// foreground colours), 24 bits in the 24-bit layout of their bits until something draws on them
// (then as 32-bit 0x00RRGGBB: see Surface::Widen). Bits in and out are the platform's: rows
// bottom-up, padded to 4 bytes, 24-bit pels blue, green, red. GpiLock held for everything here.
#pragma once

#include <cstdint>
#include <vector>

#include "pm/pmgpi.h"
#include "surface.h"

namespace pm::gpi {

struct PresSpace;

struct Bitmap {
  HBITMAP hbm = 0;
  Surface surface;
  USHORT bitCount = 24;
  int tableSize = 0;  // entries of the colour table (2, 16, 256), 0 for 24 bits
  BITMAPINFOHEADER2 info{};
  HPS selectedIn = 0;
  bool Mono() const { return bitCount == 1; }
};

Bitmap* FindBitmap(HBITMAP hbm);

// A bits layout described by a BITMAPINFO (cbFix 12) or BITMAPINFO2 (cbFix 16..64).
struct BitsFormat {
  LONG cx = 0, cy = 0;
  int bits = 0;
  bool oldForm = false;      // 3-byte RGB entries
  const uint8_t* table = nullptr;
  int tableCount = 0;        // entries present in the table
  size_t Stride() const { return ((size_t(cx) * size_t(bits) + 31) / 32) * 4; }
};
// Reads and checks a header (and, for tables, the entries after cbFix); false with the error set.
bool ParseBitsFormat(const void* info, bool needTable, BitsFormat* out);

// Converts rows [first, first+count) of data in format f into the bitmap; background and
// foreground are the colours 0 and 1 of a 1-bit bitmap. Returns the rows written.
LONG WriteBits(Bitmap& bm, const BitsFormat& f, const uint8_t* data, LONG first, LONG count, uint32_t backRgb);
// Reads rows into data in the format asked by the header at info, filling its colour table.
LONG ReadBits(const Bitmap& bm, void* info, uint8_t* data, LONG first, LONG count, uint32_t foreRgb, uint32_t backRgb);

// Makes a bitmap object and returns its handle (0 with the error set).
HBITMAP MakeBitmap(LONG cx, LONG cy, int bits, const BITMAPINFOHEADER2* info);

}  // namespace pm::gpi
