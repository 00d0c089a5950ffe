/*
 * Checks the nearest-pixel resize, the smooth resize and the row resampler beneath such blends
 * against references computed in 64-bit integers. NearestMap and BlendAxis turn a source and
 * target length into source positions in steps of 1/4096 pixel; BlendReference uses the latter to
 * build a whole image, columns first and then rows. The tests demand equal bytes, not close ones,
 * so the rounding in these helpers is part of what is being tested. The remaining tests cover
 * progress, cancelling and refused input.
 */
#include "tov/resize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "pixel_fixture.h"
#include "pixel_ref.h"

namespace {

// Source column or row of each output one for the nearest-pixel resize.
std::vector<int64_t> NearestMap(int64_t src, int64_t dst) {
  std::vector<int64_t> map;
  // The step is cut to whole 4096ths and spans src - 1, not src. Shrinking 10 to 3 gives 12288,
  // exactly three pixels, hence columns 0, 3 and 6; the last source column is not reached. dst
  // must not be 0.
  const int64_t step = ((src - 1) << 12) / dst;
  // Adding 4095 rounds up, so any fraction moves on to the next pixel. For 2 to 5 the step is 819,
  // and already the second output column takes source column 1.
  for (int64_t i = 0; i < dst; ++i) map.push_back((i * step + 4095) / 4096);
  return map;
}

// For each output position, the two source positions to blend and the weight of the higher one in
// 4096ths, from 0 to 4095.
struct Axis {
  std::vector<int64_t> low, high, fraction;
};

Axis BlendAxis(int64_t src, int64_t dst) {
  Axis a;
  const int64_t step = ((src - 1) << 12) / dst;
  for (int64_t i = 0; i < dst; ++i) {
    // The upper neighbour lies one step beyond lo, rounded up, so when shrinking it may be several
    // pixels away. For 5 to 3 the step is 5461: output 1 has pos 5461, lo at pixel 1, hi at pixel
    // 3 and a weight of 1365 * 4096 / 8192 = 682. The highest hi stays within the last source
    // pixel.
    const int64_t pos = i * step, lo = pos / 4096 * 4096, hi = (lo + step + 4095) / 4096 * 4096;
    a.low.push_back(lo / 4096);
    a.high.push_back(hi / 4096);
    // hi equals lo when the step is 0, as with a single source pixel; the test avoids a division
    // by zero there.
    a.fraction.push_back(hi == lo ? 0 : (pos - lo) * 4096 / (hi - lo));
  }
  return a;
}

// Blends rows of C-byte pixels given by row(y) (y clamped) the way the resampler does.
template <typename RowFn>
std::vector<uint8_t> BlendReference(int w, int h, int nw, int nh, int C, RowFn row) {
  const Axis cols = BlendAxis(w, nw), rows = BlendAxis(h, nh);
  std::vector<uint8_t> out;
  for (int i = 0; i < nh; ++i) {
    const std::vector<uint8_t> A = row(std::clamp<int64_t>(rows.low[i], 0, h - 1));
    const std::vector<uint8_t> B = row(std::clamp<int64_t>(rows.high[i], 0, h - 1));
    for (int j = 0; j < nw; ++j)
      for (int c = 0; c < C; ++c) {
        const int64_t cl = cols.low[j] * C + c, ch = cols.high[j] * C + c, cf = cols.fraction[j];
        // The shift rounds down for negative differences too, so falling and rising edges are not
        // mirror images: at weight 1024, 0 to 255 gives 63 but 255 to 0 gives 191. Dividing by
        // 4096 would give 192.
        const int a = static_cast<uint8_t>(A[cl] + ((A[ch] - A[cl]) * cf >> 12));
        const int b = static_cast<uint8_t>(B[cl] + ((B[ch] - B[cl]) * cf >> 12));
        // The column blends have already been cut to bytes before the rows are mixed. Blending
        // rows first, or keeping the extra bits, would change some results by one.
        out.push_back(static_cast<uint8_t>(a + ((b - a) * rows.fraction[i] >> 12)));
      }
  }
  return out;
}

std::vector<uint8_t> RowBytesOf(const TovImage* image, int64_t y, int mode) {
  // Large enough for the stored row as well as for three bytes per pixel, since the mode decides
  // which form is written. Callers use just the leading part they need.
  std::vector<uint8_t> row(std::max<size_t>(image->rowBytes, 3 * static_cast<size_t>(image->width)));
  TovGetRows(image, static_cast<int32_t>(y), 1, row.data(), mode);
  return row;
}

TovImagePtr Resize(const TovImage* image, int w, int h, bool smooth, int* rc = nullptr, TovProgress* p = nullptr) {
  // A marker that is not null, so the check below proves that a failing resize sets the result to
  // null itself. On success the returned pointer owns the image.
  TovImage* out = reinterpret_cast<TovImage*>(1);
  const int status = smooth ? TovResizeImageSmooth(p, image, &out, w, h) : TovResizeImage(p, image, &out, w, h);
  if (rc) *rc = status;
  if (status == TOV_OK) return TovImagePtr(out);
  EXPECT_EQ(out, nullptr) << "a failure leaves no result";
  return nullptr;
}

TEST(ResizeImage, NearestColumnsRoundUp) {
  struct Case {
    int src, dst;
    std::vector<int> cols;
  } cases[] = {{2, 5, {0, 1, 1, 1, 1}}, {4, 4, {0, 1, 2, 3}}, {10, 3, {0, 3, 6}}, {1, 3, {0, 0, 0}}, {7, 1, {0}}};
  for (const Case& c : cases) {
    TovImagePtr image = MakeGray(c.src, 1);
    // Each pixel holds ten times its column number, so the output value tells which column was
    // sampled.
    for (int x = 0; x < c.src; ++x) At(image.get(), x, 0) = static_cast<uint8_t>(x * 10);
    TovImagePtr out = Resize(image.get(), c.dst, 1, false);
    ASSERT_TRUE(out);
    for (int j = 0; j < c.dst; ++j) EXPECT_EQ(At(out.get(), j, 0), c.cols[j] * 10) << c.src << "->" << c.dst;
  }
}

TEST(ResizeImage, EveryDepthSamplesTheNearestPixel) {
  // The source is 13 x 11, so the sizes shrink, enlarge, mix the two and keep the width. Odd
  // widths leave partly used bytes at the row ends for the 1-bit and 4-bit depths.
  const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {17, 9}, {40, 33}, {9, 40}, {13, 13}};
  for (const auto& [bits, model] : {std::pair{1, TOV_MODEL_BW}, std::pair{1, TOV_MODEL_PALETTE},
                                    std::pair{4, TOV_MODEL_GRAY}, std::pair{4, TOV_MODEL_PALETTE},
                                    std::pair{8, TOV_MODEL_PALETTE}, std::pair{24, TOV_MODEL_TRUECOLOR}}) {
    TovImagePtr image = RandomImage(13, 11, bits, 100 + bits, model);
    image->yResolution = 3780;
    for (const auto& [w, h] : sizes) {
      TovImagePtr out = Resize(image.get(), w, h, false);
      ASSERT_TRUE(out);
      EXPECT_EQ(out->model, model);
      EXPECT_EQ(out->yResolution, 3780);
      // Reference built pixel by pixel on a zeroed image: padding must stay zero as well.
      TovImagePtr ref = MakeImage(w, h, bits, model);
      const auto cols = NearestMap(13, w), rows = NearestMap(11, h);
      for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
          SetPx(ref.get(), j, i, Px(image.get(), static_cast<int32_t>(cols[j]), static_cast<int32_t>(rows[i])));
      EXPECT_TRUE(SamePixels(out.get(), ref.get())) << bits << " bits " << w << "x" << h;
      // Palette images keep their palette; grey and black-and-white the creation ramp.
      const TovColor* palette = model == TOV_MODEL_PALETTE ? image->palette : ref->palette;
      if (bits <= 8) {
        // The shift gives the size of 2^bits palette entries: 2, 16 or 256 of them.
        EXPECT_EQ(std::memcmp(out->palette, palette, sizeof(TovColor) << bits), 0) << bits;
      }
    }
  }
}

