/*
 * Builds colour cube palettes, dithers 24-bit images to a 6 x 6 x 6 cube, converts between RGB and
 * HSV, finds the nearest palette entry and inverts images. The whole-image and the rectangle
 * dither share one row routine and one scaled matrix, both addressed by absolute image position,
 * so a rectangle dithered again fits its surroundings without a seam. Inverting changes the
 * palette where there is one and the pixel bytes otherwise.
 */
#include <algorithm>
#include <cstring>

#include "bands.h"
#include "tov/image.h"
#include "tov/color.h"

namespace {

// The weights add up to 255 and the shift divides by 256: pure green gives 255 * 150 = 38250,
// shifted to 149.
uint8_t GrayOf(const TovColor& c) { return static_cast<uint8_t>((c.green * 150 + c.red * 76 + c.blue * 29) >> 8); }

// One row of the 6 x 6 x 6 ordered dither; scaled holds the matrix row times 256.
void DitherRow(const uint8_t* src, uint8_t* dst, int32_t x0, int32_t count, const int32_t* scaled) {
  const auto& lv = TovCubeLevels;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t x = x0 + k;
    const int32_t m = scaled[x & 15];
    const uint8_t* p = src + 3 * static_cast<size_t>(x);
    // Each channel becomes a level, the part above bit 16 after the dither value is added. Levels
    // combine as red * 36 + green * 6 + blue, and the palette set in TovDitherToCube has to use
    // the same order.
    dst[x] = static_cast<uint8_t>(((m + lv[p[2]]) >> 16) * 36 + ((m + lv[p[1]]) >> 16) * 6 + ((m + lv[p[0]]) >> 16));
  }
}

using ScaledMatrix = std::array<std::array<int32_t, 16>, 16>;

// Matrix entries are bytes, so the scaled value is at most 255 * 256 = 65280. That is below 65536,
// so the dither can raise a channel by at most one level.
ScaledMatrix ScaleMatrix() {
  ScaledMatrix t;
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j) t[i][j] = TovBayer16[i][j] * 256;
  return t;
}

}  // namespace

int TovSetCubePalette(TovImage* image, int redLevels, int greenLevels, int blueLevels) {
  // A single level would divide by zero in the ramp below.
  if (!image || image->model != TOV_MODEL_PALETTE || redLevels < 2 || greenLevels < 2 || blueLevels < 2)
    return TOV_ERR_INVALID;
  // With 8 bits there is room for 256 entries: 6 * 7 * 6 = 252 fits, 7 * 7 * 6 = 294 is refused.
  const int64_t entries = int64_t{redLevels} * greenLevels * blueLevels;
  if (entries > (int64_t{1} << image->bitCount)) return TOV_ERR_INVALID;
  for (int r = 0; r < redLevels; ++r)
    for (int g = 0; g < greenLevels; ++g)
      for (int b = 0; b < blueLevels; ++b) {
        TovColor c;
        // Spreads the levels evenly with both ends exact: of 6 levels, number 2 gives 2 * 255 / 5
        // = 102 and number 5 gives 255.
        c.red = static_cast<uint8_t>(r * 255 / (redLevels - 1));
        c.green = static_cast<uint8_t>(g * 255 / (greenLevels - 1));
        c.blue = static_cast<uint8_t>(b * 255 / (blueLevels - 1));
        // Blue runs fastest and red slowest. In a 6 x 7 x 6 cube, levels 1, 2, 3 land on (1 * 7 +
        // 2) * 6 + 3 = 57.
        TovSetPalette(image, (r * greenLevels + g) * blueLevels + b, 1, &c);
      }
  return TOV_OK;
}

