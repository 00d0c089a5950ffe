/*
 * Changes hue, saturation, brightness, contrast or detail of an image in place, converts an image
 * to the format of another and pastes one image into another. Conversion comes before a paste,
 * because the paste accepts only equal bit counts and models; the converted image carries its mask
 * along, and the paste reads it as a weight per pixel. Colour changes go to the palette entries
 * where there is a palette, otherwise to the pixels through tables built beforehand. The pixel
 * changes run in bands, possibly on several threads, so each band writes only its own rows and
 * shares nothing but read-only tables.
 */
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "bands.h"
#include "tov/image.h"
#include "pixel_bits.h"
#include "tov/adjust.h"
#include "tov/bw.h"
#include "tov/color.h"
#include "tov/gray.h"
#include "tov/mask.h"
#include "tov/reduce.h"
#include "tov/resize.h"

// Contrast factors in thousandths. TovBrightnessContrastTable reads indices 0..99 only, since it
// treats contrast 100 apart.
const int32_t TovContrastCurve[101] = {
#include "../tables/contrast.inc"
};

namespace {

// Wraps the sum into 0..359 in either direction: 350 + 20 gives 10, and 10 - 20 gives 350.
int ShiftHue(int hue, int shift) {
  int h = hue + shift;
  while (h < 0) h += 360;
  while (h > 359) h -= 360;
  return h;
}

// A 1-bit image of the model's kind from a conversion that gave 4 bits: the 2-level grey or
// 2-colour result holds only the values of the two entries.
int PackToOneBit(const TovImage* model, const TovImage* wide, TovImage** out) {
  TovImage* img = nullptr;
  const int rc = TovCreateImage(&img, wide->width, wide->height, 1, wide->xResolution, wide->yResolution, model->model);
  if (rc != TOV_OK) return rc;
  // Both entries come from the model, so a bit means the same colour in both images.
  if (model->model == TOV_MODEL_PALETTE) TovSetPalette(img, 0, 2, model->palette);
  std::vector<uint8_t> gray(static_cast<size_t>(std::max(wide->width, wide->rowBytes)));
  for (int32_t y = 0; y < wide->height; ++y) {
    const uint8_t* src = TovGetRowAddress(wide, y);
    uint8_t* dst = TovGetRowAddress(img, y);
    // Grey is decided by brightness, with 128 and up becoming 1; a palette image is decided by its
    // index, with anything but 0 becoming 1.
    if (model->model == TOV_MODEL_GRAY) TovGetRows(wide, y, 1, gray.data(), TOV_ROWS_GRAY);
    for (int32_t x = 0; x < wide->width; ++x)
      TovPutPacked(dst, x, 1, model->model == TOV_MODEL_GRAY ? gray[x] >= 128 : TovGetPacked(src, x, 4) != 0);
  }
  *out = img;
  return TOV_OK;
}

}  // namespace

// On success the caller owns the new image; on failure the result stays null, as it is set only at
// the very end.
int TovConvertLike(TovProgress* progress, const TovImage* model, const TovImage* image, TovImage** result,
                   int32_t width, int32_t height) {
  *result = nullptr;
  // Levels or colours the model can hold: 2, 16 or 256 for 1, 4 or 8 bits.
  const int n = model->bitCount <= 8 ? 1 << model->bitCount : 0;
  TovImage* out = nullptr;
  int rc;
  switch (model->model) {
    case TOV_MODEL_BW: rc = TovConvertToBW(progress, image, &out, width, height, 3, 50, 2, 0, 0); break;
    case TOV_MODEL_GRAY: rc = TovConvertToGray(progress, image, &out, width, height, n); break;
    case TOV_MODEL_PALETTE: {
      // A palette spec of 0 names no built-in palette, so the model's own is used. The result's
      // indices then refer to the model's entries and can be pasted without translation.
      const TovReduceParams params{width, height, TOV_REDUCE_DIFFUSE, 0, 0, n, model->palette};
      rc = TovReduceColors(progress, image, &out, &params);
      break;
    }
    case TOV_MODEL_TRUECOLOR: rc = TovConvertToTrueColor(progress, image, &out, width, height); break;
    default: return TOV_ERR_UNSUPPORTED;
  }
  if (rc != TOV_OK) return rc;
  // Owns the image from here on, so the early returns below free it.
  TovImagePtr converted(out);
  // The conversions give at least 4 bits; a 1-bit model needs its own depth to be pasted into.
  if (model->bitCount == 1 && converted->bitCount != 1) {
    TovImage* packed = nullptr;
    if ((rc = PackToOneBit(model, converted.get(), &packed)) != TOV_OK) return rc;
    converted.reset(packed);
  }
  if (image->mask) {
    // The mask follows a size change, or the paste would read past its rows.
    TovImage* sized = nullptr;
    const bool resized = image->mask->width != converted->width || image->mask->height != converted->height;
    // The null progress keeps the mask's resize from reporting a second run of rows to the
    // caller's callback.
    if (resized && (rc = TovResizeImage(nullptr, image->mask, &sized, converted->width, converted->height)) != TOV_OK)
      return rc;
    // Frees the resized mask at the end of the block. It is null when the sizes already agree, so
    // the source's own mask is not freed here.
    TovImagePtr hold(sized);
    // A mask that cannot be attached would turn a masked paste into a rectangular one.
    if ((rc = TovSetMask(converted.get(), resized ? sized : image->mask)) != TOV_OK) return rc;
  }
  *result = converted.release();
  return TOV_OK;
}

