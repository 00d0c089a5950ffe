/*
 * Checks conversion to one bit per pixel by working the expected pixels out a second way. Gray()
 * reads the source's grey values, a formula or ReferenceDiffuse() turns them into black or white,
 * and WhiteAt() reads the converted bit to compare. Threshold, matrix and diffusion methods are
 * tried with their extremes, followed by sizes, refused arguments, progress and cancel. The
 * formulas repeat the integer rounding bit for bit, so a change to that arithmetic in the library
 * has to be made here too.
 */
#include "tov/bw.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../../imagelib/src/bw_matrices.h"
#include "pixel_fixture.h"
#include "tov/color.h"

namespace {

// A set bit is white and the leftmost pixel is the top bit: x = 9 reads byte 1 shifted right by 6.
bool WhiteAt(const TovImage* bw, int x, int y) { return (TovGetRowAddress(bw, y)[x / 8] >> (7 - x % 8)) & 1; }

TovImagePtr Convert(const TovImage* src, int method, int threshold, int kind, int loss = 0, int random = 0,
                 int w = 0, int h = 0, int* rc = nullptr) {
  TovImage* out = nullptr;
  const int status = TovConvertToBW(nullptr, src, &out, w, h, method, threshold, kind, loss, random);
  if (rc) *rc = status;
  return TovImagePtr(out);
}

// Grey values of the source at its own size.
std::vector<std::vector<int>> Gray(const TovImage* src) {
  std::vector<std::vector<int>> g(static_cast<size_t>(src->height));
  std::vector<uint8_t> row(static_cast<size_t>(src->width));
  for (int y = 0; y < src->height; ++y) {
    // Grey comes from the library's own row reader, so the tests do not depend on how colour is
    // weighted into grey.
    TovGetRows(src, y, 1, row.data(), TOV_ROWS_GRAY);
    g[static_cast<size_t>(y)].assign(row.begin(), row.end());
  }
  return g;
}

TEST(ConvertToBW, ThresholdIsGreyAtLeastT) {
  TovImagePtr src = MakeColor(13, 3);
  FillRandom(src.get(), 1);
  // One pure white pixel guarantees that something passes at 100 percent, where T is 255.
  At(src.get(), 0, 0, 0) = At(src.get(), 0, 0, 1) = At(src.get(), 0, 0, 2) = 255;
  const auto g = Gray(src.get());
  // T is cut to a whole number: 37 percent gives 9435 / 100 = 94 and 50 percent gives 127. At 0
  // the whole image is white.
  for (int pct : {0, 37, 50, 100}) {
    TovImagePtr bw = Convert(src.get(), TOV_BW_THRESHOLD, pct, 0);
    ASSERT_TRUE(bw);
    EXPECT_EQ(bw->model, TOV_MODEL_BW);
    EXPECT_EQ(bw->bitCount, 1);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 13; ++x) EXPECT_EQ(WhiteAt(bw.get(), x, y), g[y][x] >= pct * 255 / 100) << pct;
    EXPECT_TRUE(WhiteAt(bw.get(), 0, 0));  // only pure white passes T = 255
  }
}

