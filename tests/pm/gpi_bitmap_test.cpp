// Bitmaps of every depth through creation, setting and querying bits, both header forms, row
// ranges and padding, 1-bit colours, and the header queries.
#include "gpi_testutil.h"

using namespace gpitest;

namespace {

class BitmapTest : public GpiTest {
 protected:
  static void SetUpTestSuite() { Screen("headless:64x48x24"); }
};

// A test picture: pel (x, y) of an n-colour image is (x * 3 + y * 5) % n.
std::vector<BYTE> IndexBits(LONG cx, LONG cy, int bits) {
  std::vector<BYTE> out(Stride(cx, bits) * size_t(cy), 0);
  const int n = 1 << bits;
  for (LONG y = 0; y < cy; ++y)
    for (LONG x = 0; x < cx; ++x) {
      int v = int((x * 3 + y * 5) % n);
      BYTE* row = out.data() + size_t(y) * Stride(cx, bits);
      if (bits == 1) row[x / 8] |= BYTE(v << (7 - x % 8));
      if (bits == 4) row[x / 2] |= BYTE(v << (x % 2 ? 0 : 4));
      if (bits == 8) row[x] = BYTE(v);
    }
  return out;
}

TEST_F(BitmapTest, IndexedBitsRoundTripWithTheirTables) {
  for (int bits : {1, 4, 8}) {
    const LONG cx = 13, cy = 7;  // odd width: rows need padding
    Info2 info(cx, cy, USHORT(bits));
    for (int i = 0; i < (1 << bits); ++i) info.Set(i, uint32_t(i * 0x010203 + 0x102030) & 0xFFFFFF);
    auto bitsIn = IndexBits(cx, cy, bits);
    MemPS m(hab, 1, 1, 24);
    GpiSetBitmap(m.hps, 0);
    GpiSetColor(m.hps, LONG(0));  // 1-bit: colours come from the PS, not the table
    HBITMAP hbm = GpiCreateBitmap(m.hps, info.Hdr(), CBM_INIT, bitsIn.data(), info.Ptr());
    ASSERT_NE(hbm, 0u) << bits;
    ASSERT_EQ(GpiSetBitmap(m.hps, hbm), 0u);
    Info2 out(cx, cy, USHORT(bits));
    std::vector<BYTE> bitsOut(bitsIn.size(), 0xEE);
    EXPECT_EQ(GpiQueryBitmapBits(m.hps, 0, cy, bitsOut.data(), out.Ptr()), cy);
    EXPECT_EQ(bitsOut, bitsIn) << bits;
    if (bits > 1) {
      for (int i = 0; i < (1 << bits); ++i) EXPECT_EQ(out.Get(i), info.Get(i)) << bits << " entry " << i;
    }
    BITMAPINFOHEADER2 h{};
    h.cbFix = sizeof h;
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(hbm, &h));
    EXPECT_EQ(h.cx, ULONG(cx));
    EXPECT_EQ(h.cBitCount, bits);
    BITMAPINFOHEADER p{};
    ASSERT_TRUE(GpiQueryBitmapParameters(hbm, &p));
    EXPECT_EQ(p.cy, cy);
    EXPECT_FALSE(GpiDeleteBitmap(hbm));  // still selected
    GpiSetBitmap(m.hps, 0);
    EXPECT_TRUE(GpiDeleteBitmap(hbm));
    GpiSetBitmap(m.hps, m.hbm);
  }
}

