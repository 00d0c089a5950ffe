/*
 * Compares the in-place image filters with slow reference versions that follow the rule one pixel
 * and one channel at a time. The reference functions read an untouched source through Win and
 * write to a copy, so no window sees filtered values. The filter under test overwrites its input,
 * which is why the expected image has to be built first. Further tests fix the refusals, the
 * progress calls, what a cancelled run leaves behind, and the saturation, noise and rounding
 * limits.
 */
#include "tov/filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>
#include <vector>

#include "pixel_fixture.h"

namespace {

// The window value at column x, row y: rows clamp (row address), columns repeat the end pixels.
int Win(const TovImage* image, int x, int y, int c) {
  // Only y is limited here, so row -1 reads row 0; x goes on to At as it is, including values left
  // of 0 or past the width.
  y = std::clamp(y, 0, image->height - 1);
  return At(image, x, y, c);
}

// The coefficients are scaled to 1/4096 units and truncated one by one before summing, so rounding
// loss adds up over the window. The offset comes in after the shift, and only the final value is
// clamped. For k = 3 and divisor 2 the factor is 6144, and a pixel of 101 gives 620544 >> 12 =
// 151.
TovImagePtr ReferenceConvolve(const TovImage* src, int n, const std::vector<int32_t>& k, int32_t div, int32_t off) {
  TovImagePtr out = Copy(src);
  const int half = n / 2;
  for (int y = 0; y < src->height; ++y)
    for (int x = 0; x < src->width; ++x)
      for (int c = 0; c < Bpp(src); ++c) {
        // The sum needs 64 bits for large coefficients. The later shift rounds negative sums down,
        // so -1 becomes -1, where dividing by 4096 would give 0.
        int64_t sum = 0;
        for (int i = 0; i < n * n; ++i)
          sum += (static_cast<int64_t>(k[i]) * 4096 / div) * Win(src, x + i % n - half, y + i / n - half, c);
        At(out.get(), x, y, c) = static_cast<uint8_t>(std::clamp<int64_t>(off + (sum >> 12), 0, 255));
      }
  return out;
}

// The threshold is a percentage, limited to 0..100 and turned into a grey distance: 10 becomes
// 2550 / 100 = 25. A pixel takes the median only when it differs by at least that much, so 0
// replaces unconditionally. Channels are filtered separately.
TovImagePtr ReferenceMedian(const TovImage* src, int n, int threshold) {
  TovImagePtr out = Copy(src);
  const int half = n / 2, t = std::clamp(threshold, 0, 100) * 255 / 100;
  for (int y = 0; y < src->height; ++y)
    for (int x = 0; x < src->width; ++x)
      for (int c = 0; c < Bpp(src); ++c) {
        std::vector<int> v;
        for (int dy = -half; dy <= half; ++dy)
          for (int dx = -half; dx <= half; ++dx) v.push_back(Win(src, x + dx, y + dy, c));
        std::sort(v.begin(), v.end());
        // n * n is odd for the sizes used, so this is the true middle: index 4 of 9.
        const int med = v[v.size() / 2], old = At(src, x, y, c);
        At(out.get(), x, y, c) = static_cast<uint8_t>(std::abs(med - old) >= t ? med : old);
      }
  return out;
}

// Replaces a grey pixel by the average of its closest neighbours in value, taking more of them the
// more the window varies. For a 3 x 3 window the share is the whole-number standard deviation
// divided by 16: below 16 the pixel stays, and at 40 the two closest neighbours are averaged.
TovImagePtr ReferenceSmooth(const TovImage* src, int n) {
  TovImagePtr out = Copy(src);
  const int half = n / 2, count = n * n;
  for (int y = 0; y < src->height; ++y)
    for (int x = 0; x < src->width; ++x) {
      const int c = At(src, x, y);
      std::vector<int> all, nb;
      for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx) {
          all.push_back(Win(src, x + dx, y + dy, 0));
          // The centre counts towards mean and variance but is not one of the neighbours to
          // average.
          if (dx || dy) nb.push_back(all.back());
        }
      const int mean = std::accumulate(all.begin(), all.end(), 0) / count;
      int sq = 0;
      for (int v : all) sq += v * v;
      // Both divisions truncate, so slight variation can come out as 0; such a pixel is kept, just
      // like one in a flat window.
      const int variance = sq / count - mean * mean;
      if (variance <= 0) continue;
      // The loop ends at the first m whose square exceeds the variance, making m - 1 the integer
      // square root: variance 3833 gives m = 62, since 61 * 61 = 3721 and 62 * 62 = 3844.
      int m = 1;
      while (m < 256 && m * m <= variance) ++m;
      const int share = std::min((count - 1) * (m - 1) / 128, count - 1);
      if (share == 0) continue;
      // The sort must be stable: neighbours equally far from the centre keep their window order,
      // row by row, and that decides which ones fall within the share.
      std::stable_sort(nb.begin(), nb.end(), [c](int a, int b) { return std::abs(a - c) < std::abs(b - c); });
      At(out.get(), x, y) = static_cast<uint8_t>(std::accumulate(nb.begin(), nb.begin() + share, 0) / share);
    }
  return out;
}

