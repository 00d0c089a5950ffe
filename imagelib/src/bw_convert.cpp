/*
 * Turns an image into a 1-bit one of the same or another size by a fixed threshold, an ordered
 * matrix or error diffusion. The arguments are checked and the chosen method is set up first; then
 * each output row is read as one row of greys at the target width and reduced to bits. Diffusion
 * carries errors from row to row, so the rows have to be processed from 0 upwards. The caller gets
 * the image only after the last row, and a null result on failure or cancellation.
 */
#include <cstring>

#include "bw_diffuse.h"
#include "bw_matrices.h"
#include "tov/image.h"
#include "source_rows.h"
#include "tov/bw.h"
#include "tov/color.h"
#include "work_buffer.h"

namespace {

// For each cell of an ordered matrix the smallest grey that is white: the comparison of the
// matrix entry against the scaled grey value, solved once per call instead of per pixel.
struct OrderedCells {
  // Has to be a power of two, because size - 1 is used as the mask that repeats the matrix across
  // rows and columns.
  int size = 0;
  uint16_t minWhite[16][16] = {};

  // False for a kind that is not listed.
  bool Init(int kind) {
    const uint8_t* m = nullptr;
    switch (kind) {
      case 1: m = &kBwBayer2[0][0], size = 2; break;
      case 2: m = &kBwBayer4[0][0], size = 4; break;
      case 3: m = &kBwBayer8[0][0], size = 8; break;
      case 4: m = &TovBayer16[0][0], size = 16; break;
      case 12: m = &kBwCluster4[0][0], size = 4; break;
      case 13: m = &kBwCluster8[0][0], size = 8; break;
      case 14: m = &kBwCluster16[0][0], size = 16; break;
      default: return false;
    }
    for (int r = 0; r < size; ++r)
      for (int c = 0; c < size; ++c) {
        const int e = m[r * size + c];
        // White stays true once g has reached it, so the first hit is the whole answer. A result
        // of 256 means that no grey is white in this cell, which is why the table holds 16-bit
        // values.
        int g = 0;
        while (g < 256 && !White(kind, e, g)) ++g;
        minWhite[r][c] = static_cast<uint16_t>(g);
      }
    return true;
  }

  static bool White(int kind, int m, int g) {
    switch (kind) {
      case 1: case 2: case 12: {
        const int n = kind == 1 ? 2 : 4;
        // For kind 1 a is 21845. Entry 1 then needs g * 257 > 43690: grey 170 gives exactly 43690
        // and stays black, 171 is the first white. A higher entry lowers the limit.
        const int a = 65536 / (n * n - 1);
        return a * m + g * 257 > 65535;
      }
      case 3: case 13: return m * 256 + g * 65 >= 16384;
      default: return m * 256 + g * 257 >= 65536;
    }
  }
};

inline void SetWhite(uint8_t* bits, int32_t x) { bits[x >> 3] = static_cast<uint8_t>(bits[x >> 3] | (0x80 >> (x & 7))); }

}  // namespace

int TovConvertToBW(TovProgress* progress, const TovImage* image, TovImage** result, int32_t width, int32_t height,
                   int method, int thresholdPercent, int kind, int lossPercent, int randomPercent) {
  if (!result) return TOV_ERR_INVALID;
  *result = nullptr;
  if (!image || thresholdPercent < 0 || thresholdPercent > 100) return TOV_ERR_INVALID;
  if (method == TOV_BW_DIFFUSE && (lossPercent < 0 || lossPercent > 100 || randomPercent < 0 || randomPercent > 100))
    return TOV_ERR_INVALID;
  // Zero keeps that side of the source size, independently of the other side.
  const int32_t w = width ? width : image->width;
  const int32_t h = height ? height : image->height;

  TovProgressEnd end(progress);
  TovImage* made = nullptr;
  int rc = TovCreateImage(&made, w, h, 1, image->xResolution, image->yResolution, TOV_MODEL_BW);
  // From here out owns the new image, so the early returns below release it.
  TovImagePtr out(made);
  if (rc != TOV_OK) return rc;

  OrderedCells ordered;
  TovBwDiffuser diffuser;
  switch (method) {
    case TOV_BW_THRESHOLD: break;
    case TOV_BW_ORDERED:
      if (!ordered.Init(kind)) return TOV_ERR_INVALID;
      break;
    case TOV_BW_DIFFUSE:
      if (kind < 1 || kind > 3) return TOV_ERR_INVALID;
      if (!diffuser.Init(kind, w, lossPercent, randomPercent)) return TOV_ERR_NOMEMORY;
      break;
    default: return TOV_ERR_INVALID;
  }
  TovWorkBuffer<uint8_t> gray;
  if (!gray.Allocate(static_cast<size_t>(w))) return TOV_ERR_NOMEMORY;
  TovSourceRows rows;
  if ((rc = rows.Init(image, w, h, TOV_RESAMPLE_GRAY)) != TOV_OK) return rc;

  // 50 percent gives 127 and 100 percent gives 255, so grey 255 passes at any setting; 0 percent
  // makes every pixel white. The ordered method ignores this value.
  const int t = thresholdPercent * 255 / 100;
  for (int32_t y = 0; y < h; ++y) {
    rows.Read(y, gray.data());
    const uint8_t* g = gray.data();
    uint8_t* bits = TovGetRowAddress(out.get(), y);
    if (method == TOV_BW_THRESHOLD) {
      for (int32_t x = 0; x < w; ++x)
        if (g[x] >= t) SetWhite(bits, x);
    } else if (method == TOV_BW_ORDERED) {
      const uint16_t* cells = ordered.minWhite[y & (ordered.size - 1)];
      const int mask = ordered.size - 1;
      int32_t x = 0;
      // Whole bytes at a time: eight pixels into one output byte.
      for (; x + 8 <= w; x += 8) {
        unsigned byte = 0;
        for (int b = 0; b < 8; ++b) byte = (byte << 1) | (g[x + b] >= cells[(x + b) & mask] ? 1u : 0u);
        // This assigns the byte whole, while the loop for the last w % 8 columns only sets bits
        // and needs them to be zero beforehand.
        bits[x >> 3] = static_cast<uint8_t>(byte);
      }
      for (; x < w; ++x)
        if (g[x] >= cells[x & mask]) SetWhite(bits, x);
    } else {
      diffuser.Row(y, g, t, bits);
    }
    if (TovReportProgress(progress, static_cast<uint32_t>(y + 1), static_cast<uint32_t>(h))) return TOV_ERR_CANCELLED;
  }
  *result = out.release();
  return TOV_OK;
}
