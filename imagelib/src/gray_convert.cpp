/*
 * Makes a grey version of an image at a requested size, 4 bits deep for up to 16 levels and 8 bits
 * deep above that. The output image is created first and then filled in bands, each band call
 * reading scaled grey rows through its own reader. The caller's pointer stays null until all bands
 * have succeeded.
 */
#include "bands.h"
#include "tov/image.h"
#include "source_rows.h"
#include "tov/gray.h"
#include "work_buffer.h"

int TovConvertToGray(TovProgress* progress, const TovImage* image, TovImage** result, int32_t width,
                     int32_t height, int levels) {
  if (!result) return TOV_ERR_INVALID;
  *result = nullptr;
  if (!image || levels < 2 || levels > 256) return TOV_ERR_INVALID;
  const int32_t w = width ? width : image->width;
  const int32_t h = height ? height : image->height;
  const bool nibbles = levels <= 16;

  TovProgressEnd end(progress);
  TovImage* made = nullptr;
  int rc = TovCreateImage(&made, w, h, nibbles ? 4 : 8, image->xResolution, image->yResolution, TOV_MODEL_GRAY);
  TovImagePtr out(made);
  if (rc != TOV_OK) return rc;
  rc = TovForBands(progress, h, int64_t{w} * 3, [&](int32_t first, int32_t last, const TovRowDone& done) -> int {
    TovWorkBuffer<uint8_t> gray;
    if (nibbles && !gray.Allocate(static_cast<size_t>(w))) return TOV_ERR_NOMEMORY;
    TovSourceRows rows;
    if (const int status = rows.Init(image, w, h, TOV_RESAMPLE_GRAY); status != TOV_OK) return status;
    for (int32_t y = first; y < last; ++y) {
      uint8_t* dst = TovGetRowAddress(out.get(), y);
      if (!nibbles) {
        rows.Read(y, dst);
      } else {
        rows.Read(y, gray.data());
        const uint8_t* g = gray.data();
        int32_t x = 0;
        // Keeps the top four bits of each grey, left pixel in the high nibble: 0xC8 and 0x37
        // become 0xC3. An odd last pixel gets a byte with a zero low nibble.
        for (; x + 1 < w; x += 2) *dst++ = static_cast<uint8_t>((g[x] & 0xF0) | (g[x + 1] >> 4));
        if (x < w) *dst = static_cast<uint8_t>(g[x] & 0xF0);
      }
      if (!done(y + 1)) return TOV_ERR_CANCELLED;
    }
    return TOV_OK;
  });
  if (rc != TOV_OK) return rc;
  *result = out.release();
  return TOV_OK;
}