TEST_F(BitmapTest, TrueColourRowsAndPartialRanges) {
  const LONG cx = 5, cy = 6;
  MemPS m(hab, cx, cy, 24);
  std::vector<uint32_t> pic(size_t(cx * cy));
  for (size_t i = 0; i < pic.size(); ++i) pic[i] = uint32_t(i * 0x0A0B0C) & 0xFFFFFF;
  auto bits = Pack24(pic, cx, cy);
  Info2 info(cx, cy, 24);
  EXPECT_EQ(GpiSetBitmapBits(m.hps, 0, cy, bits.data(), info.Ptr()), cy);
  EXPECT_EQ(m.Read(), pic);
  // Rows 2 and 3 only, from a buffer holding just them.
  std::vector<uint32_t> two(size_t(cx * 2), 0x00FF00);
  auto twoBits = Pack24(two, cx, 2);
  EXPECT_EQ(GpiSetBitmapBits(m.hps, 2, 2, twoBits.data(), info.Ptr()), 2);
  auto px = m.Read();
  EXPECT_EQ(m.At(px, 0, 1), pic[5]);
  EXPECT_EQ(m.At(px, 4, 2), 0x00FF00u);
  EXPECT_EQ(m.At(px, 4, 3), 0x00FF00u);
  EXPECT_EQ(m.At(px, 0, 4), pic[20]);
  // A range past the top is cut; a start outside gives nothing.
  EXPECT_EQ(GpiSetBitmapBits(m.hps, 5, 4, bits.data(), info.Ptr()), 1);
  EXPECT_EQ(GpiSetBitmapBits(m.hps, 9, 1, bits.data(), info.Ptr()), 0);
  std::vector<BYTE> row(Stride(cx, 24));
  EXPECT_EQ(GpiQueryBitmapBits(m.hps, 1, 1, row.data(), info.Ptr()), 1);
  EXPECT_EQ(uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | row[0], pic[5]);
}

TEST_F(BitmapTest, FirstHeaderFormUsesThreeByteEntries) {
  // BITMAPINFO (cbFix 12) with RGB triples, 4 bits.
  struct {
    BITMAPINFOHEADER h;
    RGB table[16];
  } info{};
  info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 2, 1, 4};
  info.table[0] = RGB{0x00, 0x00, 0xFF};  // red
  info.table[1] = RGB{0xFF, 0x00, 0x00};  // blue
  BYTE bits[8] = {0x01, 0x10, 0, 0, 0x11, 0x00, 0, 0};
  MemPS m(hab, 4, 2, 24);
  EXPECT_EQ(GpiSetBitmapBits(m.hps, 0, 2, bits, reinterpret_cast<PBITMAPINFO2>(&info)), 2);
  auto px = m.Read();
  EXPECT_EQ(m.At(px, 0, 0), 0xFF0000u);
  EXPECT_EQ(m.At(px, 1, 0), 0x0000FFu);
  EXPECT_EQ(m.At(px, 2, 0), 0x0000FFu);
  EXPECT_EQ(m.At(px, 0, 1), 0x0000FFu);
  EXPECT_EQ(m.At(px, 3, 1), 0xFF0000u);
  // And as a header for a new bitmap.
  HBITMAP hbm = GpiCreateBitmap(m.hps, reinterpret_cast<PBITMAPINFOHEADER2>(&info.h), CBM_INIT, bits,
                                reinterpret_cast<PBITMAPINFO2>(&info));
  ASSERT_NE(hbm, 0u);
  BITMAPINFOHEADER2 h{};
  h.cbFix = 16;
  ASSERT_TRUE(GpiQueryBitmapInfoHeader(hbm, &h));
  EXPECT_EQ(h.cx, 4u);
  EXPECT_EQ(h.cBitCount, 4);
  GpiDeleteBitmap(hbm);
}

TEST_F(BitmapTest, BadHeadersAreRefused) {
  MemPS m(hab, 2, 2, 24);
  Info2 bad(4, 4, 7);
  EXPECT_EQ(GpiCreateBitmap(m.hps, bad.Hdr(), 0, nullptr, nullptr), 0u);
  Info2 zero(0, 4, 8);
  EXPECT_EQ(GpiCreateBitmap(m.hps, zero.Hdr(), 0, nullptr, nullptr), 0u);
  Info2 planes(4, 4, 8);
  planes.h.cPlanes = 3;
  EXPECT_EQ(GpiCreateBitmap(m.hps, planes.Hdr(), 0, nullptr, nullptr), 0u);
  Info2 odd(4, 4, 8);
  odd.h.cbFix = 13;
  EXPECT_EQ(GpiCreateBitmap(m.hps, odd.Hdr(), 0, nullptr, nullptr), 0u);
  Info2 ok(4, 4, 8);
  EXPECT_EQ(GpiCreateBitmap(m.hps, ok.Hdr(), CBM_INIT, nullptr, ok.Ptr()), 0u);  // no bits to copy
  EXPECT_EQ(GpiSetBitmapBits(m.hps, 0, 1, nullptr, ok.Ptr()), GPI_ALTERROR);
  EXPECT_FALSE(GpiDeleteBitmap(12345));
}

