// Device contexts and presentation spaces: memory, window and information contexts, their
// capabilities on the true-colour screen, association, and the cached and screen spaces.
#include "gpi_testutil.h"

using namespace gpitest;

namespace {

// The tests share one 24-bit screen, opened once for the suite. They follow handles through their
// life: a context is opened, a space is associated with it, and the space is destroyed or released
// before the context is closed.
class DcTest : public GpiTest {
 protected:
  static void SetUpTestSuite() { Screen("headless:320x240x24"); }
};

TEST_F(DcTest, TrueColourScreenCapabilities) {
  DEVOPENSTRUC dop{};
  dop.pszDriverName = const_cast<PSZ>("DISPLAY");
  // The count 2 says how many members of the structure are meant, which takes in the driver name,
  // the second one.
  HDC info = DevOpenDC(hab, OD_INFO, "*", 2, reinterpret_cast<PDEVOPENDATA>(&dop), 0);
  ASSERT_NE(info, 0u);
  LONG caps[CAPS_COUNT]{};
  // The query starts at 0 and covers all capabilities, so the array can be indexed by the
  // constants directly.
  ASSERT_TRUE(DevQueryCaps(info, 0, CAPS_COUNT, caps));
  EXPECT_EQ(caps[CAPS_WIDTH], 320);
  EXPECT_EQ(caps[CAPS_HEIGHT], 240);
  // This corresponds to 96 pels per inch: 96 / 0.0254 is about 3779.5, rounded up.
  EXPECT_EQ(caps[CAPS_HORIZONTAL_RESOLUTION], 3780);  // pels per metre
  EXPECT_EQ(caps[CAPS_VERTICAL_RESOLUTION], 3780);
  // The product is tested because planes and bits may be divided in more than one way.
  EXPECT_EQ(caps[CAPS_COLOR_PLANES] * caps[CAPS_COLOR_BITCOUNT], 24);
  EXPECT_EQ(caps[CAPS_COLORS], 16777216);
  EXPECT_EQ(caps[CAPS_ADDITIONAL_GRAPHICS] & CAPS_PALETTE_MANAGER, 0);
  EXPECT_EQ(caps[CAPS_TECHNOLOGY], CAPS_TECH_RASTER_DISPLAY);
  LONG one = 0;
  // A query that starts elsewhere stores its first answer in element 0, so a single variable will
  // do.
  ASSERT_TRUE(DevQueryCaps(info, CAPS_PHYS_COLORS, 1, &one));
  EXPECT_EQ(one, 16777216);
  // A boundary query on the information context is empty.
  SIZEL size{0, 0};
  HPS ps = GpiCreatePS(hab, info, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  ASSERT_NE(ps, 0u);
  // Starting from ones shows that the call really wrote the empty result.
  RECTL r{1, 1, 1, 1};
  EXPECT_TRUE(GpiQueryBoundaryData(ps, &r));
  EXPECT_EQ(r.xRight, 0);
  EXPECT_TRUE(GpiDestroyPS(ps));
  EXPECT_EQ(DevCloseDC(info), DEV_OK);
  // The closed handle must be rejected, not answered with the old values.
  EXPECT_FALSE(DevQueryCaps(info, 0, 1, &one));
  // Printers are not there yet; a bad type is refused.
  dop.pszDriverName = const_cast<PSZ>("PSCRIPT");
  EXPECT_EQ(DevOpenDC(hab, OD_INFO, "*", 2, reinterpret_cast<PDEVOPENDATA>(&dop), 0), 0u);
  EXPECT_EQ(DevOpenDC(hab, 77, "*", 0, nullptr, 0), 0u);
}

TEST_F(DcTest, PresentationSpacesAssociateWithOneContext) {
  HDC mem = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, 0);
  ASSERT_NE(mem, 0u);
  SIZEL size{0, 0};
  HPS a = GpiCreatePS(hab, mem, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(GpiQueryDevice(a), mem);
  // The mask limits the comparison to the units and the type of space.
  EXPECT_EQ(GpiQueryPS(a, &size) & (PU_PELS | GPIT_MICRO), ULONG(PU_PELS | GPIT_MICRO));
  EXPECT_EQ(GpiCreatePS(hab, mem, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC), 0u);  // taken
  HPS b = GpiCreatePS(hab, 0, &size, PU_PELS | GPIT_NORMAL);
  ASSERT_NE(b, 0u);
  // The context still belongs to a. Associating a with 0 frees it, after which the same call for b
  // succeeds.
  EXPECT_FALSE(GpiAssociate(b, mem));
  EXPECT_TRUE(GpiAssociate(a, 0));
  EXPECT_TRUE(GpiAssociate(b, mem));
  EXPECT_EQ(GpiQueryDevice(b), mem);
  // Attributes reset.
  GpiSetColor(b, CLR_RED);
  GpiSetPattern(b, PATSYM_HALFTONE);
  EXPECT_TRUE(GpiResetPS(b, GRES_ATTRS));
  EXPECT_EQ(GpiQueryColor(b), CLR_DEFAULT);
  EXPECT_EQ(GpiQueryPattern(b), PATSYM_DEFAULT);
  // Formats come as pairs of planes and bit count, so eight elements hold four pairs. The screen's
  // own format, 1 and 24, is expected first.
  LONG formats[8]{};
  EXPECT_TRUE(GpiQueryDeviceBitmapFormats(b, 8, formats));
  EXPECT_EQ(formats[0], 1);
  EXPECT_EQ(formats[1], 24);
  EXPECT_TRUE(GpiDestroyPS(a));
  EXPECT_TRUE(GpiDestroyPS(b));
  // A handle that has already been destroyed is refused.
  EXPECT_FALSE(GpiDestroyPS(b));
  EXPECT_EQ(DevCloseDC(mem), DEV_OK);
  // A memory PS without a bitmap draws nothing and fails blits from it.
  MemPS m(hab, 4, 4, 24);
  HDC mem2 = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, 0);
  HPS empty = GpiCreatePS(hab, mem2, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  RECTL r{0, 0, 4, 4};
  // Drawing without a bitmap counts as success with no effect, whereas a blit that needs pels from
  // the space has to fail.
  EXPECT_TRUE(WinFillRect(empty, &r, CLR_RED));
  POINTL pts[] = {{0, 0}, {3, 3}, {0, 0}};
  EXPECT_EQ(GpiBitBlt(m.hps, empty, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
  GpiDestroyPS(empty);
  DevCloseDC(mem2);
}

TEST_F(DcTest, CachedAndScreenSpaces) {
  WinRegisterClass(hab, "DcPlain", WinDefWindowProc, 0, 0);
  HWND w = WinCreateWindow(HWND_DESKTOP, "DcPlain", "", WS_VISIBLE, 20, 20, 50, 40, 0, HWND_TOP, 1, nullptr, nullptr);
  pm::test::RunUntilIdle();
  HPS cached = WinGetPS(w);
  ASSERT_NE(cached, 0u);
  EXPECT_FALSE(GpiDestroyPS(cached));  // released, not destroyed
  GpiSetColor(cached, CLR_BLUE);
  // The box includes both corners, so in a 50 x 40 window at (20, 20) it touches screen pels (20,
  // 20) and (69, 59).
  POINTL a{0, 0}, b{49, 39};
  GpiMove(cached, &a);
  GpiBox(cached, DRO_OUTLINE, &b, 0, 0);
  EXPECT_EQ(pm::test::ReadPixel(20, 20), 0x0000FFu);
  EXPECT_EQ(pm::test::ReadPixel(69, 59), 0x0000FFu);
  EXPECT_TRUE(WinReleasePS(cached));
  // The screen PS draws over every window.
  HPS screen = WinGetScreenPS(HWND_DESKTOP);
  ASSERT_NE(screen, 0u);
  // The upper bounds are exclusive: 2 x 2 pels starting at (30, 30).
  RECTL r{30, 30, 32, 32};
  WinFillRect(screen, &r, CLR_GREEN);
  EXPECT_EQ(pm::test::ReadPixel(30, 30), 0x00FF00u);
  // Capture: the screen into a memory bitmap.
  MemPS m(hab, 4, 4, 24);
  // The capture starts one pel before the green square, so its (1, 1) is screen pel (30, 30) and
  // its (0, 0) an untouched one.
  POINTL pts[] = {{0, 0}, {3, 3}, {29, 29}};
  EXPECT_EQ(GpiBitBlt(m.hps, screen, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  auto px = m.Read();
  EXPECT_EQ(m.At(px, 1, 1), 0x00FF00u);
  EXPECT_EQ(m.At(px, 0, 0), 0xFFFFFFu & uint32_t(pm::test::ReadPixel(29, 29)));
  WinReleasePS(screen);
  // A window DC's PS on a destroyed window draws nothing and does not fail.
  HDC hdc = WinOpenWindowDC(w);
  SIZEL size{0, 0};
  HPS wps = GpiCreatePS(hab, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  WinDestroyWindow(w);
  pm::test::RunUntilIdle();
  // Sampled inside the window's former area after the screen has settled, so any later change
  // could come only from the fill.
  const uint32_t before = pm::test::ReadPixel(25, 25);
  RECTL all{0, 0, 50, 40};
  EXPECT_TRUE(WinFillRect(wps, &all, CLR_RED));
  EXPECT_EQ(pm::test::ReadPixel(25, 25), before);
  GpiDestroyPS(wps);
}

TEST_F(DcTest, CachedSpacesAnswerTheScreensContext) {
  WinRegisterClass(hab, "DcPlain", WinDefWindowProc, 0, 0);
  HWND w = WinCreateWindow(HWND_DESKTOP, "DcPlain", "", WS_VISIBLE, 0, 0, 30, 30, 0, HWND_TOP, 1, nullptr, nullptr);
  pm::test::RunUntilIdle();
  // Gives the paint case an update region to begin with.
  WinInvalidateRect(w, nullptr, FALSE);
  // Each way of getting a space is paired with its own release, since one from WinBeginPaint must
  // be ended by WinEndPaint. Lambdas without captures convert to the plain function pointers.
  struct Case {
    const char* name;
    HPS (*get)(HWND);
    BOOL (*release)(HPS);
  };
  const Case cases[] = {
      {"screen", [](HWND) { return WinGetScreenPS(HWND_DESKTOP); }, WinReleasePS},
      {"window", [](HWND h) { return WinGetPS(h); }, WinReleasePS},
      {"desktop", [](HWND) { return WinGetPS(HWND_DESKTOP); }, WinReleasePS},
      {"paint", [](HWND h) { return WinBeginPaint(h, 0, nullptr); }, WinEndPaint},
  };
  HDC first = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HPS hps = c.get(w);
    ASSERT_NE(hps, 0u);
    const HDC hdc = GpiQueryDevice(hps);
    ASSERT_NE(hdc, 0u);
    ASSERT_NE(hdc, HDC_ERROR);
    // The first case sets the context that the others must match.
    if (!first) first = hdc;
    EXPECT_EQ(hdc, first);  // one context for the screen
    LONG caps[2] = {};
    ASSERT_TRUE(DevQueryCaps(hdc, CAPS_VERTICAL_RESOLUTION, 2, caps));
    EXPECT_EQ(caps[0], 3780);
    EXPECT_EQ(caps[1], 3780);
    LONG size[2] = {};
    // Height is expected in the first element and width in the second. As they differ, an
    // exchanged pair would be noticed, which the two equal resolutions cannot show.
    ASSERT_TRUE(DevQueryCaps(hdc, CAPS_HEIGHT, 2, size));
    EXPECT_EQ(size[0], 240);
    EXPECT_EQ(size[1], 320);
    EXPECT_TRUE(c.release(hps));
  }
  // A bitmap still goes only into a memory space.
  HPS hps = WinGetPS(w);
  // Even the null bitmap is refused here, so the error depends on the kind of space and not on the
  // handle.
  EXPECT_EQ(GpiSetBitmap(hps, 0), HBM_ERROR);
  WinReleasePS(hps);
  WinDestroyWindow(w);
}

TEST_F(DcTest, PalettesWithoutAPaletteManager) {
  MemPS m(hab, 4, 4, 24);
  ULONG entries[] = {0x102030, 0x405060, 0x708090};
  HPAL pal = GpiCreatePalette(hab, LCOL_PURECOLOR, LCOLF_CONSECRGB, 3, entries);
  ASSERT_NE(pal, 0u);
  // Selecting returns the palette that was selected before, and there was none.
  EXPECT_EQ(GpiSelectPalette(m.hps, pal), 0u);
  EXPECT_EQ(GpiQueryPalette(m.hps), pal);
  // Colour indexes name palette entries.
  EXPECT_TRUE(GpiSetColor(m.hps, 2));
  EXPECT_FALSE(GpiSetColor(m.hps, 3));
  POINTL p{1, 1};
  GpiSetPel(m.hps, &p);
  EXPECT_EQ(m.At(m.Read(), 1, 1), 0x708090u);
  // The odd starting value shows that the call stores 0.
  ULONG changed = 99;
  EXPECT_EQ(WinRealizePalette(HWND_DESKTOP, m.hps, &changed), 0);
  EXPECT_EQ(changed, 0u);
  // Replaces one entry, number 0, with the third colour; the result is the number of entries
  // changed.
  EXPECT_EQ(GpiAnimatePalette(pal, LCOLF_CONSECRGB, 0, 1, entries + 2), 1);
  ULONG got[3]{};
  // With no room for entries the call returns the palette's size.
  EXPECT_EQ(GpiQueryPaletteInfo(pal, 0, 0, 0, 0, nullptr), 3);
  EXPECT_EQ(GpiQueryPaletteInfo(pal, 0, 0, 0, 3, got), 3);
  EXPECT_EQ(got[0], 0x708090u);
  EXPECT_FALSE(GpiDeletePalette(pal));  // selected
  // Deselecting returns the palette, and from then on it can be deleted.
  EXPECT_EQ(GpiSelectPalette(m.hps, 0), pal);
  EXPECT_TRUE(GpiDeletePalette(pal));
  EXPECT_EQ(GpiCreatePalette(hab, 0, LCOLF_RGB, 3, entries), 0u);
}

}  // namespace