TEST(ResizeImage, ProgressCancelAndBadSizes) {
  TovImagePtr image = RandomImage(8, 8, 8, 1);
  ProgressLog log;
  TovImagePtr out = Resize(image.get(), 5, 6, false, nullptr, log.get());
  // Progress counts output rows, 6 here, not the 8 rows of the source.
  EXPECT_TRUE(log.RowsThenEnd(6));

  ProgressLog cancel(3);
  int rc = 0;
  EXPECT_FALSE(Resize(image.get(), 5, 6, false, &rc, cancel.get()));
  EXPECT_EQ(rc, TOV_ERR_CANCELLED);
  EXPECT_EQ(cancel.calls.back(), std::make_pair(0u, 0u));

  for (const auto& [w, h] : {std::pair{0, 5}, std::pair{5, -1}}) {
    ProgressLog bad;
    EXPECT_FALSE(Resize(image.get(), w, h, false, &rc, bad.get()));
    EXPECT_EQ(rc, TOV_ERR_INVALID);
    ASSERT_EQ(bad.calls.size(), 1u);  // only the closing call after the failed create
  }
}

TEST(ResizeImageSmooth, EnlargesARampBetweenTwoPixels) {
  TovImagePtr image = MakeGray(2, 1);
  At(image.get(), 1, 0) = 255;
  TovImagePtr out = Resize(image.get(), 4, 1, true);
  ASSERT_TRUE(out);
  // The weights are 0, 1024, 2048 and 3072, and 255 * 1024 >> 12 is 63. The last output column
  // stops a step short of the second pixel, so 255 does not appear.
  const int expected[] = {0, 63, 127, 191};
  for (int j = 0; j < 4; ++j) EXPECT_EQ(At(out.get(), j, 0), expected[j]);
}

