// The region engine through the GPI calls: combining, rectangle order, boxes and points.
#include <gtest/gtest.h>

#include <vector>

#include "pm/pm.h"

namespace {

// The tests build regions from rectangles with known results, change or combine them, and check
// the outcome through the query calls, passing 0 as the presentation space throughout. Rects lists
// a region in two calls: the first passes no array and only learns the count, the second fills a
// vector of that size, starting at rectangle 1. An empty region skips the second call and gives an
// empty vector. Rectangles include their left and bottom edges and exclude the right and top ones,
// so areas are plain products of differences. Handles stay valid until GpiDestroyRegion.
std::vector<RECTL> Rects(HRGN h, LONG dir = RECTDIR_LFRT_BOTTOP) {
  RGNRECT ctl{1, 0, 0, ULONG(dir)};
  EXPECT_TRUE(GpiQueryRegionRects(0, h, nullptr, &ctl, nullptr));
  std::vector<RECTL> out(ctl.crcReturned);
  ctl.crc = ULONG(out.size());
  if (!out.empty()) {
    EXPECT_TRUE(GpiQueryRegionRects(0, h, nullptr, &ctl, out.data()));
  }
  out.resize(ctl.crcReturned);
  return out;
}

bool Same(const RECTL& a, const RECTL& b) {
  return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}

// The area is compared instead of a rectangle list, so a case holds however the engine cuts the
// result into rectangles.
struct Combine {
  LONG mode;
  LONG complexity;
  LONG area;  // pixels in the result
};

TEST(GpiRegion, CombineModes) {
  // The squares of 100 pels overlap in 5 x 5 = 25. That gives 100 + 100 - 25 = 175 for OR, 150 for
  // XOR and 75 for DIFF, while COPY takes the first operand alone.
  RECTL a{0, 0, 10, 10}, b{5, 5, 15, 15};
  HRGN ra = GpiCreateRegion(0, 1, &a), rb = GpiCreateRegion(0, 1, &b), rd = GpiCreateRegion(0, 0, nullptr);
  for (const Combine& c : {Combine{CRGN_OR, RGN_COMPLEX, 175}, Combine{CRGN_AND, RGN_RECT, 25},
                           Combine{CRGN_XOR, RGN_COMPLEX, 150}, Combine{CRGN_DIFF, RGN_COMPLEX, 75},
                           Combine{CRGN_COPY, RGN_RECT, 100}}) {
    // rd still holds the result of the previous mode, so each call must replace its contents and
    // not add to them.
    EXPECT_EQ(GpiCombineRegion(0, rd, ra, rb, c.mode), c.complexity) << c.mode;
    LONG area = 0;
    for (const RECTL& r : Rects(rd)) area += (r.xRight - r.xLeft) * (r.yTop - r.yBottom);
    EXPECT_EQ(area, c.area) << c.mode;
  }
  // Subtracting everything leaves nothing; a region may be its own operand.
  EXPECT_EQ(GpiCombineRegion(0, ra, ra, ra, CRGN_DIFF), RGN_NULL);
  RECTL box;
  EXPECT_EQ(GpiQueryRegionBox(0, ra, &box), RGN_NULL);
  EXPECT_EQ(GpiCombineRegion(0, rd, ra, 0, CRGN_OR), RGN_ERROR);
  EXPECT_EQ(GpiCombineRegion(0, rd, rb, rb, 99), RGN_ERROR);
  for (HRGN h : {ra, rb, rd}) EXPECT_TRUE(GpiDestroyRegion(0, h));
  EXPECT_FALSE(GpiDestroyRegion(0, ra));
  POINTL p{1, 1};
  EXPECT_EQ(GpiPtInRegion(0, ra, &p), PRGN_ERROR);  // destroyed
}

TEST(GpiRegion, RectanglesComeInTheAskedOrder) {
  // An L shape: a wide band below, a narrow one with two spans above.
  RECTL parts[3] = {{0, 0, 30, 10}, {0, 10, 10, 20}, {20, 10, 30, 20}};
  HRGN h = GpiCreateRegion(0, 3, parts);
  auto up = Rects(h, RECTDIR_LFRT_BOTTOP);
  ASSERT_EQ(up.size(), 3u);
  EXPECT_TRUE(Same(up[0], RECTL{0, 0, 30, 10}));
  EXPECT_TRUE(Same(up[1], RECTL{0, 10, 10, 20}));
  EXPECT_TRUE(Same(up[2], RECTL{20, 10, 30, 20}));
  // Right to left and top to bottom is the exact reverse of the first order.
  auto down = Rects(h, RECTDIR_RTLF_TOPBOT);
  EXPECT_TRUE(Same(down[0], RECTL{20, 10, 30, 20}));
  EXPECT_TRUE(Same(down[2], RECTL{0, 0, 30, 10}));
  // The upper band comes first, but its spans still run from left to right, so the list starts
  // with the left one.
  auto lt = Rects(h, RECTDIR_LFRT_TOPBOT);
  EXPECT_TRUE(Same(lt[0], RECTL{0, 10, 10, 20}));
  // Starting further in, at most crc at a time.
  RGNRECT ctl{2, 1, 0, RECTDIR_LFRT_BOTTOP};
  RECTL one;
  ASSERT_TRUE(GpiQueryRegionRects(0, h, nullptr, &ctl, &one));
  EXPECT_EQ(ctl.crcReturned, 1u);
  EXPECT_TRUE(Same(one, RECTL{0, 10, 10, 20}));
  // Only within a bound.
  RECTL bound{5, 5, 25, 15};
  ctl = RGNRECT{1, 10, 0, RECTDIR_LFRT_BOTTOP};
  RECTL got[10];
  ASSERT_TRUE(GpiQueryRegionRects(0, h, &bound, &ctl, got));
  // The bound trims the rectangles as well as choosing them: the wide band {0, 0, 30, 10} is cut
  // to {5, 5, 25, 10}, and parts of both upper spans remain.
  EXPECT_EQ(ctl.crcReturned, 3u);
  EXPECT_TRUE(Same(got[0], RECTL{5, 5, 25, 10}));
  ctl = RGNRECT{0, 10, 0, RECTDIR_LFRT_BOTTOP};
  EXPECT_FALSE(GpiQueryRegionRects(0, h, nullptr, &ctl, got));  // rectangles count from 1
  RECTL box;
  EXPECT_EQ(GpiQueryRegionBox(0, h, &box), RGN_COMPLEX);
  EXPECT_TRUE(Same(box, RECTL{0, 0, 30, 20}));
  GpiDestroyRegion(0, h);
}

TEST(GpiRegion, PointsRectanglesAndEdges) {
  RECTL r{10, 10, 20, 20};
  HRGN h = GpiCreateRegion(0, 1, &r);
  struct Case {
    POINTL p;
    LONG in;
  };
  // (10,10) is inside and (20,15) is not, because the left and bottom edges belong to the region
  // and the right and top ones do not.
  for (const Case& c : {Case{{10, 10}, PRGN_INSIDE}, Case{{19, 19}, PRGN_INSIDE}, Case{{20, 15}, PRGN_OUTSIDE},
                        Case{{15, 20}, PRGN_OUTSIDE}, Case{{9, 15}, PRGN_OUTSIDE}})
    EXPECT_EQ(GpiPtInRegion(0, h, &c.p), c.in) << c.p.x << "," << c.p.y;
  RECTL inside{12, 12, 14, 14}, partial{15, 15, 25, 25}, outside{30, 30, 40, 40};
  EXPECT_EQ(GpiRectInRegion(0, h, &inside), RRGN_INSIDE);
  EXPECT_EQ(GpiRectInRegion(0, h, &partial), RRGN_PARTIAL);
  EXPECT_EQ(GpiRectInRegion(0, h, &outside), RRGN_OUTSIDE);
  POINTL off{5, -5};
  GpiOffsetRegion(0, h, &off);
  RECTL box;
  GpiQueryRegionBox(0, h, &box);
  EXPECT_TRUE(Same(box, RECTL{15, 5, 25, 15}));
  // Setting replaces; empty rectangles add nothing.
  RECTL two[2] = {{0, 0, 5, 5}, {7, 7, 7, 9}};
  // {7, 7, 7, 9} has no width and is dropped, so the region stays a single rectangle.
  ASSERT_TRUE(GpiSetRegion(0, h, 2, two));
  EXPECT_EQ(GpiQueryRegionBox(0, h, &box), RGN_RECT);
  EXPECT_TRUE(Same(box, RECTL{0, 0, 5, 5}));
  HRGN same = GpiCreateRegion(0, 1, &two[0]);
  EXPECT_EQ(GpiEqualRegion(0, h, same), EQRGN_EQUAL);
  // Adjacent rectangles merge into one.
  RECTL halves[2] = {{0, 0, 5, 2}, {0, 2, 5, 5}};
  // The halves meet at y = 2 with the same x range, so they describe the same pels as {0, 0, 5,
  // 5}, which is what the comparison goes by.
  GpiSetRegion(0, same, 2, halves);
  EXPECT_EQ(GpiEqualRegion(0, h, same), EQRGN_EQUAL);
  EXPECT_EQ(Rects(same).size(), 1u);
  GpiDestroyRegion(0, same);
  GpiDestroyRegion(0, h);
}

}  // namespace
