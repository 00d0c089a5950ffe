/*
 * Checks brush drawing, cloning, colour swapping, averaging, part copies and rectangle arithmetic
 * on images small enough to work out by hand. Brush() turns a weight list into an owned brush,
 * Make() supplies the image, and the expected values follow from where the brush's centre cell
 * lands. Images are taken to start at zero, so a non-zero pixel was stamped. The line tests set
 * the brush's colour before drawing; cloning, swapping and averaging are called without that step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "image_ptr.h"
#include "tov/brush.h"
#include "tov/image.h"

namespace {

struct BrushDeleter {
  void operator()(TovBrush* b) const { TovDeleteBrush(b); }
};
using BrushPtr = std::unique_ptr<TovBrush, BrushDeleter>;

constexpr ImageMaker Make{};

// weights needs w * h values. A refused brush is recorded as a test failure and comes back as a
// null pointer.
BrushPtr Brush(int w, int h, std::vector<int32_t> weights) {
  TovBrush* b = nullptr;
  EXPECT_EQ(TovCreateBrush(&b, w, h, weights.data()), TOV_OK);
  return BrushPtr(b);
}

TEST(Brush, BlendTablesRoundAwayFromZero) {
  auto b = Brush(3, 1, {0, 1, 255});
  // Tables are indexed by target minus current value plus 255, which maps -255..255 to 0..510. No
  // cell of this brush weighs 2, so that table is null.
  const int32_t* t0 = b->blendTables[0];
  const int32_t* t1 = b->blendTables[1];
  const int32_t* t255 = b->blendTables[255];
  ASSERT_TRUE(t0 && t1 && t255);
  EXPECT_EQ(b->blendTables[2], nullptr);
  for (int d : {-255, -1, 0, 1, 200, 255}) {
    EXPECT_EQ(t0[d + 255], 0);
    EXPECT_EQ(t255[d + 255], d);
  }
  EXPECT_EQ(t1[1 + 255], 1);    // a weight of 1 still moves one step
  EXPECT_EQ(t1[-1 + 255], -1);
  EXPECT_EQ(t1[255 + 255], 1);
  EXPECT_EQ(TovBlend(t1, 10, 200), 11);
}

TEST(Brush, RefusesWeightsOutsideTheTables) {
  // A non-null start value shows that a refusal overwrites the pointer.
  TovBrush* b = reinterpret_cast<TovBrush*>(1);
  const int32_t bad[] = {0, 256};
  EXPECT_EQ(TovCreateBrush(&b, 2, 1, bad), TOV_ERR_INVALID);
  EXPECT_EQ(b, nullptr);
  const int32_t neg[] = {-1};
  EXPECT_EQ(TovCreateBrush(&b, 1, 1, neg), TOV_ERR_INVALID);
  EXPECT_EQ(TovDeleteBrush(nullptr), 0);
}

// Records where a 1x1 brush stamps by stamping an 8-bit palette image.
std::set<std::pair<int, int>> Visited(int x0, int y0, int x1, int y1) {
  auto img = Make(8, 8, 8, TOV_MODEL_PALETTE);
  auto b = Brush(1, 1, {255});
  // Value 1 at weight 255 replaces the zero in full, so a non-zero byte marks a visited point.
  TovSetBrushColor(b.get(), 1, nullptr);
  TovBrushLine(img.get(), x0, y0, x1, y1, b.get());
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (TovGetRowAddress(img.get(), y)[x]) out.emplace(x, y);
  return out;
}

TEST(Brush, LinesVisitTheSamePointsEitherWay) {
  // At x = 1 and x = 3 the exact y is 0.5 and 1.5. Both ties go up, to 1 and 2, in either
  // direction, so a line drawn backwards covers the same pixels.
  const std::set<std::pair<int, int>> expected = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
  EXPECT_EQ(Visited(0, 0, 4, 2), expected);
  EXPECT_EQ(Visited(4, 2, 0, 0), expected);
  EXPECT_EQ(Visited(3, 3, 3, 3), (std::set<std::pair<int, int>>{{3, 3}}));
  EXPECT_EQ(Visited(0, 0, 3, 3).size(), 4u);
  EXPECT_EQ(Visited(1, 6, 1, 2).size(), 5u);
}

TEST(Brush, StampsAtEveryDepthClippedToTheImage) {
  // A 3x3 brush on the corner pixel (0,0) covers only cells (1..2, 1..2).
  auto b = Brush(3, 3, {255, 255, 255, 255, 255, 255, 255, 255, 255});
  const TovColor c{10, 20, 30};
  TovSetBrushColor(b.get(), 5, &c);
  auto rgb = Make(4, 4, 24, TOV_MODEL_TRUECOLOR);
  TovBrushLine(rgb.get(), 0, 0, 0, 0, b.get());
  int32_t idx;
  TovColor px;
  TovGetPixel(rgb.get(), 1, 1, &idx, &px);
  EXPECT_EQ(px.red, 30);
  EXPECT_EQ(px.blue, 10);
  TovGetPixel(rgb.get(), 2, 0, &idx, &px);
  EXPECT_EQ(px.red, 0);

  auto img4 = Make(4, 2, 4, TOV_MODEL_PALETTE);
  TovBrushLine(img4.get(), 1, 0, 1, 0, b.get());
  // Centred at x = 1 the brush covers x = 0..2; the left pixel of a byte sits in the high nibble,
  // so the row reads 5 5 5 0.
  EXPECT_EQ(TovGetRowAddress(img4.get(), 0)[0], 0x55);
  EXPECT_EQ(TovGetRowAddress(img4.get(), 0)[1], 0x50);

  auto img1 = Make(9, 1, 1, TOV_MODEL_BW);
  TovBrushLine(img1.get(), 8, 0, 8, 0, b.get());
  // Of x = 7..9 the last is clipped; 7 is the lowest bit of byte 0 and 8 the top bit of byte 1.
  EXPECT_EQ(TovGetRowAddress(img1.get(), 0)[0], 0x01);
  EXPECT_EQ(TovGetRowAddress(img1.get(), 0)[1], 0x80);

  // Grey blends toward the value; a half weight goes half way, rounding away from the start.
  auto half = Brush(1, 1, {128});
  TovSetBrushColor(half.get(), 201, nullptr);
  auto gray = Make(1, 1, 8, TOV_MODEL_GRAY);
  TovBrushLine(gray.get(), 0, 0, 0, 0, half.get());
  // 128 * 201 / 255 is about 100.9; adding 254 before the division rounds it up to 101.
  EXPECT_EQ(TovGetRowAddress(gray.get(), 0)[0], (128 * 201 + 254) / 255);
}

TEST(Brush, CloneClipsAtTheNarrowerSource) {
  auto dst = Make(8, 1, 8, TOV_MODEL_PALETTE);
  auto src = Make(3, 1, 8, TOV_MODEL_PALETTE);
  for (int x = 0; x < 3; ++x) TovGetRowAddress(src.get(), 0)[x] = static_cast<uint8_t>(x + 1);
  auto b = Brush(5, 1, {255, 255, 255, 255, 255});
  // The brush covers x = 2..6 and reads source x = 0..4, of which 0..2 exist, so x = 5 and 6 stay
  // zero.
  EXPECT_EQ(TovCloneStamp(dst.get(), src.get(), 4, 0, 2, 0, b.get()), TOV_OK);
  const uint8_t* r = TovGetRowAddress(dst.get(), 0);
  EXPECT_EQ(std::vector<int>(r, r + 8), (std::vector<int>{0, 0, 1, 2, 3, 0, 0, 0}));
  auto other = Make(3, 1, 24, TOV_MODEL_TRUECOLOR);
  EXPECT_EQ(TovCloneStamp(dst.get(), other.get(), 0, 0, 0, 0, b.get()), TOV_ERR_MISMATCH);
}

TEST(Brush, SwapColours) {
  auto b = Brush(2, 1, {255, 0});
  auto rgb = Make(2, 1, 24, TOV_MODEL_TRUECOLOR);
  const TovColor same{1, 2, 3};
  // The new colour comes before the one it replaces; equal colours are refused.
  EXPECT_EQ(TovSwapColorBrush(rgb.get(), 1, 0, b.get(), 0, 0, same, same), TOV_ERR_INVALID);
  EXPECT_EQ(TovSwapColorBrush(rgb.get(), 1, 0, b.get(), 0, 0, same, TovColor{0, 0, 0}), TOV_OK);
  int32_t idx;
  TovColor px;
  TovGetPixel(rgb.get(), 0, 0, &idx, &px);
  EXPECT_EQ(px.red, 3);
  TovGetPixel(rgb.get(), 1, 0, &idx, &px);  // weight 0 cell
  EXPECT_EQ(px.red, 0);
  auto bw = Make(8, 1, 1, TOV_MODEL_BW);
  auto wide = Brush(3, 1, {1, 1, 1});
  EXPECT_EQ(TovSwapColorBrush(bw.get(), 1, 0, wide.get(), 1, 0, {}, {}), TOV_OK);
  EXPECT_EQ(TovGetRowAddress(bw.get(), 0)[0], 0xE0);
}

TEST(Brush, CopyPartKeepsWhatLiesOutside) {
  auto large = Make(5, 5, 4, TOV_MODEL_PALETTE);
  // x + y is at most 8, so a 15 found in small later means the copy did not touch that pixel.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) TovSetPixel(large.get(), x, y, (x + y) & 15, {});
  auto small = Make(3, 3, 4, TOV_MODEL_PALETTE);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) TovSetPixel(small.get(), x, y, 15, {});
  EXPECT_EQ(TovCopyImagePart(small.get(), large.get(), 3, -1), TOV_OK);
  int32_t v;
  TovColor c;
  TovGetPixel(small.get(), 0, 1, &v, &c);
  EXPECT_EQ(v, 3);  // large (3, 0)
  TovGetPixel(small.get(), 1, 2, &v, &c);
  EXPECT_EQ(v, 5);  // large (4, 1)
  TovGetPixel(small.get(), 2, 2, &v, &c);
  EXPECT_EQ(v, 15);  // past the right edge
  TovGetPixel(small.get(), 0, 0, &v, &c);
  EXPECT_EQ(v, 15);  // below the bottom
}

TEST(Brush, AverageUnderTheNonzeroWeights) {
  auto img = Make(2, 1, 24, TOV_MODEL_TRUECOLOR);
  TovSetPixel(img.get(), 0, 0, 0, {10, 20, 30});
  TovSetPixel(img.get(), 1, 0, 0, {20, 40, 61});
  auto b = Brush(2, 1, {9, 9});
  TovColor c;
  EXPECT_EQ(TovAverageUnderBrush(img.get(), 1, 0, b.get(), &c), TOV_OK);
  EXPECT_EQ(c.blue, 15);
  // The weights of 9 merely select pixels; (30 + 61) / 2 = 45.5 is cut to 45.
  EXPECT_EQ(c.red, 45);
  EXPECT_EQ(TovAverageUnderBrush(img.get(), 10, 0, b.get(), &c), TOV_ERR_OUTSIDE);
  auto pal = Make(2, 1, 8, TOV_MODEL_PALETTE);
  EXPECT_EQ(TovAverageUnderBrush(pal.get(), 1, 0, b.get(), &c), TOV_ERR_UNSUPPORTED);
}

TEST(Rect, IntersectOffsetInflate) {
  // Fields run x0, x1, y0, y1 and the upper ends are exclusive: a and c meet at x = 10 yet share
  // nothing, and the empty result is zeroed.
  TovRect a{0, 10, 0, 10}, b{5, 15, 8, 20}, out;
  TovIntersectRect(&out, &a, &b);
  EXPECT_EQ(out.x0, 5);
  EXPECT_EQ(out.x1, 10);
  EXPECT_EQ(out.y0, 8);
  EXPECT_EQ(out.y1, 10);
  TovRect c{10, 12, 0, 1};
  TovIntersectRect(&out, &a, &c);
  EXPECT_EQ(TovIsRectEmpty(&out), 1);
  EXPECT_EQ(out.x0 | out.x1 | out.y0 | out.y1, 0);
  TovOffsetRect(&a, 2, -1);
  EXPECT_EQ(a.x1, 12);
  EXPECT_EQ(a.y0, -1);
  TovInflateRect(&a, 1, 1);
  // The offset gives x 2..12 and y -1..9; inflating by 1 makes them 1..13 and -2..10.
  EXPECT_EQ(a.x0, 1);
  EXPECT_EQ(a.y1, 10);
}

}  // namespace