// k holds n * n coefficients row by row, starting with the row y - half. The divisor must not be
// 0, as the reference divides by it.
struct ConvolveCase {
  int n;
  std::vector<int32_t> k;
  int32_t divisor, offset;
};

TEST(Convolve, MatchesTheTableRuleOnRandomImages) {
  // The sets cover rounding loss, a negative divisor and clamping. In the 7 x 7 set a weight
  // becomes 3 * 4096 / 100 = 122, and 49 of them add to 5978, a gain of about 1.46 that pushes
  // bright areas into the upper limit.
  const std::vector<ConvolveCase> cases = {
      {1, {3}, 2, 0},
      {3, {0, 0, 0, 0, 1000, 0, 0, 0, 0}, 1000, 0},
      {3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0},
      {3, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1, 128},
      {3, {1, 2, 3, 0, 0, 0, -3, -2, -1}, -7, 5},  // asymmetric: catches a flipped kernel
      {5, std::vector<int32_t>(25, 100), 2500, 0},
      {7, std::vector<int32_t>(49, 3), 100, -3},
  };
  // The wide size runs the vector loops over many blocks and their ends.
  for (const auto& [w, h] : {std::pair{9, 7}, std::pair{203, 6}})
    for (int bits : {8, 24})
      for (const auto& c : cases) {
        TovImagePtr img = bits == 8 ? MakeGray(w, h) : MakeColor(w, h);
        FillRandom(img.get(), 17 + c.n);
        TovImagePtr want = ReferenceConvolve(img.get(), c.n, c.k, c.divisor, c.offset);
        ASSERT_EQ(TovConvolve(nullptr, img.get(), c.n, c.k.data(), c.divisor, c.offset), TOV_OK);
        EXPECT_TRUE(SamePixels(img.get(), want.get())) << "bits " << bits << " n " << c.n << " width " << w;
      }
}

TEST(Convolve, IdentityOffsetAndBoxDarkening) {
  TovImagePtr img = MakeColor(4, 3);
  FillRandom(img.get(), 3);
  TovImagePtr orig = Copy(img.get());
  std::vector<int32_t> id(9, 0);
  id[4] = 1000;
  ASSERT_EQ(TovConvolve(nullptr, img.get(), 3, id.data(), 1000, 0), TOV_OK);
  EXPECT_TRUE(SamePixels(img.get(), orig.get()));
  // The first call left the image as it was, since 1000 * 4096 / 1000 is exactly 4096, so this
  // second call on the same image shows the offset alone.
  ASSERT_EQ(TovConvolve(nullptr, img.get(), 3, id.data(), 1000, 10), TOV_OK);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(At(img.get(), x, y, c), std::min(255, At(orig.get(), x, y, c) + 10));

  // Nine 455 x v tables add to 4095 x v: a uniform image loses one level, also one pixel wide.
  TovImagePtr narrow = MakeGray(1, 5);
  Fill(narrow.get(), 200);
  std::vector<int32_t> box(9, 1);
  ASSERT_EQ(TovConvolve(nullptr, narrow.get(), 3, box.data(), 9, 0), TOV_OK);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(At(narrow.get(), 0, y), 199);
}

