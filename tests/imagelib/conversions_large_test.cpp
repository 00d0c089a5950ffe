// 20000 x 20000 8-bit images (400 MB each): filters and conversions reach the last rows with
// nothing wrapping. Skipped under the sanitizers, where they take too long.
#include <gtest/gtest.h>

#include <cstring>

#include "pixel_fixture.h"
#include "tov/bw.h"
#include "tov/color.h"
#include "tov/filter.h"
#include "tov/gray.h"
#include "tov/reduce.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr int kSide = 20000;

class LargeImage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kSanitized) GTEST_SKIP() << "too slow under the sanitizers";
    big_ = MakeGray(kSide, kSide);
    ASSERT_TRUE(big_);
    Fill(big_.get(), 100);
    // The top five rows carry a pattern; a five-row image of the same rows must give the same
    // top three output rows (the fourth and fifth see different rows below them).
    small_ = MakeGray(kSide, 5);
    for (int i = 0; i < 5; ++i)
      for (int x = 0; x < kSide; ++x) {
        const auto v = static_cast<uint8_t>((x * 7 + i * 31) % 251);
        At(big_.get(), x, kSide - 5 + i) = v;
        At(small_.get(), x, i) = v;
      }
  }

  void ExpectTopRowsMatch() {
    for (int i = 2; i < 5; ++i)
      ASSERT_EQ(std::memcmp(TovGetRowAddress(big_.get(), kSide - 5 + i), TovGetRowAddress(small_.get(), i), kSide), 0)
          << i;
  }

  TovImagePtr big_, small_;
};

TEST_F(LargeImage, FiltersInPlace) {
  const int32_t edge[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
  for (TovImage* img : {big_.get(), small_.get()}) {
    ASSERT_EQ(TovConvolve(nullptr, img, 3, edge, 1, 0), TOV_OK);
    ASSERT_EQ(TovMedianFilter(nullptr, img, 3, 0), TOV_OK);
  }
  ExpectTopRowsMatch();
  EXPECT_EQ(At(big_.get(), 5, 5), 0);  // uniform area: edge 0, median 0
  ProgressLog log;
  TovImagePtr other = MakeGray(kSide, kSide);
  Fill(other.get(), 200);
  ASSERT_EQ(TovAddImages(log.get(), big_.get(), other.get()), TOV_OK);
  EXPECT_EQ(log.calls.size(), static_cast<size_t>(kSide) + 1);
  EXPECT_EQ(log.calls[kSide - 1], std::make_pair(uint32_t{kSide}, uint32_t{kSide}));
  EXPECT_EQ(At(big_.get(), kSide - 1, kSide - 1), std::min(255, 200 + At(small_.get(), kSide - 1, 4)));
}

TEST_F(LargeImage, Conversions) {
  TovImage* out = nullptr;
  ASSERT_EQ(TovConvertToGray(nullptr, big_.get(), &out, 0, 0, 16), TOV_OK);
  TovImagePtr gray4(out);
  EXPECT_EQ(TovGetRowAddress(gray4.get(), kSide - 1)[kSide / 2 - 1] & 0x0F, At(big_.get(), kSide - 1, kSide - 1) >> 4);

  ASSERT_EQ(TovConvertToBW(nullptr, big_.get(), &out, 0, 0, 2, 50, 4, 0, 0), TOV_OK);
  TovImagePtr bw(out);
  for (int y : {0, kSide - 1})
    for (int x = 0; x < kSide; ++x) {
      const bool white = TovBayer16[y & 15][x & 15] * 256 + At(big_.get(), x, y) * 257 >= 65536;
      ASSERT_EQ((TovGetRowAddress(bw.get(), y)[x / 8] >> (7 - x % 8)) & 1, white ? 1 : 0) << x << "," << y;
    }
  bw.reset();
  gray4.reset();

  // Palette usage counts 400 M pixels of one value.
  TovPaletteUsageEntry* usage = nullptr;
  int n = 0;
  TovImagePtr pal = MakeImage(kSide, kSide, 8, TOV_MODEL_PALETTE);
  ASSERT_EQ(TovPaletteUsage(pal.get(), &usage, &n), TOV_OK);
  EXPECT_EQ(usage[0].count, kSide * kSide);
  TovDeletePaletteUsage(usage);

  // A uniform grey source whose value is a palette entry diffuses with no error at all.
  Fill(big_.get(), 255);
  const TovReduceParams fs{0, 0, TOV_REDUCE_DIFFUSE, 1, TOV_PALSPEC_SOURCE, 256, nullptr};
  ASSERT_EQ(TovReduceColors(nullptr, big_.get(), &out, &fs), TOV_OK);
  TovImagePtr reduced(out);
  EXPECT_EQ(At(reduced.get(), kSide - 1, kSide - 1), 255);
  EXPECT_EQ(At(reduced.get(), 0, kSide / 2), 255);
}

}  // namespace
