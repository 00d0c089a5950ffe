// The painting protocol: update regions, WM_PAINT coalescing and order, synchronous paint, and
// clipping on the screen's pixels.
#include "win_testutil.h"

using namespace wintest;

namespace {

// A window procedure hook that paints the whole window in one colour.
auto Painter(LONG color, RECTL* lastPaintRect = nullptr) {
  // The returned hook keeps copies of the colour and of the pointer, so the RECTL behind
  // lastPaintRect has to live for as long as the hook can still be called. It answers true for
  // WM_PAINT alone.
  return [color, lastPaintRect](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT*) {
    if (msg != WM_PAINT) return false;
    RECTL r, all;
    HPS ps = WinBeginPaint(h, 0, &r);
    if (lastPaintRect) *lastPaintRect = r;
    WinQueryWindowRect(h, &all);
    // The fill covers the whole window, but a PS from WinBeginPaint is clipped to the update
    // region, so pixels outside that region keep their old colour.
    WinFillRect(ps, &all, color);
    WinEndPaint(ps);
    return true;
  };
}

// Takes screen coordinates with the origin at the bottom left and gives the colour as 0xRRGGBB.
// Add the window's position first: point (10, 10) in a window at (100, 100) is Px(110, 110).
uint32_t Px(LONG x, LONG y) { return pm::test::ReadPixel(x, y); }
uint32_t Background() { return uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0)); }

class PaintTest : public WinTest {
 protected:
  void TearDown() override {
    // The top-level windows go while the base fixture is still up; their children go with them and
    // need no entry in owned.
    for (HWND h : owned) WinDestroyWindow(h);
    WinTest::TearDown();
  }
  HWND Top(Rec& r, LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE) {
    HWND h = Make(r, HWND_DESKTOP, x, y, cx, cy, style);
    owned.push_back(h);
    return h;
  }
  std::vector<HWND> owned;
};

TEST_F(PaintTest, InvalidationsCoalesceIntoOnePaint) {
  Rec& r = NewRec("w");
  RECTL paintRect{};
  r.watch = {WM_PAINT};
  r.hook = Painter(CLR_RED, &paintRect);
  HWND h = Top(r, 0, 0, 100, 100);
  pm::test::RunUntilIdle();
  Take();
  // The two rectangles don't touch, so the update region stays in two pieces while its bounding
  // box spans both.
  RECTL a{10, 10, 20, 20}, b{50, 60, 70, 80};
  WinInvalidateRect(h, &a, FALSE);
  WinInvalidateRect(h, &b, FALSE);
  RECTL u;
  EXPECT_TRUE(WinQueryUpdateRect(h, &u));
  HRGN rgn = GpiCreateRegion(0, 0, nullptr);
  EXPECT_EQ(WinQueryUpdateRegion(h, rgn), RGN_COMPLEX);
  RGNRECT ctl{1, 10, 0, RECTDIR_LFRT_TOPBOT};
  RECTL rects[10];
  ASSERT_TRUE(GpiQueryRegionRects(0, rgn, nullptr, &ctl, rects));
  EXPECT_EQ(ctl.crcReturned, 2u);
  EXPECT_EQ(rects[0].yBottom, 60);  // top first
  GpiDestroyRegion(0, rgn);
  pm::test::RunUntilIdle();
  EXPECT_EQ(Take(), (Log{"w:PAINT"}));
  // WinBeginPaint reports the bounding box of both parts: left min(10, 50) = 10, bottom min(10,
  // 60) = 10, right max(20, 70) = 70, top max(20, 80) = 80.
  EXPECT_EQ(paintRect.xLeft, 10);
  EXPECT_EQ(paintRect.yBottom, 10);
  EXPECT_EQ(paintRect.xRight, 70);
  EXPECT_EQ(paintRect.yTop, 80);
  EXPECT_FALSE(WinQueryUpdateRect(h, nullptr));
  // Validating takes a part away again; validating all leaves nothing to paint.
  WinInvalidateRect(h, nullptr, FALSE);
  WinValidateRect(h, &a, FALSE);
  // The region starts out as a itself and so contains (15, 15). The check below holds only if the
  // query replaces that content with the update region, which no longer includes a.
  HRGN one = GpiCreateRegion(0, 1, &a);
  WinQueryUpdateRegion(h, one);
  POINTL in{15, 15};
  EXPECT_EQ(GpiPtInRegion(0, one, &in), PRGN_OUTSIDE);
  GpiDestroyRegion(0, one);
  WinValidateRect(h, nullptr, FALSE);
  pm::test::RunUntilIdle();
  EXPECT_TRUE(Take().empty());
}

