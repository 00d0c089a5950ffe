// The variable-length-code LZW encoder of GIF image data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// One record per save.
struct GifEncoder {
  FILE* stream;
  uint8_t block[256];  // count byte, then up to 255 data bytes
  int fill;
  uint64_t accumulator;
  int accumulatorBits;
  int initialSize, codeSize, largestCode;
  int clearCode, endCode, nextFree;
  int prefix;
  bool first;
  // Open-addressing table of (prefix, pixel) -> code, each slot key << 12 | code; 0 is empty
  // (no table code is below 6).
  std::vector<uint32_t> slots;
};

// Starts a code stream of b-bit initial codes (the minimum code size plus 1) and outputs a clear code.
void GifInitEncoder(GifEncoder& e, FILE* stream, int b);
void GifCompressPixel(GifEncoder& e, int pixel);
// Compresses a run of pixels (GifCompressPixel for each).
void GifCompressPixels(GifEncoder& e, const uint8_t* pixels, size_t n);
void GifWriteSubBlock(GifEncoder& e);

inline void GifOutputCode(GifEncoder& e, int code) {
  e.accumulator |= static_cast<uint64_t>(code) << e.accumulatorBits;
  e.accumulatorBits += e.codeSize;
  while (e.accumulatorBits >= 8) {
    e.block[1 + e.fill++] = static_cast<uint8_t>(e.accumulator);
    e.accumulator >>= 8;
    e.accumulatorBits -= 8;
    if (e.fill == 255) GifWriteSubBlock(e);
  }
  if (e.nextFree > e.largestCode) {
    ++e.codeSize;
    e.largestCode = e.codeSize == 12 ? 4096 : (1 << e.codeSize) - 1;
  }
}

void GifClearTable(GifEncoder& e);
// Outputs the last prefix and the end code and writes out the last sub-block.
void GifFlushEncoder(GifEncoder& e);
