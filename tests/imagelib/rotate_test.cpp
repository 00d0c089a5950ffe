/*
 * Tests TovRotateImage, which takes angles in tenths of a degree, over four pixel formats. The
 * Rotate helper wraps the call and checks what a failure leaves behind. Quarter and half turns are
 * compared with exact pixel moves, while a spread of free angles is compared with
 * FreeTurnReference, which sizes the result from the turned corners in 12-bit fixed point and maps
 * each result pixel back into the source. A progress log passed along shows how the work is
 * reported and can cancel it midway.
 */
#include "tov/rotate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "pixel_fixture.h"
#include "pixel_ref.h"
#include "tov/color.h"
#include "tov/geometry.h"

namespace {

constexpr std::pair<int, int> kKinds[] = {
    {1, TOV_MODEL_BW}, {4, TOV_MODEL_PALETTE}, {8, TOV_MODEL_GRAY}, {24, TOV_MODEL_TRUECOLOR}};

// The result pointer starts as a non-null dummy, so the check after a failed call proves that the
// call itself set it to null. On success the returned TovImagePtr takes over the image.
TovImagePtr Rotate(const TovImage* image, int angle, TovColor bg = {}, int* rc = nullptr, TovProgress* p = nullptr) {
  TovImage* out = reinterpret_cast<TovImage*>(1);
  const int status = TovRotateImage(p, image, &out, angle, bg);
  if (rc) *rc = status;
  if (status == TOV_OK) return TovImagePtr(out);
  EXPECT_EQ(out, nullptr);
  return nullptr;
}

// Truncated 10000 * cosine of tenths of a degree, as the table holds it.
int64_t CosT(int i) { return static_cast<int64_t>(10000 * std::cos(i * M_PI / 1800) + (i == 600 ? 1e-9 : 0)); }

// The free turn by the rule: bounds from the turned corners, each pixel mapped back.
TovImagePtr FreeTurnReference(const TovImage* image, int angle, TovColor bg) {
  // Brings the angle into 0 to 3599: -17 becomes 3583 and 12345 becomes 1545.
  int a = angle;
  while (a < 0) a += 3600;
  a %= 3600;
  int64_t c, s;
  // Folds each quadrant onto the first, taking the sine as the cosine of the complement. For 1234
  // this gives c = -CosT(566) and s = CosT(334).
  if (a <= 900) c = CosT(a), s = CosT(900 - a);
  else if (a <= 1800) c = -CosT(1800 - a), s = CosT(a - 900);
  else if (a <= 2700) c = -CosT(a - 1800), s = -CosT(2700 - a);
  else c = CosT(3600 - a), s = -CosT(a - 2700);
  // Rescales so that 4096 is one whole pixel, truncating: at 450 the table value 7071 becomes
  // 2896.
  const int64_t cs = c * 4096 / 10000, sn = s * 4096 / 10000, W = image->width, H = image->height;
  int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  // The fourth corner is the origin, which the zero starting values of the bounds already cover.
  for (const auto& [x, y] : {std::pair{W, int64_t{0}}, std::pair{int64_t{0}, H}, std::pair{W, H}}) {
    minX = std::min(minX, x * cs - y * sn), maxX = std::max(maxX, x * cs - y * sn);
    minY = std::min(minY, x * sn + y * cs), maxY = std::max(maxY, x * sn + y * cs);
  }
  // The shift rounds down, so a lower bound of exactly 0 becomes -1, while an upper bound of
  // exactly 5 pixels stays 5.
  const int64_t left = (minX - 4095) >> 12, right = (maxX + 4095) >> 12;
  const int64_t bottom = (minY - 4095) >> 12, top = (maxY + 4095) >> 12;
  TovImagePtr out = MakeImage(static_cast<int>(right - left), static_cast<int>(top - bottom), image->bitCount,
                           image->model);
  const uint32_t bgValue =
      image->bitCount == 24 ? uint32_t{bg.red} << 16 | uint32_t{bg.green} << 8 | bg.blue
                            : static_cast<uint32_t>(TovNearestColor(bg, image->palette, 1 << image->bitCount));
  if (image->bitCount == 1 && bgValue) std::memset(TovGetRowAddress(out.get(), 0), 0xFF, out->pixelBytes);
  for (int i = 0; i < out->height; ++i)
    for (int j = 0; j < out->width; ++j) {
      // Applies the inverse turn to the result position. The signs are tested before the shift
      // result is used, so positions left of or below the source take the background.
      const int64_t X = left + j, Y = bottom + i, sx = cs * X + sn * Y, sy = cs * Y - sn * X;
      const bool in = sx >= 0 && (sx >> 12) < W && sy >= 0 && (sy >> 12) < H;
      SetPx(out.get(), j, i, in ? Px(image, static_cast<int>(sx >> 12), static_cast<int>(sy >> 12)) : bgValue);
    }
  return out;
}

TEST(RotateImage, QuarterTurnsMovePixelsExactly) {
  TovImagePtr small = MakeGray(3, 2);
  At(small.get(), 0, 1) = 7;
  TovImagePtr turned = Rotate(small.get(), 900);
  ASSERT_EQ(turned->width, 2);
  ASSERT_EQ(turned->height, 3);
  EXPECT_EQ(At(turned.get(), 0, 0), 7);  // source (0, 1) lands at (0, 0)

  for (const auto& [bits, model] : kKinds)
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{13, 37}, std::pair{40, 9}}) {
      TovImagePtr image = RandomImage(w, h, bits, 600 + bits + w, model);
      for (const int angle : {900, 2700, -900, -2700 - 3600}) {
        ProgressLog log;
        TovImagePtr out = Rotate(image.get(), angle, {}, nullptr, log.get());
        ASSERT_TRUE(out);
        ASSERT_EQ(out->width, h);
        ASSERT_EQ(out->height, w);
        // -6300 is the same turn as 900, and -900 the same as 2700. Counterclockwise, source (x,
        // y) lands at (h - 1 - y, x).
        const bool ccw = angle == 900 || angle == -2700 - 3600;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            ASSERT_EQ(ccw ? Px(out.get(), h - 1 - y, x) : Px(out.get(), y, w - 1 - x), Px(image.get(), x, y))
                << bits << " bits " << w << "x" << h << " angle " << angle;
        EXPECT_TRUE(log.RowsThenEnd(static_cast<uint32_t>(h)));  // one step per source row
        // With an odd height the result rows end in half a byte: for h = 37, byte 18 holds pixel
        // 36 in its high nibble, and the unused low nibble has to be 0.
        if (bits == 4 && (h & 1)) {
          EXPECT_EQ(TovGetRowAddress(out.get(), 0)[h / 2] & 0x0F, 0);
        }
      }
    }
}