int TovDitherToCube(TovProgress* /*progress*/, const TovImage* image, TovImage** result) {
  if (!result) return TOV_ERR_INVALID;
  *result = nullptr;
  if (!image) return TOV_ERR_INVALID;
  // The dither reads three bytes per pixel; any other depth would be read past its rows.
  if (image->bitCount != 24) return TOV_ERR_UNSUPPORTED;
  TovImage* raw = nullptr;
  const int rc = TovCreateImage(&raw, image->width, image->height, 8, image->xResolution, image->yResolution,
                                TOV_MODEL_PALETTE);
  if (rc != TOV_OK) return rc;
  TovImagePtr out(raw);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        out->palette[r * 36 + g * 6 + b] = {static_cast<uint8_t>(b * 51), static_cast<uint8_t>(g * 51),
                                            static_cast<uint8_t>(r * 51)};
  const ScaledMatrix scaled = ScaleMatrix();
  // A row depends only on its own source row and on y, so the result is the same however the rows
  // are divided into bands.
  TovForBands(nullptr, image->height, image->rowBytes, [&](int32_t first, int32_t last, const TovRowDone&) -> int {
    for (int32_t y = first; y < last; ++y)
      DitherRow(TovGetRowAddress(image, y), TovGetRowAddress(out.get(), y), 0, image->width, scaled[y & 15].data());
    return TOV_OK;
  });
  *result = out.release();
  return TOV_OK;
}

// Writes indexes only and leaves the palette of cube as it is. A rectangle that is empty or lies
// outside the image changes nothing and returns TOV_OK.
int TovDitherRectToCube(const TovImage* image, TovImage* cube, int32_t x, int32_t row, int32_t width,
                        int32_t height) {
  if (!image || !cube) return TOV_ERR_INVALID;
  // The cube image is written with the true-colour image's coordinates: it must match them.
  if (image->bitCount != 24 || cube->bitCount != 8 || cube->width != image->width || cube->height != image->height)
    return TOV_ERR_INVALID;
  // Sums are formed in 64 bits, since x + width may exceed 32 bits before it is cut to the image.
  const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t{x} + width, image->width);
  const int64_t y0 = std::max<int64_t>(row, 0), y1 = std::min<int64_t>(int64_t{row} + height, image->height);
  if (x0 >= x1 || y0 >= y1) return TOV_OK;
  const ScaledMatrix scaled = ScaleMatrix();
  for (auto y = static_cast<int32_t>(y0); y < y1; ++y)
    DitherRow(TovGetRowAddress(image, y), TovGetRowAddress(cube, y), static_cast<int32_t>(x0),
              static_cast<int32_t>(x1 - x0), scaled[y & 15].data());
  return TOV_OK;
}

