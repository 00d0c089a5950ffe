// Moving a window without sizing it: the pels that stay visible are copied on the screen, only what
// it newly shows is painted, and the screen ends as a full repaint would leave it.
#include <map>

#include "win_testutil.h"

using namespace wintest;

static bool operator==(const RECTL& a, const RECTL& b) {
  return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}
static void PrintTo(const RECTL& r, std::ostream* os) {
  *os << "{" << r.xLeft << "," << r.yBottom << "," << r.xRight << "," << r.yTop << "}";
}

namespace {

// Paints a pattern of 8 x 8 cells that depends on the window's own coordinates and its seed, so a
// pel copied to the wrong place or from another window shows.
auto Pattern(uint32_t seed, std::vector<RECTL>* painted = nullptr) {
  return [seed, painted](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT*) {
    if (msg != WM_PAINT) return false;
    RECTL r;
    HPS ps = WinBeginPaint(h, 0, &r);
    if (painted) painted->push_back(r);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    for (LONG y = r.yBottom & ~7; y < r.yTop; y += 8)
      for (LONG x = r.xLeft & ~7; x < r.xRight; x += 8) {
        RECTL cell{x, y, x + 8, y + 8};
        uint32_t c = seed * 0x9E3779B1u ^ uint32_t(x / 8 + 1000) * 0x85EBCA6Bu ^ uint32_t(y / 8 + 1000) * 0xC2B2AE35u;
        WinFillRect(ps, &cell, LONG((c ^ (c >> 13)) & 0xFFFFFF));
      }
    WinEndPaint(ps);
    return true;
  };
}

class MoveBlitTest : public WinTest {
 protected:
  void TearDown() override {
    for (HWND h : owned) WinDestroyWindow(h);
    WinTest::TearDown();
  }
  HWND Window(const char* name, uint32_t seed, HWND parent, RECTL at, ULONG style) {
    Rec& r = NewRec(name);
    r.log = &log;
    r.watch = {WM_PAINT};
    r.hook = Pattern(seed, &painted[name]);
    HWND h = WinCreateWindow(parent, kRecClass, name, style, at.xLeft, at.yBottom, at.xRight, at.yTop, 0, HWND_TOP, 0,
                             &r, nullptr);
    if (parent == HWND_DESKTOP) owned.push_back(h);
    return h;
  }
  // The screen after everything was invalidated and painted again.
  std::vector<uint32_t> FreshPaint() {
    WinInvalidateRect(HWND_DESKTOP, nullptr, TRUE);
    pm::test::RunUntilIdle();
    return pm::test::ReadScreen();
  }
  std::vector<HWND> owned;
  std::map<std::string, std::vector<RECTL>> painted;  // the paint rectangles of each window
};

TEST_F(MoveBlitTest, ScreenAfterMovesEqualsAFullRepaint) {
  struct Case {
    const char* name;
    bool moveTopLevel;   // else the child inside its parent, as a scrolled view
    bool overlaps;       // a sibling above the child and a top-level window above the parent
    ULONG parentStyle;   // WS_CLIPCHILDREN or not
    bool parentPending;  // the parent has an unpainted part when the child moves over it
    std::vector<POINTL> moves;
  };
  const Case cases[] = {
      {"scroll steps", false, false, WS_CLIPCHILDREN, false, {{-32, 0}, {0, 32}, {23, -17}, {-400, 0}, {0, -32}}},
      {"under overlapping windows", false, true, WS_CLIPCHILDREN, false, {{-32, 0}, {0, -32}, {45, 30}}},
      {"parent paints over it", false, false, 0, true, {{-32, -20}, {16, 48}}},
      {"top level off the screen and back", true, true, WS_CLIPCHILDREN, false, {{-150, -120}, {150, 120}, {400, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND parent = Window("parent", 1, HWND_DESKTOP, {100, 80, 300, 220}, WS_VISIBLE | c.parentStyle);
    HWND child = Window("child", 2, parent, {-40, -50, 420, 330}, WS_VISIBLE | WS_CLIPSIBLINGS);
    Window("grandchild", 3, child, {60, 70, 50, 40}, WS_VISIBLE);
    if (c.overlaps) {
      Window("sibling", 4, parent, {200, 20, 80, 60}, WS_VISIBLE | WS_CLIPSIBLINGS);
      Window("cover", 5, HWND_DESKTOP, {50, 250, 150, 100}, WS_VISIBLE);
    }
    pm::test::RunUntilIdle();
    HWND moved = c.moveTopLevel ? parent : child;
    for (const POINTL& d : c.moves) {
      SCOPED_TRACE(testing::Message() << "move by " << d.x << "," << d.y);
      if (c.parentPending) {
        RECTL strip{0, 0, 300, 40};
        WinInvalidateRect(parent, &strip, FALSE);
      }
      SWP swp;
      WinQueryWindowPos(moved, &swp);
      WinSetWindowPos(moved, 0, swp.x + d.x, swp.y + d.y, 0, 0, SWP_MOVE);
      pm::test::RunUntilIdle();
      std::vector<uint32_t> after = pm::test::ReadScreen();
      std::vector<uint32_t> fresh = FreshPaint();
      ASSERT_EQ(after.size(), fresh.size());
      size_t wrong = 0;
      for (size_t i = 0; i < after.size(); ++i) wrong += after[i] != fresh[i];
      EXPECT_EQ(wrong, 0u);
    }
    for (HWND h : owned) WinDestroyWindow(h);
    owned.clear();
    pm::test::RunUntilIdle();
  }
}

TEST_F(MoveBlitTest, OnlyTheExposedStripIsPainted) {
  HWND parent = Window("parent", 1, HWND_DESKTOP, {100, 80, 300, 220}, WS_VISIBLE | WS_CLIPCHILDREN);
  HWND child = Window("child", 2, parent, {-40, -50, 420, 330}, WS_VISIBLE | WS_CLIPSIBLINGS);
  HWND grand = Window("grandchild", 3, child, {300, 70, 80, 40}, WS_VISIBLE);
  pm::test::RunUntilIdle();
  Take();
  // Left by 32: the child's visible part was x 40..340 of its own, now 72..372.
  WinSetWindowPos(child, 0, -72, -50, 0, 0, SWP_MOVE);
  RECTL u{};
  EXPECT_TRUE(WinQueryUpdateRect(child, &u));
  EXPECT_EQ(u, (RECTL{340, 50, 372, 270}));
  HPS dps = WinGetPS(HWND_DESKTOP);
  HRGN rgn = GpiCreateRegion(dps, 0, nullptr);
  EXPECT_EQ(WinQueryUpdateRegion(child, rgn), RGN_RECT);
  GpiDestroyRegion(dps, rgn);
  WinReleasePS(dps);
  // The grandchild moves with it: its part in the strip (child x 340..380) is all it repaints.
  EXPECT_TRUE(WinQueryUpdateRect(grand, &u));
  EXPECT_EQ(u, (RECTL{40, 0, 72, 40}));
  EXPECT_FALSE(WinQueryUpdateRect(parent, &u));
  pm::test::RunUntilIdle();
  EXPECT_EQ(Take(), (Log{"child:PAINT", "grandchild:PAINT"}));

  // A synchronous-paint window paints the strip before the call returns.
  painted["child"].clear();
  WinSetWindowBits(child, QWL_STYLE, WS_SYNCPAINT, WS_SYNCPAINT);
  WinSetWindowPos(child, 0, -72, -18, 0, 0, SWP_MOVE);
  ASSERT_EQ(painted["child"].size(), 1u);
  EXPECT_EQ(painted["child"][0], (RECTL{72, 18, 372, 50}));
  EXPECT_FALSE(WinQueryUpdateRect(child, &u));
}

class MoveBlit8Test : public MoveBlitTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:320x200x8")); }
  static void TearDownTestSuite() { pm::test::Start("headless:640x480x24"); }
};

TEST_F(MoveBlit8Test, AChangedScreenPaletteRepaintsTheWholeWindowOnce) {
  HWND w = Window("w", 7, HWND_DESKTOP, {10, 10, 100, 80}, WS_VISIBLE);
  pm::test::RunUntilIdle();
  RECTL u{};
  // All of it stays on the screen: nothing to paint.
  WinSetWindowPos(w, 0, 15, 10, 0, 0, SWP_MOVE);
  EXPECT_FALSE(WinQueryUpdateRect(w, &u));

  // Its pels were drawn for the old palette: they are not carried along.
  WinSetFocus(HWND_DESKTOP, w);
  HPS ps = WinGetPS(w);
  const ULONG colors[3] = {0x123456, 0x654321, 0x0A0B0C};
  HPAL pal = GpiCreatePalette(hab, 0, LCOLF_CONSECRGB, 3, colors);
  GpiSelectPalette(ps, pal);
  ULONG changed = 0;
  WinRealizePalette(w, ps, &changed);
  EXPECT_GT(changed, 0u);
  WinSetWindowPos(w, 0, 20, 10, 0, 0, SWP_MOVE);
  EXPECT_TRUE(WinQueryUpdateRect(w, &u));
  EXPECT_EQ(u, (RECTL{0, 0, 100, 80}));
  pm::test::RunUntilIdle();
  // Painted whole since: the next move copies again.
  WinSetWindowPos(w, 0, 25, 10, 0, 0, SWP_MOVE);
  EXPECT_FALSE(WinQueryUpdateRect(w, &u));
  GpiSelectPalette(ps, 0);
  WinReleasePS(ps);
  GpiDeletePalette(pal);
}

}  // namespace
