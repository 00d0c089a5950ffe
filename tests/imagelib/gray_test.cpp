/*
 * Tests conversion to grey, colour histograms, median-cut palettes and palette usage counts.
 * Conversion is compared with the library's own row reader and resampler, so these have to agree.
 * Median cut consumes the histogram it is given and uses the entry count both as limit and as
 * result; its expected colours are rounded means of cells with 32 steps of red and blue and 64 of
 * green. Histograms, usage tables and resamplers each have their own release call.
 */
#include "tov/gray.h"

#include <gtest/gtest.h>

#include <vector>

#include "pixel_fixture.h"
#include "tov/resize.h"

namespace {

// Two pixels share a byte, the even column in the high half.
int Nibble(const TovImage* image, int x, int y) {
  const uint8_t b = TovGetRowAddress(image, y)[x / 2];
  return (x & 1) ? (b & 0x0F) : (b >> 4);
}

TEST(ConvertToGray, LevelsChooseTheDepthAndPixelsComeFromTheGreyView) {
  // Palette white reads 254 through the grey table; true-colour white reads 255.
  TovImagePtr pal = MakeImage(5, 2, 8, TOV_MODEL_PALETTE);
  // Blue comes first. The grey weights are 150 for green, 76 for red and 29 for blue, over 256, so
  // index 1 reads 200 * 76 >> 8 = 59 and white reads 255 * 255 >> 8 = 254.
  const TovColor colors[3] = {{255, 255, 255}, {0, 0, 200}, {10, 20, 30}};
  TovSetPalette(pal.get(), 0, 3, colors);
  for (int x = 0; x < 5; ++x) At(pal.get(), x, 0) = static_cast<uint8_t>(x % 3), At(pal.get(), x, 1) = 0;
  TovImagePtr rgb = MakeColor(5, 2);
  Fill(rgb.get(), 255);
  At(rgb.get(), 1, 0, 2) = 0;

  struct Case {
    const TovImage* src;
    int levels, bits;
  };
  // 16 and 17 are the two sides of the limit: up to 16 levels give 4 bits, more give 8. Asking for
  // 2 or 3 levels still gives 4 bits, not fewer.
  for (const Case& c : {Case{pal.get(), 2, 4}, Case{pal.get(), 16, 4}, Case{pal.get(), 17, 8}, Case{rgb.get(), 256, 8},
                        Case{rgb.get(), 3, 4}}) {
    TovImage* out = nullptr;
    ProgressLog log;
    // Zero for width and height keeps the source size.
    ASSERT_EQ(TovConvertToGray(log.get(), c.src, &out, 0, 0, c.levels), TOV_OK);
    TovImagePtr hold(out);
    EXPECT_EQ(out->bitCount, c.bits);
    EXPECT_EQ(out->model, TOV_MODEL_GRAY);
    EXPECT_TRUE(log.RowsThenEnd(2));
    std::vector<uint8_t> gray(5);
    for (int y = 0; y < 2; ++y) {
      TovGetRows(c.src, y, 1, gray.data(), TOV_ROWS_GRAY);
      for (int x = 0; x < 5; ++x) {
        const int got = c.bits == 8 ? At(out, x, y) : Nibble(out, x, y);
        // Four-bit output keeps the upper half of the grey byte: 59 becomes 3 and 254 becomes 15.
        EXPECT_EQ(got, c.bits == 8 ? gray[x] : gray[x] >> 4) << x << "," << y;
      }
    }
    if (c.bits == 8) {
      EXPECT_EQ(At(out, 0, 0), c.src == pal.get() ? 254 : 255);
    } else {
      EXPECT_EQ(out->palette[15].red, 255);
    }
  }
}

TEST(ConvertToGray, ResizesThroughTheResampler) {
  TovImagePtr src = MakeGray(20, 6);
  FillRandom(src.get(), 9);
  TovImage* out = nullptr;
  // Height 0 keeps the source height of 6; it is not scaled along with the width.
  ASSERT_EQ(TovConvertToGray(nullptr, src.get(), &out, 10, 0, 256), TOV_OK);
  TovImagePtr hold(out);
  ASSERT_EQ(out->width, 10);
  ASSERT_EQ(out->height, 6);
  TovResampler r{};
  ASSERT_EQ(TovInitResampler(20, 6, 10, 6, &r), TOV_OK);
  std::vector<uint8_t> row(10);
  for (int y = 0; y < 6; ++y) {
    TovResampleRow(src.get(), &r, y, 1, row.data(), TOV_RESAMPLE_GRAY);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(At(out, x, y), row[x]);
  }
  TovFreeResampler(&r);
}

TEST(ConvertToGray, RefusalsAndCancel) {
  TovImagePtr src = MakeColor(3, 4);
  // The dummy pointer shows that a refusal resets the output, and the empty log shows that it
  // comes before any progress call.
  TovImage* out = reinterpret_cast<TovImage*>(1);
  ProgressLog none;
  EXPECT_EQ(TovConvertToGray(none.get(), src.get(), &out, 0, 0, 1), TOV_ERR_INVALID);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(TovConvertToGray(none.get(), src.get(), &out, 0, 0, 257), TOV_ERR_INVALID);
  EXPECT_TRUE(none.calls.empty());
  ProgressLog cancel(2);
  EXPECT_EQ(TovConvertToGray(cancel.get(), src.get(), &out, 0, 0, 256), TOV_ERR_CANCELLED);
  EXPECT_EQ(out, nullptr);
  // Two row reports, then the closing call. The half-done image is not handed out, so the caller
  // has nothing to free.
  EXPECT_EQ(cancel.calls.size(), 3u);
  EXPECT_EQ(cancel.calls.back(), std::make_pair(0u, 0u));
}

// Histogram of a true-colour image holding the given colours (blue, green, red) with counts.
std::vector<uint32_t> Cells(std::initializer_list<std::pair<TovColor, uint32_t>> colors) {
  std::vector<uint32_t> cells(TOV_HISTOGRAM_CELLS, 0);
  // Adding, not assigning, lets colours that fall into the same cell pile up.
  for (auto& [c, n] : colors) cells[TovHistogramCell(c.red, c.green, c.blue)] += n;
  return cells;
}

TEST(MedianCut, FewColoursGiveOneEntryEachMostFrequentFirst) {
  TovImagePtr img = MakeColor(6, 1);
  // With blue first, a is red, b is blue and c is green; they get 1, 3 and 2 pixels, which fixes
  // the expected order b, c, a.
  const TovColor a{0, 0, 255}, b{255, 0, 0}, c{0, 255, 0};
  const TovColor px[6] = {a, b, b, c, b, c};
  for (int x = 0; x < 6; ++x) TovSetPixel(img.get(), x, 0, 0, px[x]);
  uint32_t* hist = nullptr;
  ASSERT_EQ(TovColorHistogram(img.get(), &hist), TOV_OK);
  EXPECT_EQ(hist[TovHistogramCell(0, 0, 255)], 3u);
  // n goes in as the largest number of entries wanted and comes back as the number made.
  int n = 16;
  TovColor pal[256];
  ASSERT_EQ(TovMedianCut(hist, &n, pal), TOV_OK);
  ASSERT_EQ(n, 3);
  // Means at cell precision: 255 -> cell 31 -> 248 (252 for green).
  EXPECT_EQ(pal[0].blue, 248);
  EXPECT_EQ(pal[0].red, 0);
  EXPECT_EQ(pal[1].green, 252);
  EXPECT_EQ(pal[2].red, 248);
  for (int i = 0; i < TOV_HISTOGRAM_CELLS; ++i) ASSERT_EQ(hist[i], 0u);  // used up
  TovDeleteHistogram(hist);
}

TEST(MedianCut, OneColourIsTheMeanAndWhiteSitsInTheLastCell) {
  // (8, 8, 8) x 3 and (16, 16, 16) x 1: cells (1, 2, 1) and (2, 4, 2); the mean rounds at cell precision.
  auto cells = Cells({{{8, 8, 8}, 3}, {{16, 16, 16}, 1}});
  int n = 1;
  TovColor pal[256];
  ASSERT_EQ(TovMedianCut(cells.data(), &n, pal), TOV_OK);
  ASSERT_EQ(n, 1);
  // Adding half of the four pixels rounds the mean: red (3 + 2 + 2) / 4 = 1, scaled to 8, and
  // green (6 + 4 + 2) / 4 = 3, scaled to 12.
  EXPECT_EQ(pal[0].red, ((3 * 1 + 2 + 2) / 4) << 3);
  EXPECT_EQ(pal[0].green, ((3 * 2 + 4 + 2) / 4) << 2);

  // White occupies the very last cell, which a loop bound one too small would miss.
  auto white = Cells({{{255, 255, 255}, 1}});
  n = 5;
  ASSERT_EQ(TovMedianCut(white.data(), &n, pal), TOV_OK);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(pal[0].red, 248);
  EXPECT_EQ(pal[0].green, 252);
  EXPECT_EQ(pal[0].blue, 248);
}

TEST(MedianCut, SplitsByCellsThenByExtent) {
  // Green spans the widest extent: the first split halves green (0..63 -> 0..31 / 32..63).
  auto cells = Cells({{{0, 0, 0}, 10}, {{0, 100, 0}, 1}, {{0, 255, 0}, 5}, {{0, 252, 8}, 1}});
  int n = 2;
  TovColor pal[256];
  ASSERT_EQ(TovMedianCut(cells.data(), &n, pal), TOV_OK);
  ASSERT_EQ(n, 2);
  // Box 0 keeps green 0..31: black x 10 and green 100 (cell 25) x 1 -> mean cell 25/11 -> 2 -> 8.
  EXPECT_EQ(pal[0].green, ((25 + 5) / 11) << 2);
  // Box 1 holds six pixels at green cell 63, one of them at red cell 1. Green comes to 63 * 4 =
  // 252, while red, (1 + 3) / 6, rounds down to 0.
  EXPECT_EQ(pal[1].green, ((63 * 6 + 3) / 6) << 2);
  EXPECT_EQ(pal[1].red, ((1 + 3) / 6) << 3);

  // With N = 256 every occupied cell becomes an entry.
  std::vector<uint32_t> many(TOV_HISTOGRAM_CELLS, 0);
  // This occupies 300 cells, more than the 256 entries asked for, so the cut has to stop at its
  // limit.
  for (int i = 0; i < 300; ++i) many[static_cast<size_t>(i) * 211 % TOV_HISTOGRAM_CELLS] = static_cast<uint32_t>(i + 1);
  n = 256;
  ASSERT_EQ(TovMedianCut(many.data(), &n, pal), TOV_OK);
  EXPECT_EQ(n, 256);
}

TEST(MedianCut, SumsDoNotOverflowOnHugeCounts) {
  // Three billion pixels in the top cell: sum of count x green passes 2^32 many times.
  auto cells = Cells({{{255, 255, 255}, 3000000000u}, {{0, 0, 0}, 1000000000u}});
  int n = 1;
  TovColor pal[256];
  ASSERT_EQ(TovMedianCut(cells.data(), &n, pal), TOV_OK);
  EXPECT_EQ(pal[0].green, ((63ull * 3000000000ull + 2000000000ull) / 4000000000ull) << 2);
  EXPECT_EQ(pal[0].red, ((31ull * 3000000000ull + 2000000000ull) / 4000000000ull) << 3);
}

TEST(MedianCut, RefusesCountsOutsideThePalette) {
  std::vector<uint32_t> cells(TOV_HISTOGRAM_CELLS, 1);
  TovColor pal[256];
  // These are the nearest values outside the accepted 1 to 256.
  for (int bad : {0, 257}) {
    int n = bad;
    EXPECT_EQ(TovMedianCut(cells.data(), &n, pal), TOV_ERR_INVALID);
  }
  uint32_t* hist = reinterpret_cast<uint32_t*>(1);
  TovImagePtr gray = MakeGray(2, 2);
  EXPECT_EQ(TovColorHistogram(gray.get(), &hist), TOV_ERR_INVALID);
  EXPECT_EQ(hist, nullptr);
}

TEST(PaletteUsage, CountsSortsAndRanks) {
  TovImagePtr img = MakeImage(3, 2, 4, TOV_MODEL_PALETTE);
  // Width 3: the fourth nibble of each row is padding and must not count.
  TovGetRowAddress(img.get(), 0)[0] = 0x25;
  TovGetRowAddress(img.get(), 0)[1] = 0x5F;
  TovGetRowAddress(img.get(), 1)[0] = 0x55;
  TovGetRowAddress(img.get(), 1)[1] = 0x2F;
  const TovColor c5{1, 2, 3};
  TovSetPalette(img.get(), 5, 1, &c5);
  TovPaletteUsageEntry* table = nullptr;
  int n = 0;
  ASSERT_EQ(TovPaletteUsage(img.get(), &table, &n), TOV_OK);
  ASSERT_EQ(n, 16);
  EXPECT_EQ(table[0].index, 5);
  EXPECT_EQ(table[0].count, 4);
  EXPECT_EQ(table[0].color.red, 3);
  EXPECT_EQ(table[1].index, 2);
  EXPECT_EQ(table[1].count, 2);
  int total = 0;
  for (int i = 0; i < n; ++i) total += table[i].count;
  EXPECT_EQ(total, 6);
  // rank read at position k is the sorted position of palette index k.
  for (int k = 0; k < n; ++k) EXPECT_EQ(table[table[k].rank].index, k);
  TovDeletePaletteUsage(table);

  TovImagePtr bw = MakeImage(9, 2, 1, TOV_MODEL_BW);
  ASSERT_EQ(TovPaletteUsage(bw.get(), &table, &n), TOV_OK);
  EXPECT_EQ(n, 2);
  // At 1 bit the counts are not pixel totals: the image has 18 zero pixels, yet both entries
  // report 1.
  EXPECT_EQ(table[0].count, 1);
  EXPECT_EQ(table[1].count, 1);
  TovDeletePaletteUsage(table);

  TovImagePtr rgb = MakeColor(2, 2);
  EXPECT_EQ(TovPaletteUsage(rgb.get(), &table, &n), TOV_ERR_INVALID);
  EXPECT_EQ(table, nullptr);
}

}  // namespace
