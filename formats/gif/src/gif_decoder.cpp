/*
 * Turns the LZW sub-blocks of a GIF image into pixels, one caller-sized span at a time. After
 * GifInitDecoder, GifNextPixels takes codes from GifNextCode, which has GifFillBits refill the bit
 * buffer from the sub-blocks. All state stays in the GifDecoder, so a string can start in one span
 * and end in the next. Data that ends early yields zero pixels, and the truncated flag tells the
 * caller.
 */
#include "gif_decoder.h"

#include <algorithm>
#include <cstring>

namespace {

// Forgets every string but the plain pixels. With clearCode 4, codes are 3 bits wide, the first
// free one is 6, and the width grows once nextFree reaches 8.
void ResetCodeSize(GifDecoder& d) {
  d.codeSize = d.initialSize + 1;
  d.codeMask = (1 << d.codeSize) - 1;
  d.nextFree = d.clearCode + 2;
  d.sizeLimit = 2 * d.clearCode;
  d.pendingPos = d.pendingEnd = 0;
}

// Writes the string of a code (below nextFree, not clear or end) to dst[0..len).
inline void WriteString(const GifDecoder& d, int code, uint8_t* dst, int len) {
  // The prefix chain gives the pixels last to first, so dst fills backwards; what remains at k = 0
  // is a plain pixel code.
  for (int k = len - 1; k > 0; --k) {
    dst[k] = d.suffix[code];
    code = d.prefix[code];
  }
  dst[0] = static_cast<uint8_t>(code);
}

}  // namespace

void GifInitDecoder(GifDecoder& d, fmtio::ByteReader& in, int c) {
  d.in = &in;
  d.initialSize = c;
  d.clearCode = 1 << c;
  d.endCode = d.clearCode + 1;
  d.blockLen = d.blockPos = 0;
  d.bits = 0;
  d.bitCount = 0;
  d.ended = d.truncated = d.finished = d.started = false;
  d.previous = 0;
  d.first = 0;
  for (int i = 0; i < d.clearCode; ++i) {
    d.prefix[i] = 0;
    d.suffix[i] = static_cast<uint8_t>(i);
    d.length[i] = 1;
  }
  ResetCodeSize(d);
}

int GifReadSubBlock(GifDecoder& d, uint8_t* buffer) {
  const int count = d.in->Get();
  if (count < 0) return -1;
  if (count == 0) return 0;
  const size_t got = d.in->Read(buffer, static_cast<size_t>(count));
  if (got < static_cast<size_t>(count)) d.truncated = true;
  return got == 0 ? -1 : static_cast<int>(got);
}

void GifSkipSubBlocks(fmtio::ByteReader& in) {
  for (;;) {
    const int count = in.Get();
    if (count <= 0 || !in.Skip(static_cast<uint64_t>(count))) return;
  }
}

bool GifFillBits(GifDecoder& d) {
  // Sub-blocks may be as short as one byte, so a code can span several of them.
  while (d.bitCount < d.codeSize) {
    if (d.blockPos == d.blockLen) {
      if (d.ended) return false;
      // After a short read the bytes that did arrive are decoded first; the next refill then ends
      // the data.
      const int n = d.truncated ? -1 : GifReadSubBlock(d, d.block);
      if (n <= 0) {
        d.ended = true;
        if (n < 0) d.truncated = true;
        return false;
      }
      d.blockLen = n;
      d.blockPos = 0;
    }
    // With at most 56 bits held, one more byte still fits into the 64-bit buffer.
    while (d.blockPos < d.blockLen && d.bitCount <= 56) {
      d.bits |= static_cast<uint64_t>(d.block[d.blockPos++]) << d.bitCount;
      d.bitCount += 8;
    }
  }
  return true;
}

void GifNextPixels(GifDecoder& d, uint8_t* out, size_t n) {
  size_t i = 0;
  if (d.pendingPos < d.pendingEnd) {
    const size_t k = std::min(n, static_cast<size_t>(d.pendingEnd - d.pendingPos));
    std::memcpy(out, d.pending + d.pendingPos, k);
    d.pendingPos += static_cast<int>(k);
    i = k;
  }
  while (i < n) {
    if (d.finished) {
      std::memset(out + i, 0, n - i);
      return;
    }
    int code;
    if (!d.started) {
      d.started = true;
      // Acting as if a clear code had been read sets previous and first even when the data does
      // not begin with one.
      code = d.clearCode;
    } else {
      code = GifNextCode(d);
    }
    if (code == d.clearCode) {
      ResetCodeSize(d);
      do code = GifNextCode(d);
      while (code == d.clearCode);
      // No strings exist yet, so anything above the plain pixels, the end code included, counts as
      // pixel 0.
      if (code > d.clearCode) code = 0;
      d.previous = code;
      d.first = static_cast<uint8_t>(code);
      out[i++] = d.first;
      continue;
    }
    if (code == d.endCode) {
      if (!d.ended) {
        GifSkipSubBlocks(*d.in);
        d.ended = true;
      }
      d.finished = true;
      continue;
    }

    // A code not yet in the table (the string being defined, or a corrupt one) repeats the
    // previous string with its own first pixel behind it.
    int incode = code;
    const bool undefined = code >= d.nextFree;
    const int len = undefined ? d.length[d.previous] + 1 : d.length[code];
    // A string longer than the rest of the span is built whole in pending, then split between this
    // call and the next.
    uint8_t* dst = static_cast<size_t>(len) <= n - i ? out + i : d.pending;
    if (undefined) {
      dst[len - 1] = d.first;
      // previous must name a filled entry: a code equal to nextFree is filled just below, a higher
      // one is not and becomes 0.
      if (incode > d.nextFree) incode = 0;
      WriteString(d, d.previous, dst, len - 1);
    } else {
      WriteString(d, code, dst, len);
    }
    d.first = dst[0];

    if (d.nextFree < kGifMaxCodes) {
      const int e = d.nextFree++;
      d.prefix[e] = static_cast<uint16_t>(d.previous);
      d.suffix[e] = d.first;
      d.length[e] = static_cast<uint16_t>(d.length[d.previous] + 1);
      if (d.nextFree == d.sizeLimit && d.codeSize < 12) {
        ++d.codeSize;
        d.sizeLimit <<= 1;
        d.codeMask = (1 << d.codeSize) - 1;
      }
    }
    d.previous = incode;

    if (dst == d.pending) {
      const size_t k = n - i;
      std::memcpy(out + i, d.pending, k);
      d.pendingPos = static_cast<int>(k);
      d.pendingEnd = len;
      return;
    }
    i += static_cast<size_t>(len);
  }
}