int TovPasteImage(TovProgress* progress, TovImage* dst, const TovImage* src, int32_t x, int32_t row) {
  TovProgressEnd end(progress);
  // Palettes are not compared: indices are copied as they are, so colours come out right only when
  // both images have matching palettes.
  if (dst->bitCount != src->bitCount || dst->model != src->model) return TOV_ERR_MISMATCH;
  // Clips to both images, in 64 bits so that the sums cannot overflow. With x = -3, a source 10
  // wide and a destination 5 wide, columns 0..4 are written from source columns 3..7.
  const int64_t c0 = std::max<int64_t>(x, 0), c1 = std::min<int64_t>(int64_t{x} + src->width, dst->width);
  const int64_t r0 = std::max<int64_t>(row, 0), r1 = std::min<int64_t>(int64_t{row} + src->height, dst->height);
  if (c0 >= c1 || r0 >= r1) return TOV_OK;
  const int bits = dst->bitCount;
  // Only full 8-bit channels can be mixed. A mix of palette indices would name an unrelated entry,
  // so in the other formats any non-zero mask value copies the whole pixel.
  const bool blend = src->mask && (bits == 24 || (bits == 8 && dst->model == TOV_MODEL_GRAY));
  const auto total = static_cast<uint32_t>(r1 - r0);
  for (int64_t r = r0; r < r1; ++r) {
    uint8_t* d = TovGetRowAddress(dst, static_cast<int32_t>(r));
    const uint8_t* s = TovGetRowAddress(src, static_cast<int32_t>(r - row));
    const uint8_t* m = src->mask ? TovGetRowAddress(src->mask, static_cast<int32_t>(r - row)) : nullptr;
    if (!m && bits >= 8) {
      const int64_t px = bits / 8;
      std::memcpy(d + c0 * px, s + (c0 - x) * px, static_cast<size_t>((c1 - c0) * px));
    } else {
      for (int64_t c = c0; c < c1; ++c) {
        const int64_t sc = c - x;
        const int w = m ? m[sc] : 255;
        if (w == 0) continue;
        if (blend) {
          const int px = bits / 8;
          for (int k = 0; k < px; ++k) {
            uint8_t& dv = d[c * px + k];
            // Weight 255 gives exactly the source. For 100 under 200 at weight 128: (100 * 127 +
            // 200 * 128) / 255 = 150.
            dv = static_cast<uint8_t>((dv * (255 - w) + s[sc * px + k] * w) / 255);
          }
        } else if (bits == 24) {
          std::memcpy(d + 3 * c, s + 3 * sc, 3);
        } else if (bits == 8) {
          d[c] = s[sc];
        } else {
          TovPutPacked(d, static_cast<int32_t>(c), bits, TovGetPacked(s, static_cast<int32_t>(sc), bits));
        }
      }
    }
    // A cancel leaves the rows pasted so far in the destination.
    if (TovReportProgress(progress, static_cast<uint32_t>(r - r0 + 1), total)) return TOV_ERR_CANCELLED;
  }
  return TOV_OK;
}

