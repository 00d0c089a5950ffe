// Sizing, moving, showing, enabling, Z-order and coordinate mapping.
#include "win_testutil.h"

using namespace wintest;

namespace {

TEST_F(WinTest, SetWindowPosAdjustsFirstThenNotifies) {
  Rec r{"w"};
  // WM_MOVE is watched as well; its absence from the logs below shows that this window's class
  // isn't told of moves that way.
  r.watch = {WM_ADJUSTWINDOWPOS, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE, WM_SHOW};
  HWND h = Make(r, HWND_DESKTOP, 0, 0, 100, 100);
  Take();
  SWP adjusted{};
  r.hook = [&](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT*) {
    if (msg == WM_ADJUSTWINDOWPOS) {
      PSWP p = static_cast<PSWP>(mp1);
      // mp1 points at the SWP the call goes on to use, so lowering cx in place turns the 200 asked
      // for into 150. The copy is taken first and therefore still holds 200.
      adjusted = *p;
      if (p->cx > 150) p->cx = 150;  // the window caps its own width
    }
    return false;
  };
  ASSERT_TRUE(WinSetWindowPos(h, 0, 5, 6, 200, 80, SWP_SIZE | SWP_MOVE));
  EXPECT_EQ(Take(), (Log{"w:ADJUSTWINDOWPOS", "w:WINDOWPOSCHANGED", "w:SIZE"}));
  EXPECT_EQ(adjusted.fl, ULONG(SWP_SIZE | SWP_MOVE));
  EXPECT_EQ(adjusted.cx, 200);
  EXPECT_EQ(adjusted.hwnd, h);
  SWP pos{};
  WinQueryWindowPos(h, &pos);
  EXPECT_EQ(pos.cx, 150);
  EXPECT_EQ(pos.cy, 80);
  EXPECT_EQ(pos.x, 5);
  EXPECT_EQ(pos.y, 6);

  // A move passes the caller's width and height through untouched, and brings no WM_SIZE.
  ASSERT_TRUE(WinSetWindowPos(h, 0, 9, 9, 0, 0, SWP_MOVE));
  EXPECT_EQ(Take(), (Log{"w:ADJUSTWINDOWPOS", "w:WINDOWPOSCHANGED"}));
  EXPECT_EQ(adjusted.cx, 0);
  EXPECT_EQ(adjusted.cy, 0);

  // Hiding asks too (a frame learns it is being minimised or hidden there), then WM_SHOW.
  ASSERT_TRUE(WinShowWindow(h, FALSE));
  EXPECT_EQ(Take(), (Log{"w:ADJUSTWINDOWPOS", "w:SHOW"}));
  EXPECT_FALSE(WinIsWindowVisible(h));
  ASSERT_TRUE(WinShowWindow(h, FALSE));  // no change, no notice
  EXPECT_EQ(Take(), (Log{"w:ADJUSTWINDOWPOS"}));
  // r and the locals that its hook captures by reference end with this function, so the window has
  // to go first.
  WinDestroyWindow(h);
}

TEST_F(WinTest, MoveNotifyClassesGetWmMove) {
  ASSERT_TRUE(WinRegisterClass(hab, "MoveNotify", RecProc, CS_MOVENOTIFY, 8));
  Rec r{"m"};
  r.watch = {WM_MOVE, WM_SIZE};
  HWND h = Make(r, HWND_DESKTOP, 0, 0, 10, 10, WS_VISIBLE, 0, 0, "MoveNotify");
  Take();
  WinSetWindowPos(h, 0, 3, 3, 0, 0, SWP_MOVE);
  EXPECT_EQ(Take(), (Log{"m:MOVE"}));
  WinDestroyWindow(h);
}

TEST_F(WinTest, NoAdjustSkipsTheQuestionAndZOrderMovesSiblings) {
  Rec p{"p"}, a{"a"}, b{"b"};
  a.watch = b.watch = {WM_ADJUSTWINDOWPOS};
  HWND hp = Make(p, HWND_DESKTOP, 0, 0, 100, 100);
  HWND ha = Make(a, hp, 0, 0, 10, 10);
  HWND hb = Make(b, hp, 0, 0, 10, 10);
  Take();
  EXPECT_EQ(WinQueryWindow(hp, QW_TOP), hb);
  WinSetWindowPos(ha, HWND_TOP, 0, 0, 20, 20, SWP_ZORDER | SWP_SIZE | SWP_NOADJUST);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(WinQueryWindow(hp, QW_TOP), ha);
  // Here the second argument is a sibling to go behind, not a fixed place: a is put behind b,
  // which leaves b on top.
  WinSetWindowPos(ha, hb, 0, 0, 0, 0, SWP_ZORDER);
  EXPECT_EQ(WinQueryWindow(hp, QW_TOP), hb);
  WinSetWindowPos(hb, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
  EXPECT_EQ(WinQueryWindow(hp, QW_BOTTOM), hb);
  // An SWP lists cy before cx and y before x: the first entry sizes a to 30 by 30, the second
  // moves b to (40, 40).
  SWP mult[2] = {{SWP_SIZE, 30, 30, 0, 0, 0, ha, 0, 0}, {SWP_MOVE, 0, 0, 40, 40, 0, hb, 0, 0}};
  EXPECT_TRUE(WinSetMultWindowPos(hab, mult, 2));
  RECTL ra;
  WinQueryWindowRect(ha, &ra);
  EXPECT_EQ(ra.xRight, 30);
  SWP pb;
  WinQueryWindowPos(hb, &pb);
  EXPECT_EQ(pb.x, 40);
  WinDestroyWindow(hp);
}

TEST_F(WinTest, EnableSendsWmEnableOnChangeOnly) {
  Rec r{"w"};
  r.watch = {WM_ENABLE};
  HWND h = Make(r, HWND_DESKTOP, 0, 0, 10, 10);
  EXPECT_TRUE(WinEnableWindow(h, FALSE));
  // Disabling twice succeeds both times but is logged once; the second WM_ENABLE in the log comes
  // from enabling.
  EXPECT_TRUE(WinEnableWindow(h, FALSE));
  EXPECT_FALSE(WinIsWindowEnabled(h));
  EXPECT_TRUE(WinEnableWindow(h, TRUE));
  EXPECT_EQ(Take(), (Log{"w:ENABLE", "w:ENABLE"}));
  EXPECT_TRUE(WinIsWindowEnabled(h));
  WinDestroyWindow(h);
}

TEST_F(WinTest, MappingAndWindowFromPointUseBottomLeftCoordinates) {
  Rec p{"p"}, c{"c"}, g{"g"}, hidden{"h"};
  HWND hp = Make(p, HWND_DESKTOP, 100, 50, 200, 100);
  HWND hc = Make(c, hp, 10, 20, 50, 40);
  HWND hg = Make(g, hc, 5, 5, 10, 10);
  Make(hidden, hp, 0, 0, 200, 100, 0);  // invisible, on top: never found
  POINTL pts[2] = {{0, 0}, {1, 2}};
  WinMapWindowPoints(hg, HWND_DESKTOP, pts, 2);
  // The corner of g on the screen is the sum of the offsets: 100 + 10 + 5 = 115 across and 50 + 20
  // + 5 = 75 up. The second point starts 2 higher, hence 77.
  EXPECT_EQ(pts[0].x, 115);
  EXPECT_EQ(pts[0].y, 75);
  EXPECT_EQ(pts[1].y, 77);
  // A count of 1 converts just the first point: (115, 75) less c's screen origin (110, 70) gives
  // (5, 5).
  WinMapWindowPoints(HWND_DESKTOP, hc, pts, 1);
  EXPECT_EQ(pts[0].x, 5);
  EXPECT_EQ(pts[0].y, 5);
  POINTL in{116, 76};
  EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &in, TRUE), hg);
  // FALSE looks no deeper than the desktop's immediate children and stops at hp, where TRUE went
  // down to the innermost window.
  EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &in, FALSE), hp);
  POINTL inP{1, 1};
  EXPECT_EQ(WinWindowFromPoint(hp, &inP, TRUE), hp);
  POINTL out{500, 1};
  EXPECT_EQ(WinWindowFromPoint(hp, &out, TRUE), 0u);
  // Children stay where they are, relative to the parent's bottom left, when it is resized.
  WinSetWindowPos(hp, 0, 0, 0, 300, 300, SWP_SIZE);
  SWP sc;
  WinQueryWindowPos(hc, &sc);
  EXPECT_EQ(sc.x, 10);
  EXPECT_EQ(sc.y, 20);
  WinDestroyWindow(hp);
}

}  // namespace
