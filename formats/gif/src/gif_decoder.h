// The variable-length-code LZW decoder of GIF image data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fmt/stream_io.h"

inline constexpr int kGifMaxCodes = 4096;

// One record per load, value-initialised (zeroed) when made.
struct GifDecoder {
  fmtio::ByteReader* in;
  // The current sub-block; bytes from blockPos on are not yet in the bit buffer.
  uint8_t block[255];
  int blockLen, blockPos;
  uint64_t bits;  // least significant bit first
  int bitCount;
  bool ended;      // no more sub-blocks will be read
  bool truncated;  // the file ended inside the data
  bool finished;   // the end code was taken: every later pixel is 0
  bool started;
  int initialSize, clearCode, endCode, codeSize, codeMask, nextFree, sizeLimit;
  int previous;   // the code read before the current one
  uint8_t first;  // first pixel of the last string
  uint16_t prefix[kGifMaxCodes];
  uint8_t suffix[kGifMaxCodes];
  uint16_t length[kGifMaxCodes];  // pixels in the string of each code
  // Pixels of the last string that did not fit the caller's span, handed out first next time.
  uint8_t pending[kGifMaxCodes + 1];
  int pendingPos, pendingEnd;
};

// Starts decoding with minimum code size c (2..11) from the sub-blocks that follow in the stream.
void GifInitDecoder(GifDecoder& d, fmtio::ByteReader& in, int c);
// Brings at least codeSize bits into the bit buffer from the sub-blocks; false once the data is
// over without them.
bool GifFillBits(GifDecoder& d);

// The next code of the data, or the end code once the data is over.
inline int GifNextCode(GifDecoder& d) {
  if (d.bitCount < d.codeSize && !GifFillBits(d)) return d.endCode;
  const int code = static_cast<int>(d.bits & static_cast<uint64_t>(d.codeMask));
  d.bits >>= d.codeSize;
  d.bitCount -= d.codeSize;
  return code;
}
// Writes the next n pixels of the data (pixel values are kept to 8 bits).
void GifNextPixels(GifDecoder& d, uint8_t* out, size_t n);
// True when every later pixel is 0, so the caller may leave zeroed rows alone.
inline bool GifDecoderDrained(const GifDecoder& d) { return d.finished && d.pendingPos == d.pendingEnd; }

// Reads one sub-block into buffer: its byte count (fewer when the file ends inside it, which marks
// the data truncated), 0 at the terminating block, -1 when the file ends before the count.
int GifReadSubBlock(GifDecoder& d, uint8_t* buffer);
// Passes over sub-blocks up to the terminating block or the end of the file.
void GifSkipSubBlocks(fmtio::ByteReader& in);
