// Primitives on a memory presentation space: end points, mixes, line types, patterns, boxes,
// arcs, areas, paths, pels, clipping, boundary data and the window system's border helpers.
#include <set>

#include "gpi_testutil.h"

using namespace gpitest;

namespace {

// Apart from the boundary test, which only asks for a collected extent, the tests here draw on a
// small 24-bit bitmap, read the pels back and compare them with values worked out by hand. A test
// makes its own MemPS, clears it to a known colour, sets attributes, moves to a start point and
// draws. It then takes the changed pels from Marked as a set of coordinates, or picks single ones
// with Read and At. Colour, mix, pattern, clipping and current position stay in the presentation
// space between calls, so within a test later steps build on earlier ones.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF;

class PrimTest : public GpiTest {
 protected:
  // Runs once, before the first test of the suite, so the screen exists when GpiTest::SetUp makes
  // the anchor block and message queue for each test.
  static void SetUpTestSuite() { Screen("headless:64x48x24"); }
  // The set of pels that differ from the background.
  static std::set<std::pair<LONG, LONG>> Marked(const MemPS& m, uint32_t background = kWhite) {
    // Coordinates count from the bottom left, as in Read. Drawing in the background colour leaves
    // no trace here, so the bitmap must be cleared to that same colour and the drawing must use
    // another.
    std::set<std::pair<LONG, LONG>> s;
    auto px = m.Read();
    for (LONG y = 0; y < m.cy; ++y)
      for (LONG x = 0; x < m.cx; ++x)
        if (m.At(px, x, y) != background) s.insert({x, y});
    return s;
  }
  // Both corners belong to the set, unlike a RECTL given to WinFillRect: Rect(2, 3, 8, 6) holds 7
  // x 4 = 28 pels, while RECTL{2, 3, 8, 6} covers 6 x 3 = 18. Being a set, the result compares
  // directly with that of Marked.
  static std::set<std::pair<LONG, LONG>> Rect(LONG x1, LONG y1, LONG x2, LONG y2) {  // inclusive
    std::set<std::pair<LONG, LONG>> s;
    for (LONG y = y1; y <= y2; ++y)
      for (LONG x = x1; x <= x2; ++x) s.insert({x, y});
    return s;
  }
};

TEST_F(PrimTest, LinesIncludeBothEndPoints) {
  MemPS m(hab, 20, 20, 24);
  // A line has one pel per step along its longer axis, plus one for the start: from (10,2) to
  // (3,5) the distances are 7 and 3, so 8 pels. A line from a point to itself still draws 1.
  struct Case {
    POINTL a, b;
    size_t count;
  };
  for (const Case& c : {Case{{2, 3}, {9, 3}, 8}, Case{{5, 1}, {5, 12}, 12}, Case{{1, 1}, {6, 6}, 6},
                        Case{{7, 7}, {7, 7}, 1}, Case{{10, 2}, {3, 5}, 8}}) {
    m.Clear(CLR_WHITE);
    GpiSetColor(m.hps, CLR_BLACK);
    GpiMove(m.hps, &c.a);
    GpiLine(m.hps, &c.b);
    auto s = Marked(m);
    EXPECT_EQ(s.size(), c.count) << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y;
    EXPECT_TRUE(s.count({c.a.x, c.a.y}));
    EXPECT_TRUE(s.count({c.b.x, c.b.y}));
    // GpiLine moves the current position to its end point, which is what lets lines be chained
    // without a GpiMove between them.
    POINTL cur;
    GpiQueryCurrentPosition(m.hps, &cur);
    EXPECT_EQ(cur.x, c.b.x);
    EXPECT_EQ(cur.y, c.b.y);
  }
}

TEST_F(PrimTest, BoxesIncludeTheirCornersAndFillRectExcludesTopAndRight) {
  MemPS m(hab, 20, 20, 24);
  m.Clear(CLR_WHITE);
  POINTL a{2, 3}, b{8, 6};
  GpiSetColor(m.hps, CLR_RED);
  GpiMove(m.hps, &a);
  GpiBox(m.hps, DRO_FILL, &b, 0, 0);
  EXPECT_EQ(Marked(m), Rect(2, 3, 8, 6));
  m.Clear(CLR_WHITE);
  // No GpiMove is needed here, since GpiBox leaves the current position at its starting corner and
  // this box again runs from (2,3) to (8,6).
  GpiBox(m.hps, DRO_OUTLINE, &b, 0, 0);
  auto outline = Rect(2, 3, 8, 6);
  // Taking the 5 x 2 interior out of the 28 pels leaves a ring of 18, one pel wide.
  for (auto p : Rect(3, 4, 7, 5)) outline.erase(p);
  EXPECT_EQ(Marked(m), outline);
  // Outline and fill: the outline in the line colour around an interior in the same colour set.
  m.Clear(CLR_WHITE);
  GpiBox(m.hps, DRO_OUTLINEFILL, &b, 0, 0);
  EXPECT_EQ(Marked(m), Rect(2, 3, 8, 6));
  // The current position stays at the first corner.
  POINTL cur;
  GpiQueryCurrentPosition(m.hps, &cur);
  EXPECT_EQ(cur.x, 2);
  m.Clear(CLR_WHITE);
  // The same numbers as the box, but now the right and top edges are exclusive, so the fill ends
  // at x = 7 and y = 5.
  RECTL r{2, 3, 8, 6};
  WinFillRect(m.hps, &r, CLR_BLUE);
  EXPECT_EQ(Marked(m), Rect(2, 3, 7, 5));
  // Rounded corners cut the corner pels but keep the middle of every side.
  m.Clear(CLR_WHITE);
  // The box is 17 x 13 pels. With odd sides it has a true centre at (9,7), which gives the middles
  // of the sides tested below.
  POINTL c{1, 1}, d{17, 13};
  GpiMove(m.hps, &c);
  GpiBox(m.hps, DRO_FILL, &d, 8, 8);
  auto s = Marked(m);
  EXPECT_FALSE(s.count({1, 1}) || s.count({17, 13}) || s.count({1, 13}) || s.count({17, 1}));
  EXPECT_TRUE(s.count({9, 1}) && s.count({9, 13}) && s.count({1, 7}) && s.count({17, 7}) && s.count({9, 7}));
}

TEST_F(PrimTest, MixesCombineWithTheDestination) {
  MemPS m(hab, 8, 4, 24);
  struct Case {
    LONG mix;
    uint32_t expect;  // drawing 0x00FF00 over 0x0F0F0F
  };
  // For these values OR gives 0x0FFF0F, AND 0x000F00 and XOR 0x0FF00F. The complements are masked
  // with 0xFFFFFF because ~ also sets the top byte, which is zero in what Read returns.
  const uint32_t d = 0x0F0F0F, s = 0x00FF00;
  for (const Case& c : {Case{FM_OVERPAINT, s}, Case{FM_DEFAULT, s}, Case{FM_OR, d | s}, Case{FM_AND, d & s},
                        Case{FM_XOR, d ^ s}, Case{FM_LEAVEALONE, d}, Case{FM_INVERT, ~d & 0xFFFFFF},
                        Case{FM_NOTXORSRC, ~(d ^ s) & 0xFFFFFF}, Case{FM_SUBTRACT, d & ~s}, Case{FM_NOTCOPYSRC, ~s & 0xFFFFFF},
                        Case{FM_MERGENOTSRC, (d | ~s) & 0xFFFFFF}, Case{FM_ZERO, 0}, Case{FM_ONE, 0xFFFFFF}}) {
    // RGB mode has to come before Clear and GpiSetColor, so that d and s count as RGB values and
    // not as colour table indexes.
    GpiCreateLogColorTable(m.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    m.Clear(LONG(d));
    GpiSetColor(m.hps, LONG(s));
    ASSERT_TRUE(GpiSetMix(m.hps, c.mix));
    POINTL a{1, 1}, b{3, 2};
    GpiMove(m.hps, &a);
    GpiBox(m.hps, DRO_FILL, &b, 0, 0);
    auto px = m.Read();
    EXPECT_EQ(m.At(px, 2, 1), c.expect) << "mix " << c.mix;
    // This pel lies to the right of the box, which ends at x = 3, and so must keep the destination
    // colour whatever the mix.
    EXPECT_EQ(m.At(px, 5, 1), d) << "mix " << c.mix;
    // Restores the default mix so that the next pass starts its Clear without the mix just tested.
    GpiSetMix(m.hps, FM_DEFAULT);
  }
  EXPECT_FALSE(GpiSetMix(m.hps, 3));
  EXPECT_FALSE(GpiSetMix(m.hps, 99));
}

TEST_F(PrimTest, XorWhiteIsItsOwnInverse) {
  MemPS m(hab, 30, 20, 24);
  m.Clear(CLR_RED);
  auto before = m.Read();
  GpiSetMix(m.hps, FM_XOR);
  GpiSetColor(m.hps, CLR_WHITE);
  for (int pass = 0; pass < 2; ++pass) {
    // An open polyline around three sides: along the bottom, up the right and back along the top.
    // The border below lies wholly inside it, so the two share no pels and do not cancel each
    // other.
    POINTL pts[] = {{25, 3}, {25, 15}, {2, 15}};
    POINTL a{2, 3};
    GpiMove(m.hps, &a);
    GpiPolyLine(m.hps, 3, pts);  // shared corners are drawn once
    RECTL band{5, 5, 20, 12};
    // DB_AREAMIXMODE makes the border use the mix of the presentation space, here FM_XOR, so it
    // can be undone like the lines.
    WinDrawBorder(m.hps, &band, 1, 1, CLR_WHITE, CLR_BLACK, DB_AREAMIXMODE);
    // Red XOR white is 0xFF0000 ^ 0xFFFFFF = 0x00FFFF. The check has to come between the passes: a
    // corner drawn twice in each pass would be red again here, but after four drawings the final
    // comparison could not tell.
    if (pass == 0) {
      auto mid = m.Read();
      EXPECT_EQ(m.At(mid, 25, 3), 0x00FFFFu);
      EXPECT_EQ(m.At(mid, 25, 15), 0x00FFFFu);  // a polyline corner, once
      EXPECT_EQ(m.At(mid, 5, 5), 0x00FFFFu);    // a border corner, once
      EXPECT_EQ(m.At(mid, 19, 11), 0x00FFFFu);
      EXPECT_EQ(m.At(mid, 20, 12), kRed);       // the border stays inside the rectangle
    }
  }
  EXPECT_EQ(m.Read(), before);
}

TEST_F(PrimTest, LineTypesLeaveGaps) {
  MemPS m(hab, 40, 4, 24);
  m.Clear(CLR_WHITE);
  GpiSetColor(m.hps, CLR_BLACK);
  GpiSetLineType(m.hps, LINETYPE_ALTERNATE);
  // The line spans x = 0 to 31, which is 32 pels. Every second one is drawn, starting with the
  // first, so 16 remain and they have even x.
  POINTL a{0, 1}, b{31, 1};
  GpiMove(m.hps, &a);
  GpiLine(m.hps, &b);
  auto s = Marked(m);
  EXPECT_EQ(s.size(), 16u);
  EXPECT_TRUE(s.count({0, 1}));
  EXPECT_FALSE(s.count({1, 1}));
  EXPECT_EQ(GpiQueryLineType(m.hps), LINETYPE_ALTERNATE);
  EXPECT_FALSE(GpiSetLineType(m.hps, 42));
  m.Clear(CLR_WHITE);
  GpiSetLineType(m.hps, LINETYPE_INVISIBLE);
  GpiMove(m.hps, &a);
  GpiLine(m.hps, &b);
  EXPECT_TRUE(Marked(m).empty());
}

TEST_F(PrimTest, PatternsUseBothColoursAndTheBackgroundMix) {
  MemPS m(hab, 16, 16, 24);
  m.Clear(CLR_RED);
  GpiSetPattern(m.hps, PATSYM_HALFTONE);
  GpiSetColor(m.hps, CLR_BLACK);
  GpiSetBackColor(m.hps, CLR_WHITE);
  // The box covers the whole 16 x 16 bitmap. As GpiBox keeps the current position at (0,0), the
  // later boxes in this test repeat it without another GpiMove.
  POINTL a{0, 0}, b{15, 15};
  GpiMove(m.hps, &a);
  GpiBox(m.hps, DRO_FILL, &b, 0, 0);
  auto px = m.Read();
  // The default background mix leaves the pattern's zeros alone.
  EXPECT_EQ(m.At(px, 0, 0), kBlack);
  // The halftone is a checkerboard: in these four pels it is set where x + y is even, and the
  // others show the red underneath.
  EXPECT_EQ(m.At(px, 1, 0), kRed);
  EXPECT_EQ(m.At(px, 0, 1), kRed);
  EXPECT_EQ(m.At(px, 1, 1), kBlack);
  // With BM_OVERPAINT the zeros of the pattern are painted in the background colour, so (1,0)
  // turns from red to white.
  GpiSetBackMix(m.hps, BM_OVERPAINT);
  GpiBox(m.hps, DRO_FILL, &b, 0, 0);
  px = m.Read();
  EXPECT_EQ(m.At(px, 1, 0), kWhite);
  // Every symbol the system uses is accepted; the solid and blank ones are uniform.
  for (LONG sym : {1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L, 9L, 10L, 11L, 12L, 13L, 14L, 15L, 16L, 17L, 64L, 0L})
    EXPECT_TRUE(GpiSetPattern(m.hps, sym)) << sym;
  EXPECT_FALSE(GpiSetPattern(m.hps, 20));
  // A blank pattern is all zeros, so this relies on BM_OVERPAINT still being set: the whole box
  // becomes white. With the default background mix the black checks would stay.
  GpiSetPattern(m.hps, PATSYM_BLANK);
  GpiBox(m.hps, DRO_FILL, &b, 0, 0);
  EXPECT_EQ(Marked(m, kWhite).size(), 0u);
  // Denser symbols cover more pels.
  size_t last = 257;
  // The count must fall strictly from one symbol to the next. The starting bound of 257 is one
  // more than the 256 pels of the box, so even a completely filled first symbol would pass.
  for (LONG sym = PATSYM_DENSE1; sym <= PATSYM_DENSE8; ++sym) {
    m.Clear(CLR_WHITE);
    GpiSetBackMix(m.hps, BM_LEAVEALONE);
    GpiSetPattern(m.hps, sym);
    GpiBox(m.hps, DRO_FILL, &b, 0, 0);
    size_t n = Marked(m).size();
    EXPECT_LT(n, last) << sym;
    EXPECT_GT(n, 0u) << sym;
    last = n;
  }
}

TEST_F(PrimTest, FullArcsAreSymmetricAndInclusive) {
  MemPS m(hab, 32, 32, 24);
  for (LONG ctl : {DRO_OUTLINE, DRO_FILL}) {
    m.Clear(CLR_WHITE);
    GpiSetColor(m.hps, CLR_BLACK);
    POINTL c{15, 15};
    GpiMove(m.hps, &c);
    // The multiplier scales the arc parameters, which describe a unit circle by default, so the
    // radius is 7 and the extremes lie at 15 - 7 = 8 and 15 + 7 = 22.
    GpiFullArc(m.hps, ctl, MAKEFIXED(7, 0));
    auto s = Marked(m);
    EXPECT_TRUE(s.count({8, 15}) && s.count({22, 15}) && s.count({15, 8}) && s.count({15, 22})) << ctl;
    EXPECT_FALSE(s.count({7, 15}) || s.count({23, 15})) << ctl;
    // Mirroring about the centre 15 takes x to 30 - x, so 8 pairs with 22. A rounding error on one
    // side only would break a pair.
    for (auto [x, y] : s) EXPECT_TRUE(s.count({30 - x, y}) && s.count({x, 30 - y})) << x << "," << y;
    EXPECT_EQ(s.count({15, 15}), ctl == DRO_FILL ? 1u : 0u);
  }
  // An ellipse from the arc parameters.
  m.Clear(CLR_WHITE);
  // The first two parameters are the half axes, 10 across and 4 up. With a multiplier of 1 the
  // ellipse reaches from x = 5 to 25 and from y = 11 to 19.
  ARCPARAMS ap{10, 4, 0, 0};
  GpiSetArcParams(m.hps, &ap);
  POINTL c{15, 15};
  GpiMove(m.hps, &c);
  GpiFullArc(m.hps, DRO_FILL, MAKEFIXED(1, 0));
  auto s = Marked(m);
  EXPECT_TRUE(s.count({5, 15}) && s.count({25, 15}) && s.count({15, 11}) && s.count({15, 19}));
  EXPECT_FALSE(s.count({15, 20}) || s.count({4, 15}));
}

TEST_F(PrimTest, AreasFollowTheirFillRule) {
  MemPS m(hab, 30, 30, 24);
  // Two overlapping squares drawn the same way round: winding fills the overlap, alternate not.
  auto draw = [&](ULONG fl) {
    m.Clear(CLR_WHITE);
    GpiSetColor(m.hps, CLR_BLACK);
    POINTL a{2, 2};
    GpiMove(m.hps, &a);
    GpiBeginArea(m.hps, fl);
    // Three sides are enough, because an area closes an open figure itself when the next GpiMove
    // starts another one or GpiEndArea ends it.
    POINTL sq1[] = {{16, 2}, {16, 16}, {2, 16}};
    GpiPolyLine(m.hps, 3, sq1);
    POINTL b{8, 8};
    GpiMove(m.hps, &b);
    POINTL sq2[] = {{24, 8}, {24, 24}, {8, 24}};
    GpiPolyLine(m.hps, 3, sq2);
    EXPECT_EQ(GpiEndArea(m.hps), GPI_OK);
    return Marked(m);
  };
  auto alt = draw(BA_ALTERNATE);
  auto wind = draw(BA_WINDING);
  // (12,12) lies in both squares, which share 8 to 16 on each axis. A ray from it crosses two
  // edges, an even number, so alternate leaves it empty, but both go the same way round, so the
  // winding number is 2 and winding fills it.
  EXPECT_FALSE(alt.count({12, 12}));
  EXPECT_TRUE(wind.count({12, 12}));
  EXPECT_TRUE(alt.count({4, 4}) && alt.count({20, 20}));
  // The boundary belongs to the area unless excluded.
  EXPECT_TRUE(alt.count({16, 2}) && alt.count({2, 16}));
  // (16,2) is a corner of the first square and outside the second, so only the boundary rule
  // decides whether it is drawn.
  auto excl = draw(BA_ALTERNATE | BA_EXCL);
  EXPECT_FALSE(excl.count({16, 2}));
  EXPECT_TRUE(excl.count({4, 4}));
  // Every draw has ended its own area, so none is open here and the call fails.
  EXPECT_EQ(GpiEndArea(m.hps), GPI_ERROR);
}

TEST_F(PrimTest, PathsFillStrokeAndClip) {
  MemPS m(hab, 30, 30, 24);
  m.Clear(CLR_WHITE);
  GpiSetColor(m.hps, CLR_BLACK);
  // The ASSERT macros return from the lambda only, not from the test, and need it to return void.
  // Using a path consumes it, so the triangle is built anew before each use.
  auto triangle = [&] {
    ASSERT_TRUE(GpiBeginPath(m.hps, 1));
    POINTL a{2, 2};
    GpiMove(m.hps, &a);
    POINTL pts[] = {{20, 2}, {2, 20}};
    GpiPolyLine(m.hps, 2, pts);
    // Adds the missing side from (2,20) back to the start at (2,2), so that stroking draws it as
    // well.
    GpiCloseFigure(m.hps);
    ASSERT_TRUE(GpiEndPath(m.hps));
  };
  triangle();
  EXPECT_EQ(GpiFillPath(m.hps, 1, FPATH_ALTERNATE), GPI_OK);
  auto s = Marked(m);
  // The slanted side runs along x + y = 22. (3,3) is inside and the two corners are on the
  // boundary, while (15,15), with a sum of 30, is outside.
  EXPECT_TRUE(s.count({3, 3}) && s.count({2, 20}) && s.count({20, 2}));
  EXPECT_FALSE(s.count({15, 15}));
  EXPECT_EQ(GpiFillPath(m.hps, 1, FPATH_ALTERNATE), GPI_ERROR);  // the path is used up
  // A clip path limits later drawing to the triangle.
  m.Clear(CLR_WHITE);
  triangle();
  ASSERT_TRUE(GpiSetClipPath(m.hps, 1, SCP_ALTERNATE | SCP_INCL));
  RECTL all{0, 0, 30, 30};
  WinFillRect(m.hps, &all, CLR_RED);
  auto px = m.Read();
  EXPECT_EQ(m.At(px, 3, 3), kRed);
  EXPECT_EQ(m.At(px, 20, 20), kWhite);
  // Path 0 with SCP_RESET lifts the clipping. Without this the next fill would again stop at the
  // triangle and (20,20) would stay white.
  GpiSetClipPath(m.hps, 0, SCP_RESET);
  WinFillRect(m.hps, &all, CLR_RED);
  px = m.Read();
  EXPECT_EQ(m.At(px, 20, 20), kRed);
  // Stroking draws the outline only.
  m.Clear(CLR_WHITE);
  triangle();
  EXPECT_EQ(GpiOutlinePath(m.hps, 1, 0), GPI_OK);
  s = Marked(m);
  // (11,11) is on the slanted side, since 11 + 11 = 22, and (5,5) is well inside, so only the
  // first may be marked by a stroke.
  EXPECT_TRUE(s.count({2, 2}) && s.count({11, 11}));
  EXPECT_FALSE(s.count({5, 5}));
  EXPECT_FALSE(GpiBeginPath(m.hps, 2));
}

TEST_F(PrimTest, PelsAndColourModes) {
  MemPS m(hab, 8, 8, 24);
  m.Clear(CLR_WHITE);
  // The default colour table and the platform's RGB values.
  struct Case {
    LONG clr;
    uint32_t rgb;
  };
  for (const Case& c : {Case{CLR_WHITE, 0xFFFFFF}, Case{CLR_BLACK, 0}, Case{CLR_BACKGROUND, 0xFFFFFF}, Case{CLR_BLUE, 0x0000FF},
                        Case{CLR_RED, 0xFF0000}, Case{CLR_PINK, 0xFF00FF}, Case{CLR_GREEN, 0x00FF00}, Case{CLR_CYAN, 0x00FFFF},
                        Case{CLR_YELLOW, 0xFFFF00}, Case{CLR_NEUTRAL, 0}, Case{CLR_DARKGRAY, 0x808080}, Case{CLR_DARKBLUE, 0x000080},
                        Case{CLR_DARKRED, 0x800000}, Case{CLR_DARKPINK, 0x800080}, Case{CLR_DARKGREEN, 0x008000},
                        Case{CLR_DARKCYAN, 0x008080}, Case{CLR_BROWN, 0x808000}, Case{CLR_PALEGRAY, 0xCCCCCC},
                        Case{SYSCLR_WINDOW, uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOW, 0))},
                        Case{SYSCLR_BUTTONDARK, uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0))}}) {
    // The system colours are compared with what WinQuerySysColor reports at run time, so these
    // cases do not depend on a particular colour scheme.
    GpiSetColor(m.hps, c.clr);
    POINTL p{3, 4};
    EXPECT_EQ(GpiSetPel(m.hps, &p), GPI_OK);
    EXPECT_EQ(m.At(m.Read(), 3, 4), c.rgb) << c.clr;
    EXPECT_EQ(GpiQueryRGBColor(m.hps, 0, c.clr), LONG(c.rgb)) << c.clr;
  }
  POINTL p{3, 4};
  GpiSetColor(m.hps, CLR_DARKCYAN);
  GpiSetPel(m.hps, &p);
  // While the colour table is in index mode, GpiQueryPel answers with an index. Further down, in
  // RGB mode, the same call gives the RGB value.
  EXPECT_EQ(GpiQueryPel(m.hps, &p), CLR_DARKCYAN);
  POINTL out{20, 1};
  EXPECT_EQ(GpiQueryPel(m.hps, &out), CLR_ERROR);
  // The default table ends at index 15, CLR_PALEGRAY, so 16 is the first index without an entry.
  EXPECT_FALSE(GpiSetColor(m.hps, 16));
  // RGB mode: positive values are RGB; CLR_ and SYSCLR_ values keep working.
  ASSERT_TRUE(GpiCreateLogColorTable(m.hps, 0, LCOLF_RGB, 0, 0, nullptr));
  EXPECT_TRUE(GpiSetColor(m.hps, 0x123456));
  GpiSetPel(m.hps, &p);
  EXPECT_EQ(m.At(m.Read(), 3, 4), 0x123456u);
  EXPECT_EQ(GpiQueryPel(m.hps, &p), 0x123456);
  EXPECT_TRUE(GpiSetColor(m.hps, CLR_WHITE));
  // An index table of its own.
  LONG table[] = {0x102030, 0x405060};
  // The two values become entries 16 and 17, counting from the start index 16.
  ASSERT_TRUE(GpiCreateLogColorTable(m.hps, LCOL_RESET, LCOLF_CONSECRGB, 16, 2, table));
  EXPECT_EQ(GpiQueryRGBColor(m.hps, 0, 17), 0x405060);
  // 0x405061 is not in the table. The query gives the nearest entry, and 0x405060 at index 17
  // differs by just 1 in blue.
  EXPECT_EQ(GpiQueryColorIndex(m.hps, 0, 0x405061), 17);
}