TEST_F(PaintTest, ParentsPaintBeforeChildrenAndClipChildrenDecidesWhoRepaints) {
  Rec& p = NewRec("p");
  Rec& c = NewRec("c");
  Rec& q = NewRec("q");
  Rec& d = NewRec("d");
  for (Rec* r : {&p, &c, &q, &d}) r->watch = {WM_PAINT};
  p.hook = Painter(CLR_BLUE);
  c.hook = Painter(CLR_RED);
  q.hook = Painter(CLR_BLUE);
  d.hook = Painter(CLR_RED);
  HWND hp = Top(p, 0, 0, 100, 100);
  Make(c, hp, 10, 10, 20, 20);
  HWND hq = Top(q, 200, 0, 100, 100, WS_VISIBLE | WS_CLIPCHILDREN);
  Make(d, hq, 10, 10, 20, 20);
  pm::test::RunUntilIdle();
  Log first = Take();
  // Each parent is painted before its child.
  EXPECT_LT(std::find(first.begin(), first.end(), "p:PAINT"), std::find(first.begin(), first.end(), "c:PAINT"));
  EXPECT_LT(std::find(first.begin(), first.end(), "q:PAINT"), std::find(first.begin(), first.end(), "d:PAINT"));
  EXPECT_EQ(Px(15, 15), 0xFF0000u);
  EXPECT_EQ(Px(5, 5), 0x0000FFu);
  // Without WS_CLIPCHILDREN the parent paints over its children, so they repaint too.
  WinInvalidateRect(hp, nullptr, FALSE);
  WinInvalidateRect(hq, nullptr, FALSE);
  pm::test::RunUntilIdle();
  // d is absent: q's style keeps its drawing off the child, so the child's pixels stay valid.
  EXPECT_EQ(Take(), (Log{"p:PAINT", "c:PAINT", "q:PAINT"}));
  // TRUE extends the invalidation to the child windows, so d repaints although q clips it out.
  WinInvalidateRect(hq, nullptr, TRUE);
  pm::test::RunUntilIdle();
  EXPECT_EQ(Take(), (Log{"q:PAINT", "d:PAINT"}));
  EXPECT_EQ(Px(215, 15), 0xFF0000u);
}

TEST_F(PaintTest, SyncPaintWindowsPaintBeforeTheCallReturns) {
  ASSERT_TRUE(WinRegisterClass(hab, "SyncPaint", RecProc, CS_SYNCPAINT, 8));
  Rec& s = NewRec("s");
  s.watch = {WM_PAINT};
  s.hook = Painter(CLR_GREEN);
  HWND h = Make(s, HWND_DESKTOP, 0, 0, 30, 30, WS_VISIBLE, 0, 0, "SyncPaint");
  owned.push_back(h);
  EXPECT_EQ(Take(), (Log{"s:PAINT"}));  // painted during creation
  EXPECT_EQ(WinQueryWindowULong(h, QWL_STYLE) & WS_SYNCPAINT, ULONG(WS_SYNCPAINT));
  WinInvalidateRect(h, nullptr, FALSE);
  // No message loop has run since the invalidation, so the paint must have come from inside
  // WinInvalidateRect.
  EXPECT_EQ(Take(), (Log{"s:PAINT"}));
  EXPECT_EQ(Px(1, 1), 0x00FF00u);
  // An ordinary window paints at once when asked to update.
  Rec& n = NewRec("n");
  n.watch = {WM_PAINT};
  n.hook = Painter(CLR_RED);
  HWND hn = Top(n, 100, 0, 30, 30);
  EXPECT_TRUE(Take().empty());
  WinUpdateWindow(hn);
  EXPECT_EQ(Take(), (Log{"n:PAINT"}));
  // The update region is empty by now, so a second request sends nothing.
  WinUpdateWindow(hn);
  EXPECT_TRUE(Take().empty());
}

TEST_F(PaintTest, AProcedureThatIgnoresPaintIsNotAskedForEver) {
  Rec& r = NewRec("lazy");
  r.watch = {WM_PAINT};
  // Claims WM_PAINT without calling WinBeginPaint, so nothing here validates the window. If the
  // update region survived, WM_PAINT would be generated again and again and the queue would never
  // go idle.
  r.hook = [](HWND, ULONG msg, MPARAM, MPARAM, MRESULT*) { return msg == WM_PAINT; };
  HWND h = Top(r, 0, 0, 10, 10);
  EXPECT_TRUE(pm::test::RunUntilIdle());
  EXPECT_EQ(Take(), (Log{"lazy:PAINT"}));
  EXPECT_FALSE(WinQueryUpdateRect(h, nullptr));
}