// With one source row the vertical step is 0, so both neighbours are that row and the weight is 0.
// The 15 bytes compared are five pixels of three bytes, without padding.
TEST(ResizeImageSmooth, OneSourceRowGivesEqualRows) {
  TovImagePtr image = RandomImage(7, 1, 24, 4);
  TovImagePtr out = Resize(image.get(), 5, 3, true);
  ASSERT_TRUE(out);
  for (int y = 1; y < 3; ++y)
    EXPECT_TRUE(std::equal(TovGetRowAddress(out.get(), 0), TovGetRowAddress(out.get(), 0) + 15,
                           TovGetRowAddress(out.get(), y)));
}

TEST(ResizeImageSmooth, MatchesTheBilinearRule) {
  const std::pair<int, int> sizes[] = {{1, 1}, {5, 3}, {40, 37}, {23, 71}, {64, 2}, {19, 19}, {3, 90}};
  for (const int bits : {8, 24}) {
    TovImagePtr image = RandomImage(19, 17, bits, 40 + bits, bits == 8 ? TOV_MODEL_GRAY : TOV_MODEL_TRUECOLOR);
    for (const auto& [w, h] : sizes) {
      TovImagePtr out = Resize(image.get(), w, h, true);
      ASSERT_TRUE(out);
      const int C = bits / 8;
      const auto ref = BlendReference(19, 17, w, h, C, [&](int64_t y) { return RowBytesOf(image.get(), y, 0); });
      // The reference is packed with no padding between rows, so row i starts at i * w * C, while
      // the image is read through its own row addresses.
      for (int i = 0; i < h; ++i)
        ASSERT_TRUE(std::equal(ref.begin() + static_cast<ptrdiff_t>(i) * w * C,
                               ref.begin() + static_cast<ptrdiff_t>(i + 1) * w * C, TovGetRowAddress(out.get(), i)))
            << bits << " bits " << w << "x" << h << " row " << i;
    }
  }
}

TEST(ResizeImageSmooth, RefusesOtherImagesWithoutProgress) {
  for (const auto& [bits, model] : {std::pair{4, TOV_MODEL_GRAY}, std::pair{8, TOV_MODEL_PALETTE},
                                    std::pair{1, TOV_MODEL_BW}}) {
    TovImagePtr image = MakeImage(4, 4, bits, model);
    ProgressLog log;
    int rc = 0;
    EXPECT_FALSE(Resize(image.get(), 8, 8, true, &rc, log.get()));
    EXPECT_EQ(rc, TOV_ERR_UNSUPPORTED);
    // An unsupported depth or model is refused before progress begins, so not even a closing call
    // is made.
    EXPECT_TRUE(log.calls.empty());
  }
  TovImagePtr gray = MakeGray(4, 4);
  int rc = 0;
  EXPECT_FALSE(Resize(gray.get(), 0, 8, true, &rc));
  EXPECT_EQ(rc, TOV_ERR_INVALID);
  ProgressLog cancel(2);
  EXPECT_FALSE(Resize(gray.get(), 8, 8, true, &rc, cancel.get()));
  EXPECT_EQ(rc, TOV_ERR_CANCELLED);
  EXPECT_EQ(cancel.calls.size(), 3u);
}