int TovAdjustHueSaturation(TovProgress* progress, TovImage* image, int32_t hueShift, int32_t saturationChange) {
  TovProgressEnd end(progress);
  // Percentage of the old saturation to keep: a change of 50 turns 60 into 90, and -100 or less
  // removes all colour.
  const int f = saturationChange + 100;
  // The pixels keep their indices; recolouring the entries recolours the image.
  if (image->model == TOV_MODEL_PALETTE) {
    const int n = 1 << image->bitCount;
    for (int i = 0; i < n; ++i) {
      TovColor c;
      TovHsv hsv{};
      TovGetPalette(image, i, 1, &c);
      TovRgbToHsv(&c, &hsv, 1);
      hsv.hue = static_cast<uint16_t>(ShiftHue(hsv.hue, hueShift));
      hsv.saturation = static_cast<uint8_t>(std::clamp(f * hsv.saturation / 100, 0, 100));
      TovHsvToRgb(&hsv, &c, 1);
      TovSetPalette(image, i, 1, &c);
      if (TovReportProgress(progress, static_cast<uint32_t>(i + 1), static_cast<uint32_t>(n))) return TOV_ERR_CANCELLED;
    }
    return TOV_OK;
  }
  if (image->model != TOV_MODEL_TRUECOLOR) return TOV_ERR_UNSUPPORTED;
  uint8_t saturation[101];
  for (int s = 0; s <= 100; ++s) saturation[s] = static_cast<uint8_t>(std::clamp(s * f / 100, 0, 100));
  // Hues repeat far more than pixels: shift through a table.
  uint16_t hue[360];
  // The remainder keeps its sign and ShiftHue wraps the rest: a shift of -730 becomes -10, so hue
  // 5 goes to 355.
  for (int h = 0; h < 360; ++h) hue[h] = static_cast<uint16_t>(ShiftHue(h, hueShift % 360));
  return TovForBands(progress, image->height, image->rowBytes, [&](int32_t first, int32_t last, const TovRowDone& done) -> int {
    TovWorkBuffer<TovHsv> hsv;
    // Allocated inside the body, so that bands running at the same time do not share a scratch
    // row.
    if (!hsv.Allocate(static_cast<size_t>(image->width), true)) return TOV_ERR_NOMEMORY;  // greys keep the hue given
    for (int32_t y = first; y < last; ++y) {
      auto* colors = reinterpret_cast<TovColor*>(TovGetRowAddress(image, y));
      TovRgbToHsv(colors, hsv.data(), image->width);
      for (size_t i = 0; i < hsv.size(); ++i) {
        TovHsv& h = hsv[i];
        // The remainder here and the minimum below keep the indices inside the two tables.
        h.hue = hue[h.hue % 360];
        h.saturation = saturation[std::min<int>(h.saturation, 100)];
      }
      TovHsvToRgb(hsv.data(), colors, image->width);
      if (!done(y + 1)) return TOV_ERR_CANCELLED;
    }
    return TOV_OK;
  });
}

// Fills 256 entries. Brightness is applied and clamped first, then contrast spreads the result
// around 128. Brightness 20 adds 51, so level 100 becomes 151; a curve value of 1500 then gives
// 1500 * 23 / 1000 + 128 = 162.
int TovBrightnessContrastTable(int32_t* t, int32_t brightness, int32_t contrast) {
  // Outside these ranges the curve table has no entry.
  brightness = std::clamp(brightness, -100, 100);
  contrast = std::clamp(contrast, -100, 100);
  for (int i = 0; i < 256; ++i) t[i] = i;
  if (brightness != 0)
    for (int i = 0; i < 256; ++i) t[i] = std::clamp(i + brightness * 255 / 100, 0, 255);
  // The two extremes bypass the curve: -100 flattens every level to 128, while 100 sends 127 to 0
  // and 128 to 255.
  if (contrast == -100) {
    std::fill(t, t + 256, 128);
  } else if (contrast == 100) {
    for (int i = 0; i < 256; ++i) t[i] = t[i] < 128 ? 0 : 255;
  } else {
    // Two neighbouring contrasts share an entry: 98 and 99 both read index 99, and 0 reads index
    // 50.
    const int64_t curve = TovContrastCurve[(contrast + 100) / 2];
    for (int i = 0; i < 256; ++i) t[i] = static_cast<int32_t>(std::clamp<int64_t>(curve * (t[i] - 128) / 1000 + 128, 0, 255));
  }
  return TOV_OK;
}

int TovAdjustBrightnessContrast(TovProgress* progress, TovImage* image, int32_t brightness, int32_t contrast) {
  TovProgressEnd end(progress);
  // A 1-bit grey image has no levels between its two to move to.
  if (image->model == TOV_MODEL_BW || (image->model == TOV_MODEL_GRAY && image->bitCount == 1))
    return TOV_ERR_UNSUPPORTED;
  int32_t t[256];
  TovBrightnessContrastTable(t, brightness, contrast);
  if (image->model == TOV_MODEL_PALETTE) {
    const int n = 1 << image->bitCount;
    TovColor pal[256];
    // Works on a copy that is written back after the loop, so a cancel leaves the palette
    // unchanged.
    TovGetPalette(image, 0, n, pal);
    for (int i = 0; i < n; ++i) {
      pal[i] = {static_cast<uint8_t>(t[pal[i].blue]), static_cast<uint8_t>(t[pal[i].green]),
                static_cast<uint8_t>(t[pal[i].red])};
      if (TovReportProgress(progress, static_cast<uint32_t>(i + 1), static_cast<uint32_t>(n))) return TOV_ERR_CANCELLED;
    }
    TovSetPalette(image, 0, n, pal);
    return TOV_OK;
  }
  uint8_t lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = static_cast<uint8_t>(t[i]);
  return TovForBands(progress, image->height, image->rowBytes, [&](int32_t first, int32_t last, const TovRowDone& done) -> int {
    for (int32_t y = first; y < last; ++y) {
      uint8_t* p = TovGetRowAddress(image, y);
      if (image->bitCount == 4) {
        // Times 17 stretches 0..15 over 0..255, and the shift takes it back: with an unchanged
        // table, level 7 becomes 119 and then 7 again.
        for (int32_t x = 0; x < image->width; ++x) TovPutPacked(p, x, 4, lut[TovGetPacked(p, x, 4) * 17] >> 4);
      } else {
        // Counts pixel bytes only, so padding at the end of a row is not touched. Every channel
        // goes through the same table.
        const size_t n = static_cast<size_t>(image->width) * (image->bitCount / 8);
        for (size_t i = 0; i < n; ++i) p[i] = lut[p[i]];
      }
      if (!done(y + 1)) return TOV_ERR_CANCELLED;
    }
    return TOV_OK;
  });
}

