/*
 * Compresses pixels into LZW codes and writes them as GIF sub-blocks. GifInitEncoder comes first,
 * then any number of pixel calls, then GifFlushEncoder, which also frees the table. CompressOne
 * extends the current prefix while the table knows the string; otherwise it outputs the prefix and
 * adds the longer string.
 */
#include "gif_encoder.h"

#include <algorithm>

namespace {

// Twice the codes a table can hold, so probe chains stay short; the codes written do not depend
// on the table's size or hash.
constexpr uint32_t kSlotBits = 13;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

inline uint32_t SlotOf(uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kSlotBits); }

}  // namespace

void GifInitEncoder(GifEncoder& e, FILE* stream, int b) {
  e.stream = stream;
  e.fill = 0;
  e.accumulator = 0;
  e.accumulatorBits = 0;
  e.initialSize = b;
  e.codeSize = b;
  e.largestCode = (1 << b) - 1;
  e.clearCode = 1 << (b - 1);
  e.endCode = e.clearCode + 1;
  e.nextFree = e.clearCode + 2;
  e.prefix = 0;
  e.first = true;
  e.slots.assign(size_t{1} << kSlotBits, 0);
  // GifOutputCode compares nextFree with largestCode and uses codeSize, so these are set before
  // this call.
  GifOutputCode(e, e.clearCode);
}

void GifWriteSubBlock(GifEncoder& e) {
  // A count byte of 0 would mark the end of the image data.
  if (e.fill == 0) return;
  e.block[0] = static_cast<uint8_t>(e.fill);
  const size_t n = static_cast<size_t>(e.fill) + 1;
  if (std::fwrite(e.block, 1, n, e.stream) < n) {
    std::fputs("Output file write error\n", stdout);
    std::fflush(stdout);
  }
  e.fill = 0;
}

void GifClearTable(GifEncoder& e) {
  std::fill(e.slots.begin(), e.slots.end(), 0u);
  e.nextFree = e.clearCode + 2;
  // The clear code still goes out at the old width; the reader narrows its codes only after taking
  // it.
  GifOutputCode(e, e.clearCode);
  e.codeSize = e.initialSize;
  e.largestCode = (1 << e.initialSize) - 1;
}

namespace {

inline void CompressOne(GifEncoder& e, uint32_t* slots, int pixel) {
  // Prefix 5 and pixel 3 give key 0x503; stored with code 6, the slot holds 0x503006.
  const uint32_t key = static_cast<uint32_t>(e.prefix) << 8 | static_cast<uint32_t>(pixel);
  uint32_t h = SlotOf(key);
  for (uint32_t s; (s = slots[h]) != 0; h = (h + 1) & kSlotMask) {
    if ((s >> 12) == key) {
      e.prefix = static_cast<int>(s & 0xFFF);
      return;
    }
  }
  GifOutputCode(e, e.prefix);
  if (e.nextFree <= 4095)
    slots[h] = key << 12 | static_cast<uint32_t>(e.nextFree++);
  else
    GifClearTable(e);
  e.prefix = pixel;
}

}  // namespace

void GifCompressPixel(GifEncoder& e, int pixel) {
  if (e.first) {
    e.first = false;
    e.prefix = pixel;
    return;
  }
  CompressOne(e, e.slots.data(), pixel);
}

void GifCompressPixels(GifEncoder& e, const uint8_t* pixels, size_t n) {
  if (n == 0) return;
  size_t i = 0;
  if (e.first) GifCompressPixel(e, pixels[i++]);
  // GifClearTable refills the vector in place, so this pointer stays valid throughout the run.
  uint32_t* slots = e.slots.data();
  for (; i < n; ++i) CompressOne(e, slots, pixels[i]);
}

void GifFlushEncoder(GifEncoder& e) {
  if (!e.first) GifOutputCode(e, e.prefix);
  GifOutputCode(e, e.endCode);
  // The last bits go out as one byte, its unused high bits zero.
  if (e.accumulatorBits > 0) {
    e.block[1 + e.fill++] = static_cast<uint8_t>(e.accumulator);
    e.accumulator = 0;
    e.accumulatorBits = 0;
  }
  GifWriteSubBlock(e);
  e.slots.clear();
  e.slots.shrink_to_fit();
}