TEST_F(BitmapTest, OneBitBitmapsTakeTheirColoursFromThePS) {
  // 1 is drawn in the foreground colour, 0 in the background colour; drawing into one compares
  // colours with the background.
  MemPS mono(hab, 8, 2, 1);
  GpiSetColor(mono.hps, CLR_WHITE);
  GpiSetBackColor(mono.hps, CLR_BLACK);
  mono.Clear(CLR_BLACK);
  RECTL left{0, 0, 4, 2};
  WinFillRect(mono.hps, &left, CLR_RED);  // not the background: 1
  Info2 q(8, 2, 1);
  BYTE bits[8]{};
  ASSERT_EQ(GpiQueryBitmapBits(mono.hps, 0, 2, bits, q.Ptr()), 2);
  EXPECT_EQ(bits[0], 0xF0);
  EXPECT_EQ(bits[4], 0xF0);
  EXPECT_EQ(q.Get(0), 0x000000u);
  EXPECT_EQ(q.Get(1), 0xFFFFFFu);
  auto px = mono.Read();
  EXPECT_EQ(mono.At(px, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(mono.At(px, 7, 1), 0x000000u);
  // Inverting stays within the two values.
  RECTL all{0, 0, 8, 2};
  WinInvertRect(mono.hps, &all);
  ASSERT_EQ(GpiQueryBitmapBits(mono.hps, 0, 2, bits, q.Ptr()), 2);
  EXPECT_EQ(bits[0], 0x0F);
  WinInvertRect(mono.hps, &all);
  // Blitted onto colour: 1 in the target's foreground colour, 0 in its background colour.
  MemPS colour(hab, 8, 2, 24);
  GpiSetColor(colour.hps, CLR_BLUE);
  GpiSetBackColor(colour.hps, CLR_YELLOW);
  POINTL pts[] = {{0, 0}, {7, 1}, {0, 0}};
  EXPECT_EQ(GpiBitBlt(colour.hps, mono.hps, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  px = colour.Read();
  EXPECT_EQ(colour.At(px, 1, 0), 0x0000FFu);
  EXPECT_EQ(colour.At(px, 6, 0), 0xFFFF00u);
  // Colour onto 1 bit: the target's background colour becomes 0, everything else 1.
  GpiSetBackColor(mono.hps, CLR_YELLOW);
  EXPECT_EQ(GpiBitBlt(mono.hps, colour.hps, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  ASSERT_EQ(GpiQueryBitmapBits(mono.hps, 0, 2, bits, q.Ptr()), 2);
  EXPECT_EQ(bits[0], 0xF0);
}

TEST_F(BitmapTest, IndexedBitmapsMapDrawnColoursToTheirTable) {
  // An 8-bit grey bitmap: white lands on 255 and black on 0.
  Info2 grey(4, 1, 8);
  for (int i = 0; i < 256; ++i) grey.Set(i, uint32_t(i * 0x010101));
  BYTE bits[4] = {1, 2, 3, 4};
  MemPS m(hab, 1, 1, 24);
  HBITMAP hbm = GpiCreateBitmap(m.hps, grey.Hdr(), CBM_INIT, bits, grey.Ptr());
  GpiSetBitmap(m.hps, hbm);
  RECTL a{0, 0, 2, 1}, b{2, 0, 4, 1};
  WinFillRect(m.hps, &a, CLR_WHITE);
  WinFillRect(m.hps, &b, CLR_BLACK);
  Info2 out(4, 1, 8);
  BYTE got[4]{};
  ASSERT_EQ(GpiQueryBitmapBits(m.hps, 0, 1, got, out.Ptr()), 1);
  EXPECT_EQ(got[0], 255);
  EXPECT_EQ(got[1], 255);
  EXPECT_EQ(got[2], 0);
  EXPECT_EQ(out.Get(128), 0x808080u);
  // Writing all rows again with a new table recolours the bitmap.
  Info2 red(4, 1, 8);
  for (int i = 0; i < 256; ++i) red.Set(i, uint32_t(i) << 16);
  GpiSetBitmapBits(m.hps, 0, 1, got, red.Ptr());
  Info2 out24(4, 1, 24);
  BYTE rgb[12]{};
  GpiQueryBitmapBits(m.hps, 0, 1, rgb, out24.Ptr());
  EXPECT_EQ(rgb[2], 255);
  EXPECT_EQ(rgb[1], 0);
  GpiSetBitmap(m.hps, m.hbm);
  GpiDeleteBitmap(hbm);
}

}  // namespace