TEST(Convolve, HugeCoefficientsDoNotOverflow) {
  TovImagePtr img = MakeGray(3, 3);
  Fill(img.get(), 255);
  // Each table entry is about 2^31: the sum needs more than 32 bits.
  std::vector<int32_t> k = {2000000, 2000000, 2000000, 2000000, -8000000, 2000000, 2000000, 2000000, 2000000};
  // The weights add to 16,000,000 - 8,000,000 = 8,000,000, so on this uniform image a sum is about
  // 8.4e12 and clamps to 255. A wrapped sum could turn negative and give 0.
  TovImagePtr want = ReferenceConvolve(img.get(), 3, k, 1, 0);
  ASSERT_EQ(TovConvolve(nullptr, img.get(), 3, k.data(), 1, 0), TOV_OK);
  EXPECT_TRUE(SamePixels(img.get(), want.get()));
  EXPECT_EQ(At(img.get(), 1, 1), 255);  // 8 x 255 x 2e6 x 4096 > 0
}

TEST(Filters, RefusalsComeBeforeAnyWorkAndWithoutProgress) {
  TovImagePtr gray4 = MakeImage(4, 4, 4, TOV_MODEL_GRAY), pal8 = MakeImage(4, 4, 8, TOV_MODEL_PALETTE);
  TovImagePtr gray = MakeGray(4, 4);
  // 25 entries are enough for the refused size 4 as well, which would need 16.
  std::vector<int32_t> k(25, 1);
  struct Case {
    int want;
    std::function<int(TovProgress*)> call;
  };
  // The lambdas hold references, so they act on the images as they are when the loop runs, after
  // gray has been filled with 7.
  const std::vector<Case> cases = {
      {TOV_ERR_INVALID, [&](TovProgress* p) { return TovConvolve(p, gray.get(), 4, k.data(), 1, 0); }},
      {TOV_ERR_INVALID, [&](TovProgress* p) { return TovConvolve(p, gray.get(), -1, k.data(), 1, 0); }},
      {TOV_ERR_INVALID, [&](TovProgress* p) { return TovConvolve(p, gray.get(), 3, k.data(), 0, 0); }},
      {TOV_ERR_UNSUPPORTED, [&](TovProgress* p) { return TovConvolve(p, gray4.get(), 3, k.data(), 1, 0); }},
      {TOV_ERR_UNSUPPORTED, [&](TovProgress* p) { return TovConvolve(p, pal8.get(), 3, k.data(), 1, 0); }},
      {TOV_ERR_INVALID, [&](TovProgress* p) { return TovMedianFilter(p, gray.get(), 2, 0); }},
      {TOV_ERR_UNSUPPORTED, [&](TovProgress* p) { return TovMedianFilter(p, pal8.get(), 3, 0); }},
      {TOV_ERR_INVALID, [&](TovProgress* p) { return TovSmoothAdaptive(p, gray.get(), 4); }},
      {TOV_ERR_UNSUPPORTED, [&](TovProgress* p) { return TovSmoothAdaptive(p, gray4.get(), 3); }},
      {TOV_ERR_UNSUPPORTED, [&](TovProgress* p) { return TovAddImages(p, pal8.get(), pal8.get()); }},
  };
  Fill(gray.get(), 7);
  for (size_t i = 0; i < cases.size(); ++i) {
    ProgressLog log;
    EXPECT_EQ(cases[i].call(log.get()), cases[i].want) << "case " << i;
    EXPECT_TRUE(log.calls.empty()) << "case " << i;
  }
  for (int y = 0; y < 4; ++y) EXPECT_EQ(At(gray.get(), 3, y), 7);

  // Noise refuses too, but closes the progress.
  ProgressLog log;
  // RowsThenEnd(0) expects no row reports, just the closing call.
  EXPECT_EQ(TovAddNoise(log.get(), pal8.get(), 10), TOV_ERR_UNSUPPORTED);
  EXPECT_TRUE(log.RowsThenEnd(0));
}

