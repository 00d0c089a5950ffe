// Frame formatting: the standard controls' places, a subclass that adds two frame controls through
// WM_QUERYFRAMECTLCOUNT / WM_FORMATFRAME (the client gets what is left), and WinCalcFrameRect in
// both directions with and without such a subclass.
#include "frame_testutil.h"

using namespace frametest;

namespace {

// Five of these flags each make a control window. FCF_SIZEBORDER makes none and only takes room at
// the edges.
constexpr ULONG kStdFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_VERTSCROLL | FCF_HORZSCROLL;

// The expected places are worked out from the system metrics for a frame of 400 by 300, so the
// test does not depend on particular border or title bar sizes.
TEST_F(FrameTest, StandardControlsAreLaidOutInsideTheBorder) {
  Rec& client = NewRec("client");
  HWND f = MakeFrame(kStdFlags, client);
  ASSERT_NE(f, 0u);
  const LONG b = Sv(SV_CXSIZEBORDER), t = Sv(SV_CYTITLEBAR), vs = Sv(SV_CXVSCROLL), hs = Sv(SV_CYHSCROLL);
  // The minimise and maximise buttons share one control window, two buttons wide.
  const LONG mm = 2 * Sv(SV_CXMINMAXBUTTON);
  EXPECT_EQ(WinQueryWindowULong(f, QWL_STYLE) & FS_SIZEBORDER, ULONG(FS_SIZEBORDER));
  struct Want {
    USHORT id;
    RECTL r;
  };
  // Rectangles are left, bottom, right, top, with y growing upwards. If b were 4 and t 20, the
  // title bar row would run from 276 to 296. The system menu is a square of side t, and the scroll
  // bars stop short of each other, leaving the bottom right corner free.
  const Want wants[] = {
      {FID_SYSMENU, {b, 300 - b - t, b + t, 300 - b}},
      {FID_MINMAX, {400 - b - mm, 300 - b - t, 400 - b, 300 - b}},
      {FID_TITLEBAR, {b + t, 300 - b - t, 400 - b - mm, 300 - b}},
      {FID_HORZSCROLL, {b, b, 400 - b - vs, b + hs}},
      {FID_VERTSCROLL, {400 - b - vs, b + hs, 400 - b, 300 - b - t}},
      {FID_CLIENT, {b, b + hs, 400 - b - vs, 300 - b - t}},
  };
  for (const Want& w : wants) {
    HWND h = WinWindowFromID(f, w.id);
    ASSERT_NE(h, 0u) << std::hex << w.id;
    RECTL r = RectOf(h);
    EXPECT_TRUE(WinEqualRect(hab, &r, &w.r)) << std::hex << w.id << std::dec << ": " << r.xLeft << "," << r.yBottom << " "
                                             << r.xRight << "," << r.yTop;
  }
  EXPECT_EQ(LONGFROMMR(WinSendMsg(f, WM_QUERYFRAMECTLCOUNT, nullptr, nullptr)), 6u);  // five controls and the client
  // Resizing the frame formats it again.
  WinSetWindowPos(f, 0, 0, 0, 300, 200, SWP_SIZE);
  // Only the right and top edges are checked, as the left and bottom ones do not depend on the
  // frame's size.
  RECTL c = RectOf(WinWindowFromID(f, FID_CLIENT));
  EXPECT_EQ(c.xRight, 300 - b - vs);
  EXPECT_EQ(c.yTop, 200 - b - t);
  WinDestroyWindow(f);
}

// The way the system adds its tool bar and status line: two more controls, split off the client.
PFNWP g_oldFrame = nullptr;
HWND g_bar = 0, g_status = 0;
// The two messages must agree: the count is raised by two because WM_FORMATFRAME writes two
// entries behind the frame's own, at swp[n] and swp[n + 1].
MRESULT EXPENTRY TwoMoreControls(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_QUERYFRAMECTLCOUNT) return MRFROMSHORT(SHORT1FROMMR(g_oldFrame(hwnd, msg, mp1, mp2)) + 2);
  if (msg == WM_FORMATFRAME) {
    // The old procedure runs first, so the client's entry already holds the area left by the
    // standard controls.
    USHORT n = SHORT1FROMMR(g_oldFrame(hwnd, msg, mp1, mp2));
    PSWP swp = static_cast<PSWP>(mp1);
    for (USHORT i = 0; i < n; ++i) {
      if (WinQueryWindowUShort(swp[i].hwnd, QWS_ID) != FID_CLIENT) continue;
      // A reference, so the client's entry is changed in place. Both new entries must be worked
      // out before that: with y 24 and cy 300 the bar gets y 294 and height 30, the status line y
      // 24 and height 20, and the client ends as y 44 and cy 250, its top meeting the bar at 294.
      SWP& c = swp[i];
      // SWP holds cy before cx and y before x.
      swp[n] = SWP{SWP_SIZE | SWP_MOVE, 30, c.cx, c.y + c.cy - 30, c.x, HWND_TOP, g_bar, 0, 0};
      swp[n + 1] = SWP{SWP_SIZE | SWP_MOVE, 20, c.cx, c.y, c.x, HWND_TOP, g_status, 0, 0};
      c.cy -= 50;
      c.y += 20;
      return MRFROMSHORT(n + 2);
    }
    // Without a client there is nothing to split, so the frame's own number of entries is
    // returned.
    return MRFROMSHORT(n);
  }
  return g_oldFrame(hwnd, msg, mp1, mp2);
}

