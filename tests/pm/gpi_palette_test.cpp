// The palette manager on the 8-bit screen: capabilities, realisation and its count of changed
// entries, WM_REALIZEPALETTE, drawing through a realised palette, and animation recolouring
// the screen without a repaint.
#include <algorithm>

#include "gpi_testutil.h"

using namespace gpitest;

namespace {

int realizeMsgs = 0, paints = 0;

MRESULT EXPENTRY Counting(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_REALIZEPALETTE) ++realizeMsgs;
  if (msg == WM_PAINT) ++paints;
  return WinDefWindowProc(h, msg, mp1, mp2);
}

class PaletteTest : public GpiTest {
 protected:
  static void SetUpTestSuite() { Screen("headless:120x80x8"); }
  void SetUp() override {
    GpiTest::SetUp();
    WinRegisterClass(hab, "PalCount", Counting, 0, 0);
    hwnd = WinCreateWindow(HWND_DESKTOP, "PalCount", "", WS_VISIBLE, 10, 10, 40, 20, 0, HWND_TOP, 1, nullptr, nullptr);
    other = WinCreateWindow(HWND_DESKTOP, "PalCount", "", WS_VISIBLE, 60, 10, 40, 20, 0, HWND_TOP, 2, nullptr, nullptr);
    WinSetFocus(HWND_DESKTOP, hwnd);
    pm::test::RunUntilIdle();
    SIZEL size{0, 0};
    hps = GpiCreatePS(hab, WinOpenWindowDC(hwnd), &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    // Twenty reserved colours that the system palette does not hold.
    for (ULONG i = 0; i < 20; ++i) entries[i] = (ULONG(PC_RESERVED) << 24) | (0x030507 + i * 0x010101);
    pal = GpiCreatePalette(hab, LCOL_PURECOLOR, LCOLF_CONSECRGB, 20, entries);
  }
  void TearDown() override {
    GpiSelectPalette(hps, 0);
    GpiDeletePalette(pal);
    GpiDestroyPS(hps);
    WinDestroyWindow(other);
    WinDestroyWindow(hwnd);
    GpiTest::TearDown();
  }
  HWND hwnd = 0, other = 0;
  HPS hps = 0;
  HPAL pal = 0;
  ULONG entries[20]{};
};

TEST_F(PaletteTest, ScreenReportsThePaletteManager) {
  LONG caps[CAPS_COUNT]{};
  ASSERT_TRUE(DevQueryCaps(GpiQueryDevice(hps), 0, CAPS_COUNT, caps));
  EXPECT_EQ(caps[CAPS_ADDITIONAL_GRAPHICS] & CAPS_PALETTE_MANAGER, CAPS_PALETTE_MANAGER);
  EXPECT_EQ(caps[CAPS_COLOR_BITCOUNT], 8);
  EXPECT_EQ(caps[CAPS_COLORS], 256);
  // XOR with white inverts: white is the all-ones pel.
  RECTL r{0, 0, 4, 4};
  WinFillRect(hps, &r, CLR_BLACK);
  GpiSetMix(hps, FM_XOR);
  GpiSetColor(hps, CLR_WHITE);
  POINTL a{0, 0}, b{3, 3};
  GpiMove(hps, &a);
  GpiBox(hps, DRO_FILL, &b, 0, 0);
  EXPECT_EQ(pm::test::ReadPixel(11, 11), 0xFFFFFFu);
  GpiBox(hps, DRO_FILL, &b, 0, 0);
  EXPECT_EQ(pm::test::ReadPixel(11, 11), 0x000000u);
}

TEST_F(PaletteTest, RealisingCountsChangedEntriesAndTellsTheWindows) {
  ASSERT_EQ(GpiSelectPalette(hps, pal), 0u);
  realizeMsgs = 0;
  ULONG changed = 0;
  EXPECT_EQ(WinRealizePalette(hwnd, hps, &changed), 20);
  EXPECT_EQ(changed, 20u);
  pm::test::RunUntilIdle();
  EXPECT_GE(realizeMsgs, 2);  // both top-level windows hear of it
  realizeMsgs = 0;
  EXPECT_EQ(WinRealizePalette(hwnd, hps, &changed), 0);  // nothing new
  EXPECT_EQ(changed, 0u);
  pm::test::RunUntilIdle();
  EXPECT_EQ(realizeMsgs, 0);
  // A window without the focus gets the nearest colours and changes nothing.
  ULONG more[] = {0x0A0B0C};
  HPAL second = GpiCreatePalette(hab, 0, LCOLF_CONSECRGB, 1, more);
  SIZEL size{0, 0};
  HPS ops = GpiCreatePS(hab, WinOpenWindowDC(other), &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  GpiSelectPalette(ops, second);
  EXPECT_EQ(WinRealizePalette(other, ops, &changed), 0);
  GpiSelectPalette(ops, 0);
  GpiDestroyPS(ops);
  GpiDeletePalette(second);
  ULONG got[20]{};
  EXPECT_EQ(GpiQueryPaletteInfo(pal, hps, 0, 0, 20, got), 20);
  EXPECT_EQ(got[7], entries[7]);
  EXPECT_EQ(GpiQueryPaletteInfo(0, hps, 0, 0, 0, nullptr), 20);
}

TEST_F(PaletteTest, AnimationRecoloursTheScreenWithoutRepainting) {
  GpiSelectPalette(hps, pal);
  ULONG changed = 0;
  WinRealizePalette(hwnd, hps, &changed);
  // A view: an 8-bit bitmap of palette indexes in a memory PS with the same palette, blitted.
  MemPS mem(hab, 1, 1, 24);
  Info2 info(20, 1, 8);
  for (int i = 0; i < 20; ++i) info.Set(i, entries[i] & 0xFFFFFF);
  std::vector<BYTE> bits(Stride(20, 8));
  for (int i = 0; i < 20; ++i) bits[size_t(i)] = BYTE(i);
  GpiSelectPalette(mem.hps, pal);
  HBITMAP hbm = GpiCreateBitmap(mem.hps, info.Hdr(), CBM_INIT, bits.data(), info.Ptr());
  GpiSetBitmap(mem.hps, hbm);
  POINTL pts[] = {{0, 0}, {19, 0}, {0, 0}, {20, 1}};
  ASSERT_EQ(GpiBitBlt(hps, mem.hps, 4, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  // Drawing with a palette index uses that entry's own slot too.
  GpiSetColor(hps, 5);
  POINTL p{0, 5};
  GpiSetPel(hps, &p);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(pm::test::ReadPixel(10 + i, 10), entries[i] & 0xFFFFFF) << i;
  EXPECT_EQ(pm::test::ReadPixel(10, 15), entries[5] & 0xFFFFFF);
  const uint32_t slot3 = pm::test::ReadRawPixel(13, 10);
  EXPECT_GE(slot3, 15u);
  EXPECT_LE(slot3, 254u);
  pm::test::RunUntilIdle();
  paints = 0;
  ULONG anim[20];
  for (int i = 0; i < 20; ++i) anim[i] = (ULONG(PC_RESERVED) << 24) | (0xC00000 + ULONG(i));
  EXPECT_EQ(GpiAnimatePalette(pal, LCOLF_CONSECRGB, 0, 20, anim), 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(pm::test::ReadPixel(10 + i, 10), 0xC00000u + uint32_t(i)) << i;
  EXPECT_EQ(pm::test::ReadPixel(10, 15), 0xC00005u);
  EXPECT_EQ(pm::test::ReadRawPixel(13, 10), slot3);  // the pels are the same, their colour moved
  pm::test::RunUntilIdle();
  EXPECT_EQ(paints, 0);
  // Drawn again (a repaint), the bitmap's pels keep their entries' slots and so the new colours.
  RECTL blank{0, 0, 20, 1};
  WinFillRect(hps, &blank, CLR_BLACK);
  ASSERT_EQ(GpiBitBlt(hps, mem.hps, 4, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(pm::test::ReadPixel(10 + i, 10), 0xC00000u + uint32_t(i)) << i;
  ULONG now = 0;
  GpiQueryPaletteInfo(pal, 0, 0, 3, 1, &now);
  EXPECT_EQ(now & 0xFFFFFF, 0xC00003u);
  EXPECT_EQ(GpiAnimatePalette(pal, LCOLF_CONSECRGB, 15, 10, anim), PAL_ERROR);  // past the end
  GpiSetBitmap(mem.hps, mem.hbm);
  GpiDeleteBitmap(hbm);
  GpiSelectPalette(mem.hps, 0);
}

// A palette of more reserved entries than free slots: those left without a slot of their own
// show the nearest colour, and animating them must not recolour the entry that holds that slot.
TEST_F(PaletteTest, AnimatingAnEntryWithoutASlotLeavesOthersAlone) {
  std::vector<ULONG> big(256);
  for (ULONG i = 0; i < 256; ++i) big[i] = (ULONG(PC_RESERVED) << 24) | (0x800000 + i);
  big[0] = (ULONG(PC_RESERVED) << 24) | 0x123456;
  big[255] = (ULONG(PC_RESERVED) << 24) | 0x123457;  // nearest to entry 0's slot
  HPAL many = GpiCreatePalette(hab, LCOL_PURECOLOR, LCOLF_CONSECRGB, 256, big.data());
  ASSERT_NE(many, 0u);
  GpiSelectPalette(hps, many);
  ULONG changed = 0;
  WinRealizePalette(hwnd, hps, &changed);
  GpiSetColor(hps, 0);
  POINTL p{0, 0};
  GpiSetPel(hps, &p);
  EXPECT_EQ(pm::test::ReadPixel(10, 10), 0x123456u);
  std::vector<ULONG> anim(big);
  anim[0] = (ULONG(PC_RESERVED) << 24) | 0x00A000;
  anim[255] = (ULONG(PC_RESERVED) << 24) | 0x0000B0;
  EXPECT_EQ(GpiAnimatePalette(many, LCOLF_CONSECRGB, 0, 256, anim.data()), 256);
  EXPECT_EQ(pm::test::ReadPixel(10, 10), 0x00A000u);
  GpiSelectPalette(hps, 0);
  GpiDeletePalette(many);
}

}  // namespace

// Windows that paint themselves in one RGB colour, and how often they painted.
struct Filler {
  HWND hwnd;
  uint32_t rgb;
  int paints;
};
std::vector<Filler> fillers;

MRESULT EXPENTRY Filling(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return WinDefWindowProc(h, msg, mp1, mp2);
  RECTL r{};
  HPS ps = WinBeginPaint(h, 0, &r);
  GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
  for (Filler& f : fillers)
    if (f.hwnd == h) {
      WinFillRect(ps, &r, LONG(f.rgb));
      ++f.paints;
    }
  WinEndPaint(ps);
  return 0;
}

uint32_t Nearest(uint32_t rgb, const std::vector<uint32_t>& colours) {
  auto dist = [&](uint32_t c) {
    auto d = [&](int shift) { long v = long((c >> shift) & 255) - long((rgb >> shift) & 255); return v * v; };
    return d(16) + d(8) + d(0);
  };
  return *std::min_element(colours.begin(), colours.end(), [&](uint32_t a, uint32_t b) { return dist(a) < dist(b); });
}

// A full palette realised in the foreground takes every slot but the system colours' (which
// keep their colours for everyone); whatever showed a slot that changed is painted again in
// the nearest colour the screen has now, and what showed a system colour is left alone.
TEST_F(PaletteTest, AFullPaletteRepaintsOnlyWhatShowedTheSlotsItTook) {
  WinRegisterClass(hab, "PalFill", Filling, 0, 0);
  const uint32_t cube = 0x33CC99, grey = 0xCCCCCC;  // a colour of the cube, a system colour
  fillers.clear();
  HWND coloured = WinCreateWindow(HWND_DESKTOP, "PalFill", "", WS_VISIBLE, 10, 40, 30, 20, 0, HWND_TOP, 3, nullptr, nullptr);
  HWND plain = WinCreateWindow(HWND_DESKTOP, "PalFill", "", WS_VISIBLE, 60, 40, 30, 20, 0, HWND_TOP, 4, nullptr, nullptr);
  fillers = {{coloured, cube, 0}, {plain, grey, 0}};
  // A first palette puts the cube colour in a free slot, whatever earlier realisations left.
  ULONG one[] = {cube};
  HPAL small = GpiCreatePalette(hab, LCOL_PURECOLOR, LCOLF_CONSECRGB, 1, one);
  GpiSelectPalette(hps, small);
  ULONG changed = 0;
  WinRealizePalette(hwnd, hps, &changed);
  WinInvalidateRect(coloured, nullptr, FALSE);
  WinInvalidateRect(plain, nullptr, FALSE);
  WinSetFocus(HWND_DESKTOP, hwnd);
  pm::test::RunUntilIdle();
  ASSERT_EQ(pm::test::ReadPixel(20, 50), cube);
  ASSERT_EQ(pm::test::ReadPixel(70, 50), grey);
  // None of the palette's colours is a system colour (their blue never is 0x55), so the first
  // 240 entries get the free slots and the last 16 the nearest colours.
  std::vector<ULONG> big(256);
  for (ULONG i = 0; i < 256; ++i) big[i] = i << 16 | (255 - i) << 8 | 0x55;
  HPAL full = GpiCreatePalette(hab, LCOL_PURECOLOR, LCOLF_CONSECRGB, 256, big.data());
  GpiSelectPalette(hps, full);
  GpiDeletePalette(small);
  for (Filler& f : fillers) f.paints = 0;
  EXPECT_EQ(WinRealizePalette(hwnd, hps, &changed), 240);
  pm::test::RunUntilIdle();
  // What the screen can show now: those 240 and the sixteen system colours.
  std::vector<uint32_t> shown(big.begin(), big.begin() + 240);
  shown.insert(shown.end(), {0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0x000000, 0x808080,
                             0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC});
  const uint32_t desktop = uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0));
  EXPECT_EQ(pm::test::ReadPixel(20, 50), Nearest(cube, shown));
  EXPECT_EQ(pm::test::ReadPixel(5, 5), Nearest(desktop, shown));
  EXPECT_EQ(pm::test::ReadPixel(115, 75), Nearest(desktop, shown));
  EXPECT_EQ(pm::test::ReadPixel(70, 50), grey);
  EXPECT_EQ(fillers[1].paints, 0);
  // The palette's own colours draw exactly where they have slots, the rest as the nearest.
  GpiSetColor(hps, 200);
  POINTL p{0, 0};
  GpiSetPel(hps, &p);
  EXPECT_EQ(pm::test::ReadPixel(10, 10), big[200]);
  GpiSetColor(hps, 250);
  GpiSetPel(hps, &p);
  EXPECT_EQ(pm::test::ReadPixel(10, 10), Nearest(big[250], shown));
  GpiSelectPalette(hps, 0);
  GpiDeletePalette(full);
  fillers.clear();
  WinDestroyWindow(plain);
  WinDestroyWindow(coloured);
}