TEST(Filters, ProgressAndCancelLeaveTheRowsDoneChanged) {
  std::vector<int32_t> k(9, 0);
  k[4] = 1;
  for (int which = 0; which < 4; ++which) {
    TovImagePtr img = MakeGray(5, 6);
    Fill(img.get(), 10);
    // Captures img by reference, so the same lambda works on the fresh image moved into img for
    // the uncancelled run.
    auto run = [&](TovProgress* p) {
      switch (which) {
        case 0: return TovConvolve(p, img.get(), 3, k.data(), 1, 50);
        // With so large an amplitude it is very unlikely that a whole row of five pixels keeps its
        // value of 10.
        case 1: return TovAddNoise(p, img.get(), 1 << 20);
        case 2: {
          TovImagePtr other = MakeGray(5, 6);
          Fill(other.get(), 50);
          return TovAddImages(p, img.get(), other.get());
        }
        default: {
          // A window over the spike holds three values of 200 and six of 10, so its median is 10.
          // The column is written inside run so that the second image gets it too.
          for (int y = 0; y < 6; ++y) At(img.get(), 2, y) = 200;  // a spike the median removes
          return TovMedianFilter(p, img.get(), 3, 0);
        }
      }
    };
    // The log asks to stop at the second report, so rows 0 and 1 are done and the rest must be
    // untouched.
    ProgressLog log(2);
    ASSERT_EQ(run(log.get()), TOV_ERR_CANCELLED) << which;
    // Add returns at once on a cancel; the others close the progress.
    const size_t wantCalls = which == 2 ? 2 : 3;
    ASSERT_EQ(log.calls.size(), wantCalls) << which;
    if (which != 2) {
      EXPECT_EQ(log.calls.back(), std::make_pair(0u, 0u));
    }
    for (int y = 0; y < 6; ++y) {
      // For the median, a changed row is one whose spike is gone. For the other operations one
      // pixel differing from 10 is enough, because noise may leave single pixels alone.
      bool changed = At(img.get(), 2, y) != (which == 3 ? 200 : 10);
      for (int x = 0; x < 5 && which != 3; ++x) changed = changed || At(img.get(), x, y) != 10;
      EXPECT_EQ(changed, y < 2) << which << " row " << y;
    }
    TovImagePtr again = MakeGray(5, 6);
    ProgressLog full;
    img = std::move(again);
    Fill(img.get(), 10);
    ASSERT_EQ(run(full.get()), TOV_OK);
    EXPECT_TRUE(full.RowsThenEnd(6)) << which;
  }
}

TEST(AddImages, SaturatesAndRefusesADifferentImage) {
  TovImagePtr a = MakeColor(3, 2), b = MakeColor(3, 2);
  Fill(a.get(), 200);
  Fill(b.get(), 100);
  At(b.get(), 1, 1, 2) = 20;
  ASSERT_EQ(TovAddImages(nullptr, a.get(), b.get()), TOV_OK);
  EXPECT_EQ(At(a.get(), 0, 0, 0), 255);
  EXPECT_EQ(At(a.get(), 1, 1, 2), 220);
  // One image differs in width only, the other has the same size but a different pixel format;
  // both must be refused.
  TovImagePtr small = MakeColor(2, 2), gray = MakeGray(3, 2);
  EXPECT_EQ(TovAddImages(nullptr, a.get(), small.get()), TOV_ERR_MISMATCH);
  EXPECT_EQ(TovAddImages(nullptr, a.get(), gray.get()), TOV_ERR_MISMATCH);
}

TEST(AddNoise, AmplitudeZeroKeepsAndNoiseStaysInItsRange) {
  TovImagePtr img = MakeColor(40, 30);
  // From 128, moves of up to 100 stay within 28 to 228, so clamping at 0 or 255 cannot skew the
  // sum checked below.
  Fill(img.get(), 128);
  TovImagePtr orig = Copy(img.get());
  ASSERT_EQ(TovAddNoise(nullptr, img.get(), 0), TOV_OK);
  EXPECT_TRUE(SamePixels(img.get(), orig.get()));

  ASSERT_EQ(TovAddNoise(nullptr, img.get(), 50), TOV_OK);
  int64_t sum = 0;
  int changed = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40 * 3; ++x) {
      const int d = TovGetRowAddress(img.get(), y)[x] - 128;
      EXPECT_LE(std::abs(d), 100);  // (2 x 32767 x 50) >> 15
      sum += d;
      changed += d != 0;
    }
  EXPECT_GT(changed, 1000);
  // There are 40 * 30 * 3 = 3600 samples, so the average shift must stay below 3 levels.
  EXPECT_LT(std::abs(sum), 3600 * 3);  // centred on 0

  TovImagePtr second = Copy(orig.get());
  ASSERT_EQ(TovAddNoise(nullptr, second.get(), 50), TOV_OK);
  EXPECT_FALSE(SamePixels(img.get(), second.get()));  // each call draws its own numbers
}

