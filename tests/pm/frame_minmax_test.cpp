// Minimise, maximise and restore with the restore positions, the system commands, and tracking a
// frame's size and place with the mouse and the keyboard (minimum size, grid).
#include "frame_testutil.h"

using namespace frametest;

namespace {

constexpr ULONG kFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER;

SWP Restore(HWND f) {
  SWP s{};
  s.x = SHORT(WinQueryWindowUShort(f, QWS_XRESTORE));
  s.y = SHORT(WinQueryWindowUShort(f, QWS_YRESTORE));
  s.cx = SHORT(WinQueryWindowUShort(f, QWS_CXRESTORE));
  s.cy = SHORT(WinQueryWindowUShort(f, QWS_CYRESTORE));
  return s;
}

TEST_F(FrameTest, MaximiseMinimiseAndRestoreKeepTheRestorePosition) {
  Rec& client = NewRec("client");
  HWND f = MakeFrame(kFlags, client, 30, 40, 320, 240);
  ASSERT_NE(f, 0u);
  Show(f);
  const LONG b = Sv(SV_CXSIZEBORDER);

  ASSERT_TRUE(WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_MAXIMIZE));
  SWP s = PosOf(f);
  EXPECT_TRUE(WinQueryWindowULong(f, QWL_STYLE) & WS_MAXIMIZED);
  EXPECT_EQ(s.x, -b);
  EXPECT_EQ(s.y, -b);
  EXPECT_EQ(s.cx, Sv(SV_CXSCREEN) + 2 * b);
  EXPECT_EQ(s.cy, Sv(SV_CYSCREEN) + 2 * b);
  SWP r = Restore(f);
  EXPECT_EQ((std::vector<LONG>{r.x, r.y, r.cx, r.cy}), (std::vector<LONG>{30, 40, 320, 240}));
  // The button shows Restore now, and the system menu offers it.
  HWND mm = WinWindowFromID(f, FID_MINMAX);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(mm, MM_ITEMIDFROMPOSITION, MPFROMSHORT(1), nullptr)), SC_RESTORE);

  // Minimised from the maximised state: the restore position stays, and restoring maximises.
  ASSERT_TRUE(WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_MINIMIZE));
  EXPECT_TRUE(WinQueryWindowULong(f, QWL_STYLE) & WS_MINIMIZED);
  s = PosOf(f);
  EXPECT_EQ(s.x, SHORT(WinQueryWindowUShort(f, QWS_XMINIMIZE)));
  EXPECT_EQ(s.y, SHORT(WinQueryWindowUShort(f, QWS_YMINIMIZE)));
  // Room for the icon, and for its title under it as wide and in as many lines as the system says.
  ASSERT_GT(Sv(SV_CXICONTEXTWIDTH), 0);
  ASSERT_GT(Sv(SV_CICONTEXTLINES), 0);
  EXPECT_EQ(s.cx, std::max(Sv(SV_CXICON) + 8, Sv(SV_CXICONTEXTWIDTH)));
  EXPECT_EQ(s.cy, Sv(SV_CYICON) + 8 + Sv(SV_CICONTEXTLINES) * Sv(SV_CYMENU));
  EXPECT_FALSE(WinIsWindowVisible(WinWindowFromID(f, FID_CLIENT)));  // only the icon shows
  r = Restore(f);
  EXPECT_EQ(r.cx, 320);
  WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_RESTORE);
  EXPECT_TRUE(WinQueryWindowULong(f, QWL_STYLE) & WS_MAXIMIZED);
  EXPECT_TRUE(WinIsWindowVisible(WinWindowFromID(f, FID_CLIENT)));

  WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_RESTORE);
  s = PosOf(f);
  EXPECT_EQ((std::vector<LONG>{s.x, s.y, s.cx, s.cy}), (std::vector<LONG>{30, 40, 320, 240}));
  EXPECT_FALSE(WinQueryWindowULong(f, QWL_STYLE) & (WS_MAXIMIZED | WS_MINIMIZED));
  RECTL c = RectOf(WinWindowFromID(f, FID_CLIENT));
  EXPECT_EQ(c.xRight, 320 - b);  // formatted for the restored size

  // Minimised again it goes back to its icon place.
  SWP iconAt{};
  WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_MINIMIZE);
  iconAt = PosOf(f);
  WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_RESTORE);
  WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_MINIMIZE);
  EXPECT_EQ(PosOf(f).x, iconAt.x);
  EXPECT_EQ(PosOf(f).y, iconAt.y);
  WinDestroyWindow(f);
}