TEST_F(FrameTest, SubclassAddsTwoControlsAndTheClientGetsTheRest) {
  Rec& client = NewRec("client");
  Rec& bar = NewRec("bar");
  Rec& status = NewRec("status");
  HWND f = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER, client);
  ASSERT_NE(f, 0u);
  // Both windows start with no size and get their places only when the frame is formatted.
  g_bar = Make(bar, f, 0, 0, 0, 0, WS_VISIBLE, f, 32816);
  g_status = Make(status, f, 0, 0, 0, 0, WS_VISIBLE, f, 32800);
  // Done after g_bar and g_status are set, since the procedure puts these handles into the entries
  // it adds.
  g_oldFrame = WinSubclassWindow(f, TwoMoreControls);
  CLASSINFO ci;
  ASSERT_TRUE(WinQueryClassInfo(hab, WC_FRAME, &ci));
  EXPECT_EQ(g_oldFrame, ci.pfnWindowProc);  // subclasses chain to the class procedure

  // This resize makes the frame format itself for the first time with the subclass in place.
  WinSetWindowPos(f, 0, 0, 0, 500, 400, SWP_SIZE);
  const LONG b = Sv(SV_CXSIZEBORDER), t = Sv(SV_CYTITLEBAR);
  const RECTL inside{b, b, 500 - b, 400 - b - t};
  RECTL rb = RectOf(g_bar), rs = RectOf(g_status), rc = RectOf(WinWindowFromID(f, FID_CLIENT));
  EXPECT_EQ(rb.yTop, inside.yTop);
  EXPECT_EQ(rb.yBottom, inside.yTop - 30);
  EXPECT_EQ(rb.xRight - rb.xLeft, inside.xRight - inside.xLeft);
  EXPECT_EQ(rs.yBottom, inside.yBottom);
  EXPECT_EQ(rs.yTop, inside.yBottom + 20);
  EXPECT_EQ(rc.yBottom, rs.yTop);
  EXPECT_EQ(rc.yTop, rb.yBottom);
  EXPECT_EQ(rc.xLeft, inside.xLeft);

  // The client hears its new size; the controls follow every later size.
  client.watch = bar.watch = status.watch = {WM_SIZE};
  // Empties the log, so that the next Take shows this resize alone.
  Take();
  WinSetWindowPos(f, 0, 0, 0, 400, 300, SWP_SIZE);
  // The order is that of the entries: the client is among the frame's own, then come the bar and
  // the status line.
  EXPECT_EQ(Take(), (Log{"client:SIZE", "bar:SIZE", "status:SIZE"}));
  EXPECT_EQ(RectOf(g_status).xRight, 400 - b);

  // WinCalcFrameRect takes the added controls into account, both ways.
  RECTL r{10, 20, 410, 320};
  // TRUE turns a frame rectangle into its client rectangle. With b 4 and t 20 the bottom goes from
  // 20 to 44 and the top from 320 to 266.
  ASSERT_TRUE(WinCalcFrameRect(f, &r, TRUE));
  EXPECT_EQ(r.xLeft, 10 + b);
  EXPECT_EQ(r.yBottom, 20 + b + 20);
  EXPECT_EQ(r.yTop, 320 - b - t - 30);
  RECTL back = r;
  // FALSE adds the same margins back, which must give the starting rectangle exactly.
  ASSERT_TRUE(WinCalcFrameRect(f, &back, FALSE));
  EXPECT_EQ(back.xLeft, 10);
  EXPECT_EQ(back.yBottom, 20);
  EXPECT_EQ(back.xRight, 410);
  EXPECT_EQ(back.yTop, 320);
  WinDestroyWindow(f);
}

