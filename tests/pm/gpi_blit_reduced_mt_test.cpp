// Shrinking an 8-bit source by the same factor again and again reads a copy of it kept at that
// factor: the pels are those of the plain blit, and a write of the source or another table
// shows at once.
#include <gtest/gtest.h>

#include <vector>

#include "gpi/blit.h"

namespace {

using namespace pm::gpi;

uint8_t Index(LONG x, LONG y) { return uint8_t(x * 7 + y * 13); }

struct Case {
  const char* name;
  LONG sw, sh, tw, th;  // the source part blitted and the target's size
  RECTL srcRect;        // in the source surface, which is sw x sh
};

uint8_t Mapped(uint8_t v, uint32_t mul = 7) { return uint8_t((v * mul + 3) & 255); }

// Blits src onto a fresh target in horizontal strips of `strip` rows through a table that is
// neither the identity nor an offset; returns the target's pels.
std::vector<uint8_t> Shrink(const Surface& src, const Case& c, LONG strip, uint32_t mul = 7) {
  Surface dst;
  dst.Create(c.tw, c.th, 8);
  BlitJob j;
  j.dst = &dst;
  j.dstRect = RECTL{0, 0, c.tw, c.th};
  j.src = &src;
  j.srcRect = c.srcRect;
  for (uint32_t v = 0; v < 256; ++v) j.lut[v] = Mapped(uint8_t(v), mul);
  for (LONG y = 0; y < c.th; y += strip) {
    const Region clip(RECTL{0, y, c.tw, std::min(c.th, y + strip)});
    j.clip = &clip;
    std::lock_guard g(dst.Lock());
    Blit(j);
  }
  std::vector<uint8_t> out;
  for (LONG y = 0; y < c.th; ++y)
    for (LONG x = 0; x < c.tw; ++x) out.push_back(uint8_t(dst.RawPixel(x, y)));
  return out;
}

void Fill(Surface& s, LONG w, LONG h) {
  s.Create(w, h, 8);
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) s.Row(y)[x] = Index(x, y);
}

// Each large enough to make the kept copy; the last ones start at pels that are not multiples of
// the factor, and off the source.
const Case kCases[] = {
    {"25 %", 2800, 2000, 700, 500, {0, 0, 2800, 2000}},
    {"1/3", 2101, 1500, 700, 500, {0, 0, 2100, 1500}},
    {"25 % from (5, 3)", 2811, 2007, 700, 500, {5, 3, 2805, 2003}},
    {"25 % from off the source", 2800, 2000, 700, 500, {-6, -9, 2794, 1991}},
};

TEST(BlitReduced, LargeShrinksGiveThePelsOfThePlainBlit) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Surface a, b;
    Fill(a, c.sw, c.sh);
    Fill(b, c.sw, c.sh);
    // Strips of 8 rows are too small to make the copy: the plain blit.
    const std::vector<uint8_t> plain = Shrink(b, c, 8), kept = Shrink(a, c, c.th);
    ASSERT_EQ(kept.size(), plain.size());
    long wrong = 0;
    for (size_t i = 0; i < kept.size(); ++i) wrong += kept[i] != plain[i];
    EXPECT_EQ(wrong, 0);
    // ... and both those of the pel mapping, columns and rows off the source left alone (0).
    const LONG k = c.sw / c.tw;
    long unmapped = 0;
    for (LONG y = 0; y < c.th; ++y)
      for (LONG x = 0; x < c.tw; ++x) {
        const LONG sx = c.srcRect.xLeft + x * k, sy = c.srcRect.yBottom + y * k;
        const bool on = sx >= 0 && sy >= 0 && sx < c.sw && sy < c.sh;
        const uint8_t want = on ? Mapped(Index(sx, sy)) : 0;
        unmapped += plain[size_t(y * c.tw + x)] != want;
      }
    EXPECT_EQ(unmapped, 0);
  }
}

TEST(BlitReduced, AWriteOfTheSourceShowsInTheNextShrink) {
  const Case& c = kCases[0];
  Surface src;
  Fill(src, c.sw, c.sh);
  Shrink(src, c, c.th);  // the copy is kept now
  {
    std::lock_guard g(src.Lock());
    src.Row(40)[12] = 200;  // the pel target (3, 10) shows
  }
  // A strip uses a kept copy, were one still kept; a large blit would make one anew.
  for (LONG strip : {LONG(8), c.th}) {
    const std::vector<uint8_t> out = Shrink(src, c, strip);
    EXPECT_EQ(out[size_t(10 * c.tw + 3)], Mapped(200)) << strip;
    EXPECT_EQ(out[size_t(10 * c.tw + 4)], Mapped(Index(16, 40))) << strip;
  }
  // Another table (the screen's palette changed) is another copy, and so is another start.
  EXPECT_EQ(Shrink(src, c, 8, 11)[size_t(10 * c.tw + 3)], Mapped(200, 11));
  const Case half{"1/4 from (2, 0)", c.sw, c.sh, 700, 500, {2, 0, 2802, 2000}};
  const std::vector<uint8_t> out = Shrink(src, half, half.th);
  EXPECT_EQ(out[0], Mapped(Index(2, 0)));
  EXPECT_EQ(out[size_t(10 * half.tw + 3)], Mapped(Index(14, 40)));
}

}  // namespace
