// Pointers and icons from resources and the system's own: images, hot spots, the info bitmaps,
// drawing, and the shapes of the system pointers.
#include <map>

#include "pm/pmdos.h"

#include "frame_testutil.h"
#include "gpi_testutil.h"

using namespace frametest;
using gpitest::MemPS;

namespace {

constexpr ULONG kQuadrant = 5;  // 16 x 16: lower left red, the rest blue, the right column clear
constexpr ULONG kGreenYellow = 6;  // bitmap 8 x 4: left half green, right half yellow
constexpr ULONG kInvert = 7;  // 8 x 8: top left inverts, top right black, bottom left clear, bottom right white
constexpr ULONG kPictureMenu = 20, kPictureDialog = 30;

class PointerTest : public FrameTest {};

TEST_F(PointerTest, LoadedPointerKeepsItsImageAndHotSpot) {
  HPOINTER p = WinLoadPointer(HWND_DESKTOP, 0, kQuadrant);
  ASSERT_NE(p, 0u);
  MemPS m(hab, 20, 20, 24);
  m.Clear(CLR_GREEN);
  ASSERT_TRUE(WinDrawPointer(m.hps, 2, 2, p, DP_NORMAL));
  auto px = m.Read();
  const struct {
    LONG x, y;
    uint32_t rgb;
  } pels[] = {{2, 2, 0xFF0000}, {9, 9, 0xFF0000}, {10, 2, 0x0000FF}, {2, 17, 0x0000FF}, {16, 9, 0x0000FF},
              {17, 9, 0x00FF00}, {1, 1, 0x00FF00}, {18, 18, 0x00FF00}};
  for (const auto& e : pels) EXPECT_EQ(m.At(px, e.x, e.y), e.rgb) << e.x << "," << e.y;

  POINTERINFO pi{};
  ASSERT_TRUE(WinQueryPointerInfo(p, &pi));
  EXPECT_EQ(pi.fPointer, ULONG(TRUE));
  EXPECT_EQ(pi.xHotspot, 3);
  EXPECT_EQ(pi.yHotspot, 12);
  // The colour bitmap holds the image; the mask is the AND half (1 where clear) over the XOR half.
  POINTERINFO again{};
  WinQueryPointerInfo(p, &again);
  EXPECT_EQ(again.hbmColor, pi.hbmColor);  // the pointer's own, not a copy per query
  MemPS c(hab, 16, 32, 24);
  c.Clear(CLR_GREEN);
  POINTL at{0, 0};
  ASSERT_TRUE(WinDrawBitmap(c.hps, pi.hbmColor, nullptr, &at, 0, 0, DBM_NORMAL));
  ASSERT_TRUE(WinDrawBitmap(c.hps, pi.hbmPointer, nullptr, &at, CLR_WHITE, CLR_BLACK, DBM_NORMAL));
  px = c.Read();
  EXPECT_EQ(c.At(px, 15, 20), 0xFFFFFFu);  // AND half, clear column
  EXPECT_EQ(c.At(px, 3, 20), 0x000000u);   // AND half, opaque
  EXPECT_EQ(c.At(px, 15, 3), 0x000000u);   // XOR half
  BITMAPINFOHEADER2 h{};
  h.cbFix = sizeof h;
  GpiQueryBitmapInfoHeader(pi.hbmPointer, &h);
  EXPECT_EQ(h.cx, 16u);
  EXPECT_EQ(h.cy, 32u);
  EXPECT_EQ(h.cBitCount, 1);

  EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, p));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), p);
  EXPECT_TRUE(WinDestroyPointer(p));
  EXPECT_FALSE(WinQueryPointerInfo(p, &pi));
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), ULONG(PMERR_INVALID_HPTR));
  EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, 0, 999), 0u);
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), ULONG(PMERR_RESOURCE_NOT_FOUND));
}