TEST(Resampler, TablesFollowTheFixedPointSteps) {
  // Left uninitialised on purpose of the call: the initialiser has to fill every field that is
  // read below.
  TovResampler r;
  ASSERT_EQ(TovInitResampler(2, 10, 4, 3, &r), TOV_OK);
  EXPECT_EQ(r.srcWidth, 2);
  EXPECT_EQ(r.dstHeight, 3);
  // Two columns to four gives a step of 1024, so each output column lies between source columns 0
  // and 1 and just the weight grows.
  const int colFraction[] = {0, 1024, 2048, 3072};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(r.colLow[j], 0);
    EXPECT_EQ(r.colHigh[j], 1);
    EXPECT_EQ(r.colFraction[j], colFraction[j]);
  }
  // Shrinking 10 rows to 3: step 12288, so each output row blends with a row three further on.
  const int rowLow[] = {0, 3, 6}, rowHigh[] = {3, 6, 9};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.rowLow[i], rowLow[i]);
    EXPECT_EQ(r.rowHigh[i], rowHigh[i]);
    EXPECT_EQ(r.rowFraction[i], 0);
  }
  EXPECT_EQ(TovFreeResampler(&r), TOV_OK);
  EXPECT_EQ(r.colLow, nullptr);
  EXPECT_EQ(TovFreeResampler(&r), TOV_OK);  // safe on a cleared record
  EXPECT_EQ(TovInitResampler(2, 10, 0, 3, &r), TOV_ERR_INVALID);
  // A failed set-up leaves null tables, so there is nothing for the caller to free.
  EXPECT_EQ(r.rowLow, nullptr);
}

TEST(Resampler, RowsOfAnyImageAsGreyOrColour) {
  for (const auto& [bits, model] : {std::pair{1, TOV_MODEL_BW}, std::pair{4, TOV_MODEL_PALETTE},
                                    std::pair{8, TOV_MODEL_GRAY}, std::pair{24, TOV_MODEL_TRUECOLOR}}) {
    TovImagePtr image = RandomImage(11, 9, bits, 60 + bits, model);
    TovResampler r;
    // Columns are enlarged from 11 to 26 while rows shrink from 9 to 4, so one resampler covers
    // both directions.
    ASSERT_EQ(TovInitResampler(11, 9, 26, 4, &r), TOV_OK);
    for (const int form : {TOV_RESAMPLE_GRAY, TOV_RESAMPLE_COLOR}) {
      const int C = form == TOV_RESAMPLE_GRAY ? 1 : 3;
      const auto ref = BlendReference(11, 9, 26, 4, C, [&](int64_t y) {
        return RowBytesOf(image.get(), y, form == TOV_RESAMPLE_GRAY ? TOV_ROWS_GRAY : TOV_ROWS_COLOR);
      });
      for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> row(26 * 3);
        ASSERT_EQ(TovResampleRow(image.get(), &r, i, 1, row.data(), form), TOV_OK);
        ASSERT_TRUE(std::equal(row.begin(), row.begin() + 26 * C, ref.begin() + i * 26 * C)) << bits << " " << form;
      }
    }
    std::vector<uint8_t> untouched(26 * 3, 0xAB);
    // Forms 0 and 3 are accepted but write nothing, while 5 is an error. The 0xAB filling shows
    // afterwards that none of these calls touched the buffer.
    for (const int form : {0, 3}) EXPECT_EQ(TovResampleRow(image.get(), &r, 0, 1, untouched.data(), form), TOV_OK);
    EXPECT_EQ(TovResampleRow(image.get(), &r, 0, 1, untouched.data(), 5), TOV_ERR_INVALID);
    EXPECT_EQ(TovResampleRow(image.get(), &r, 4, 1, untouched.data(), 1), TOV_ERR_INVALID);  // no such output row
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](uint8_t b) { return b == 0xAB; }));
    TovFreeResampler(&r);
  }
  // A resampler made for a narrower source would overflow its row buffers.
  TovImagePtr wide = MakeGray(20, 2);
  TovResampler r;
  ASSERT_EQ(TovInitResampler(10, 2, 5, 1, &r), TOV_OK);
  std::vector<uint8_t> row(5);
  EXPECT_EQ(TovResampleRow(wide.get(), &r, 0, 1, row.data(), 1), TOV_ERR_INVALID);
  TovFreeResampler(&r);
}