TEST_F(FrameTest, PlaceGivenWithMaximiseIsTheRestorePosition) {
  Rec& client = NewRec("client");
  HWND f = MakeFrame(kFlags, client, 0, 0, 100, 100);
  WinSetWindowPos(f, 0, 10, 10, 600, 400, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_MAXIMIZE);
  EXPECT_TRUE(WinQueryWindowULong(f, QWL_STYLE) & WS_MAXIMIZED);
  SWP r = Restore(f);
  EXPECT_EQ((std::vector<LONG>{r.x, r.y, r.cx, r.cy}), (std::vector<LONG>{10, 10, 600, 400}));
  WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_RESTORE);
  SWP s = PosOf(f);
  EXPECT_EQ((std::vector<LONG>{s.x, s.y, s.cx, s.cy}), (std::vector<LONG>{10, 10, 600, 400}));
  WinDestroyWindow(f);
}

TEST_F(FrameTest, SystemCommandsAndTheirMenuStates) {
  Rec& client = NewRec("client");
  client.watch = {WM_CLOSE, WM_SYSCOMMAND};
  HWND f = MakeFrame(kFlags, client, 30, 40, 320, 240);
  Show(f);
  HWND sys = WinWindowFromID(f, FID_SYSMENU);
  ASSERT_NE(sys, 0u);
  MENUITEM mi{};
  ASSERT_TRUE(WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), &mi));
  ASSERT_NE(mi.hwndSubMenu, 0u);
  // The standard items, in the platform's order.
  std::vector<USHORT> ids;
  for (SHORT i = 0; i < SHORT(SHORT1FROMMR(WinSendMsg(mi.hwndSubMenu, MM_QUERYITEMCOUNT, nullptr, nullptr))); ++i) {
    const USHORT id = SHORT1FROMMR(WinSendMsg(mi.hwndSubMenu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), nullptr));
    MENUITEM item{};
    WinSendMsg(mi.hwndSubMenu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), &item);
    ids.push_back(item.afStyle & MIS_SEPARATOR ? 0 : id);  // 0 for a separator
  }
  EXPECT_EQ(ids, (std::vector<USHORT>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE, 0,
                                      SC_TASKMANAGER}));
  WinSendMsg(f, WM_INITMENU, MPFROMSHORT(SC_SYSMENU), MPFROMHWND(mi.hwndSubMenu));
  EXPECT_FALSE(WinIsMenuItemEnabled(sys, SC_RESTORE));
  EXPECT_TRUE(WinIsMenuItemEnabled(sys, SC_MAXIMIZE));

  WinSendMsg(f, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  EXPECT_TRUE(WinQueryWindowULong(f, QWL_STYLE) & WS_MAXIMIZED);
  WinSendMsg(f, WM_INITMENU, MPFROMSHORT(SC_SYSMENU), MPFROMHWND(mi.hwndSubMenu));
  EXPECT_TRUE(WinIsMenuItemEnabled(sys, SC_RESTORE));
  EXPECT_FALSE(WinIsMenuItemEnabled(sys, SC_MAXIMIZE));
  EXPECT_FALSE(WinIsMenuItemEnabled(sys, SC_SIZE));
  WinSendMsg(f, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  EXPECT_EQ(PosOf(f).cx, 320);

  // Close asks the client.
  Take();
  WinSendMsg(f, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  QMSG q;
  ASSERT_TRUE(WinPeekMsg(hab, &q, 0, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  EXPECT_EQ(q.hwnd, WinWindowFromID(f, FID_CLIENT));
  WinDispatchMsg(hab, &q);
  EXPECT_EQ(Take(), (Log{"client:CLOSE"}));
  // The client's default answer posts WM_QUIT.
  EXPECT_TRUE(WinPeekMsg(hab, &q, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
  WinDestroyWindow(f);
}

// A frame subclass that asks for a minimum size and, when sizing, a grid.
PFNWP g_prev = nullptr;
MRESULT EXPENTRY MinSize(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_QUERYTRACKINFO) {
    MRESULT r = g_prev(h, msg, mp1, mp2);
    auto* ti = static_cast<PTRACKINFO>(mp2);
    ti->ptlMinTrackSize = POINTL{150, 120};
    if ((SHORT1FROMMP(mp1) & TF_MOVE) != TF_MOVE) {
      ti->cxGrid = ti->cyGrid = 10;
      ti->fs |= TF_GRID;
    }
    return r;
  }
  return g_prev(h, msg, mp1, mp2);
}

TEST_F(FrameTest, MouseSizingHonoursTheMinimumAndTheGrid) {
  Rec& client = NewRec("client");
  HWND f = MakeFrame(kFlags, client, 100, 100, 300, 200);
  Show(f);
  g_prev = WinSubclassWindow(f, MinSize);
  pm::test::RunUntilIdle();
  // Drag the right border far to the left: the frame stops at its minimum width.
  POINTL edge = ScreenPoint(f, 299, 100);
  pm::test::MouseMove(edge.x, edge.y);
  pm::test::MouseDown(1);
  pm::test::MouseMove(edge.x - 250, edge.y);
  pm::test::MouseUp(1);
  pm::test::RunUntilIdle();
  SWP s = PosOf(f);
  EXPECT_EQ(s.x, 100);
  EXPECT_EQ(s.cx, 150);
  EXPECT_EQ(s.cy, 200);

  // The top edge by 37 pixels: on a grid of 10 it moves 30.
  POINTL top = ScreenPoint(f, 75, 199);
  pm::test::MouseMove(top.x, top.y);
  pm::test::MouseDown(1);
  pm::test::MouseMove(top.x, top.y + 37);
  pm::test::MouseUp(1);
  pm::test::RunUntilIdle();
  s = PosOf(f);
  EXPECT_EQ(s.cy, 230);
  EXPECT_EQ(s.y, 100);

  // Dragging the title bar moves the frame.
  POINTL title = ScreenPoint(WinWindowFromID(f, FID_TITLEBAR), 20, 5);
  pm::test::MouseMove(title.x, title.y);
  pm::test::MouseDown(1);
  pm::test::MouseMove(title.x + 25, title.y - 15);
  pm::test::MouseUp(1);
  pm::test::RunUntilIdle();
  s = PosOf(f);
  EXPECT_EQ(s.x, 125);
  EXPECT_EQ(s.y, 85);
  EXPECT_EQ(s.cx, 150);
  WinDestroyWindow(f);
}

TEST_F(FrameTest, KeyboardSizingAndMovingThroughTheSystemCommands) {
  Rec& client = NewRec("client");
  HWND f = MakeFrame(kFlags, client, 100, 100, 300, 200);
  Show(f);
  pm::test::RunUntilIdle();
  // Alt+F8 sizes: the first arrow picks the edge, each arrow moves it by 8, Enter accepts.
  pm::test::KeyDown(VK_ALT);
  pm::test::PressKey(VK_F8);
  pm::test::KeyUp(VK_ALT);
  pm::test::PressKey(VK_RIGHT);
  pm::test::PressKey(VK_RIGHT);
  pm::test::PressKey(VK_ENTER);
  pm::test::RunUntilIdle();
  SWP s = PosOf(f);
  EXPECT_EQ(s.cx, 316);
  EXPECT_EQ(s.x, 100);
  // Alt+F7 moves; Esc leaves the frame where it was.
  pm::test::KeyDown(VK_ALT);
  pm::test::PressKey(VK_F7);
  pm::test::KeyUp(VK_ALT);
  pm::test::PressKey(VK_DOWN);
  pm::test::PressKey(VK_ESC);
  pm::test::RunUntilIdle();
  EXPECT_EQ(PosOf(f).y, 100);
  pm::test::KeyDown(VK_ALT);
  pm::test::PressKey(VK_F7);
  pm::test::KeyUp(VK_ALT);
  pm::test::PressKey(VK_DOWN);
  pm::test::PressKey(VK_LEFT);
  pm::test::PressKey(VK_ENTER);
  pm::test::RunUntilIdle();
  s = PosOf(f);
  EXPECT_EQ(s.y, 92);
  EXPECT_EQ(s.x, 92);
  EXPECT_EQ(s.cx, 316);
  WinDestroyWindow(f);
}

}  // namespace