TEST_F(PrimTest, ClipRegionsAndRectanglesLimitDrawing) {
  MemPS m(hab, 20, 20, 24);
  m.Clear(CLR_WHITE);
  RECTL keep[] = {{2, 2, 6, 6}, {10, 10, 14, 14}};
  HRGN rgn = GpiCreateRegion(m.hps, 2, keep);
  // Preset to a value other than 0, so the check below proves that the call stored the previous
  // region, which was none.
  HRGN old = 1;
  EXPECT_EQ(GpiSetClipRegion(m.hps, rgn, &old), RGN_COMPLEX);
  EXPECT_EQ(old, 0u);
  RECTL all{0, 0, 20, 20};
  WinFillRect(m.hps, &all, CLR_BLACK);
  auto s = Marked(m);
  // The rectangles of a region exclude their right and top edges, so {2, 2, 6, 6} lets through the
  // pels 2 to 5 on each axis.
  auto want = Rect(2, 2, 5, 5);
  for (auto p : Rect(10, 10, 13, 13)) want.insert(p);
  EXPECT_EQ(s, want);
  RECTL box;
  EXPECT_EQ(GpiQueryClipBox(m.hps, &box), RGN_COMPLEX);
  EXPECT_EQ(box.xLeft, 2);
  EXPECT_EQ(box.xRight, 13);  // inclusive
  // Narrowing by rectangles works on the same region engine.
  RECTL cut{3, 3, 5, 5};
  GpiExcludeClipRectangle(m.hps, &cut);
  // Selecting no region must also lift the exclusion just made: the Clear that follows has to
  // reach the pels inside cut, which are still black from the first fill. It also frees rgn from
  // use as the clip region before it is destroyed.
  GpiSetClipRegion(m.hps, 0, &old);
  EXPECT_EQ(old, rgn);
  m.Clear(CLR_WHITE);
  GpiIntersectClipRectangle(m.hps, &all);
  GpiExcludeClipRectangle(m.hps, &cut);
  WinFillRect(m.hps, &all, CLR_BLACK);
  s = Marked(m);
  // The whole bitmap has 20 x 20 = 400 pels, and cut removes the 2 x 2 pels from (3,3) to (4,4).
  EXPECT_EQ(s.size(), 400u - 4u);
  EXPECT_FALSE(s.count({3, 3}));
  GpiDestroyRegion(m.hps, rgn);
}