int TovHsvToRgb(const TovHsv* hsv, TovColor* colors, int count) {
  for (int k = 0; k < count; ++k) {
    const TovHsv& h = hsv[k];
    // An entry with such a hue is skipped, so its colour keeps whatever the caller had there.
    if (h.hue >= 360) continue;
    // Percentages above 100 would push the channels outside a byte.
    const int v = std::min<int>(h.value, 100) * 255 / 100;
    const int s = std::min<int>(h.saturation, 100);
    // f is the position within a 60 degree sector; p is the lowest channel, q falls and t rises
    // across the sector. Hue 90 at full saturation and value has f = 30 and q = 3000 * 255 / 6000
    // = 127, which gives red 127, green 255, blue 0.
    const int f = h.hue % 60;
    const int p = (100 - s) * v / 100;
    const int q = (6000 - s * f) * v / 6000;
    const int t = (6000 - s * (60 - f)) * v / 6000;
    int r, g, b;
    switch (h.hue / 60) {
      case 0: r = v, g = t, b = p; break;
      case 1: r = q, g = v, b = p; break;
      case 2: r = p, g = v, b = t; break;
      case 3: r = p, g = q, b = v; break;
      case 4: r = t, g = p, b = v; break;
      default: r = v, g = p, b = q; break;
    }
    colors[k] = {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
  }
  return TOV_OK;
}

int TovRgbToHsv(const TovColor* colors, TovHsv* hsv, int count) {
  for (int k = 0; k < count; ++k) {
    const int red = colors[k].red, green = colors[k].green, blue = colors[k].blue;
    const int v = std::max({red, green, blue});
    const int m = std::min({red, green, blue});
    const int d = v - m;
    const int s255 = v == 0 ? 0 : d * 255 / v;
    // s255 is 0 exactly when the three channels are equal, so d is nonzero in the divisions below.
    // A grey has no hue, and hsv[k].hue is left untouched.
    if (s255 != 0) {
      const int rc = (v - red) * 60 / d, gc = (v - green) * 60 / d, bc = (v - blue) * 60 / d;
      int hue;
      // The largest channel selects the third of the circle and the smallest the side within it.
      // Red 255, green 128, blue 0 give gc = 127 * 60 / 255 = 29 and hue 31. The 300 + bc branch
      // ends at 359, because blue is above the minimum there.
      if (red == v) hue = blue == m ? 60 - gc : 300 + bc;
      else if (green == v) hue = blue == m ? 60 + rc : 180 - bc;
      else hue = red == m ? 180 + gc : 300 - rc;
      hsv[k].hue = static_cast<uint16_t>(hue);
    }
    hsv[k].saturation = static_cast<uint8_t>(s255 * 100 / 255);
    hsv[k].value = static_cast<uint8_t>(v * 100 / 255);
  }
  return TOV_OK;
}

int TovNearestColor(TovColor color, const TovColor* palette, int count) {
  int best = 0;
  // Lies above the largest squared distance, 3 * 255 * 255 = 195075, so the first entry is always
  // taken. On a tie the lower index wins, and an empty palette returns 0.
  int32_t bestDistance = 1000000;
  for (int i = 0; i < count; ++i) {
    const TovColor& e = palette[i];
    // The differences run from -255 to 255, so TovSquares has to accept negative indexes.
    const int32_t d = TovSquares[e.red - color.red] + TovSquares[e.green - color.green] +
                      TovSquares[e.blue - color.blue];
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;  // nothing later can be strictly nearer
    }
  }
  return best;
}

int TovInvertImage(TovProgress* progress, TovImage* image) {
  if (!image) return TOV_ERR_INVALID;
  if (image->model == TOV_MODEL_PALETTE) {
    TovProgressEnd end(progress);
    const uint32_t n = 1u << image->bitCount;
    // Only the colours change here, not the pixels. grayTable is computed from the new colour so
    // that the two stay in step; after a cancellation the entries already visited remain inverted.
    for (uint32_t i = 0; i < n; ++i) {
      TovColor& c = image->palette[i];
      c = {static_cast<uint8_t>(255 - c.blue), static_cast<uint8_t>(255 - c.green), static_cast<uint8_t>(255 - c.red)};
      image->grayTable[i] = GrayOf(c);
      if (TovReportProgress(progress, i + 1, n)) return TOV_ERR_CANCELLED;
    }
    return TOV_OK;
  }
  if (image->model != TOV_MODEL_BW && image->model != TOV_MODEL_GRAY && image->model != TOV_MODEL_TRUECOLOR)
    return TOV_ERR_UNSUPPORTED;
  TovProgressEnd end(progress);
  const auto rowBytes = static_cast<size_t>(image->rowBytes);
  return TovForBands(progress, image->height, image->rowBytes, [&](int32_t first, int32_t last, const TovRowDone& done) -> int {
    for (int32_t y = first; y < last; ++y) {
      uint8_t* p = TovGetRowAddress(image, y);
      // Eight bytes at a time: the same complement of every byte, padding included.
      size_t i = 0;
      for (; i + 8 <= rowBytes; i += 8) {
        // Going through memcpy lets the row start at any address, with no alignment needed for the
        // 64-bit word.
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        w = ~w;
        std::memcpy(p + i, &w, 8);
      }
      // The last rowBytes % 8 bytes. A complement equals 255 minus the value for a byte channel
      // and flips eight pixels at once at 1 bit.
      for (; i < rowBytes; ++i) p[i] = static_cast<uint8_t>(~p[i]);
      if (!done(y + 1)) return TOV_ERR_CANCELLED;
    }
    return TOV_OK;
  });
}
