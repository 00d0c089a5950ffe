// WinDrawText's placement rules over the font engine, and GpiLoadBitmap from a resource module.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "gpi_testutil.h"

using namespace gpitest;

namespace {

class TextLoadTest : public GpiTest {
 protected:
  static void SetUpTestSuite() { Screen("headless:100x80x24"); }
};

TEST_F(TextLoadTest, DrawTextAlignsMeasuresAndBreaks) {
  MemPS m(hab, 200, 60, 24);
  m.Clear(CLR_WHITE);
  const RECTL box{10, 10, 190, 50};
  auto extent = [&](const char* text, ULONG fl) {
    RECTL r = box;
    WinDrawText(m.hps, -1, text, &r, CLR_BLACK, CLR_WHITE, fl | DT_QUERYEXTENT);
    return r;
  };
  RECTL left = extent("Hello", DT_LEFT | DT_TOP), right = extent("Hello", DT_RIGHT | DT_BOTTOM),
        centre = extent("Hello", DT_CENTER | DT_VCENTER);
  const LONG w = left.xRight - left.xLeft, h = left.yTop - left.yBottom;
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  EXPECT_EQ(left.xLeft, 10);
  EXPECT_EQ(left.yTop, 50);
  EXPECT_EQ(right.xRight, 190);
  EXPECT_EQ(right.yBottom, 10);
  EXPECT_LE(std::abs((centre.xLeft - 10) - (190 - centre.xRight)), 1);
  EXPECT_LE(std::abs((centre.yBottom - 10) - (50 - centre.yTop)), 1);
  EXPECT_EQ(right.xRight - right.xLeft, w);
  // The mnemonic marker takes no room; a query draws nothing.
  RECTL mn = extent("~Hello", DT_LEFT | DT_MNEMONIC);
  EXPECT_EQ(mn.xRight - mn.xLeft, w);
  EXPECT_EQ(m.Read(), std::vector<uint32_t>(200 * 60, 0xFFFFFFu));
  // Drawing stays inside the rectangle; erasing fills it first.
  RECTL r = box;
  EXPECT_EQ(WinDrawText(m.hps, -1, "Hello", &r, CLR_BLACK, CLR_RED, DT_CENTER | DT_VCENTER | DT_ERASERECT), 5);
  auto px = m.Read();
  EXPECT_EQ(m.At(px, 10, 10), 0xFF0000u);
  EXPECT_EQ(m.At(px, 189, 49), 0xFF0000u);
  EXPECT_EQ(m.At(px, 9, 10), 0xFFFFFFu);
  bool ink = false;
  for (LONG y = centre.yBottom; y < centre.yTop; ++y)
    for (LONG x = centre.xLeft; x < centre.xRight; ++x) ink |= m.At(px, x, y) == 0;
  EXPECT_TRUE(ink);
  // Halftoned text keeps only pels on the even checkerboard.
  m.Clear(CLR_WHITE);
  r = box;
  WinDrawText(m.hps, -1, "Hello", &r, CLR_BLACK, CLR_WHITE, DT_CENTER | DT_VCENTER | DT_HALFTONE);
  px = m.Read();
  int even = 0, odd = 0;
  for (LONG y = 0; y < 60; ++y)
    for (LONG x = 0; x < 200; ++x)
      if (m.At(px, x, y) == 0) ((x + y) & 1 ? odd : even)++;
  EXPECT_GT(even, 0);
  EXPECT_EQ(odd, 0);
  // Word breaks: only whole words that fit, with the blank after them, are taken.
  RECTL narrow{0, 0, w + w / 2, 60};
  const char* two = "Hello Hello";
  EXPECT_EQ(WinDrawText(m.hps, -1, two, &narrow, CLR_BLACK, CLR_WHITE, DT_WORDBREAK | DT_QUERYEXTENT), 6);
  RECTL wide{0, 0, 400, 60};
  EXPECT_EQ(WinDrawText(m.hps, -1, two, &wide, CLR_BLACK, CLR_WHITE, DT_WORDBREAK | DT_QUERYEXTENT), 11);
  // One line at a time: the line end is consumed.
  EXPECT_EQ(WinDrawText(m.hps, -1, "ab\ncd", &wide, CLR_BLACK, CLR_WHITE, DT_QUERYEXTENT), 3);
}

// A resource file with one bitmap (id 7): its header, palette entries and rows as given.
std::vector<uint8_t> BitmapModule(uint16_t cx, uint16_t cy, uint16_t bits, const std::vector<uint32_t>& palette,
                                  const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> res;
  auto u16 = [&](uint32_t v) { res.push_back(uint8_t(v)), res.push_back(uint8_t(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xffff), u16(v >> 16); };
  u16(cx), u16(cy), u16(bits), u16(uint32_t(palette.size())), u32(0);
  for (uint32_t c : palette) u32(c);
  res.insert(res.end(), rows.begin(), rows.end());
  std::vector<uint8_t> f = {'O', 'R', 'V', 'R'};
  auto w16 = [&](uint32_t v) { f.push_back(uint8_t(v)), f.push_back(uint8_t(v >> 8)); };
  auto w32 = [&](uint32_t v) { w16(v & 0xffff), w16(v >> 16); };
  w16(1), w16(20), w32(1), w32(20), w32(uint32_t(32 + res.size()));
  w16(RT_BITMAP), w16(7), w32(32), w32(uint32_t(res.size()));
  f.insert(f.end(), res.begin(), res.end());
  return f;
}

// 3 x 2 pels of 4 bits: entry 0 red, entry 1 green (B, G, R, 0); row 0: 0 1 0; row 1: 1 0 1.
std::vector<uint8_t> BitmapModule() {
  return BitmapModule(3, 2, 4, {0x00FF0000, 0x0000FF00}, {0x01, 0x00, 0, 0, 0x10, 0x10, 0, 0});
}

HMODULE LoadModuleFile(const std::vector<uint8_t>& bytes, std::string* path) {
  char name[] = "/tmp/gpi_bitmap_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return 0;
  const bool ok = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  close(fd);
  *path = name;
  HMODULE hmod = 0;
  char fail[64];
  return ok && DosLoadModule(fail, sizeof fail, name, &hmod) == 0 ? hmod : 0;
}

TEST_F(TextLoadTest, LoadBitmapFromAModule) {
  std::string path;
  const HMODULE hmod = LoadModuleFile(BitmapModule(), &path);
  ASSERT_NE(hmod, 0u);
  MemPS m(hab, 6, 4, 24);
  HBITMAP hbm = GpiLoadBitmap(m.hps, hmod, 7, 0, 0);
  ASSERT_NE(hbm, 0u);
  BITMAPINFOHEADER2 h{};
  h.cbFix = sizeof h;
  GpiQueryBitmapInfoHeader(hbm, &h);
  EXPECT_EQ(h.cx, 3u);
  EXPECT_EQ(h.cBitCount, 4);
  POINTL at{0, 0};
  WinDrawBitmap(m.hps, hbm, nullptr, &at, 0, 0, DBM_NORMAL);
  auto px = m.Read();
  EXPECT_EQ(m.At(px, 0, 0), 0xFF0000u);
  EXPECT_EQ(m.At(px, 1, 0), 0x00FF00u);
  EXPECT_EQ(m.At(px, 0, 1), 0x00FF00u);
  GpiDeleteBitmap(hbm);
  // Stretched on loading.
  HBITMAP big = GpiLoadBitmap(m.hps, hmod, 7, 6, 4);
  ASSERT_NE(big, 0u);
  WinDrawBitmap(m.hps, big, nullptr, &at, 0, 0, DBM_NORMAL);
  px = m.Read();
  EXPECT_EQ(m.At(px, 2, 0), 0x00FF00u);
  EXPECT_EQ(m.At(px, 5, 3), 0x00FF00u);
  EXPECT_EQ(m.At(px, 3, 3), 0xFF0000u);
  GpiDeleteBitmap(big);
  EXPECT_EQ(GpiLoadBitmap(m.hps, hmod, 8, 0, 0), 0u);
  DosFreeModule(hmod);
  std::remove(path.c_str());
}

// A 24-bit bitmap has no palette, plain and stretched.
TEST_F(TextLoadTest, LoadTrueColourBitmap) {
  std::string path;
  // 2 x 2, rows from the bottom, each pel B, G, R, rows padded to 4 bytes.
  const HMODULE hmod = LoadModuleFile(
      BitmapModule(2, 2, 24, {}, {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0, 0}),
      &path);
  ASSERT_NE(hmod, 0u);
  MemPS m(hab, 4, 4, 24);
  for (LONG size : {0, 4}) {
    SCOPED_TRACE(size);
    HBITMAP hbm = GpiLoadBitmap(m.hps, hmod, 7, size, size);
    ASSERT_NE(hbm, 0u);
    POINTL at{0, 0};
    WinDrawBitmap(m.hps, hbm, nullptr, &at, 0, 0, DBM_NORMAL);
    const auto px = m.Read();
    const LONG step = size ? 2 : 1;
    EXPECT_EQ(m.At(px, 0, 0), 0xFF0000u);
    EXPECT_EQ(m.At(px, step, 0), 0x0000FFu);
    EXPECT_EQ(m.At(px, 0, step), 0x00FF00u);
    EXPECT_EQ(m.At(px, step, step), 0xFFFFFFu);
    GpiDeleteBitmap(hbm);
  }
  DosFreeModule(hmod);
  std::remove(path.c_str());
}

}  // namespace