TEST_F(PrimTest, BoundaryDataCollectsWhatWasDrawn) {
  MemPS m(hab, 40, 40, 24);
  GpiSetDrawControl(m.hps, DCTL_BOUNDARY, DCTL_ON);
  EXPECT_EQ(GpiQueryDrawControl(m.hps, DCTL_BOUNDARY), DCTL_ON);
  // With display off the primitives still add to the boundary data, so the extent can be measured
  // without drawing.
  GpiSetDrawControl(m.hps, DCTL_DISPLAY, DCTL_OFF);
  m.Clear(CLR_WHITE);
  // Starts the collection afresh after the Clear, so that its full-size rectangle cannot count
  // towards the extent.
  GpiResetBoundaryData(m.hps);
  POINTL a{5, 6}, b{12, 9}, c{30, 2};
  GpiMove(m.hps, &a);
  GpiBox(m.hps, DRO_OUTLINE, &b, 0, 0);
  // The line starts at (5,6), where the box left the current position. Together they span x from 5
  // to 30 and y from 2, the end of the line, to 9, the top of the box, with both ends included.
  GpiLine(m.hps, &c);
  RECTL r;
  ASSERT_TRUE(GpiQueryBoundaryData(m.hps, &r));
  EXPECT_EQ(r.xLeft, 5);
  EXPECT_EQ(r.yBottom, 2);
  EXPECT_EQ(r.xRight, 30);
  EXPECT_EQ(r.yTop, 9);
  GpiSetDrawControl(m.hps, DCTL_DISPLAY, DCTL_ON);
  GpiSetDrawControl(m.hps, DCTL_BOUNDARY, DCTL_OFF);
  GpiResetBoundaryData(m.hps);
  ASSERT_TRUE(GpiQueryBoundaryData(m.hps, &r));
  // With nothing collected since the reset the query still succeeds and reports 0 here.
  EXPECT_EQ(r.xRight, 0);
}

