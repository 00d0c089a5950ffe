// Block transfers: stretching at the view's ratios and odd sizes, raster operations, shrinking
// 1-bit sources, overlapping copies, window targets, GpiDrawBits, WinDrawBitmap, WinDrawPointer.
#include "gpi_testutil.h"

using namespace gpitest;

namespace {

// The screen is opened once for the suite. A typical test fills a source with known pels, blits
// it, reads the target back and compares it with a mapping worked out in the test itself. In the
// point arrays the first two points bound the target, far corner included. A third gives the
// source's origin at the target's size; a fourth bounds the source with its far corner excluded,
// which is what allows stretching.
class BlitTest : public GpiTest {
 protected:
  static void SetUpTestSuite() { Screen("headless:200x150x24"); }
};

// Each coordinate gets 12 of the 24 bits, so colours are distinct while x and y stay below 4096:
// Pel(3, 2) is 0x003002.
uint32_t Pel(LONG x, LONG y) { return uint32_t(x) << 12 | uint32_t(y); }  // a distinct colour per pel

// The call must report all m.cy rows as taken. A failed assertion returns from this helper alone,
// so the calling test runs on with an unfilled source.
void FillUnique(MemPS& m) {
  std::vector<uint32_t> pic(size_t(m.cx * m.cy));
  for (LONG y = 0; y < m.cy; ++y)
    for (LONG x = 0; x < m.cx; ++x) pic[size_t(y * m.cx + x)] = Pel(x, y);
  auto bits = Pack24(pic, m.cx, m.cy);
  Info2 info(m.cx, m.cy, 24);
  ASSERT_EQ(GpiSetBitmapBits(m.hps, 0, m.cy, bits.data(), info.Ptr()), m.cy);
}

// Expected pels come from integer division of the target offset, so a blit that rounds or samples
// pel centres fails here.
TEST_F(BlitTest, StretchPicksTheTruncatedSourcePel) {
  MemPS src(hab, 37, 23, 24);
  FillUnique(src);
  struct Ratio {
    LONG num, den;
  };
  for (Ratio r : {Ratio{1, 16}, Ratio{1, 4}, Ratio{1, 3}, Ratio{1, 2}, Ratio{2, 3}, Ratio{1, 1}, Ratio{3, 2}, Ratio{2, 1},
                  Ratio{4, 1}, Ratio{7, 1}, Ratio{16, 1}}) {
    // A part of the source, as the view blits an update rectangle.
    const LONG sx0 = 3, sy0 = 2, sw = 31, sh = 19;
    // Sizes truncate as well: 2/3 of 31 x 19 gives 20 x 12. The lower bound of 1 keeps a strong
    // shrink from producing an empty target, which would also divide by zero below.
    const LONG tw = std::max<LONG>(1, sw * r.num / r.den), th = std::max<LONG>(1, sh * r.num / r.den);
    // One pel more on each side leaves a white frame that shows whether the blit wrote too far.
    MemPS dst(hab, tw + 2, th + 2, 24);
    dst.Clear(CLR_WHITE);
    // The target covers 1 to tw inclusive, that is tw pels. The source runs from (3, 2) up to but
    // not including (34, 21), inside the 37 x 23 bitmap.
    POINTL pts[] = {{1, 1}, {tw, th}, {sx0, sy0}, {sx0 + sw, sy0 + sh}};
    ASSERT_EQ(GpiBitBlt(dst.hps, src.hps, 4, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    auto px = dst.Read();
    int bad = 0;
    for (LONG y = 0; y < th; ++y)
      for (LONG x = 0; x < tw; ++x) {
        // At 2/3, tw is 20, so target offset 19 gives 19 * 31 / 20 = 29 and reads source column
        // 32. Multiplying before dividing keeps the fraction until the final truncation.
        uint32_t want = Pel(sx0 + LONG(int64_t(x) * sw / tw), sy0 + LONG(int64_t(y) * sh / th));
        // The increment runs only on a mismatch, so bad counts all of them while just the first
        // three are reported in detail.
        if (dst.At(px, x + 1, y + 1) != want && bad++ < 3)
          ADD_FAILURE() << r.num << "/" << r.den << " at " << x << "," << y;
      }
    EXPECT_EQ(bad, 0) << r.num << "/" << r.den;
    // Nothing outside the inclusive target rectangle.
    EXPECT_EQ(dst.At(px, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(dst.At(px, tw + 1, th + 1), 0xFFFFFFu);
    EXPECT_EQ(dst.At(px, tw + 1, 1), 0xFFFFFFu);
  }
}

TEST_F(BlitTest, IntegerZoomsMatchThePelMappingAtEveryDepthInsideAClip) {
  // Red equals the index, so all 256 colours differ and a wrong index cannot hide behind an equal
  // colour. Entry 1, for example, is 0x01FE07.
  auto table = [](int i) { return uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i * 7 & 255); };
  // Neighbours differ by 7 along a row and by 13 between rows, so a source pel taken one step off
  // along either axis changes the index.
  auto index = [](LONG x, LONG y) { return int((x * 7 + y * 13) & 255); };
  struct Depths {
    USHORT src, dst;
  };
  struct Ratio {
    LONG num, den;
  };
  const LONG sw = 32, sh = 24;
  for (Depths dp : {Depths{24, 24}, Depths{8, 24}, Depths{8, 8}})
    for (Ratio r : {Ratio{2, 1}, Ratio{3, 1}, Ratio{4, 1}, Ratio{16, 1}, Ratio{1, 2}, Ratio{1, 4}}) {
      SCOPED_TRACE(testing::Message() << dp.src << " to " << dp.dst << " bits at " << r.num << "/" << r.den);
      MemPS src(hab, sw, sh, dp.src);
      Info2 info(sw, sh, 8);
      for (int i = 0; i < 256; ++i) info.Set(i, table(i));
      // Rows are spaced by Stride, not by the width, because bitmap rows are padded.
      std::vector<BYTE> rows(Stride(sw, 8) * size_t(sh));
      for (LONG y = 0; y < sh; ++y)
        for (LONG x = 0; x < sw; ++x) rows[size_t(y) * Stride(sw, 8) + size_t(x)] = BYTE(index(x, y));
      // An 8-bit source needs its indexes and table set together; a 24-bit one takes the unique
      // colours. The assertion macro is built so that the else still pairs with this if.
      if (dp.src == 8) ASSERT_EQ(GpiSetBitmapBits(src.hps, 0, sh, rows.data(), info.Ptr()), sh);
      else FillUnique(src);
      // Expected colours follow the source depth. With 8-bit sources they go through the table,
      // even when the target is 8-bit, since Read is compared as colours.
      auto want = [&](LONG sx, LONG sy) { return dp.src == 8 ? table(index(sx, sy)) : Pel(sx, sy); };
      const LONG tw = sw * r.num / r.den, th = sh * r.num / r.den;
      MemPS dst(hab, tw + 2, th + 2, dp.dst);
      if (dp.dst == 8) {
        // The target's table is the source's, so every colour has its own index.
        Info2 dinfo(tw + 2, th + 2, 8);
        for (int i = 0; i < 256; ++i) dinfo.Set(i, table(i));
        std::vector<BYTE> zero(Stride(tw + 2, 8) * size_t(th + 2));
        // The zero pels are just a background; the call is made for the table it hands over along
        // with them.
        ASSERT_EQ(GpiSetBitmapBits(dst.hps, 0, th + 2, zero.data(), dinfo.Ptr()), th + 2);
      }
      // The clip starts inside a zoomed pel, as an update rectangle may.
      RECTL keep{4, 2, tw + 1, th};
      HRGN clip = GpiCreateRegion(dst.hps, 1, &keep), old = 0;
      GpiSetClipRegion(dst.hps, clip, &old);
      POINTL pts[] = {{1, 1}, {tw, th}, {0, 0}, {sw, sh}};
      ASSERT_EQ(GpiBitBlt(dst.hps, src.hps, 4, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
      // Deselecting hands the clip region back in old, so the next line destroys the region
      // created above. It has to be deselected first, as a region in use as a clip cannot be
      // destroyed.
      GpiSetClipRegion(dst.hps, 0, &old);
      GpiDestroyRegion(dst.hps, old);
      auto px = dst.Read();
      int bad = 0;
      // Just the pels inside the clip are compared. The 1 subtracted below is the target's offset:
      // at 2:1, x = 4 maps to 3 * 32 / 64 = 1.
      for (LONG y = keep.yBottom; y < keep.yTop; ++y)
        for (LONG x = keep.xLeft; x < keep.xRight; ++x)
          if (dst.At(px, x, y) != want((x - 1) * sw / tw, (y - 1) * sh / th) && bad++ < 3)
            ADD_FAILURE() << "at " << x << "," << y;
      EXPECT_EQ(bad, 0);
    }
}

TEST_F(BlitTest, IndexedSourcesThroughTheirTable) {
  Info2 info(6, 1, 8);
  // Green falls as the index rises, so a blit that copied indexes as colours would not produce
  // these values.
  for (int i = 0; i < 256; ++i) info.Set(i, uint32_t(255 - i) << 8);
  BYTE bits[8] = {0, 1, 2, 3, 4, 255};
  MemPS src(hab, 1, 1, 24);
  HBITMAP hbm = GpiCreateBitmap(src.hps, info.Hdr(), CBM_INIT, bits, info.Ptr());
  GpiSetBitmap(src.hps, hbm);
  MemPS dst(hab, 12, 1, 24);
  // Six pels spread over twelve, so each is doubled: target pels 0 and 1 show index 0, pel 2 shows
  // index 1, and pel 11 shows the sixth pel, index 255, which is black.
  POINTL pts[] = {{0, 0}, {11, 0}, {0, 0}, {6, 1}};
  GpiBitBlt(dst.hps, src.hps, 4, pts, ROP_SRCCOPY, BBO_IGNORE);
  auto px = dst.Read();
  EXPECT_EQ(px[0], 0x00FF00u);
  EXPECT_EQ(px[1], 0x00FF00u);
  EXPECT_EQ(px[2], 0x00FE00u);
  EXPECT_EQ(px[11], 0x000000u);
  // The space gets its own bitmap back first, because a bitmap still selected into a space cannot
  // be deleted.
  GpiSetBitmap(src.hps, src.hbm);
  GpiDeleteBitmap(hbm);
}

// Each expected value is the operation's Boolean formula applied to P, S and D. The three colours
// have mixed bits, so exchanging operands or dropping a complement shows up.
TEST_F(BlitTest, RasterOperationsCombinePatternSourceAndDestination) {
  const uint32_t D = 0x0F0F0F, S = 0x00FF33, P = 0x330099;
  struct Case {
    LONG rop;
    uint32_t want;
  };
  MemPS src(hab, 4, 4, 24), dst(hab, 4, 4, 24);
  // In RGB mode the values given to Clear and GpiSetColor are colours themselves, not indexes into
  // the default colour table.
  GpiCreateLogColorTable(src.hps, 0, LCOLF_RGB, 0, 0, nullptr);
  GpiCreateLogColorTable(dst.hps, 0, LCOLF_RGB, 0, 0, nullptr);
  // The last case has no name: a raster operation code is a truth table indexed by pattern, source
  // and destination bits. 0xB8 has bits 7, 5, 4 and 3 set, which is pattern where the source is 0
  // and destination where it is 1.
  for (const Case& c : {Case{ROP_SRCCOPY, S}, Case{ROP_SRCPAINT, S | D}, Case{ROP_SRCAND, S & D}, Case{ROP_SRCINVERT, S ^ D},
                        Case{ROP_SRCERASE, S & ~D}, Case{ROP_NOTSRCCOPY, ~S}, Case{ROP_NOTSRCERASE, ~(S | D)},
                        Case{ROP_MERGECOPY, P & S}, Case{ROP_MERGEPAINT, ~S | D}, Case{ROP_PATCOPY, P},
                        Case{ROP_PATINVERT, P ^ D}, Case{ROP_DSTINVERT, ~D}, Case{ROP_ZERO, 0}, Case{ROP_ONE, ~0u},
                        Case{0xB8, (P & ~S) | (D & S)}}) {
    src.Clear(LONG(S));
    dst.Clear(LONG(D));
    // The pattern operand is drawn in the foreground colour, so P enters through the target's
    // colour.
    GpiSetColor(dst.hps, LONG(P));
    POINTL pts[] = {{1, 1}, {2, 2}, {1, 1}};
    ASSERT_EQ(GpiBitBlt(dst.hps, src.hps, 3, pts, c.rop, BBO_IGNORE), GPI_OK) << c.rop;
    auto px = dst.Read();
    // The complements above also set the top byte, which a 24-bit pel does not have, hence the
    // mask.
    EXPECT_EQ(dst.At(px, 1, 1), c.want & 0xFFFFFF) << std::hex << c.rop;
    // The target ends at (2, 2), so this pel must keep the old colour under all operations.
    EXPECT_EQ(dst.At(px, 3, 3), D) << std::hex << c.rop;
  }
  POINTL two[] = {{0, 0}, {3, 3}};
  // Whether a missing source is an error depends on the operation: inverting the destination reads
  // none, a source copy does.
  EXPECT_EQ(GpiBitBlt(dst.hps, 0, 2, two, ROP_DSTINVERT, BBO_IGNORE), GPI_OK);  // no source needed
  EXPECT_EQ(GpiBitBlt(dst.hps, 0, 2, two, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
  EXPECT_EQ(GpiBitBlt(dst.hps, src.hps, 3, two, 300, BBO_IGNORE), GPI_ERROR);
}

TEST_F(BlitTest, ShrinkingOneBitSourcesKeepsDroppedPelsByOrOrAnd) {
  MemPS mono(hab, 8, 2, 1);
  Info2 info(8, 2, 1);
  BYTE bits[8] = {0x7F, 0, 0, 0, 0x7F, 0, 0, 0};  // 01111111 on both rows
  GpiSetBitmapBits(mono.hps, 0, 2, bits, info.Ptr());
  MemPS dst(hab, 2, 1, 24);
  // A 1-bit source has no colours of its own here: set bits take the target's foreground, clear
  // bits its background.
  GpiSetColor(dst.hps, CLR_BLACK);
  GpiSetBackColor(dst.hps, CLR_WHITE);
  struct Case {
    ULONG bbo;
    uint32_t left, right;
  };
  // Four source columns fall on each target pel. The left one gets 0111: OR yields 1 (black), AND
  // yields 0 (white), and IGNORE keeps the first column, 0. The right one gets 1111 and is black
  // in all three cases. Both rows are equal, so the choice of row has no influence.
  for (const Case& c : {Case{BBO_OR, 0x000000, 0x000000}, Case{BBO_AND, 0xFFFFFF, 0x000000},
                        Case{BBO_IGNORE, 0xFFFFFF, 0x000000}}) {
    dst.Clear(CLR_RED);
    POINTL pts[] = {{0, 0}, {1, 0}, {0, 0}, {8, 2}};
    GpiBitBlt(dst.hps, mono.hps, 4, pts, ROP_SRCCOPY, c.bbo);
    auto px = dst.Read();
    EXPECT_EQ(px[0], c.left) << c.bbo;
    EXPECT_EQ(px[1], c.right) << c.bbo;
  }
}

TEST_F(BlitTest, OverlappingCopiesWithinOneSurface) {
  MemPS m(hab, 10, 3, 24);
  FillUnique(m);
  // Source columns 0 to 8 land on 1 to 9. Copying left to right in place would overwrite each pel
  // before it is read and smear column 0 across the row.
  POINTL pts[] = {{1, 0}, {9, 2}, {0, 0}};  // shift right by one
  GpiBitBlt(m.hps, m.hps, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
  auto px = m.Read();
  for (LONG x = 1; x < 10; ++x) EXPECT_EQ(m.At(px, x, 1), Pel(x - 1, 1)) << x;
  EXPECT_EQ(m.At(px, 0, 1), Pel(0, 1));
}

TEST_F(BlitTest, ScrollsWithinOneBitmapInEveryDirectionInsideTheClip) {
  // The signs cover copies that must run forwards and backwards on both axes. The shift by -15
  // brings just one column onto column 0, which the clip excludes, so there nothing may change at
  // all.
  const POINTL shifts[] = {{3, 0}, {-3, 0}, {0, 2}, {0, -2}, {2, -3}, {-5, 4}, {1, 1}, {-15, 0}};
  for (USHORT bits : {USHORT(24), USHORT(8)}) {
    for (const POINTL& d : shifts) {
      SCOPED_TRACE(testing::Message() << bits << " bits, by " << d.x << "," << d.y);
      MemPS m(hab, 16, 12, bits);
      Info2 info(m.cx, m.cy, bits);
      std::vector<BYTE> rows(Stride(m.cx, bits) * size_t(m.cy));
      for (LONG y = 0; y < m.cy; ++y)
        for (LONG x = 0; x < m.cx; ++x) {
          // The largest index is 11 * 16 + 15 = 191, so a byte holds a different value for each
          // pel.
          if (bits == 8) rows[size_t(y) * Stride(m.cx, 8) + size_t(x)] = BYTE(y * 16 + x);
          else std::memcpy(&rows[size_t(y) * Stride(m.cx, 24) + size_t(x) * 3], &Pack24({Pel(x, y)}, 1, 1)[0], 3);
        }
      for (int i = 0; i < 256; ++i) info.Set(i, uint32_t(i) * 0x010305u);
      ASSERT_EQ(GpiSetBitmapBits(m.hps, 0, m.cy, rows.data(), info.Ptr()), m.cy);
      // Expectations are read back, not computed, so the comparison tests the move alone and not
      // the colour conversion.
      const auto before = m.Read();
      // Pels of the left column stay: the clip leaves them out.
      RECTL keep{1, 0, 16, 12};
      HRGN clip = GpiCreateRegion(m.hps, 1, &keep), old = 0;
      GpiSetClipRegion(m.hps, clip, &old);
      POINTL pts[] = {{d.x, d.y}, {d.x + 15, d.y + 11}, {0, 0}};
      GpiBitBlt(m.hps, m.hps, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
      GpiSetClipRegion(m.hps, 0, &old);
      GpiDestroyRegion(m.hps, old);
      const auto after = m.Read();
      for (LONG y = 0; y < m.cy; ++y)
        for (LONG x = 0; x < m.cx; ++x) {
          const LONG sx = x - d.x, sy = y - d.y;
          // A pel changes only if the clip admits it and its source lies in the bitmap. Shifted by
          // (3, 0), x = 5 shows the old x = 2, while x = 2 would need x = -1 and keeps its pel.
          const bool moved = x >= 1 && sx >= 0 && sx < m.cx && sy >= 0 && sy < m.cy;
          EXPECT_EQ(m.At(after, x, y), moved ? m.At(before, sx, sy) : m.At(before, x, y)) << x << "," << y;
        }
    }
  }
}

TEST_F(BlitTest, WindowTargetsAreClippedToWhatIsVisible) {
  WinRegisterClass(hab, "BlitPlain", WinDefWindowProc, 0, 0);
  HWND a = WinCreateWindow(HWND_DESKTOP, "BlitPlain", "", WS_VISIBLE, 10, 10, 40, 30, 0, HWND_TOP, 1, nullptr, nullptr);
  HWND b = WinCreateWindow(HWND_DESKTOP, "BlitPlain", "", WS_VISIBLE, 30, 20, 40, 30, 0, HWND_TOP, 2, nullptr, nullptr);
  // Pending messages, the first painting among them, must be done before the screen is read or
  // drawn on, or they could cover the blit later.
  pm::test::RunUntilIdle();
  HDC hdc = WinOpenWindowDC(a);
  ASSERT_NE(hdc, 0u);
  EXPECT_EQ(WinOpenWindowDC(a), hdc);
  SIZEL size{0, 0};
  HPS hps = GpiCreatePS(hab, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  ASSERT_NE(hps, 0u);
  EXPECT_EQ(GpiQueryDevice(hps), hdc);
  MemPS src(hab, 40, 30, 24);
  src.Clear(CLR_RED);
  // Both are sampled before the blit: one on the desktop, one in the part of b that a does not
  // reach.
  const uint32_t desk = pm::test::ReadPixel(5, 5), other = pm::test::ReadPixel(60, 40);
  // The target overhangs the 40 x 30 window by 5 pels on all sides, so without clipping it would
  // reach the desktop and b.
  POINTL pts[] = {{-5, -5}, {44, 34}, {0, 0}, {40, 30}};
  GpiBitBlt(hps, src.hps, 4, pts, ROP_SRCCOPY, BBO_IGNORE);
  EXPECT_EQ(pm::test::ReadPixel(10, 10), 0xFF0000u);
  EXPECT_EQ(pm::test::ReadPixel(29, 39), 0xFF0000u);
  EXPECT_EQ(pm::test::ReadPixel(35, 25), other);  // window b lies on top
  EXPECT_EQ(pm::test::ReadPixel(9, 10), desk);    // outside the window
  // During painting the same PS is narrowed to the update region.
  RECTL strip{0, 0, 40, 5};
  WinInvalidateRect(a, &strip, FALSE);
  RECTL r;
  EXPECT_EQ(WinBeginPaint(a, hps, &r), hps);
  src.Clear(CLR_BLUE);
  GpiBitBlt(hps, src.hps, 4, pts, ROP_SRCCOPY, BBO_IGNORE);
  WinEndPaint(hps);
  EXPECT_EQ(pm::test::ReadPixel(12, 12), 0x0000FFu);
  EXPECT_EQ(pm::test::ReadPixel(12, 16), 0xFF0000u);
  GpiDestroyPS(hps);
  WinDestroyWindow(b);
  WinDestroyWindow(a);
}

TEST_F(BlitTest, DrawBitsFromMemory) {
  // The first header form with 4 bits, as printing uses it: target inclusive, source exclusive.
  struct {
    BITMAPINFOHEADER h;
    RGB table[16];
  } info{};
  // The header's size field tells the two header forms apart, which is why the cast below works.
  // With this form the table holds three-byte entries, blue first.
  info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 1, 1, 4};
  info.table[1] = RGB{0xFF, 0, 0};
  info.table[2] = RGB{0, 0xFF, 0};
  // The high half of a byte is the left pel: index 1, then index 2. The row is padded to four
  // bytes.
  BYTE bits[4] = {0x12, 0, 0, 0};
  MemPS m(hab, 8, 4, 24);
  m.Clear(CLR_WHITE);
  // The target is 4 x 2 and the source 2 x 1, so each pel doubles both ways: columns 0 and 1 are
  // blue, 2 and 3 green.
  POINTL pts[] = {{0, 0}, {3, 1}, {0, 0}, {2, 1}};
  EXPECT_EQ(GpiDrawBits(m.hps, bits, reinterpret_cast<PBITMAPINFO2>(&info), 4, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  auto px = m.Read();
  EXPECT_EQ(m.At(px, 0, 0), 0x0000FFu);
  EXPECT_EQ(m.At(px, 1, 1), 0x0000FFu);
  EXPECT_EQ(m.At(px, 2, 0), 0x00FF00u);
  EXPECT_EQ(m.At(px, 3, 1), 0x00FF00u);
  EXPECT_EQ(m.At(px, 4, 0), 0xFFFFFFu);
  EXPECT_EQ(m.At(px, 0, 2), 0xFFFFFFu);
}

TEST_F(BlitTest, WinDrawBitmapPlacesStretchesAndColours) {
  MemPS mono(hab, 2, 2, 1);
  Info2 info(2, 2, 1);
  BYTE bits[8] = {0x80, 0, 0, 0, 0x40, 0, 0, 0};  // (0,0) and (1,1) set
  GpiSetBitmapBits(mono.hps, 0, 2, bits, info.Ptr());
  HBITMAP hbm = mono.hbm;
  // The bitmap is taken out of the memory space while it is drawn by its handle, and put back at
  // the end of the test.
  GpiSetBitmap(mono.hps, 0);
  MemPS m(hab, 10, 10, 24);
  m.Clear(CLR_WHITE);
  POINTL at{3, 3};
  EXPECT_TRUE(WinDrawBitmap(m.hps, hbm, nullptr, &at, CLR_RED, CLR_BLUE, DBM_NORMAL));
  auto px = m.Read();
  EXPECT_EQ(m.At(px, 3, 3), 0xFF0000u);
  EXPECT_EQ(m.At(px, 4, 3), 0x0000FFu);
  EXPECT_EQ(m.At(px, 4, 4), 0xFF0000u);
  EXPECT_EQ(m.At(px, 5, 5), 0xFFFFFFu);
  m.Clear(CLR_WHITE);
  // When stretching, the point argument is read as a whole rectangle, hence the cast. Each source
  // pel covers 2 x 2, so (2, 1) shows the clear pel (1, 0) and (4, 4) lies outside.
  RECTL to{0, 0, 4, 4};  // exclusive: 4 x 4 pels
  WinDrawBitmap(m.hps, hbm, nullptr, reinterpret_cast<PPOINTL>(&to), CLR_BLACK, CLR_WHITE, DBM_STRETCH);
  px = m.Read();
  EXPECT_EQ(m.At(px, 1, 1), 0u);
  EXPECT_EQ(m.At(px, 2, 1), 0xFFFFFFu);
  EXPECT_EQ(m.At(px, 3, 3), 0u);
  EXPECT_EQ(m.At(px, 4, 4), 0xFFFFFFu);
  m.Clear(CLR_WHITE);
  // Both colours are black, so the white at (1, 0) can come only from the halftone.
  WinDrawBitmap(m.hps, hbm, nullptr, reinterpret_cast<PPOINTL>(&to), CLR_BLACK, CLR_BLACK, DBM_STRETCH | DBM_HALFTONE);
  px = m.Read();
  EXPECT_EQ(m.At(px, 0, 0), 0u);
  EXPECT_EQ(m.At(px, 1, 0), 0xFFFFFFu);
  GpiSetColor(m.hps, CLR_GREEN);
  GpiSetBackColor(m.hps, CLR_YELLOW);
  // The space's own green and yellow must win over the red and blue passed in the call.
  WinDrawBitmap(m.hps, hbm, nullptr, &at, CLR_RED, CLR_BLUE, DBM_IMAGEATTRS);
  px = m.Read();
  EXPECT_EQ(m.At(px, 3, 3), 0x00FF00u);
  EXPECT_EQ(m.At(px, 4, 3), 0xFFFF00u);
  // The same bitmap straight from its handle, in the target's colours.
  m.Clear(CLR_WHITE);
  POINTL pts[] = {{0, 0}, {3, 3}, {0, 0}, {2, 2}};
  EXPECT_EQ(GpiWCBitBlt(m.hps, hbm, 4, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  px = m.Read();
  EXPECT_EQ(m.At(px, 0, 0), 0x00FF00u);
  EXPECT_EQ(m.At(px, 2, 0), 0xFFFF00u);
  GpiSetBitmap(mono.hps, hbm);
}

TEST_F(BlitTest, PointersDrawWhereTheyAreOpaque) {
  MemPS m(hab, 40, 40, 24);
  m.Clear(CLR_RED);
  HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  // The pointer's lower left corner goes to (2, 2). With a height of 32 its top row is y = 33,
  // where the tip is.
  ASSERT_TRUE(WinDrawPointer(m.hps, 2, 2, arrow, DP_NORMAL));
  auto px = m.Read();
  EXPECT_EQ(m.At(px, 2, 33), 0x000000u);   // the tip, at the top left of the pointer
  EXPECT_EQ(m.At(px, 3, 31), 0xFFFFFFu);   // inside the arrow
  EXPECT_EQ(m.At(px, 30, 3), 0xFF0000u);   // transparent
  EXPECT_FALSE(WinDrawPointer(m.hps, 0, 0, 0, DP_NORMAL));
}

}  // namespace