TEST_F(PointerTest, SystemPointersHaveShapesAndHotSpotsOfTheirOwn) {
  const struct {
    LONG id;
    LONG hx, hy;
  } table[] = {{SPTR_ARROW, 0, 31},     {SPTR_TEXT, 15, 15},       {SPTR_WAIT, 15, 16},     {SPTR_MOVE, 15, 16},
               {SPTR_SIZENWSE, 15, 16}, {SPTR_SIZENESW, 15, 16},   {SPTR_SIZEWE, 15, 16},   {SPTR_SIZENS, 15, 16},
               {SPTR_ILLEGAL, 15, 16},  {SPTR_APPICON, 15, 16},    {SPTR_ICONINFORMATION, 15, 16},
               {SPTR_ICONQUESTION, 15, 16}, {SPTR_ICONERROR, 15, 16}, {SPTR_ICONWARNING, 15, 16},
               {SPTR_FILE, 15, 16},     {SPTR_FOLDER, 15, 16},     {SPTR_MULTFILE, 15, 16}, {SPTR_PROGRAM, 15, 16}};
  std::map<std::vector<uint32_t>, LONG> seen;
  for (const auto& t : table) {
    HPOINTER p = WinQuerySysPointer(HWND_DESKTOP, t.id, FALSE);
    ASSERT_NE(p, 0u) << t.id;
    POINTERINFO pi{};
    ASSERT_TRUE(WinQueryPointerInfo(p, &pi));
    EXPECT_EQ(pi.xHotspot, t.hx) << t.id;
    EXPECT_EQ(pi.yHotspot, t.hy) << t.id;
    MemPS m(hab, 32, 32, 24);
    m.Clear(CLR_RED);
    ASSERT_TRUE(WinDrawPointer(m.hps, 0, 0, p, DP_NORMAL));
    auto px = m.Read();
    // Legible: dark and light pels both, and background left around the shape.
    size_t dark = 0, clear = 0;
    for (uint32_t v : px) dark += v == 0, clear += v == 0xFF0000;
    EXPECT_GT(dark, 8u) << t.id;
    EXPECT_GT(clear, 32u) << t.id;
    auto [it, fresh] = seen.emplace(px, t.id);
    EXPECT_TRUE(fresh) << t.id << " looks like " << it->second;
    EXPECT_FALSE(WinDestroyPointer(p));  // the system's, not the program's
  }
  // Minimised drawing halves the pointer.
  MemPS m(hab, 32, 32, 24);
  m.Clear(CLR_RED);
  WinDrawPointer(m.hps, 0, 0, WinQuerySysPointer(HWND_DESKTOP, SPTR_ICONERROR, FALSE), DP_MINI);
  auto px = m.Read();
  EXPECT_NE(m.At(px, 8, 8), 0xFF0000u);
  EXPECT_EQ(m.At(px, 24, 24), 0xFF0000u);
}

// The quarters of kInvert, from its bottom left, and what each makes of a pel of colour bg.
struct Quarter {
  LONG x, y;
  uint32_t (*over)(uint32_t bg);
};
constexpr Quarter kQuarters[] = {{1, 6, [](uint32_t bg) { return bg ^ 0xFFFFFFu; }},
                                 {6, 6, [](uint32_t) { return 0x000000u; }},
                                 {1, 1, [](uint32_t bg) { return bg; }},
                                 {6, 1, [](uint32_t) { return 0xFFFFFFu; }}};