// Rows wider than 2^19 pixels: the 12-bit positions of such rows overflow 32 bits.
TEST(ResizeImage, WideRowsKeepExactPositions) {
  constexpr int kWide = 700000;
  TovImagePtr image = MakeGray(kWide, 2);
  // Neighbouring columns differ by 7, and the slow x / 256 term keeps the pattern from repeating
  // every 256 columns, so a wrongly computed column is likely to show. Output row 1 samples source
  // row 1, the one filled here.
  for (int x = 0; x < kWide; ++x) At(image.get(), x, 1) = static_cast<uint8_t>(x * 7 + x / 256);
  TovImagePtr out = Resize(image.get(), 1001, 2, false);
  ASSERT_TRUE(out);
  const auto cols = NearestMap(kWide, 1001);
  for (int j = 0; j < 1001; ++j) ASSERT_EQ(At(out.get(), j, 1), At(image.get(), static_cast<int>(cols[j]), 1));
  // Makes sure the test reaches the range it is meant for: the last column sampled is 699300,
  // beyond 2^19 = 524288.
  EXPECT_GT(cols.back(), 1 << 19);

  TovImagePtr smooth = Resize(image.get(), 997, 1, true);
  ASSERT_TRUE(smooth);
  const auto ref = BlendReference(kWide, 2, 997, 1, 1, [&](int64_t y) { return RowBytesOf(image.get(), y, 0); });
  EXPECT_TRUE(std::equal(ref.begin(), ref.end(), TovGetRowAddress(smooth.get(), 0)));
}

}  // namespace

namespace {

// The row blend for every difference of two bytes and every row weight: a 2-row source of equal
// columns enlarged to 4096 rows gives row i = a + (d * i >> 12), weight i.
TEST(ResizeImageSmooth, RowBlendForEveryDifferenceAndWeight) {
  for (int d = -255; d <= 255; ++d) {
    // Starting from 255 for negative differences and from 0 otherwise keeps a + d within a byte.
    const int a = d < 0 ? 255 : 0;
    TovImagePtr image = MakeColor(32, 2);
    Fill(image.get(), static_cast<uint8_t>(a));
    std::fill_n(TovGetRowAddress(image.get(), 1), 96, static_cast<uint8_t>(a + d));
    TovImagePtr out = Resize(image.get(), 32, 4096, true);
    ASSERT_TRUE(out);
    for (int i = 0; i < 4096; ++i) {
      const uint8_t* row = TovGetRowAddress(out.get(), i);
      // For d = -255 the first step down comes at once: at i = 1 the shift gives -1 and the row is
      // 254, whereas for d = 255 row 1 is still 0.
      const auto expected = static_cast<uint8_t>(a + ((d * i) >> 12));
      ASSERT_TRUE(std::all_of(row, row + 96, [&](uint8_t v) { return v == expected; })) << d << " row " << i;
    }
  }
}

// Wide random rows, so that the column blend runs many blocks of pixels, up to both row ends.
TEST(ResizeImageSmooth, WideRowsMatchTheBilinearRule) {
  // Source width and height, then target width and height. Besides plain enlarging and shrinking
  // there are two widths that change by one pixel, where the weights drift slowly along the row.
  const int sizes[][4] = {{257, 3, 1000, 2}, {333, 5, 100, 3}, {64, 2, 63, 2}, {1200, 2, 1201, 3}};
  for (const auto& s : sizes) {
    TovImagePtr image = RandomImage(s[0], s[1], 24, static_cast<uint32_t>(s[0]), TOV_MODEL_TRUECOLOR);
    TovImagePtr out = Resize(image.get(), s[2], s[3], true);
    ASSERT_TRUE(out);
    const auto ref = BlendReference(s[0], s[1], s[2], s[3], 3, [&](int64_t y) { return RowBytesOf(image.get(), y, 0); });
    for (int i = 0; i < s[3]; ++i)
      ASSERT_TRUE(std::equal(ref.begin() + static_cast<ptrdiff_t>(i) * s[2] * 3,
                             ref.begin() + static_cast<ptrdiff_t>(i + 1) * s[2] * 3, TovGetRowAddress(out.get(), i)))
          << s[0] << " -> " << s[2] << " row " << i;
  }
}

}  // namespace
