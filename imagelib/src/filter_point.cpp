// Filters that change each pixel on its own: adding an image, adding noise.
#include <algorithm>

#include "filter_window.h"
#include "tov/filter.h"
#include "tov/random.h"

int TovAddImages(TovProgress* progress, TovImage* image, const TovImage* other) {
  if (!image || !other) return TOV_ERR_INVALID;
  const int bpp = TovFilterPixelBytes(image);
  if (bpp == 0 || (bpp == 3 && image->model != TOV_MODEL_TRUECOLOR)) return TOV_ERR_UNSUPPORTED;
  // A smaller other image would be read past its rows.
  if (other->width != image->width || other->height != image->height || other->bitCount != image->bitCount)
    return TOV_ERR_MISMATCH;

  // The length covers the pixels only, so any padding bytes at the end of a row stay as they are.
  const size_t len = static_cast<size_t>(image->width) * static_cast<size_t>(bpp);
  for (int32_t y = 0; y < image->height; ++y) {
    uint8_t* d = TovGetRowAddress(image, y);
    const uint8_t* s = TovGetRowAddress(other, y);
    for (size_t i = 0; i < len; ++i) {
      // The sum is formed in unsigned, wider than a byte, so that it can be capped: 200 + 100
      // gives 255, where a byte would wrap to 44.
      const unsigned sum = unsigned{d[i]} + s[i];
      d[i] = static_cast<uint8_t>(sum > 255 ? 255 : sum);
    }
    // A cancel returns at once, without the closing call.
    if (TovReportProgress(progress, static_cast<uint32_t>(y + 1), static_cast<uint32_t>(image->height)))
      return TOV_ERR_CANCELLED;
  }
  TovEndProgress(progress);
  return TOV_OK;
}

int TovAddNoise(TovProgress* progress, TovImage* image, int32_t amplitude) {
  // Both flags are false for a null image, so it leaves through the unsupported return before any
  // field is read.
  const bool gray = image && image->bitCount == 8 && image->model == TOV_MODEL_GRAY;
  const bool color = image && image->bitCount == 24 && image->model == TOV_MODEL_TRUECOLOR;
  if (!gray && !color) {
    TovEndProgress(progress);
    return TOV_ERR_UNSUPPORTED;
  }
  TovRandom random;
  auto noisy = [&](uint8_t v) {
    const int r1 = random.Next(), r2 = random.Next(), r3 = random.Next(), r4 = random.Next();
    // Two draws less two others can fall on either side of zero, so the noise brightens or
    // darkens. The product is taken in 64 bits, then scaled down by 32768: a difference of 16384
    // at amplitude 20 gives 327680 >> 15 = 10. The shift rounds down, so a small negative product
    // gives -1, not 0.
    const int64_t n = (static_cast<int64_t>(r3 + r4 - r1 - r2) * amplitude) >> 15;
    return static_cast<uint8_t>(std::clamp<int64_t>(v + n, 0, 255));
  };
  const int32_t w = image->width;
  for (int32_t y = 0; y < image->height; ++y) {
    uint8_t* p = TovGetRowAddress(image, y);
    if (gray) {
      for (int32_t x = 0; x < w; ++x) p[x] = noisy(p[x]);
    } else {
      for (int32_t x = 0; x < w; ++x, p += 3) {
        // Each channel takes four draws of its own, so the noise shifts the colour as well as the
        // brightness.
        p[2] = noisy(p[2]);
        p[1] = noisy(p[1]);
        p[0] = noisy(p[0]);
      }
    }
    if (TovReportProgress(progress, static_cast<uint32_t>(y + 1), static_cast<uint32_t>(image->height))) {
      TovEndProgress(progress);
      return TOV_ERR_CANCELLED;
    }
  }
  TovEndProgress(progress);
  return TOV_OK;
}
