/*
 * Checks gradient filling, filling through a mask and pixel diffusion on small images whose
 * expected pixels can be worked out by hand. A test makes an image, changes it in place and reads
 * the result back through row addresses or single pixels. For gradients in arbitrary directions
 * the expected colours come from a slow 64-bit model, Pos plus the lerp in its test. Diffusion
 * moves pixels unpredictably, so its tests check only which values may appear. Several checks rely
 * on new images starting at 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tov/fill.h"
#include "image_ptr.h"
#include "tov/image.h"

namespace {

constexpr ImageMaker Make{};

TEST(Gradient, GreyAlongARowAndSwappedEnds) {
  auto a = Make(16, 3, 8, TOV_MODEL_GRAY), b = Make(16, 3, 8, TOV_MODEL_GRAY);
  // The end's grey and colour come before the start's in the argument list: here 255 belongs to
  // (12, 0) and 0 to (2, 0). The second call swaps points and values together, so both calls
  // describe the same gradient.
  ASSERT_EQ(TovGradientFill(nullptr, a.get(), 2, 0, 12, 0, 0, 255, {}, 0, {}), TOV_OK);
  ASSERT_EQ(TovGradientFill(nullptr, b.get(), 12, 0, 2, 0, 0, 0, {}, 255, {}), TOV_OK);
  for (int y = 0; y < 3; ++y) {
    const uint8_t* r = TovGetRowAddress(a.get(), y);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[7], 127);  // 5/10 of the way: 5 * 255 / 10
    EXPECT_EQ(r[12], 255);
    EXPECT_EQ(r[15], 255);
  }
  EXPECT_EQ(std::memcmp(TovGetRowAddress(a.get(), 0), TovGetRowAddress(b.get(), 0), a->pixelBytes), 0);
}

TEST(Gradient, TrueColourChannelsAndUnsupportedKinds) {
  auto img = Make(3, 11, 24, TOV_MODEL_TRUECOLOR);
  // Vertical: from (0,0) with (blue 0, green 100, red 200) to (0,10) with (blue 250, green 100, red 0).
  ASSERT_EQ(TovGradientFill(nullptr, img.get(), 0, 0, 0, 10, 0, 0, {250, 100, 0}, 0, {0, 100, 200}), TOV_OK);
  const uint8_t* mid = TovGetRowAddress(img.get(), 5);
  // Row 5 is half way down: blue 0 + 125, green constant at 100, red 200 - 100.
  EXPECT_EQ(mid[0], 125);
  EXPECT_EQ(mid[1], 100);
  EXPECT_EQ(mid[2], 100);
  EXPECT_EQ(TovGetRowAddress(img.get(), 10)[6], 250);

  auto pal = Make(4, 4, 8, TOV_MODEL_PALETTE);
  int calls = 0;
  TovProgress p{};
  p.userData = &calls;
  // The comma expression counts the call and then returns 0, which lets the operation go on. The
  // refused palette image below must still report exactly once.
  p.callback = [](TovProgress* r) { return ++*static_cast<int*>(r->userData), 0; };
  EXPECT_EQ(TovGradientFill(&p, pal.get(), 0, 0, 3, 3, 0, 9, {}, 1, {}), TOV_ERR_UNSUPPORTED);
  EXPECT_EQ(TovGetRowAddress(pal.get(), 1)[1], 0);
  EXPECT_EQ(calls, 1);
  // One point for both ends fills with the start rather than dividing by zero.
  auto g = Make(2, 2, 8, TOV_MODEL_GRAY);
  EXPECT_EQ(TovGradientFill(nullptr, g.get(), 1, 1, 1, 1, 0, 200, {}, 40, {}), TOV_OK);
  EXPECT_EQ(TovGetRowAddress(g.get(), 0)[0], 40);
  // Here the 1 before the end value makes the call succeed without drawing, so the 40 from the
  // previous fill has to survive.
  EXPECT_EQ(TovGradientFill(nullptr, g.get(), 0, 0, 1, 1, 1, 9, {}, 9, {}), TOV_OK);  // skipped
  EXPECT_EQ(TovGetRowAddress(g.get(), 0)[0], 40);
}

TEST(Gradient, LongLinesOnWideImagesDoNotOverflow) {
  // x * dx * 4096 passes 2^31 here; the middle must still be half way.
  auto img = Make(2000, 1, 8, TOV_MODEL_GRAY);
  ASSERT_EQ(TovGradientFill(nullptr, img.get(), 0, 0, 1999, 0, 0, 255, {}, 0, {}), TOV_OK);
  EXPECT_EQ(TovGetRowAddress(img.get(), 0)[1000], 1000 * 255 / 1999);
  EXPECT_EQ(TovGetRowAddress(img.get(), 0)[1999], 255);
}

// The gradient's rule, pixel by pixel.
int64_t Pos(int64_t x, int64_t y, int64_t dx, int64_t dy) {
  // Position along the line in 1/4096 pixel steps of the longer axis, so points on a perpendicular
  // to the line share a value, up to truncation. For (0,0) to (37,5) the end lies at 37 * 4096 + 5
  // * 5 * 4096 / 37 = 154319. The two ends must differ: with dx and dy both 0 this divides by
  // zero.
  return std::llabs(dx) < std::llabs(dy) ? y * 4096 + (x * dx * 4096) / dy : x * 4096 + (y * dy * 4096) / dx;
}

TEST(Gradient, MatchesTheRuleForAnyDirection) {
  // The lines cover both longer axes, reversed directions, an end outside the 40 x 30 image and a
  // purely vertical line.
  const int lines[][4] = {{0, 0, 37, 5}, {30, 20, 2, 1}, {5, 2, 9, 31}, {33, 29, 31, 0}, {3, 3, -40, 50}, {0, 9, 0, 0}};
  const TovColor s{250, 3, 128}, e{0, 200, 129};
  for (const auto& l : lines) {
    auto img = Make(40, 30, 24, TOV_MODEL_TRUECOLOR);
    ASSERT_EQ(TovGradientFill(nullptr, img.get(), l[0], l[1], l[2], l[3], 0, 0, e, 0, s), TOV_OK);
    const int64_t dx = l[2] - l[0], dy = l[3] - l[1];
    const int64_t t0 = Pos(l[0], l[1], dx, dy), t1 = Pos(l[2], l[3], dx, dy);
    const int64_t lo = std::min(t0, t1), hi = std::max(t0, t1);
    // A belongs to the lower position, whichever end that is. For (30,20) to (2,1) the start has
    // the larger t, so A becomes the end colour and hi - lo stays positive.
    const TovColor A = t0 < t1 ? s : e, B = t0 < t1 ? e : s;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const int64_t t = Pos(x, y, dx, dy);
        // Beyond the two ends the colour stays flat. Between them the division truncates toward
        // zero, which matters for falling channels: a third of the way from 250 to 0 gives 250 -
        // 83 = 167, not 166.
        auto lerp = [&](int av, int bv) {
          return t <= lo ? av : t >= hi ? bv : static_cast<int>(av + (t - lo) * (bv - av) / (hi - lo));
        };
        const uint8_t* p = TovGetRowAddress(img.get(), y) + 3 * x;
        ASSERT_EQ(p[0], lerp(A.blue, B.blue)) << x << "," << y << " line " << l[0] << "," << l[1];
        ASSERT_EQ(p[1], lerp(A.green, B.green)) << x << "," << y;
        ASSERT_EQ(p[2], lerp(A.red, B.red)) << x << "," << y;
      }
  }
}

TEST(FillMasked, FillsTheCoveredPartAtEveryDepth) {
  TovImage* raw = nullptr;
  TovCreateImage(&raw, 3, 3, 8, 0, 0, TOV_MODEL_GRAY);
  TovImagePtr mask(raw);
  std::memset(TovGetRowAddress(raw, 0), 1, raw->pixelBytes);
  // With the mask shifted by (-1, -1), this zero cell falls on image pixel (1, 1). Four mask cells
  // land inside the image, so three pixels get filled.
  TovGetRowAddress(raw, 2)[2] = 0;
  // The fill value 1 is the largest index a 1-bit image can hold, so the same call works at these
  // depths.
  for (int bits : {1, 4, 8, 24}) {
    auto img = Make(4, 4, bits, bits == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE);
    // Placed at (-1, -1): mask cells (1..2, 1..2) land on image (0..1, 0..1).
    ASSERT_EQ(TovFillMasked(nullptr, img.get(), mask.get(), -1, -1, 1, {1, 1, 1}), TOV_OK);
    int filled = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        int32_t v;
        TovColor c;
        TovGetPixel(img.get(), x, y, &v, &c);
        // At 24 bits the colour is tested, at lower depths the index; v has no initial value and
        // is read only for the latter.
        filled += (bits == 24 ? c.red : v) != 0;
      }
    EXPECT_EQ(filled, 3) << bits;  // (1, 1) lies under the mask's zero
  }
  auto m4 = Make(2, 2, 4, TOV_MODEL_GRAY);
  auto img = Make(2, 2, 8, TOV_MODEL_GRAY);
  EXPECT_EQ(TovFillMasked(nullptr, img.get(), m4.get(), 0, 0, 1, {}), TOV_ERR_INVALID);
}

TEST(FillMasked, CancelKeepsTheRowsDone) {
  auto img = Make(2, 4, 8, TOV_MODEL_GRAY);
  auto mask = Make(2, 4, 8, TOV_MODEL_GRAY);
  std::memset(TovGetRowAddress(mask.get(), 0), 1, mask->pixelBytes);
  TovProgress p{};
  // Stops when two rows are reported done: rows 0 and 1 must already hold 9, and row 2 must still
  // be 0.
  p.callback = [](TovProgress* r) { return r->done == 2 ? 1 : 0; };
  EXPECT_EQ(TovFillMasked(&p, img.get(), mask.get(), 0, 0, 9, {}), TOV_ERR_CANCELLED);
  EXPECT_EQ(TovGetRowAddress(img.get(), 1)[0], 9);
  EXPECT_EQ(TovGetRowAddress(img.get(), 2)[0], 0);
}

TEST(Diffuse, RangesBoundTheMoves) {
  auto img = Make(64, 3, 8, TOV_MODEL_PALETTE);
  // Neighbouring columns differ by exactly 1, so a value shows which column it came from.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 64; ++x) TovGetRowAddress(img.get(), y)[x] = static_cast<uint8_t>(x + 1);
  TovImage* copy = nullptr;
  TovCopyImage(img.get(), &copy);
  TovImagePtr before(copy);
  ASSERT_EQ(TovDiffuse(nullptr, img.get(), 0, 0), TOV_OK);
  EXPECT_EQ(std::memcmp(TovGetRowAddress(img.get(), 0), TovGetRowAddress(before.get(), 0), img->pixelBytes), 0);

  // Horizontal range 1: each pixel stays or moves one column right, so a column holds its own
  // value or its left neighbour's.
  ASSERT_EQ(TovDiffuse(nullptr, img.get(), 1, 0), TOV_OK);
  // Starts at column 1 because column 0 has no left neighbour to receive a value from.
  for (int y = 0; y < 3; ++y)
    for (int x = 1; x < 64; ++x) {
      const int v = TovGetRowAddress(img.get(), y)[x];
      EXPECT_TRUE(v == x + 1 || v == x) << x;
    }
  EXPECT_EQ(TovDiffuse(nullptr, img.get(), -1, 0), TOV_ERR_INVALID);
}

TEST(Diffuse, VerticalRangeLargerThanTheImageAndEveryDepth) {
  for (int bits : {1, 4, 8, 24}) {
    // A width of 33 leaves a single pixel past a 32-bit boundary at 1 bit, and the vertical range
    // of 5 exceeds the three rows.
    auto img = Make(33, 3, bits, bits == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE);
    std::memset(TovGetRowAddress(img.get(), 0), 0xFF, img->pixelBytes);
    ASSERT_EQ(TovDiffuse(nullptr, img.get(), 3, 5), TOV_OK) << bits;
    // Every value written is a moved source value, all 0xFF here.
    for (int y = 0; y < 3; ++y) EXPECT_EQ(TovGetRowAddress(img.get(), y)[0], 0xFF) << bits;
  }
}

}  // namespace