TEST_F(PaintTest, FillRectExcludesTopAndRightAndClipsToTheWindow) {
  Rec& r = NewRec("w");
  HWND h = Top(r, 100, 100, 50, 50);
  pm::test::RunUntilIdle();
  HPS ps = WinGetPS(h);
  // Covers pixels 10 to 19 both ways, which is 110 to 119 on the screen; 120 is the first one
  // outside.
  RECTL r1{10, 10, 20, 20};
  ASSERT_TRUE(WinFillRect(ps, &r1, CLR_RED));
  EXPECT_EQ(Px(110, 110), 0xFF0000u);
  EXPECT_EQ(Px(119, 119), 0xFF0000u);
  EXPECT_NE(Px(120, 119), 0xFF0000u);
  EXPECT_NE(Px(119, 120), 0xFF0000u);
  RECTL big{-100, -100, 500, 500};
  WinFillRect(ps, &big, CLR_BLUE);
  EXPECT_EQ(Px(100, 100), 0x0000FFu);
  EXPECT_EQ(Px(149, 149), 0x0000FFu);
  EXPECT_EQ(Px(99, 100), Background());
  EXPECT_EQ(Px(150, 149), Background());
  // RGB mode, and the system colours in both modes.
  ASSERT_TRUE(GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr));
  WinFillRect(ps, &r1, 0x123456);
  EXPECT_EQ(Px(110, 110), 0x123456u);
  // SYSCLR_ values are negative, so they can't be mistaken for an RGB value and still name a
  // system colour in this mode.
  WinFillRect(ps, &r1, SYSCLR_BUTTONDARK);
  EXPECT_EQ(Px(110, 110), uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0)));
  LONG table[2] = {0x010203, 0x0A0B0C};
  // Loads the table from index 16 up: 16 becomes 0x010203 and 17 becomes 0x0A0B0C.
  ASSERT_TRUE(GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_CONSECRGB, 16, 2, table));
  WinFillRect(ps, &r1, 17);
  EXPECT_EQ(Px(110, 110), 0x0A0B0Cu);
  EXPECT_FALSE(WinFillRect(ps, &r1, 99));  // no such index
  EXPECT_EQ(GpiQueryRGBColor(ps, 0, CLR_RED), 0xFF0000);
  WinReleasePS(ps);
  EXPECT_FALSE(WinFillRect(ps, &r1, CLR_RED));  // released
}