TEST_F(FrameTest, CalcFrameRectMatchesTheStandardDecorations) {
  struct Case {
    ULONG fcf;
    LONG left, bottom, right, top;  // margins around the client
  };
  const LONG b = Sv(SV_CXSIZEBORDER), d = Sv(SV_CXDLGFRAME), t = Sv(SV_CYTITLEBAR), m = Sv(SV_CYMENU);
  const LONG vs = Sv(SV_CXVSCROLL), hs = Sv(SV_CYHSCROLL);
  const Case cases[] = {
      {FCF_SIZEBORDER, b, b, b, b},
      {FCF_DLGBORDER | FCF_TITLEBAR, d, d, d, d + t},
      {FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_VERTSCROLL | FCF_HORZSCROLL, b, b + hs, b + vs, b + t},
      {FCF_BORDER, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    Rec& client = NewRec("client");
    HWND f = MakeFrame(c.fcf, client);
    ASSERT_NE(f, 0u);
    RECTL r{100, 100, 300, 250};
    // From client to frame first. The result stays in r and is turned back below, so each case is
    // also a round trip.
    ASSERT_TRUE(WinCalcFrameRect(f, &r, FALSE));
    EXPECT_EQ(r.xLeft, 100 - c.left) << std::hex << c.fcf;
    EXPECT_EQ(r.yBottom, 100 - c.bottom) << std::hex << c.fcf;
    EXPECT_EQ(r.xRight, 300 + c.right) << std::hex << c.fcf;
    EXPECT_EQ(r.yTop, 250 + c.top) << std::hex << c.fcf;
    ASSERT_TRUE(WinCalcFrameRect(f, &r, TRUE));
    EXPECT_EQ(r.xLeft, 100);
    EXPECT_EQ(r.yTop, 250);
    WinDestroyWindow(f);
  }
  // A menu bar adds its height.
  Rec& client = NewRec("client");
  HWND f = MakeFrame(FCF_SIZEBORDER, client);
  MenuTpl tpl{{Text(10, "~File"), Text(11, "~Edit")}};
  std::vector<uint8_t> bytes = tpl.Bytes();
  HWND bar = WinCreateMenu(f, bytes.data());
  ASSERT_NE(bar, 0u);
  EXPECT_EQ(WinQueryWindowUShort(bar, QWS_ID), FID_MENU);
  // The menu was made after the frame, so the frame has to be told to take it in before its
  // margins are asked for.
  WinSendMsg(f, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
  RECTL r{0, 0, 200, 100};
  WinCalcFrameRect(f, &r, FALSE);
  // Only the top margin grows, by the menu's height on top of the border.
  EXPECT_EQ(r.yTop, 100 + b + m);
  WinDestroyWindow(f);
}

// One call makes both windows, and the frame creation flags must show up again as frame styles.
TEST_F(FrameTest, StdWindowMakesFrameAndClientWithFlagsAsStyles) {
  ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST | FCF_NOBYTEALIGN;
  HWND client = 0;
  HWND f = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kRecClass, "Std", 0, 0, 7, &client);
  ASSERT_NE(f, 0u);
  ASSERT_NE(client, 0u);
  EXPECT_EQ(WinQueryWindowUShort(client, QWS_ID), FID_CLIENT);
  EXPECT_EQ(WinQueryWindow(client, QW_OWNER), f);
  ULONG style = WinQueryWindowULong(f, QWL_STYLE);
  EXPECT_TRUE(style & FS_SIZEBORDER);
  EXPECT_TRUE(style & FS_TASKLIST);
  EXPECT_TRUE(style & FS_NOBYTEALIGN);
  EXPECT_TRUE(WinIsWindowVisible(f));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), f);
  char text[32];
  WinQueryWindowText(WinWindowFromID(f, FID_TITLEBAR), sizeof text, text);
  EXPECT_STREQ(text, "Std");  // the title bar shows the frame's text, and follows it
  WinSetWindowText(f, "Renamed");
  WinQueryWindowText(WinWindowFromID(f, FID_TITLEBAR), sizeof text, text);
  EXPECT_STREQ(text, "Renamed");
  WinDestroyWindow(f);
  // A client class that does not exist: no frame is left behind.
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "NoSuchClass", "", 0, 0, 7, &client), 0u);
  // client still held the first window's handle before this call, so zero shows that a failed call
  // overwrites it.
  EXPECT_EQ(client, 0u);
}

}  // namespace