TEST_F(PointerTest, InvertingPelsInvertWhatLiesUnderThem) {
  HPOINTER p = WinLoadPointer(HWND_DESKTOP, 0, kInvert);
  ASSERT_NE(p, 0u);
  for (LONG clr : {CLR_RED, CLR_WHITE, CLR_BLACK}) {
    MemPS m(hab, 12, 12, 24);
    m.Clear(clr);
    const uint32_t bg = m.At(m.Read(), 0, 0);
    ASSERT_TRUE(WinDrawPointer(m.hps, 2, 2, p, DP_NORMAL));
    auto px = m.Read();
    for (const Quarter& q : kQuarters) EXPECT_EQ(m.At(px, 2 + q.x, 2 + q.y), q.over(bg)) << clr << " " << q.x << "," << q.y;
  }

  // The info bitmaps: the XOR half has the inverting pels, the AND half every clear one.
  POINTERINFO pi{};
  ASSERT_TRUE(WinQueryPointerInfo(p, &pi));
  EXPECT_EQ(pi.yHotspot, 7);
  MemPS mask(hab, 8, 16, 24);
  mask.Clear(CLR_GREEN);
  POINTL at{0, 0};
  ASSERT_TRUE(WinDrawBitmap(mask.hps, pi.hbmPointer, nullptr, &at, CLR_WHITE, CLR_BLACK, DBM_NORMAL));
  auto bits = mask.Read();
  const struct {
    LONG x, y;
    uint32_t rgb;
  } maskPels[] = {{1, 6, 0xFFFFFF}, {6, 6, 0}, {1, 1, 0}, {6, 1, 0},           // XOR
                  {1, 14, 0xFFFFFF}, {6, 14, 0}, {1, 9, 0xFFFFFF}, {6, 9, 0}};  // AND
  for (const auto& e : maskPels) EXPECT_EQ(mask.At(bits, e.x, e.y), e.rgb) << e.x << "," << e.y;

  // On the screen, at the pointer's place, as a person sees it.
  ASSERT_TRUE(WinSetPointer(HWND_DESKTOP, p));
  pm::test::MouseMove(100, 100);  // the hot spot: the pointer's top left pel
  const LONG w = pm::test::ScreenWidth(), h = pm::test::ScreenHeight();
  auto screen = pm::test::ReadScreen(), shown = pm::test::ReadShownScreen();
  const auto at2 = [&](const std::vector<uint32_t>& v, LONG x, LONG y) { return v[size_t(h - 1 - y) * size_t(w) + size_t(x)]; };
  for (const Quarter& q : kQuarters) {
    const LONG x = 100 + q.x, y = 93 + q.y;
    EXPECT_EQ(at2(shown, x, y), q.over(at2(screen, x, y))) << q.x << "," << q.y;
  }
  EXPECT_EQ(at2(shown, 99, 99), at2(screen, 99, 99));
  EXPECT_EQ(at2(shown, 108, 99), at2(screen, 108, 99));
  WinShowPointer(HWND_DESKTOP, FALSE);
  EXPECT_EQ(pm::test::ReadShownScreen(), pm::test::ReadScreen());
  WinShowPointer(HWND_DESKTOP, TRUE);
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  EXPECT_TRUE(WinDestroyPointer(p));
}

TEST_F(PointerTest, ShowPointerCountsAndTellsTheScreen) {
  HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
  ASSERT_TRUE(WinSetPointer(HWND_DESKTOP, wait));
  bool shown = false;
  EXPECT_EQ(pm::test::ScreenPointer(&shown), wait);
  EXPECT_TRUE(shown);
  // Each hide needs its show; extra shows do not bank.
  const struct {
    BOOL show;
    bool shown;
    LONG level;
  } steps[] = {{FALSE, false, 1}, {FALSE, false, 2}, {TRUE, false, 1}, {TRUE, true, 0},
               {TRUE, true, 0},   {FALSE, false, 1}, {TRUE, true, 0}};
  for (const auto& st : steps) {
    EXPECT_TRUE(WinShowPointer(HWND_DESKTOP, st.show));
    pm::test::ScreenPointer(&shown);
    EXPECT_EQ(shown, st.shown);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_POINTERLEVEL), st.level);
  }
  WinShowPointer(HWND_DESKTOP, FALSE);
  HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  WinSetPointer(HWND_DESKTOP, arrow);  // a new shape while hidden stays hidden
  EXPECT_EQ(pm::test::ScreenPointer(&shown), arrow);
  EXPECT_FALSE(shown);
  WinShowPointer(HWND_DESKTOP, TRUE);
}