TEST(ConvertToBW, OrderedMatchesTheMatrixComparisons) {
  struct Kind {
    int kind, n;
    const uint8_t* m;
  };
  const std::vector<Kind> kinds = {{1, 2, &kBwBayer2[0][0]},  {2, 4, &kBwBayer4[0][0]},    {3, 8, &kBwBayer8[0][0]},
                                   {4, 16, &TovBayer16[0][0]}, {12, 4, &kBwCluster4[0][0]}, {13, 8, &kBwCluster8[0][0]},
                                   {14, 16, &kBwCluster16[0][0]}};
  // 37 and 35 are multiples of none of the matrix sizes, so the pattern has to repeat and is cut
  // short in both directions.
  TovImagePtr src = MakeGray(37, 35);
  FillRandom(src.get(), 2);
  for (const Kind& k : kinds) {
    TovImagePtr bw = Convert(src.get(), TOV_BW_ORDERED, 50, k.kind, 101);  // loss is not read here
    ASSERT_TRUE(bw) << k.kind;
    for (int y = 0; y < 35; ++y)
      for (int x = 0; x < 37; ++x) {
        const int m = k.m[(y % k.n) * k.n + x % k.n], g = At(src.get(), x, y);
        // The comparison depends on the matrix size. With n = 8, grey 255 gives 16575, past 16384
        // even at m = 0, so white stays solid; with n = 16 it gives 65535, one short of 65536, so
        // a cell of m = 0 stays black.
        bool white;
        // For n = 2 the factor is 21845. Grey 128 scales to 32896: m = 2 makes 76586, white, and m
        // = 1 makes 54741, black. Grey 255 scales to 65535, so m = 0 still leaves a black dot.
        if (k.n <= 4) white = (65536 / (k.n * k.n - 1)) * m + g * 257 > 65535;
        else if (k.n == 8) white = m * 256 + g * 65 >= 16384;
        else white = m * 256 + g * 257 >= 65536;
        ASSERT_EQ(WhiteAt(bw.get(), x, y), white) << k.kind << " " << x << "," << y;
      }
  }
}

