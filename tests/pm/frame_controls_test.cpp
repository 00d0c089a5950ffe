// The frame's controls: scroll bars (range, position, thumb, the commands they send to the
// client through the frame), the title bar (activation look, double click), and frames inside a
// client activated as the focus moves among them.
#include <algorithm>
#include <map>

#include "frame_testutil.h"

using namespace frametest;

namespace {

// The client's hook keeps the notices of the vertical bar in got as pairs, command first and
// position second. got is cleared between stages, and RunUntilIdle drains the queue before it is
// read, so a stage sees its own notices alone.
TEST_F(FrameTest, ScrollBarRangeAndCommandsReachTheClient) {
  Rec& client = NewRec("client");
  std::vector<std::pair<USHORT, SHORT>> got;
  client.hook = [&](HWND, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT*) {
    // The position is in the low word of mp2 and the command in the high word; the position is
    // signed, hence the cast.
    if (msg == WM_VSCROLL && SHORT1FROMMP(mp1) == FID_VERTSCROLL) got.emplace_back(SHORT2FROMMP(mp2), SHORT(SHORT1FROMMP(mp2)));
    return false;
  };
  HWND f = MakeFrame(FCF_TITLEBAR | FCF_SIZEBORDER | FCF_VERTSCROLL | FCF_HORZSCROLL, client, 50, 50, 300, 300);
  Show(f);
  HWND vs = WinWindowFromID(f, FID_VERTSCROLL);
  ASSERT_NE(vs, 0u);
  EXPECT_TRUE(WinQueryWindowULong(vs, QWL_STYLE) & SBS_VERT);
  ASSERT_TRUE(WinSendMsg(vs, SBM_SETSCROLLBAR, MPFROMSHORT(500), MPFROM2SHORT(0, 100)));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(vs, SBM_QUERYPOS, nullptr, nullptr)), 100);  // clamped into the range
  EXPECT_EQ(LONGFROMMR(WinSendMsg(vs, SBM_QUERYRANGE, nullptr, nullptr)), LONGFROMMR(MRFROM2SHORT(0, 100)));
  // Position 0 puts the thumb at the top, and 50 visible out of 150 makes it about a third of the
  // track. That leaves free track below it for the page click and the drag.
  WinSendMsg(vs, SBM_SETPOS, MPFROMSHORT(0), nullptr);
  WinSendMsg(vs, SBM_SETTHUMBSIZE, MPFROM2SHORT(50, 150), nullptr);
  pm::test::RunUntilIdle();

  RECTL r;
  WinQueryWindowRect(vs, &r);
  // Window coordinates start at the bottom left, so y = 3 is three pixels above the lower edge.
  POINTL down = ScreenPoint(vs, r.xRight / 2, 3);  // the down arrow at the bottom
  pm::test::Click(down.x, down.y);
  pm::test::RunUntilIdle();
  EXPECT_EQ(got, (std::vector<std::pair<USHORT, SHORT>>{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
  got.clear();
  POINTL below = ScreenPoint(vs, r.xRight / 2, r.yTop / 4);  // under the thumb at the top
  pm::test::Click(below.x, below.y);
  pm::test::RunUntilIdle();
  EXPECT_EQ(got.front().first, SB_PAGEDOWN);
  got.clear();
  // Dragging the thumb to the bottom tracks and then positions at the end of the range.
  POINTL thumb = ScreenPoint(vs, r.xRight / 2, r.yTop - r.xRight - 5);
  // The grip point is one bar width plus five pixels below the top edge: past the up arrow, taken
  // to be as high as the bar is wide, and on the thumb while the position is 0.
  pm::test::MouseMove(thumb.x, thumb.y);
  pm::test::MouseDown(1);
  // The frame is only 300 high, so 400 pixels down is past the bar's end and the tracked position
  // has to stop at 100.
  pm::test::MouseMove(thumb.x, thumb.y - 400);
  pm::test::MouseUp(1);
  pm::test::RunUntilIdle();
  // A drag may give several track notices, so the checks count back from the end. The size is
  // asserted first because size() - 3 is unsigned and would wrap for a shorter list.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[got.size() - 3], (std::pair<USHORT, SHORT>{SB_SLIDERTRACK, 100}));
  EXPECT_EQ(got[got.size() - 2], (std::pair<USHORT, SHORT>{SB_SLIDERPOSITION, 100}));
  EXPECT_EQ(got.back().first, SB_ENDSCROLL);
  // An empty range has no thumb and sends no page commands.
  got.clear();
  // The last value, -200, is below the first, 0, which makes the range empty. The click that
  // follows uses the same point that paged down before.
  WinSendMsg(vs, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, SHORT(-200)));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(vs, SBM_QUERYPOS, nullptr, nullptr)), 0);
  pm::test::Click(below.x, below.y);
  pm::test::RunUntilIdle();
  EXPECT_TRUE(got.empty());
  WinDestroyWindow(f);
}

