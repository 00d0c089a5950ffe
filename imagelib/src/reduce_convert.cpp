// The plain depth conversions that go with the reductions.
#include <cstring>

#include "tov/image.h"
#include "source_rows.h"
#include "tov/reduce.h"
#include "work_buffer.h"

// Unpacks palette indices to one byte per pixel and copies the palette, so every index keeps its
// colour. A 4-bit source byte 0x3A becomes the pixels 3 and 10.
int TovExpandTo8Bit(TovProgress* progress, TovImage** result, const TovImage* image) {
  if (!result) return TOV_ERR_INVALID;
  *result = nullptr;
  if (!image) return TOV_ERR_INVALID;
  // True colour has no palette to carry over.
  if (image->bitCount > 8) return TOV_ERR_UNSUPPORTED;
  TovProgressEnd end(progress);
  TovImage* made = nullptr;
  if (const int rc = TovCreateImage(&made, image->width, image->height, 8, image->xResolution, image->yResolution,
                                    TOV_MODEL_PALETTE);
      rc != TOV_OK)
    return rc;
  TovImagePtr out(made);
  for (int i = 0; i < (1 << image->bitCount); ++i) TovSetPalette(out.get(), i, 1, &image->palette[i]);
  const int32_t w = image->width;
  for (int32_t y = 0; y < image->height; ++y) {
    const uint8_t* s = TovGetRowAddress(image, y);
    uint8_t* d = TovGetRowAddress(out.get(), y);
    switch (image->bitCount) {
      case 1:
        // Pixel 10 is in byte 1, shifted right by 5, because the leftmost pixel is the highest
        // bit.
        for (int32_t x = 0; x < w; ++x) d[x] = (s[x >> 3] >> (7 - (x & 7))) & 1;
        break;
      case 4:
        for (int32_t x = 0; x < w; ++x) d[x] = (x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4);
        break;
      // Copies just the w index bytes, not whatever the row holds beyond the width.
      default: std::memcpy(d, s, static_cast<size_t>(w)); break;
    }
    // A nonzero answer from the callback cancels. The owner then deletes the unfinished image, and
    // the caller's pointer is still null.
    if (TovReportProgress(progress, static_cast<uint32_t>(y + 1), static_cast<uint32_t>(image->height)))
      return TOV_ERR_CANCELLED;
  }
  *result = out.release();
  return TOV_OK;
}

// Makes a gray image from one colour component, reading each source row as three-byte colours
// first.
int TovExtractChannel(TovProgress* progress, const TovImage* image, TovImage** result, int channel) {
  if (!result) return TOV_ERR_INVALID;
  *result = nullptr;
  if (!image) return TOV_ERR_INVALID;
  TovProgressEnd end(progress);
  TovImage* made = nullptr;
  if (const int rc =
          TovCreateImage(&made, image->width, image->height, 8, image->xResolution, image->yResolution, TOV_MODEL_GRAY);
      rc != TOV_OK)
    return rc;
  TovImagePtr out(made);
  TovWorkBuffer<uint8_t> row;
  if (!row.Allocate(3 * static_cast<size_t>(image->width))) return TOV_ERR_NOMEMORY;
  // Channels 0, 1 and 2 are red, green and blue. Any other number gives -1, and the rows then stay
  // as created while progress is still reported.
  const int offset = channel == 0 ? 2 : channel == 1 ? 1 : channel == 2 ? 0 : -1;  // bytes are blue, green, red
  for (int32_t y = 0; y < image->height; ++y) {
    if (offset >= 0) {
      TovGetRows(image, y, 1, row.data(), TOV_ROWS_COLOR);
      uint8_t* d = TovGetRowAddress(out.get(), y);
      const uint8_t* s = row.data() + offset;
      for (int32_t x = 0; x < image->width; ++x, s += 3) d[x] = *s;
    }
    if (TovReportProgress(progress, static_cast<uint32_t>(y + 1), static_cast<uint32_t>(image->height)))
      return TOV_ERR_CANCELLED;
  }
  *result = out.release();
  return TOV_OK;
}

// A zero width or height takes the source's own; the two are chosen independently, so the
// proportions may change.
int TovConvertToTrueColor(TovProgress* progress, const TovImage* image, TovImage** result, int32_t width,
                          int32_t height) {
  if (!result) return TOV_ERR_INVALID;
  *result = nullptr;
  if (!image) return TOV_ERR_INVALID;
  const int32_t w = width ? width : image->width;
  const int32_t h = height ? height : image->height;
  TovProgressEnd end(progress);
  TovImage* made = nullptr;
  if (const int rc = TovCreateImage(&made, w, h, 24, image->xResolution, image->yResolution, TOV_MODEL_TRUECOLOR);
      rc != TOV_OK)
    return rc;
  TovImagePtr out(made);
  TovSourceRows rows;
  // The row reader is told the result's size, so it delivers rows already w pixels wide and y
  // below counts result rows.
  if (const int rc = rows.Init(image, w, h, TOV_RESAMPLE_COLOR); rc != TOV_OK) return rc;
  for (int32_t y = 0; y < h; ++y) {
    // The row goes straight into the 24-bit result, so no separate row buffer is needed here.
    rows.Read(y, TovGetRowAddress(out.get(), y));
    if (TovReportProgress(progress, static_cast<uint32_t>(y + 1), static_cast<uint32_t>(h))) return TOV_ERR_CANCELLED;
  }
  *result = out.release();
  return TOV_OK;
}