TEST(ConvertToBW, OrderedEdgeCases) {
  TovImagePtr grey = MakeGray(8, 8), white = MakeGray(32, 32), black = MakeGray(16, 16);
  Fill(grey.get(), 128);
  Fill(white.get(), 255);
  Fill(black.get(), 0);
  // Kind 1 at 128: white where m is 2 or 3, i.e. row 0 column 1 and row 1 column 0.
  TovImagePtr k1 = Convert(grey.get(), TOV_BW_ORDERED, 0, 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(WhiteAt(k1.get(), x, y), (x + y) % 2 == 1);
  // Kind 4 keeps one black dot per 16 x 16 tile on white; kinds 3, 13 and 14 keep none.
  TovImagePtr k4 = Convert(white.get(), TOV_BW_ORDERED, 0, 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) EXPECT_EQ(WhiteAt(k4.get(), x, y), x % 16 != 0 || y % 16 != 0);
  for (int kind : {3, 13, 14}) {
    TovImagePtr bw = Convert(white.get(), TOV_BW_ORDERED, 0, kind);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_TRUE(WhiteAt(bw.get(), x, y)) << kind;
  }
  for (int kind : {1, 2, 3, 4, 12, 13, 14}) {
    TovImagePtr bw = Convert(black.get(), TOV_BW_ORDERED, 0, kind);
    for (int y = 0; y < 16; ++y) ASSERT_EQ(TovGetRowAddress(bw.get(), y)[0] | TovGetRowAddress(bw.get(), y)[1], 0);
  }
}

// The diffusion as the rules read, on a whole error plane: serpentine rows, offsets mirrored.
std::vector<std::vector<bool>> ReferenceDiffuse(const std::vector<std::vector<int>>& g, int kind, int t, int loss) {
  struct Tap {
    int row, offset, weight;
  };
  std::vector<Tap> taps;
  int divisor;
  // The weights add up to the divisor, 16 here and 42 or 48 below, so at loss 0 the whole error is
  // passed on apart from what rounding cuts off.
  if (kind == 1) taps = {{0, 1, 7}, {1, -1, 3}, {1, 0, 5}, {1, 1, 1}}, divisor = 16;
  else {
    const int cur[2] = {kind == 2 ? 8 : 7, kind == 2 ? 4 : 5};
    const int r1[5] = {kind == 2 ? 2 : 3, kind == 2 ? 4 : 5, kind == 2 ? 8 : 7, kind == 2 ? 4 : 5, kind == 2 ? 2 : 3};
    const int r2[5] = {1, kind == 2 ? 2 : 3, kind == 2 ? 4 : 5, kind == 2 ? 2 : 3, 1};
    taps = {{0, 1, cur[0]}, {0, 2, cur[1]}};
    for (int o = -2; o <= 2; ++o) taps.push_back({1, o, r1[o + 2]});
    for (int o = -2; o <= 2; ++o) taps.push_back({2, o, r2[o + 2]});
    divisor = kind == 2 ? 42 : 48;
  }
  const int h = static_cast<int>(g.size()), w = static_cast<int>(g[0].size());
  // Two spare rows below and two columns on either side take the error pushed past the edges, so
  // the taps need no bounds test. Column x is stored at x + 2.
  std::vector<std::vector<int>> err(static_cast<size_t>(h + 2), std::vector<int>(static_cast<size_t>(w + 4), 0));
  std::vector<std::vector<bool>> out(static_cast<size_t>(h), std::vector<bool>(static_cast<size_t>(w)));
  for (int y = 0; y < h; ++y) {
    // Odd rows run right to left, and d mirrors the tap offsets with them, so the current row's
    // error still lands on pixels not yet visited.
    const int d = y % 2 ? -1 : 1;
    for (int i = 0; i < w; ++i) {
      const int x = d > 0 ? i : w - 1 - i;
      // The clamp keeps piled-up error from growing: whatever arrives from neighbours, e stays
      // within -255..255.
      const int v = std::clamp(g[y][x] + err[y][x + 2], 0, 255);
      const bool white = v >= t;
      out[y][x] = white;
      const int e = white ? v - 255 : v;
      if (loss == 100) continue;
      // Weight and loss share one division that cuts toward zero: 7 * -127 * 100 / 1600 = -55.
      // Dividing in two steps would cut twice and could give different bits.
      for (const Tap& tp : taps) err[y + tp.row][x + tp.offset * d + 2] += (tp.weight * e * (100 - loss)) / (divisor * 100);
    }
  }
  return out;
}

TEST(ConvertToBW, DiffusionMatchesTheSerpentineRule) {
  TovImagePtr src = MakeColor(23, 11);
  FillRandom(src.get(), 3);
  const auto g = Gray(src.get());
  for (int kind : {1, 2, 3})
    for (int loss : {0, 30, 100})
      for (int pct : {50, 20}) {
        TovImagePtr bw = Convert(src.get(), TOV_BW_DIFFUSE, pct, kind, loss, 0);
        ASSERT_TRUE(bw);
        const auto want = ReferenceDiffuse(g, kind, pct * 255 / 100, loss);
        for (int y = 0; y < 11; ++y)
          for (int x = 0; x < 23; ++x)
            ASSERT_EQ(WhiteAt(bw.get(), x, y), want[y][x]) << kind << " " << loss << " " << x << "," << y;
      }
}

TEST(ConvertToBW, DiffusionEdgeCases) {
  // Uniform 128 at T = 127: the first pixel is white, e = -127, the next gets 128 - 55 = 73: black.
  TovImagePtr grey = MakeGray(6, 2);
  Fill(grey.get(), 128);
  TovImagePtr fs = Convert(grey.get(), TOV_BW_DIFFUSE, 50, 1);
  EXPECT_TRUE(WhiteAt(fs.get(), 0, 0));
  EXPECT_FALSE(WhiteAt(fs.get(), 1, 0));
  // Loss 100 is a plain threshold; so it stays with randomness asked.
  TovImagePtr src = MakeGray(20, 7);
  FillRandom(src.get(), 4);
  TovImagePtr plain = Convert(src.get(), TOV_BW_THRESHOLD, 40, 0);
  for (int kind : {1, 2, 3}) {
    // At loss 100 no error is passed on, so the randomness of 60 has nothing to move.
    TovImagePtr lossy = Convert(src.get(), TOV_BW_DIFFUSE, 40, kind, 100, 60);
    EXPECT_TRUE(SamePixels(lossy.get(), plain.get())) << kind;
  }
}

TEST(ConvertToBW, RandomPerturbationKeepsTheTone) {
  // The randomness moves error between neighbours without changing its sum: the share of white
  // pixels of a flat grey stays near its level, yet the pattern differs from the plain one.
  TovImagePtr grey = MakeGray(200, 100);
  Fill(grey.get(), 100);
  for (int kind : {1, 3}) {
    TovImagePtr plain = Convert(grey.get(), TOV_BW_DIFFUSE, 50, kind, 0, 0);
    TovImagePtr noisy = Convert(grey.get(), TOV_BW_DIFFUSE, 50, kind, 0, 80);
    int whites = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) whites += WhiteAt(noisy.get(), x, y);
    // The level predicts about 7843 white pixels of 20000; the tolerance allows 600 either way.
    EXPECT_NEAR(whites / 20000.0, 100 / 255.0, 0.03) << kind;
    EXPECT_FALSE(SamePixels(plain.get(), noisy.get())) << kind;
  }
  // Stucki ignores it.
  TovImagePtr a = Convert(grey.get(), TOV_BW_DIFFUSE, 50, 2, 0, 0), b = Convert(grey.get(), TOV_BW_DIFFUSE, 50, 2, 0, 90);
  EXPECT_TRUE(SamePixels(a.get(), b.get()));
}

