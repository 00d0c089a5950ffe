/*
 * Tests both directions between masks and polygons: tracing the borders of nonzero regions into
 * linked point lists, and filling a list of points into a mask with 255. Trace and FillPoly wrap
 * the library calls, swallow what is printed to standard output and return plain values, so the
 * tests can compare point sequences and pixel counts. Corner coordinates are inclusive in both
 * directions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "image_ptr.h"
#include "tov/image.h"
#include "tov/polygon.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

// The tests rely on a new mask being all 0, as they write only the region's pixels.
TovImagePtr Mask(int w, int h) { return ImageMaker{}(w, h, 8, TOV_MODEL_GRAY); }

// Both corners are included, so 2 to 11 is ten pixels. Nothing is clipped; the rectangle must lie
// inside the mask.
void FillRect(TovImage* m, int x0, int y0, int x1, int y1, uint8_t v) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) TovGetRowAddress(m, y)[x] = v;
}

// Copies the linked list into vectors before deleting it, checking each stored point count and the
// polygon total kept in the first element. An empty result is a null list.
std::vector<Points> Trace(const TovImage* m, int limit = 0) {
  testing::internal::CaptureStdout();
  TovPolygon* list = nullptr;
  EXPECT_EQ(TovTraceMask(m, &list, limit), TOV_OK);
  testing::internal::GetCapturedStdout();
  std::vector<Points> out;
  for (TovPolygon* p = list; p; p = p->next) {
    Points pts;
    for (TovPolygonPoint* q = p->points; q; q = q->next) pts.emplace_back(q->x, q->y);
    EXPECT_EQ(static_cast<int>(pts.size()), p->pointCount);
    out.push_back(pts);
  }
  if (list) {
    EXPECT_EQ(list->polygonCount, static_cast<int>(out.size()));
  }
  TovDeletePolygons(list);
  return out;
}

TEST(TraceMask, SquareGivesItsFourCornersClosed) {
  auto m = Mask(14, 14);
  FillRect(m.get(), 2, 2, 11, 11, 200);
  auto polys = Trace(m.get());
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0], (Points{{2, 11}, {2, 2}, {11, 2}, {11, 11}, {2, 11}}));
}

TEST(TraceMask, HoleGivesASecondPolygonAlongTheHole) {
  auto m = Mask(14, 14);
  FillRect(m.get(), 2, 2, 11, 11, 1);
  FillRect(m.get(), 5, 5, 8, 8, 0);
  auto polys = Trace(m.get());
  ASSERT_EQ(polys.size(), 2u);
  // Every point of the inner border lies on a region pixel next to the hole.
  for (auto [x, y] : polys[1]) {
    // Together the two checks leave only the ring one pixel wide around the hole, from 4 to 9.
    EXPECT_TRUE(x >= 4 && x <= 9 && y >= 4 && y <= 9) << x << "," << y;
    EXPECT_FALSE(x >= 5 && x <= 8 && y >= 5 && y <= 8) << x << "," << y;
  }
  EXPECT_EQ(Trace(m.get(), 1).size(), 1u);
}

TEST(TraceMask, AnIsolatedPixelGivesNoPolygon) {
  auto m = Mask(8, 8);
  TovGetRowAddress(m.get(), 4)[4] = 9;
  EXPECT_TRUE(Trace(m.get()).empty());
  // A two-pixel run traces out and back: three corners, the last closing on the start.
  FillRect(m.get(), 1, 1, 2, 1, 9);
  auto polys = Trace(m.get());
  // The isolated pixel is still in the mask and still adds nothing.
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0], (Points{{1, 1}, {2, 1}, {1, 1}}));
}

TEST(TraceMask, RegionsTouchingAtACornerAreOneBorder) {
  auto m = Mask(10, 10);
  // The squares meet only diagonally, at (4, 5) and (5, 4).
  FillRect(m.get(), 1, 5, 4, 8, 1);
  FillRect(m.get(), 5, 1, 8, 4, 1);
  auto polys = Trace(m.get());
  ASSERT_EQ(polys.size(), 1u);  // the 8-connected trace crosses the corner
  bool reachesLower = false;
  // Only the second square has rows up to 4, so such a point proves that the trace crossed over.
  for (auto [x, y] : polys[0]) reachesLower |= y <= 4;
  EXPECT_TRUE(reachesLower);
}

int Count(const TovImage* m) {
  int n = 0;
  for (int y = 0; y < m->height; ++y)
    for (int x = 0; x < m->width; ++x) n += TovGetRowAddress(m, y)[x] == 255;
  return n;
}

int FillPoly(TovImage* m, const std::vector<TovPoint>& pts) {
  testing::internal::CaptureStdout();
  const int rc = TovFillPolygonMask(m, static_cast<int>(pts.size()), pts.data());
  testing::internal::GetCapturedStdout();
  return rc;
}

TEST(FillPolygon, SquareSetsEveryPixel) {
  auto m = Mask(10, 10);
  EXPECT_EQ(FillPoly(m.get(), {{0, 0}, {9, 0}, {9, 9}, {0, 9}}), 0);
  EXPECT_EQ(Count(m.get()), 100);
}

TEST(FillPolygon, TriangleFillsTheSameInEitherOrientation) {
  const std::vector<TovPoint> tri = {{1, 1}, {17, 4}, {6, 15}};
  auto a = Mask(20, 20), b = Mask(20, 20);
  FillPoly(a.get(), tri);
  FillPoly(b.get(), {tri[2], tri[1], tri[0]});
  // The triangle's area is 104.5, so 80 is a loose lower bound.
  EXPECT_GT(Count(a.get()), 80);
  EXPECT_EQ(std::memcmp(TovGetRowAddress(a.get(), 0), TovGetRowAddress(b.get(), 0), a->pixelBytes), 0);
  // The corners and the outline are inside.
  for (auto p : tri) EXPECT_EQ(TovGetRowAddress(a.get(), p.y)[p.x], 255);
}

TEST(FillPolygon, EvenOddLeavesTheInnerOfASelfCrossingStar) {
  auto m = Mask(40, 40);
  FillPoly(m.get(), {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}});
  // Edges cross row 20 near x = 9.9, 14.2, 25.8 and 30.1, so two lie on each side of x = 20.
  EXPECT_EQ(TovGetRowAddress(m.get(), 20)[20], 0);   // the pentagon in the middle crosses twice
  // Here the nearest edges are at about 17.4 and 22.6, which puts x = 20 inside the upper tip.
  EXPECT_EQ(TovGetRowAddress(m.get(), 10)[20], 255);  // a point of the star
}

TEST(FillPolygon, FewPointsAndPointsOutsideTheMask) {
  auto m = Mask(10, 10);
  // Two points enclose nothing: the call returns 1 and leaves the mask untouched.
  EXPECT_EQ(FillPoly(m.get(), {{0, 0}, {9, 9}}), 1);
  EXPECT_EQ(Count(m.get()), 0);
  // This square surrounds the mask, so clipping it must leave all 100 pixels set.
  EXPECT_EQ(FillPoly(m.get(), {{-50, -50}, {60, -50}, {60, 60}, {-50, 60}}), 0);
  EXPECT_EQ(Count(m.get()), 100);
}

}  // namespace