namespace {

// One band of block rows of a mosaic, PX bytes per pixel: sums per block, then the means written.
template <int PX>
void MosaicBand(TovImage* image, int64_t y0, int64_t y1, int64_t n, std::vector<int64_t>& sums) {
  const int64_t w = image->width;
  // The buffer is reused for each row of blocks, so the previous sums must go first.
  std::fill(sums.begin(), sums.end(), 0);
  for (int64_t y = y0; y < y1; ++y) {
    const uint8_t* p = TovGetRowAddress(image, static_cast<int32_t>(y));
    int64_t* s = sums.data();
    for (int64_t x0 = 0; x0 < w; x0 += n, s += PX) {
      const int64_t x1 = std::min(x0 + n, w);
      for (int64_t x = x0; x < x1; ++x)
        for (int k = 0; k < PX; ++k) s[k] += p[x * PX + k];
    }
  }
  uint8_t mean[PX];
  for (int64_t x0 = 0, b = 0; x0 < w; x0 += n, ++b) {
    // Blocks at the right and top-row-count ends may be cut short, so the real pixel count is
    // used: width 10 with n = 4 gives blocks 4, 4 and 2 wide, and the last one over 4 rows divides
    // by 8.
    const int64_t count = (std::min(x0 + n, w) - x0) * (y1 - y0);
    for (int k = 0; k < PX; ++k) sums[static_cast<size_t>(b * PX + k)] /= count;
  }
  // Writing starts only after all rows of the block are summed, because the means replace the
  // pixels they come from.
  for (int64_t y = y0; y < y1; ++y) {
    uint8_t* p = TovGetRowAddress(image, static_cast<int32_t>(y));
    const int64_t* s = sums.data();
    for (int64_t x0 = 0; x0 < w; x0 += n, s += PX) {
      for (int k = 0; k < PX; ++k) mean[k] = static_cast<uint8_t>(s[k]);
      const int64_t x1 = std::min(x0 + n, w);
      for (int64_t x = x0; x < x1; ++x)
        for (int k = 0; k < PX; ++k) p[x * PX + k] = mean[k];
    }
  }
}

}  // namespace

int TovMosaic(TovProgress* progress, TovImage* image, int32_t n) {
  TovProgressEnd end(progress);
  const bool gray = image->bitCount == 8 && image->model == TOV_MODEL_GRAY;
  if (!gray && image->bitCount != 24) return TOV_ERR_UNSUPPORTED;
  if (n < 1) return TOV_ERR_INVALID;
  const int px = gray ? 1 : 3;
  const int32_t w = image->width, h = image->height;
  // Rounded up so that a partial block counts: height 10 with n = 4 gives 3. The sum is 64-bit
  // because n may be close to the 32-bit limit.
  const auto blockRows = static_cast<int32_t>((int64_t{h} + n - 1) / n);
  const size_t blocks = static_cast<size_t>((int64_t{w} + n - 1) / n) * px;
  // The step handed out is a whole row of blocks, so no block is split between threads; progress
  // therefore counts block rows, not pixel rows.
  return TovForBands(progress, blockRows, int64_t{image->rowBytes} * std::min(n, h),
                     [&](int32_t first, int32_t last, const TovRowDone& done) -> int {
    std::vector<int64_t> sums;
    // The exception must be turned into a status here, since one leaving a worker thread would end
    // the process.
    try {
      sums.resize(blocks);
    } catch (const std::bad_alloc&) {
      return TOV_ERR_NOMEMORY;
    }
    for (int32_t b = first; b < last; ++b) {
      const int64_t y0 = int64_t{b} * n, y1 = std::min<int64_t>(y0 + n, h);
      if (gray) MosaicBand<1>(image, y0, y1, n, sums);
      else MosaicBand<3>(image, y0, y1, n, sums);
      if (!done(b + 1)) return TOV_ERR_CANCELLED;
    }
    return TOV_OK;
  });
}
