// What the bitmap loader learns from a file's headers before it touches the pixel data.
#pragma once

#include <cstdint>

#include "fmt/stream_io.h"

namespace bmp {

// Offsets count from the file's first byte, where the reader began.
struct BmpLayout {
  int64_t paletteStart = 0;  // right behind the information header
  int64_t pixelStart = 0;    // offBits
  uint32_t cbFix = 0;
  int32_t width = 0;
  int32_t height = 0;        // rows, positive
  bool topDown = false;      // rows stored top row first (negative height in the file)
  int bitCount = 0;
  bool rle = false;
  int32_t xResolution = 0;
  int32_t yResolution = 0;
  int entrySize = 0;         // palette entry bytes: 3 or 4
  int paletteEntries = 0;    // entries to read (bit counts up to 8)
};

// Checks the signature at the reader's position: "BM", or "BA" and its 12 bytes followed by "BM".
// headerBytes tells how many bytes it took (2 or 16).
int ReadBmpHeaderType(fmtio::ByteReader& in, int64_t& headerBytes);

// Reads and checks the file and information headers from the file's first byte; available is the
// stream's size from there on, or -1 when it cannot be known. Leaves the reader at the palette.
// Returns 0 or a status.
int ReadBmpLayout(fmtio::ByteReader& in, int64_t available, BmpLayout& layout);

}  // namespace bmp