TEST_F(PaintTest, SiblingsClipOnlyWhenAsked) {
  Rec& p = NewRec("p");
  Rec& low = NewRec("low");
  Rec& high = NewRec("high");
  HWND hp = Top(p, 0, 0, 200, 200);
  HWND hl = Make(low, hp, 0, 0, 100, 100, WS_VISIBLE | WS_CLIPSIBLINGS);
  // Made last, so it lies on top; it covers 50 to 149 of the parent and overlaps the lower window
  // from 50 to 99.
  HWND hh = Make(high, hp, 50, 50, 100, 100, WS_VISIBLE);
  pm::test::RunUntilIdle();
  RECTL all{0, 0, 100, 100};
  HPS ps = WinGetPS(hh);
  WinFillRect(ps, &all, CLR_GREEN);
  WinReleasePS(ps);
  ps = WinGetPS(hl);
  WinFillRect(ps, &all, CLR_RED);
  WinReleasePS(ps);
  EXPECT_EQ(Px(75, 75), 0x00FF00u);  // the lower sibling kept off the upper one
  EXPECT_EQ(Px(25, 25), 0xFF0000u);
  // The upper one, without WS_CLIPSIBLINGS, is not kept off anything below.
  WinSetWindowPos(hh, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
  pm::test::RunUntilIdle();
  ps = WinGetPS(hh);
  WinFillRect(ps, &all, CLR_YELLOW);
  WinReleasePS(ps);
  EXPECT_EQ(Px(75, 75), 0xFFFF00u);
  // A parent with WS_CLIPCHILDREN does not draw over its children.
  WinSetWindowBits(hp, QWL_STYLE, WS_CLIPCHILDREN, WS_CLIPCHILDREN);
  ps = WinGetPS(hp);
  RECTL whole{0, 0, 200, 200};
  WinFillRect(ps, &whole, CLR_PINK);
  WinReleasePS(ps);
  // (75, 75) lies within both children and keeps its yellow, while (190, 190) is beyond their
  // reach, which ends at 149.
  EXPECT_EQ(Px(75, 75), 0xFFFF00u);
  EXPECT_EQ(Px(190, 190), 0xFF00FFu);
}

TEST_F(PaintTest, HidingAndMovingRepaintWhatWasUncovered) {
  Rec& under = NewRec("under");
  Rec& over = NewRec("over");
  under.watch = over.watch = {WM_PAINT};
  under.hook = Painter(CLR_BLUE);
  over.hook = Painter(CLR_RED);
  Top(under, 0, 0, 100, 100);
  HWND ho = Top(over, 50, 50, 100, 100);
  pm::test::RunUntilIdle();
  EXPECT_EQ(Px(75, 75), 0xFF0000u);
  Take();
  WinShowWindow(ho, FALSE);
  pm::test::RunUntilIdle();
  EXPECT_EQ(Take(), (Log{"under:PAINT"}));
  EXPECT_EQ(Px(75, 75), 0x0000FFu);
  EXPECT_EQ(Px(125, 125), Background());  // the desktop fills its part itself
  WinShowWindow(ho, TRUE);
  pm::test::RunUntilIdle();
  EXPECT_EQ(Take(), (Log{"over:PAINT"}));
  WinSetWindowPos(ho, 0, 300, 300, 0, 0, SWP_MOVE);
  pm::test::RunUntilIdle();
  EXPECT_EQ(Px(75, 75), 0x0000FFu);
  EXPECT_EQ(Px(305, 305), 0xFF0000u);
  Take();
  // Growing a window without CS_SIZEREDRAW repaints only what was added.
  RECTL painted{};
  over.hook = Painter(CLR_RED, &painted);
  // The width goes from 100 to 150 and the height stays, so the update region is the strip from x
  // = 100 to 150.
  WinSetWindowPos(ho, 0, 0, 0, 150, 100, SWP_SIZE);
  pm::test::RunUntilIdle();
  EXPECT_EQ(Take(), (Log{"over:PAINT"}));
  EXPECT_EQ(painted.xLeft, 100);
  EXPECT_EQ(painted.xRight, 150);
  // painted is local to this test, but the window lives until TearDown; with the hook gone, no
  // later paint can write through a pointer to a dead variable.
  over.hook = nullptr;
}

TEST_F(PaintTest, ParentClipWindowsDrawOverTheirParent) {
  Rec& p = NewRec("p");
  Rec& c = NewRec("c");
  HWND hp = Top(p, 300, 300, 100, 100);
  HWND hc = Make(c, hp, 10, 10, 10, 10, WS_VISIBLE | WS_PARENTCLIP);
  pm::test::RunUntilIdle();
  HPS ps = WinGetPS(hc);
  // These are child coordinates; on the screen the rectangle runs from 305 to 335. The child
  // covers just 310 to 319, so (306, 306) is reached only if the clip is the parent's.
  RECTL around{-5, -5, 25, 25};
  WinFillRect(ps, &around, CLR_DARKGREEN);
  WinReleasePS(ps);
  EXPECT_EQ(Px(306, 306), 0x008000u);  // outside the child, inside the parent
  EXPECT_EQ(Px(299, 306), Background());  // never outside the parent
}

class Paint8Test : public PaintTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:320x200x8")); }
  // The screen started for this suite outlasts it, so a 24-bit one is started again for the tests
  // that follow.
  static void TearDownTestSuite() { pm::test::Start("headless:640x480x24"); }
};

TEST_F(Paint8Test, EightBitScreenMapsColoursToItsPalette) {
  EXPECT_EQ(pm::test::ScreenBits(), 8);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 320);
  Rec& r = NewRec("w");
  r.hook = Painter(CLR_RED);
  HWND h = Top(r, 0, 0, 50, 50);
  pm::test::RunUntilIdle();
  EXPECT_EQ(Px(10, 10), 0xFF0000u);
  HPS ps = WinGetPS(h);
  GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
  RECTL a{0, 0, 10, 10};
  WinFillRect(ps, &a, 0x0000FE);  // no such colour: the nearest one
  EXPECT_EQ(Px(1, 1), 0x0000FFu);
  WinFillRect(ps, &a, CLR_WHITE);
  // The raw value is the palette index, not a colour. With white at 255, index XOR 255 equals 255
  // minus the index, so inverting swaps opposite ends of the palette: 3 becomes 252.
  EXPECT_EQ(pm::test::ReadRawPixel(1, 1), 255u);  // XOR with white inverts on this palette
  WinReleasePS(ps);
}

}  // namespace