TEST_F(PointerTest, FrameIconFromItsResourcesGoesWithTheFrame) {
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_ICON, 0, USHORT(kQuadrant)};
  HWND f = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Icon", 0, 10, 10, 200, 100, 0, HWND_TOP, 1, &fcd, nullptr);
  ASSERT_NE(f, 0u);
  HPOINTER icon = HPOINTER(LONGFROMMR(WinSendMsg(f, WM_QUERYICON, nullptr, nullptr)));
  POINTERINFO pi{};
  ASSERT_TRUE(WinQueryPointerInfo(icon, &pi));
  EXPECT_EQ(pi.xHotspot, 3);
  // An icon set by the program is the program's: it outlives the frame, the loaded one does not.
  HPOINTER mine = WinLoadPointer(HWND_DESKTOP, 0, kQuadrant);
  EXPECT_TRUE(WinSendMsg(f, WM_SETICON, MPFROMLONG(mine), nullptr));
  EXPECT_EQ(HPOINTER(LONGFROMMR(WinSendMsg(f, WM_QUERYICON, nullptr, nullptr))), mine);
  WinDestroyWindow(f);
  EXPECT_FALSE(WinQueryPointerInfo(icon, &pi));
  EXPECT_TRUE(WinQueryPointerInfo(mine, &pi));
  WinDestroyPointer(mine);
}

TEST_F(PointerTest, MinimisedFramesShowTheirIconAndTitle) {
  Rec& client = NewRec("client"), &otherClient = NewRec("other");
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_ICON, 0, USHORT(kQuadrant)};
  HWND f = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Doc", 0, 100, 100, 300, 200, 0, HWND_TOP, 1, &fcd, nullptr);
  ASSERT_NE(f, 0u);
  client.log = &log;
  WinCreateWindow(f, kRecClass, "", WS_VISIBLE, 0, 0, 0, 0, f, HWND_BOTTOM, FID_CLIENT, &client, nullptr);
  HWND other = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX, otherClient, 300, 250, 200, 150);
  Show(other);
  Show(f);
  ASSERT_TRUE(WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_MINIMIZE));
  pm::test::RunUntilIdle();
  const SWP s = PosOf(f);
  const LONG cxIcon = Sv(SV_CXICON), cyIcon = Sv(SV_CYICON);
  ASSERT_GE(s.cx, cxIcon);
  ASSERT_GT(s.cy, cyIcon + 8);  // a line for the title under the icon
  // The icon from the resources, at the top of the frame (the 16 x 16 picture at its box's corner).
  const LONG ix = (s.cx - cxIcon) / 2, iy = s.cy - cyIcon - 3;
  EXPECT_EQ(CountPels(f, RECTL{ix + 2, iy + 2, ix + 3, iy + 3}, 0xFF0000u), 1);
  EXPECT_EQ(CountPels(f, RECTL{ix + 12, iy + 12, ix + 13, iy + 13}, 0x0000FFu), 1);
  // The title under it, in the title bar's colours of the activation.
  const RECTL band{0, 0, s.cx, iy - 3};
  const uint32_t active = SysRgb(SYSCLR_ACTIVETITLE), inactive = SysRgb(SYSCLR_INACTIVETITLE);
  ASSERT_NE(active, inactive);
  WinSetActiveWindow(HWND_DESKTOP, other);
  EXPECT_EQ(CountPels(f, band, active), 0);
  const int inactivePels = CountPels(f, band, inactive);
  EXPECT_GT(inactivePels, 20);
  WinSetActiveWindow(HWND_DESKTOP, f);
  EXPECT_GT(CountPels(f, band, active), 20);
  // A longer title widens its band up to the frame, cut to fit.
  WinSetActiveWindow(HWND_DESKTOP, other);
  WinSetWindowText(f, "A title far too long for the icon");
  const int longPels = CountPels(f, band, inactive);
  EXPECT_GT(longPels, inactivePels);
  EXPECT_EQ(CountPels(f, RECTL{0, 0, 1, band.yTop}, inactive), 0);  // a margin is left
  // A frame without an icon of its own shows the application icon.
  WinSetWindowPos(other, 0, 0, 0, 0, 0, SWP_MINIMIZE);
  const SWP o = PosOf(other);
  EXPECT_GT(CountPels(other, RECTL{0, o.cy - cyIcon - 3, o.cx, o.cy}, 0x000080u), 20);
  WinDestroyWindow(f);
  WinDestroyWindow(other);
}