// fb is shown last and so starts active; a click moves activation to fa, and a double click then
// maximises it.
TEST_F(FrameTest, TitleBarShowsActivationAndMaximisesOnDoubleClick) {
  Rec& a = NewRec("a");
  Rec& b = NewRec("b");
  HWND fa = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER, a, 20, 20, 200, 150);
  HWND fb = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER, b, 300, 20, 200, 150);
  Show(fa);
  Show(fb);
  pm::test::RunUntilIdle();
  HWND ta = WinWindowFromID(fa, FID_TITLEBAR), tb = WinWindowFromID(fb, FID_TITLEBAR);
  EXPECT_FALSE(WinSendMsg(ta, TBM_QUERYHILITE, nullptr, nullptr));
  EXPECT_TRUE(WinSendMsg(tb, TBM_QUERYHILITE, nullptr, nullptr));
  EXPECT_TRUE(WinQueryWindowUShort(fb, QWS_FLAGS) & FF_ACTIVE);
  POINTL mid = ScreenPoint(ta, 60, 9);
  // Read while fa is still inactive, as the value to compare with after the click.
  uint32_t inactive = pm::test::ReadPixel(mid.x, mid.y);
  pm::test::Click(mid.x, mid.y);
  pm::test::RunUntilIdle();
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), fa);
  EXPECT_TRUE(WinSendMsg(ta, TBM_QUERYHILITE, nullptr, nullptr));
  EXPECT_FALSE(WinSendMsg(tb, TBM_QUERYHILITE, nullptr, nullptr));
  EXPECT_NE(pm::test::ReadPixel(mid.x, mid.y), inactive);  // drawn in the active colour
  // Ages the single click, so that it does not pair with the first press of the double click at
  // the same point.
  pm::test::AdvanceClock(1000);
  pm::test::DoubleClick(mid.x, mid.y);
  pm::test::RunUntilIdle();
  EXPECT_TRUE(WinQueryWindowULong(fa, QWL_STYLE) & WS_MAXIMIZED);
  WinDestroyWindow(fa);
  WinDestroyWindow(fb);
}

// Frames whose WM_ACTIVATE is logged as "name 1" / "name 0".
std::vector<std::string> g_activations;
// The label of each subclassed frame and the procedure it had before. LogActivate looks here for
// every message, and at() throws for a window without an entry.
std::map<HWND, std::pair<std::string, PFNWP>> g_logged;

MRESULT EXPENTRY LogActivate(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const auto& [name, next] = g_logged.at(h);
  // Logged before the message goes on, so a notice sent from inside the next procedure comes later
  // in the log.
  if (msg == WM_ACTIVATE) g_activations.push_back(name + (SHORT1FROMMP(mp1) ? " 1" : " 0"));
  return next(h, msg, mp1, mp2);
}

TEST_F(FrameTest, FramesInsideAClientAreActivatedAsTheFocusMoves) {
  const ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
  Rec& mc = NewRec("m");
  Rec& ac = NewRec("a");
  Rec& bc = NewRec("b");
  Rec& oc = NewRec("o");
  for (Rec* r : {&mc, &ac, &bc, &oc}) r->watch = {0xFFFF};
  HWND main = MakeFrame(fcf, mc, 20, 20, 400, 300);
  HWND other = MakeFrame(fcf, oc, 440, 20, 150, 150);
  Show(other);
  // main is shown last and is active when the steps begin, which is why the first step expects "A
  // 1" without "M 1".
  Show(main);
  HWND a = MakeFrame(fcf, ac, 10, 10, 150, 120, mc.hwnd, WS_VISIBLE);
  HWND b = MakeFrame(fcf, bc, 200, 10, 150, 120, mc.hwnd, WS_VISIBLE);
  pm::test::RunUntilIdle();
  for (auto [h, name] : {std::pair{main, "M"}, {a, "A"}, {b, "B"}, {other, "O"}})
    g_logged[h] = {name, WinSubclassWindow(h, LogActivate)};
  auto hilited = [](HWND f) { return WinSendMsg(WinWindowFromID(f, FID_TITLEBAR), TBM_QUERYHILITE, nullptr, nullptr) != 0; };
  const POINTL inA = ScreenPoint(ac.hwnd, 40, 40);
  // The steps run in order and each starts from the activation the one before left: "position"
  // expects "A 0" because "set active" made a active. The last step names only main, yet expects
  // "A 1" too, since a was the active inner frame when main lost activation.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> notices;
    std::vector<HWND> active;  // title bars shown active
  };
  const Step steps[] = {
      {"set active", [&] { WinSetActiveWindow(HWND_DESKTOP, a); }, {"A 1"}, {main, a}},
      {"position", [&] { WinSetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE); }, {"A 0", "B 1"}, {main, b}},
      {"click", [&] { pm::test::Click(inA.x, inA.y); }, {"B 0", "A 1"}, {main, a}},
      {"same again", [&] { WinSetActiveWindow(HWND_DESKTOP, a); }, {}, {main, a}},
      {"other window", [&] { WinSetActiveWindow(HWND_DESKTOP, other); }, {"A 0", "M 0", "O 1"}, {other}},
      {"back", [&] { WinSetActiveWindow(HWND_DESKTOP, main); }, {"O 0", "M 1", "A 1"}, {main, a}},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    g_activations.clear();
    st.act();
    pm::test::RunUntilIdle();
    EXPECT_EQ(g_activations, st.notices);
    // All four frames are checked, so a title bar that stays lit by mistake fails the step as well
    // as one that stays dark.
    for (HWND f : {main, a, b, other})
      EXPECT_EQ(hilited(f), std::find(st.active.begin(), st.active.end(), f) != st.active.end()) << g_logged[f].first;
  }
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), main);  // the top-level window holding the document
  EXPECT_TRUE(WinIsChild(WinQueryFocus(HWND_DESKTOP), a));
  WinDestroyWindow(main);
  WinDestroyWindow(other);
  // Cleared only after the windows are gone, because their last messages still pass through
  // LogActivate.
  g_logged.clear();
}

}  // namespace