TEST(RotateImage, HalfTurnIsFlipThenMirror) {
  for (const auto& [bits, model] : kKinds) {
    TovImagePtr image = RandomImage(11, 6, bits, 700 + bits, model);
    TovImagePtr ref = Copy(image.get());
    TovFlipImage(nullptr, ref.get());
    TovMirrorImage(nullptr, ref.get());
    ProgressLog log;
    TovImagePtr out = Rotate(image.get(), 1800, {}, nullptr, log.get());
    ASSERT_TRUE(out);
    EXPECT_TRUE(SamePixels(out.get(), ref.get())) << bits;
    EXPECT_TRUE(log.RowsThenEnd(6));  // the mirror's rows and one closing call
  }
}

TEST(RotateImage, AngleZeroAddsABackgroundColumnAndRow) {
  TovImagePtr image = RandomImage(5, 4, 24, 3);
  // All three angles reduce to 0, which follows the free-turn bounds and is not a plain copy:
  // width 5 spans -1 to 5, giving 6 columns.
  for (const int angle : {0, 3600, -7200}) {
    TovImagePtr out = Rotate(image.get(), angle, {1, 2, 3});
    ASSERT_EQ(out->width, 6);
    ASSERT_EQ(out->height, 5);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x)
        ASSERT_EQ(Px(out.get(), x, y), (x == 0 || y == 0) ? 0x030201u : Px(image.get(), x - 1, y - 1));
  }
}

TEST(RotateImage, FreeAnglesMapEachPixelBack) {
  // The angles sit close to the quarter turns on both sides, fall in every quadrant, and include a
  // negative one and one beyond a full turn.
  for (const auto& [bits, model] : kKinds)
    for (const int angle : {1, 170, 450, 899, 901, 1234, 1799, 2222, 2701, 3599, -17, 12345}) {
      TovImagePtr image = RandomImage(17, 11, bits, 800 + angle, model);
      const TovColor bg{200, 10, 90};
      ProgressLog log;
      TovImagePtr out = Rotate(image.get(), angle, bg, nullptr, log.get());
      ASSERT_TRUE(out);
      TovImagePtr ref = FreeTurnReference(image.get(), angle, bg);
      ASSERT_EQ(out->width, ref->width) << angle;
      ASSERT_EQ(out->height, ref->height) << angle;
      EXPECT_TRUE(SamePixelValues(out.get(), ref.get())) << bits << " bits angle " << angle;
      // A free turn reports once per result row, whereas a quarter turn counts source rows.
      EXPECT_TRUE(log.RowsThenEnd(static_cast<uint32_t>(out->height)));
      if (bits < 24) {
        EXPECT_EQ(std::memcmp(out->palette, image->palette, sizeof(TovColor) << bits), 0);
      }
    }
}

