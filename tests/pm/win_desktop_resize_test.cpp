// The desktop following a screen that changed size (the sdl window resized): the desktop takes
// the size, paints the new area and has every window repaint; the pointer stays on the screen.
#include <algorithm>

#include "backend/screen.h"
#include "win/desktop.h"
#include "win_testutil.h"

namespace {

using namespace wintest;

void ResizeScreen(int cx, int cy) {
  pm::gpi::Surface& fb = pm::backend::Screen().Framebuffer();
  {
    std::lock_guard g(fb.Lock());
    fb.Create(cx, cy, 32);
  }
  pm::win::ResizeDesktop(cx, cy);
}

TEST_F(WinTest, DesktopTakesTheNewScreenSize) {
  Rec& r = NewRec("w");
  r.watch = {WM_PAINT};
  HWND w = Make(r, HWND_DESKTOP, 10, 10, 100, 50);
  ASSERT_NE(w, 0u);
  pm::test::RunUntilIdle();
  Take();

  ResizeScreen(800, 600);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 800);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 600);
  RECTL rc;
  ASSERT_TRUE(WinQueryWindowRect(HWND_DESKTOP, &rc));
  EXPECT_EQ(rc.xRight, 800);
  EXPECT_EQ(rc.yTop, 600);
  pm::test::RunUntilIdle();
  EXPECT_EQ(Take(), (Log{"w:PAINT"}));
  LONG bg = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0);
  EXPECT_EQ(pm::test::ReadPixel(790, 590), uint32_t(bg)) << "the new area is desktop";

  // A smaller screen keeps the pointer on it.
  pm::test::MouseMove(700, 500);
  pm::test::RunUntilIdle();
  ResizeScreen(300, 200);
  POINTL pt;
  WinQueryPointerPos(HWND_DESKTOP, &pt);
  EXPECT_LT(pt.x, 300);
  EXPECT_LT(pt.y, 200);
  ResizeScreen(300, 200);  // the same size again changes nothing
  pm::test::RunUntilIdle();
  Take();
  ResizeScreen(300, 200);
  pm::test::RunUntilIdle();
  EXPECT_TRUE(Take().empty());
  WinDestroyWindow(w);
  ResizeScreen(640, 480);
}

}  // namespace
