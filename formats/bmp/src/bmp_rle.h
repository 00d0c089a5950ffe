// The run-length decoder of 4-, 8- and 24-bit bitmaps, one row at a time.
#pragma once

#include <cstdint>

#include "fmt/stream_io.h"

namespace bmp {

// How a row's run-length data ended.
enum class RleEnd {
  kLine,       // end-of-line escape
  kBitmap,     // end-of-bitmap escape: the rest of the image stays as created
  kDelta,      // delta escape: the two offsets are in the delta bytes
  kEndOfData,  // the stream ended
  kBadRun,     // a run reaching past the row's padded width, or an index past the palette
};

struct RleRow {
  uint8_t* pixels;  // the image row
  int32_t width;    // pixels kept
  int32_t limit;    // pixels a run may reach: the padded row (some writers encode the padding)
  int bitCount;     // 4, 8 or 24
  int entries;      // palette entries the file gave: kept pixels must index one of them
};

// Decodes into the row from column x (advanced as pixels are decoded) until an escape other than
// an absolute run ends it.
RleEnd DecodeBmpRleRow(fmtio::ByteReader& in, const RleRow& row, int32_t& x, uint8_t delta[2]);

}  // namespace bmp