TEST_F(PointerTest, BitmapItemsOfMenuTemplatesShowTheirBitmap) {
  Rec& client = NewRec("client");
  HWND f = MakeFrame(FCF_TITLEBAR, client, 40, 40, 300, 200);
  HWND bar = WinLoadMenu(f, 0, kPictureMenu);
  ASSERT_NE(bar, 0u);
  WinSendMsg(f, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
  Show(f);
  pm::test::RunUntilIdle();
  MENUITEM mi{};
  ASSERT_TRUE(WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(201, FALSE), &mi));
  ASSERT_NE(mi.hItem, 0u);
  BITMAPINFOHEADER2 h{};
  h.cbFix = sizeof h;
  ASSERT_TRUE(GpiQueryBitmapInfoHeader(HBITMAP(mi.hItem), &h));
  EXPECT_EQ(h.cx, 8u);
  EXPECT_EQ(h.cy, 4u);
  RECTL r{};
  WinSendMsg(bar, MM_QUERYITEMRECT, MPFROM2SHORT(201, FALSE), &r);
  const LONG y = (r.yBottom + r.yTop) / 2;
  POINTL green = ScreenPoint(bar, r.xLeft + 3, y), yellow = ScreenPoint(bar, r.xLeft + 8, y);
  EXPECT_EQ(pm::test::ReadPixel(green.x, green.y), 0x00FF00u);
  EXPECT_EQ(pm::test::ReadPixel(yellow.x, yellow.y), 0xFFFF00u);
  // The text item stays a text item; the bitmap goes with the menu.
  const HBITMAP hbm = HBITMAP(mi.hItem);
  ASSERT_TRUE(WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(202, FALSE), &mi));
  EXPECT_EQ(mi.hItem, 0u);
  WinDestroyWindow(f);
  EXPECT_FALSE(GpiQueryBitmapInfoHeader(hbm, &h));
}

TEST_F(PointerTest, PictureStaticsOfDialogTemplatesShowTheirResource) {
  struct Pel {
    USHORT item;
    LONG x, y;
    uint32_t rgb;
  };
  // The dialog of module mod, with the given pels of its statics checked.
  auto show = [&](HMODULE mod, std::initializer_list<Pel> pels) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, nullptr, mod, kPictureDialog, nullptr);
    EXPECT_NE(dlg, 0u);
    pm::test::RunUntilIdle();
    for (const Pel& e : pels) {
      POINTL p = ScreenPoint(WinWindowFromID(dlg, e.item), e.x, e.y);
      EXPECT_EQ(pm::test::ReadPixel(p.x, p.y), e.rgb) << e.item << ": " << e.x << "," << e.y;
    }
    return dlg;
  };
  HWND dlg = show(0, {{11, 2, 2, 0xFF0000}, {11, 12, 12, 0x0000FF}, {12, 1, 1, 0x00FF00}, {12, 6, 2, 0xFFFF00}});
  HWND icon = WinWindowFromID(dlg, 11), bitmap = WinWindowFromID(dlg, 12);
  const HPOINTER hptr = HPOINTER(uintptr_t(WinSendMsg(icon, SM_QUERYHANDLE, nullptr, nullptr)));
  const HBITMAP hbm = HBITMAP(uintptr_t(WinSendMsg(bitmap, SM_QUERYHANDLE, nullptr, nullptr)));
  ASSERT_NE(hptr, 0u);
  ASSERT_NE(hbm, 0u);
  // The icon static of the template has no size of its own: it takes the icon's.
  EXPECT_EQ(PosOf(icon).cx, Sv(SV_CXICON));
  EXPECT_EQ(PosOf(icon).cy, Sv(SV_CYICON));
  WinDestroyWindow(dlg);
  POINTERINFO pi{};
  EXPECT_FALSE(WinQueryPointerInfo(hptr, &pi));  // what the statics loaded goes with them
  BITMAPINFOHEADER2 h{};
  h.cbFix = sizeof h;
  EXPECT_FALSE(GpiQueryBitmapInfoHeader(hbm, &h));

  // A template from a module takes the pictures of that module, not the program's.
  HMODULE mod = 0;
  ASSERT_EQ(DosLoadModule(nullptr, 0, POINTER_MODULE, &mod), 0u);
  dlg = show(mod, {{11, 1, 1, 0x00FF00}, {11, 6, 2, 0xFFFF00}, {12, 2, 2, 0xFF0000}, {12, 12, 12, 0x0000FF}});
  WinDestroyWindow(dlg);
  DosFreeModule(mod);
}

}  // namespace