TEST(ConvertToBW, SizesRefusalsAndProgress) {
  TovImagePtr src = MakeGray(20, 9);
  FillRandom(src.get(), 5);
  TovImagePtr same = Convert(src.get(), TOV_BW_THRESHOLD, 50, 0, 0, 0, 0, 0);
  EXPECT_EQ(same->width, 20);
  EXPECT_EQ(same->height, 9);
  // A height of 0 keeps the 9 rows rather than following the halved width. Ten pixels need 2
  // bytes, padded to 4.
  TovImagePtr half = Convert(src.get(), TOV_BW_THRESHOLD, 50, 0, 0, 0, 10, 0);
  EXPECT_EQ(half->width, 10);
  EXPECT_EQ(half->height, 9);
  EXPECT_EQ(half->rowBytes, 4);

  struct Case {
    int method, threshold, kind, loss, random;
    bool progressCalls;  // refusals before the result exists make none
  };
  // Threshold, loss and random are range-checked before the result exists, so no call is made. A
  // wrong kind or method is found later, when the closing progress call is due.
  for (const Case& c : {Case{1, 101, 0, 0, 0, false}, Case{1, -1, 0, 0, 0, false}, Case{3, 50, 1, 101, 0, false},
                        Case{3, 50, 1, 0, -1, false}, Case{2, 50, 5, 0, 0, true}, Case{3, 50, 4, 0, 0, true},
                        Case{4, 50, 1, 0, 0, true}}) {
    TovImage* out = reinterpret_cast<TovImage*>(1);
    ProgressLog log;
    EXPECT_EQ(TovConvertToBW(log.get(), src.get(), &out, 0, 0, c.method, c.threshold, c.kind, c.loss, c.random),
              TOV_ERR_INVALID);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(log.calls.size(), c.progressCalls ? 1u : 0u);
  }
  TovImage* out = nullptr;
  ProgressLog log;
  ASSERT_EQ(TovConvertToBW(log.get(), src.get(), &out, 0, 0, 2, 50, 4, 101, 0), TOV_OK);
  TovDeleteImage(out);
  EXPECT_TRUE(log.RowsThenEnd(9));
  // Steps 1, 2, 3 and the closing 0 make four calls. out still holds the deleted pointer, so null
  // afterwards shows that the cancelled call cleared it.
  ProgressLog cancel(3);
  EXPECT_EQ(TovConvertToBW(cancel.get(), src.get(), &out, 0, 0, 3, 50, 2, 0, 0), TOV_ERR_CANCELLED);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(cancel.calls.size(), 4u);
}

TEST(ConvertToBW, WideSourcesConvertLikeAnyOther) {
  TovImagePtr src = MakeGray(5000, 3);
  FillRandom(src.get(), 6);
  const auto g = Gray(src.get());
  TovImagePtr bw = Convert(src.get(), TOV_BW_DIFFUSE, 50, 3);
  const auto want = ReferenceDiffuse(g, 3, 127, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5000; ++x) ASSERT_EQ(WhiteAt(bw.get(), x, y), want[y][x]);
}

}  // namespace