TEST(Median, MatchesSortingForEverySizeAndThreshold) {
  for (const auto& [w, h] : {std::pair{11, 8}, std::pair{203, 6}})
    for (int bits : {8, 24})
      for (int n : {1, 3, 5, 7})
        for (int threshold : {-5, 0, 10, 100, 150}) {
          TovImagePtr img = bits == 8 ? MakeGray(w, h) : MakeColor(w, h);
          FillRandom(img.get(), 100 + n);
          // Threshold 100 means a distance of 255, which only a 0 or 255 pixel with its median at
          // the opposite extreme can reach. These two neighbours put both extremes into the image.
          if (threshold == 100) At(img.get(), 3, 3) = 255, At(img.get(), 2, 3) = 0;
          TovImagePtr want = ReferenceMedian(img.get(), n, threshold);
          ASSERT_EQ(TovMedianFilter(nullptr, img.get(), n, threshold), TOV_OK);
          EXPECT_TRUE(SamePixels(img.get(), want.get())) << bits << " " << n << " " << threshold << " width " << w;
        }
}

TEST(Median, OnePixelWideAndOneRowHigh) {
  for (auto [w, h] : {std::pair{1, 6}, std::pair{6, 1}, std::pair{2, 2}}) {
    TovImagePtr img = MakeColor(w, h);
    FillRandom(img.get(), 5);
    TovImagePtr want = ReferenceMedian(img.get(), 3, 0);
    TovImagePtr want5 = ReferenceMedian(img.get(), 5, 0);
    // Has to be copied before the 3 x 3 filter overwrites img. The 5 x 5 window is larger than
    // these images in at least one direction, so it leans on the repeated edges.
    TovImagePtr img5 = Copy(img.get());
    ASSERT_EQ(TovMedianFilter(nullptr, img.get(), 3, 0), TOV_OK);
    ASSERT_EQ(TovMedianFilter(nullptr, img5.get(), 5, 0), TOV_OK);
    EXPECT_TRUE(SamePixels(img.get(), want.get()));
    EXPECT_TRUE(SamePixels(img5.get(), want5.get()));
  }
}

TEST(SmoothAdaptive, MatchesTheStableNeighbourRule) {
  for (int n : {3, 5}) {
    TovImagePtr img = MakeGray(10, 9);
    FillRandom(img.get(), 40 + n);
    TovImagePtr want = ReferenceSmooth(img.get(), n);
    ASSERT_EQ(TovSmoothAdaptive(nullptr, img.get(), n), TOV_OK);
    EXPECT_TRUE(SamePixels(img.get(), want.get())) << n;
  }
  // Equal distances on both sides of the centre: window order decides which are taken.
  TovImagePtr tie = MakeGray(3, 3);
  // The centre 100 has variance 3833, hence a share of 8 * 61 / 128 = 3. Six neighbours are 10
  // away; the first three in window order are 90, 110 and 90, giving 290 / 3 = 96.
  const uint8_t values[9] = {90, 110, 90, 110, 100, 110, 0, 255, 90};
  for (int i = 0; i < 9; ++i) At(tie.get(), i % 3, i / 3) = values[i];
  TovImagePtr want = ReferenceSmooth(tie.get(), 3);
  ASSERT_EQ(TovSmoothAdaptive(nullptr, tie.get(), 3), TOV_OK);
  EXPECT_TRUE(SamePixels(tie.get(), want.get()));
  // A flat image has no variance and stays.
  TovImagePtr flat = MakeGray(4, 4);
  Fill(flat.get(), 77);
  ASSERT_EQ(TovSmoothAdaptive(nullptr, flat.get(), 3), TOV_OK);
  EXPECT_EQ(At(flat.get(), 2, 2), 77);
}

}  // namespace
