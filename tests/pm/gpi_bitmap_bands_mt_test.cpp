// Bits written in one large call (converted in bands over threads) against the same bits written
// one row at a time: the bitmaps hold the same pels, and those are the bits' colours. A
// true-colour bitmap read only from (kept in its bits' layout) against one that was drawn on:
// blits from either give the same pels at every zoom, raster operation and target depth.
#include <algorithm>

#include "gpi_testutil.h"

using namespace gpitest;

namespace {

class BitmapBandsTest : public GpiTest {
 protected:
  static void SetUpTestSuite() { Screen("headless:64x48x24"); }
};

// Pels that differ in every byte from their neighbours, so a shifted or torn row shows.
uint32_t Colour(LONG x, LONG y) { return (uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u) & 0xFFFFFF; }

struct Case {
  USHORT bits;
  LONG cx, cy;
};

TEST_F(BitmapBandsTest, OneLargeCallMatchesRowByRow) {
  // Odd widths: the last pel of a row is read on its own; heights large enough for bands.
  const Case cases[] = {{24, 1001, 900}, {24, 1, 40}, {24, 2, 40}, {24, 7, 40}, {8, 1003, 2200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << "-bit " << c.cx << "x" << c.cy);
    Info2 info(c.cx, c.cy, c.bits);
    std::vector<BYTE> bits(Stride(c.cx, c.bits) * size_t(c.cy), 0xA5);  // padding is not a pel
    std::vector<uint32_t> want(size_t(c.cx) * size_t(c.cy));
    for (int i = 0; i < 256; ++i) info.Set(i, Colour(i, 7));
    for (LONG y = 0; y < c.cy; ++y)
      for (LONG x = 0; x < c.cx; ++x) {
        BYTE* row = bits.data() + size_t(y) * Stride(c.cx, c.bits);
        const uint32_t rgb = c.bits == 24 ? Colour(x, y) : info.Get(int((x + 3 * y) & 255));
        if (c.bits == 24) {
          row[3 * x] = BYTE(rgb), row[3 * x + 1] = BYTE(rgb >> 8), row[3 * x + 2] = BYTE(rgb >> 16);
        } else {
          row[x] = BYTE((x + 3 * y) & 255);
        }
        want[size_t(y) * size_t(c.cx) + size_t(x)] = rgb;
      }
    MemPS whole(hab, c.cx, c.cy, 24), rows(hab, c.cx, c.cy, 24);
    EXPECT_EQ(GpiSetBitmapBits(whole.hps, 0, c.cy, bits.data(), info.Ptr()), c.cy);
    for (LONG y = 0; y < c.cy; ++y)
      ASSERT_EQ(GpiSetBitmapBits(rows.hps, y, 1, bits.data() + size_t(y) * Stride(c.cx, c.bits), info.Ptr()), 1);
    const std::vector<uint32_t> got = whole.Read();
    EXPECT_TRUE(got == rows.Read());
    EXPECT_TRUE(got == want);
  }
}

TEST_F(BitmapBandsTest, ABitmapMadeWithoutBitsIsBlackAndCreatedWithThemHoldsThem) {
  const LONG cx = 700, cy = 800;
  MemPS blank(hab, cx, cy, 24);
  const std::vector<uint32_t> black = blank.Read();
  EXPECT_TRUE(std::all_of(black.begin(), black.end(), [](uint32_t p) { return p == 0; }));
  std::vector<uint32_t> pic(size_t(cx) * size_t(cy));
  for (LONG y = 0; y < cy; ++y)
    for (LONG x = 0; x < cx; ++x) pic[size_t(y) * size_t(cx) + size_t(x)] = Colour(x, y);
  auto bits = Pack24(pic, cx, cy);
  Info2 info(cx, cy, 24);
  HBITMAP hbm = GpiCreateBitmap(blank.hps, info.Hdr(), CBM_INIT, bits.data(), info.Ptr());
  ASSERT_NE(hbm, 0u);
  ASSERT_EQ(GpiSetBitmap(blank.hps, hbm), blank.hbm);
  EXPECT_TRUE(blank.Read() == pic);
  GpiSetBitmap(blank.hps, blank.hbm);
  EXPECT_TRUE(GpiDeleteBitmap(hbm));
}

TEST_F(BitmapBandsTest, BlitsFromAnUndrawnBitmapMatchThoseFromADrawnOne) {
  const LONG cx = 301, cy = 203;
  std::vector<uint32_t> pic(size_t(cx) * size_t(cy));
  for (LONG y = 0; y < cy; ++y)
    for (LONG x = 0; x < cx; ++x) pic[size_t(y) * size_t(cx) + size_t(x)] = Colour(x, y);
  pic[5] = 0xFFFFFF;  // the background colour, which a 1-bit target tells from the rest
  auto bits = Pack24(pic, cx, cy);
  Info2 info(cx, cy, 24);
  MemPS undrawn(hab, cx, cy, 24), drawn(hab, cx, cy, 24);
  for (MemPS* m : {&undrawn, &drawn}) ASSERT_EQ(GpiSetBitmapBits(m->hps, 0, cy, bits.data(), info.Ptr()), cy);
  const POINTL none[2] = {{0, 0}, {cx - 1, cy - 1}};
  for (int twice = 0; twice < 2; ++twice)  // drawn on, and back as it was
    ASSERT_NE(GpiBitBlt(drawn.hps, 0, 2, none, ROP_DSTINVERT, BBO_IGNORE), GPI_ERROR);
  EXPECT_TRUE(drawn.Read() == pic);
  EXPECT_TRUE(undrawn.Read() == pic);

  struct Blit {
    USHORT targetBits;
    LONG tw, th;  // the whole source onto this size
    LONG rop;
  };
  const Blit blits[] = {
      {24, cx, cy, ROP_SRCCOPY},     {24, cx * 3, cy * 3, ROP_SRCCOPY}, {24, cx / 3, cy / 3, ROP_SRCCOPY},
      {24, cx * 7 / 5, cy * 5 / 7, ROP_SRCCOPY}, {24, cx, cy, ROP_SRCINVERT},   {24, cx * 2, cy * 2, ROP_SRCAND},
      {24, 2400, 1200, ROP_SRCCOPY}, {8, cx, cy, ROP_SRCCOPY},          {8, cx * 2, cy / 2, ROP_SRCCOPY},
      {1, cx, cy, ROP_SRCCOPY},      {1, cx / 2, cy * 2, ROP_SRCCOPY},
  };
  for (const Blit& b : blits) {
    SCOPED_TRACE(testing::Message() << b.targetBits << "-bit " << b.tw << "x" << b.th << " rop " << b.rop);
    std::vector<uint32_t> got[2];
    for (int k = 0; k < 2; ++k) {
      MemPS target(hab, b.tw, b.th, b.targetBits);
      target.Clear(CLR_DARKGRAY);
      const POINTL pts[4] = {{0, 0}, {b.tw - 1, b.th - 1}, {0, 0}, {cx, cy}};
      ASSERT_NE(GpiBitBlt(target.hps, (k ? drawn : undrawn).hps, 4, pts, b.rop, BBO_IGNORE), GPI_ERROR);
      got[k] = target.Read();
    }
    EXPECT_TRUE(got[0] == got[1]);
  }
}

}  // namespace