TEST_F(PrimTest, TheDefaultViewMatrixScalesPrimitives) {
  MemPS m(hab, 20, 20, 24);
  m.Clear(CLR_WHITE);
  // The scales are fixed-point numbers and the offsets in the last row plain integers: x becomes
  // 2x + 1 and y becomes 3y + 2. The corners (0,0) and (2,2) thus land on (1,2) and (5,8). They
  // are transformed before the box is filled, so scaling leaves no gaps.
  MATRIXLF mat{MAKEFIXED(2, 0), 0, 0, 0, MAKEFIXED(3, 0), 0, 1, 2, 1};
  ASSERT_TRUE(GpiSetDefaultViewMatrix(m.hps, 9, &mat, TRANSFORM_REPLACE));
  GpiSetColor(m.hps, CLR_BLACK);
  POINTL a{0, 0}, b{2, 2};
  GpiMove(m.hps, &a);
  GpiBox(m.hps, DRO_FILL, &b, 0, 0);
  EXPECT_EQ(Marked(m), Rect(1, 2, 5, 8));
  MATRIXLF back{};
  ASSERT_TRUE(GpiQueryDefaultViewMatrix(m.hps, 9, &back));
  EXPECT_EQ(back.fxM22, MAKEFIXED(3, 0));
  EXPECT_EQ(back.lM32, 2);
}