// With cosine and sine at 2896, x runs from -289600 to 289600, which rounds out to -72 and 71, and
// y from 0 to 579200, which rounds out to -1 and 142. Both spans are 143.
TEST(RotateImage, FortyFiveDegreesOfASquare) {
  TovImagePtr image = MakeImage(100, 100, 1, TOV_MODEL_BW);
  TovImagePtr out = Rotate(image.get(), 450, {255, 255, 255});
  ASSERT_EQ(out->width, 143);
  ASSERT_EQ(out->height, 143);
  // The black square turned on a white background: white corners, black middle.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{142, 0}, std::pair{0, 142}, std::pair{142, 142}})
    EXPECT_EQ(Px(out.get(), x, y), 1u);
  // Result (71, 71) stands for position (-1, 70), which maps back to source pixel (48, 50), well
  // inside the square.
  EXPECT_EQ(Px(out.get(), 71, 71), 0u);
}

TEST(RotateImage, BackgroundIsTheFirstNearestPaletteEntry) {
  TovImagePtr image = MakeImage(4, 4, 8, TOV_MODEL_PALETTE);
  TovColor palette[256] = {};
  for (auto& c : palette) c = {0, 0, 255};
  palette[0] = {9, 9, 9};
  palette[40] = palette[41] = {0, 250, 0};
  TovSetPalette(image.get(), 0, 256, palette);
  // The source holds only index 0, so a 40 in the corner can come only from the background.
  // Entries 40 and 41 are equal, and the lower index has to win.
  std::memset(TovGetRowAddress(image.get(), 0), 0, static_cast<size_t>(image->pixelBytes));
  TovImagePtr out = Rotate(image.get(), 300, {0, 255, 0});
  EXPECT_EQ(Px(out.get(), 0, 0), 40u);

  TovImagePtr gray = MakeImage(4, 4, 8, TOV_MODEL_GRAY);
  TovImagePtr grayOut = Rotate(gray.get(), 300, {100, 100, 100});
  EXPECT_EQ(Px(grayOut.get(), 0, 0), 100u);
  EXPECT_EQ(std::memcmp(grayOut->palette, gray->palette, sizeof gray->palette), 0);  // the ramp
}

TEST(RotateImage, CancelDeletesTheResult) {
  TovImagePtr image = RandomImage(20, 20, 8, 1);
  for (const int angle : {900, 1800, 450}) {
    // On each of the three paths the log ends with four calls, the last of them the closing (0,
    // 0).
    ProgressLog cancel(3);
    int rc = 0;
    EXPECT_FALSE(Rotate(image.get(), angle, {}, &rc, cancel.get()));
    EXPECT_EQ(rc, TOV_ERR_CANCELLED);
    EXPECT_EQ(cancel.calls.size(), 4u) << angle;
    EXPECT_EQ(cancel.calls.back(), std::make_pair(0u, 0u));
  }
}

// A row wider than 2^19 pixels: its turned corners overflow 32-bit fixed point.
TEST(RotateImage, WideRowsKeepExactPositions) {
  // 600000 * 4096 is 2457600000, above the signed 32-bit limit of 2147483647.
  constexpr int kWide = 600000;
  TovImagePtr image = MakeGray(kWide, 1);
  // The low byte of x alone repeats every 256 pixels. Mixing in x >> 9 makes pixels 512 apart
  // differ, so a row displaced by that much would not match.
  for (int x = 0; x < kWide; ++x) At(image.get(), x, 0) = static_cast<uint8_t>(x ^ (x >> 9));
  TovImagePtr out = Rotate(image.get(), 0, {50, 50, 50});
  ASSERT_TRUE(out);
  ASSERT_EQ(out->width, kWide + 1);
  ASSERT_EQ(out->height, 2);
  for (int x = 0; x < kWide; ++x) ASSERT_EQ(At(out.get(), x + 1, 1), At(image.get(), x, 0));
}

}  // namespace
