/*
 * Ordered dithering to a palette that forms a regular cube of red, green and blue levels. The row
 * function writes the cube into the result's palette, then turns each pixel into a cube index by
 * integer arithmetic, without a palette search. That index formula and the entry order in
 * TovMakeCubePalette must agree, so change them together.
 */
#include <array>

#include "bands.h"
#include "tov/image.h"
#include "reduce_internal.h"
#include "source_rows.h"
#include "tov/color.h"
#include "tov/reduce.h"
#include "work_buffer.h"

int TovMakeCubePalette(TovColor* palette, int redLevels, int greenLevels, int blueLevels) {
  if (!palette || redLevels < 1 || greenLevels < 1 || blueLevels < 1 ||
      static_cast<int64_t>(redLevels) * greenLevels * blueLevels > 256)
    return TOV_ERR_INVALID;
  // Spreads n levels evenly over 0..255, so 6 levels give 0, 51, 102, 153, 204, 255. A single
  // level is 0, which also avoids dividing by zero.
  auto level = [](int i, int n) { return static_cast<uint8_t>(n > 1 ? i * 255 / (n - 1) : 0); };
  for (int r = 0; r < redLevels; ++r)
    for (int g = 0; g < greenLevels; ++g)
      for (int b = 0; b < blueLevels; ++b)
        palette[(r * greenLevels + g) * blueLevels + b] = {level(b, blueLevels), level(g, greenLevels),
                                                           level(r, redLevels)};
  return TOV_OK;
}

int TovOrderedDitherRows(TovProgress* progress, const TovImage* source, TovImage* result, int redLevels,
                         int greenLevels, int blueLevels) {
  // A count of 0 means one level: the channel is then 0 in every entry and adds nothing to the
  // index.
  const int levels[3] = {redLevels ? redLevels : 1, greenLevels ? greenLevels : 1, blueLevels ? blueLevels : 1};
  std::array<TovColor, 256> cube{};
  if (TovMakeCubePalette(cube.data(), levels[0], levels[1], levels[2]) != TOV_OK) return TOV_ERR_INVALID;
  const int entries = levels[0] * levels[1] * levels[2];
  for (int i = 0; i < entries; ++i)
    if (const int rc = TovSetPalette(result, i, 1, &cube[static_cast<size_t>(i)]); rc != TOV_OK) return rc;

  // Q_L[v] = v * (257 L - 256): with the matrix entry the level is (m * 256 + Q_L[v]) >> 16.
  std::array<std::array<int32_t, 256>, 3> q{};
  // The largest sum, v = 255 with m = 255, is 65535 L, just below 65536 L, so a level never passes
  // L - 1. With 6 levels v = 128 gives 164608, which is level 2 up to m = 124 and level 3 from m =
  // 125.
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v) q[static_cast<size_t>(c)][static_cast<size_t>(v)] = v * (257 * levels[c] - 256);
  const auto& qr = q[0];
  const auto& qg = q[1];
  const auto& qb = q[2];
  const int g = levels[1], b = levels[2];

  const int32_t w = result->width, h = result->height;
  return TovForBands(progress, h, int64_t{w} * 3, [&](int32_t first, int32_t last, const TovRowDone& done) -> int {
    TovWorkBuffer<uint8_t> row;
    if (!row.Allocate(3 * static_cast<size_t>(w))) return TOV_ERR_NOMEMORY;
    TovSourceRows rows;
    if (const int rc = rows.Init(source, w, h, TOV_RESAMPLE_COLOR); rc != TOV_OK) return rc;
    for (int32_t y = first; y < last; ++y) {
      rows.Read(y, row.data());
      uint8_t* out = TovGetRowAddress(result, y);
      const uint8_t* s = row.data();
      // The matrix row follows the image row, not the band, so the pattern continues across band
      // borders.
      const uint8_t* m = TovBayer16[static_cast<size_t>(y & 15)].data();
      for (int32_t x = 0; x < w; ++x, s += 3) {
        const int t = m[x & 15] * 256;
        out[x] = static_cast<uint8_t>((((t + qr[s[2]]) >> 16) * g + ((t + qg[s[1]]) >> 16)) * b + ((t + qb[s[0]]) >> 16));
      }
      if (!done(y + 1)) return TOV_ERR_CANCELLED;
    }
    return TOV_OK;
  });
}

int TovOrderedDitherToCube(TovProgress* progress, const TovImage* source, TovImage* result, int redLevels,
                           int greenLevels, int blueLevels) {
  // The indices are written as bytes.
  if (!source || !result || result->bitCount != 8 || redLevels < 0 || greenLevels < 0 || blueLevels < 0)
    return TOV_ERR_INVALID;
  TovProgressEnd end(progress);
  return TovOrderedDitherRows(progress, source, result, redLevels, greenLevels, blueLevels);
}