TEST_F(PrimTest, BordersAndInvertedRectangles) {
  MemPS m(hab, 20, 20, 24);
  m.Clear(CLR_WHITE);
  RECTL r{2, 2, 12, 10};
  // The border is 2 pels wide at the sides and 1 high at the top and bottom, all within the
  // rectangle's pels 2 to 11 and 2 to 9. The red interior therefore begins at (4,3).
  WinDrawBorder(m.hps, &r, 2, 1, CLR_BLACK, CLR_RED, DB_PATCOPY | DB_INTERIOR);
  auto px = m.Read();
  EXPECT_EQ(m.At(px, 2, 5), kBlack);
  EXPECT_EQ(m.At(px, 3, 5), kBlack);
  EXPECT_EQ(m.At(px, 4, 5), kRed);
  EXPECT_EQ(m.At(px, 6, 2), kBlack);
  EXPECT_EQ(m.At(px, 6, 3), kRed);
  EXPECT_EQ(m.At(px, 11, 9), kBlack);
  EXPECT_EQ(m.At(px, 12, 9), kWhite);
  // Covers the pels 0 to 2 on each axis, so it overlaps the border only at (2,2): white turns
  // black there is none left of, and the black corner pel turns white.
  RECTL inv{0, 0, 3, 3};
  WinInvertRect(m.hps, &inv);
  px = m.Read();
  EXPECT_EQ(m.At(px, 0, 0), kBlack);
  EXPECT_EQ(m.At(px, 2, 2), kWhite);  // was black
  EXPECT_EQ(m.At(px, 3, 3), kBlack);  // outside the inverted rectangle
  EXPECT_EQ(m.At(px, 4, 4), kRed);
}

}  // namespace
