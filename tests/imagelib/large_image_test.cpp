// Operations on a 20000 x 20000 8-bit image (400 MB): byte offsets and fixed-point positions of
// images this size must not overflow. Slow under the sanitizers, where it runs only when
// ORV_LARGE_TESTS is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "pixel_fixture.h"
#include "tov/color.h"
#include "tov/geometry.h"
#include "tov/resize.h"
#include "tov/rotate.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces these sanitizers with predefined macros, while Clang answers through __has_feature
// below.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The question has its own nested #if because a preprocessor without __has_feature cannot parse
// the call, even behind a defined() test in the same condition.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

namespace {

// 400,000,000 bytes still fit a signed 32-bit integer, but the same size counted in bits,
// 3,200,000,000, does not.
constexpr int32_t kSide = 20000;

// The products repeat every 256 pixels once cut to a byte; the shifted terms break that up, so an
// offset wrong by a multiple of 256 columns can show. Pattern(0, 0) is 0, while Pattern(256, 0) is
// 1792 + 1, which wraps to 1.
uint8_t Pattern(int64_t x, int64_t y) { return static_cast<uint8_t>(x * 7 + y * 13 + (x >> 8) + (y >> 9)); }

uint8_t Get(const TovImage* image, int64_t x, int64_t y) { return TovGetRowAddress(image, static_cast<int32_t>(y))[x]; }

// All tests share one image, built once for the suite, so a test that changes it must put Pattern
// back before it ends.
class LargeImage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (kSanitized && !std::getenv("ORV_LARGE_TESTS")) return;
    // Ownership leaves the smart pointer here and lies with the static until TearDownTestSuite.
    image_ = MakeGray(kSide, kSide).release();
    if (!image_) return;
    for (int32_t y = 0; y < kSide; ++y) {
      uint8_t* row = TovGetRowAddress(image_, y);
      for (int32_t x = 0; x < kSide; ++x) row[x] = Pattern(x, y);
    }
  }
  static void TearDownTestSuite() {
    TovDeleteImage(image_);
    image_ = nullptr;
  }
  void SetUp() override {
    // Repeats the condition of SetUpTestSuite, so that an image left out on purpose skips the test
    // instead of failing the null check below.
    if (kSanitized && !std::getenv("ORV_LARGE_TESTS")) GTEST_SKIP() << "set ORV_LARGE_TESTS to run under sanitizers";
    ASSERT_NE(image_, nullptr) << "no memory for the 400 MB image";
  }

  // Positions to check: the corners and edges and some spread over the image.
  static std::vector<std::pair<int64_t, int64_t>> Samples(int64_t w, int64_t h) {
    std::vector<std::pair<int64_t, int64_t>> s = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 2}};
    std::mt19937 gen(7);
    // The fixed seed repeats the same positions on each run. The order in which the two draws are
    // evaluated is unspecified, so another compiler may pair them differently.
    for (int k = 0; k < 2000; ++k) s.emplace_back(gen() % w, gen() % h);
    return s;
  }

  static TovImage* image_;
};
TovImage* LargeImage::image_ = nullptr;

// Each operation undoes itself when applied twice. The check between the two calls proves that it
// did something, and the last loop that the pattern is back for the other tests.
TEST_F(LargeImage, InPlaceOperationsAndTheirInverses) {
  ASSERT_EQ(TovInvertImage(nullptr, image_), TOV_OK);
  for (const auto& [x, y] : Samples(kSide, kSide)) ASSERT_EQ(Get(image_, x, y), 255 - Pattern(x, y));
  ASSERT_EQ(TovInvertImage(nullptr, image_), TOV_OK);

  ASSERT_EQ(TovMirrorImage(nullptr, image_), TOV_OK);
  for (const auto& [x, y] : Samples(kSide, kSide)) ASSERT_EQ(Get(image_, x, y), Pattern(kSide - 1 - x, y));
  ASSERT_EQ(TovMirrorImage(nullptr, image_), TOV_OK);

  ASSERT_EQ(TovFlipImage(nullptr, image_), TOV_OK);
  for (const auto& [x, y] : Samples(kSide, kSide)) ASSERT_EQ(Get(image_, x, y), Pattern(x, kSide - 1 - y));
  ASSERT_EQ(TovFlipImage(nullptr, image_), TOV_OK);

  for (const auto& [x, y] : Samples(kSide, kSide)) ASSERT_EQ(Get(image_, x, y), Pattern(x, y));
}

TEST_F(LargeImage, CropAndFillAtTheFarCorner) {
  TovImage* crop = nullptr;
  ASSERT_EQ(TovCropImage(image_, &crop, kSide - 300, kSide - 2, 300, 2), TOV_OK);
  TovImagePtr owned(crop);
  for (int64_t y = 0; y < 2; ++y)
    for (int64_t x = 0; x < 300; ++x) ASSERT_EQ(Get(crop, x, y), Pattern(kSide - 300 + x, kSide - 2 + y));
  TovImagePtr copy = Copy(crop);
  // Columns and rows 19997 to 20046 are asked for, of which 19997 to 19999 exist.
  ASSERT_EQ(TovFillRect(nullptr, image_, kSide - 3, kSide - 3, 50, 50, 1, {}), TOV_OK);  // clipped
  EXPECT_EQ(Get(image_, kSide - 1, kSide - 1), 1);
  EXPECT_EQ(Get(image_, kSide - 4, kSide - 1), Pattern(kSide - 4, kSide - 1));
  // Rewrites the nine filled pixels, since the image is shared.
  for (int64_t y = kSide - 3; y < kSide; ++y)
    for (int64_t x = kSide - 3; x < kSide; ++x) TovGetRowAddress(image_, static_cast<int32_t>(y))[x] = Pattern(x, y);
}

TEST_F(LargeImage, NearestAndSmoothResize) {
  const int64_t nw = 9999, nh = 10001;
  TovImage* out = nullptr;
  ASSERT_EQ(TovResizeImage(nullptr, image_, &out, nw, nh), TOV_OK);
  TovImagePtr nearest(out);
  // Steps with 12 fraction bits, cut to integers: sx is 8192, exactly two pixels, and sy is 8190,
  // slightly less than two.
  const int64_t sx = (int64_t{kSide - 1} << 12) / nw, sy = (int64_t{kSide - 1} << 12) / nh;
  // Positions round up to a whole pixel: y = 1 gives (8190 + 4095) / 4096 = 2.
  for (const auto& [x, y] : Samples(nw, nh))
    ASSERT_EQ(Get(nearest.get(), x, y), Pattern((x * sx + 4095) / 4096, (y * sy + 4095) / 4096));
  nearest.reset();

  ASSERT_EQ(TovResizeImageSmooth(nullptr, image_, &out, 30011, 7), TOV_OK);
  TovImagePtr smooth(out);
  // Finds the two source pixels around position i and the weight f of the second, in 4096ths. For
  // 20000 to 30011 the step is 2729, so i = 1 gives lo 0, hi 1, f 2729. h equals l only for a step
  // of 0, where the division must not run.
  const auto axis = [](int64_t src, int64_t dst, int64_t i, int64_t& lo, int64_t& hi, int64_t& f) {
    const int64_t step = ((src - 1) << 12) / dst, pos = i * step;
    const int64_t l = pos / 4096 * 4096, h = (l + step + 4095) / 4096 * 4096;
    lo = l / 4096, hi = std::min<int64_t>(h / 4096, src - 1), f = h == l ? 0 : (pos - l) * 4096 / (h - l);
  };
  for (const auto& [x, y] : Samples(30011, 7)) {
    int64_t cl, ch, cf, rl, rh, rf;
    axis(kSide, 30011, x, cl, ch, cf);
    // 19999 / 7 is exactly 2857, so every row position is whole, rf is 0 and the result below
    // equals a.
    axis(kSide, 7, y, rl, rh, rf);
    // The shift rounds a negative difference down: from 250 to 10 with cf 2729 it gives -160,
    // hence 90.
    const int a = static_cast<uint8_t>(Pattern(cl, rl) + ((Pattern(ch, rl) - Pattern(cl, rl)) * cf >> 12));
    const int b = static_cast<uint8_t>(Pattern(cl, rh) + ((Pattern(ch, rh) - Pattern(cl, rh)) * cf >> 12));
    ASSERT_EQ(Get(smooth.get(), x, y), static_cast<uint8_t>(a + ((b - a) * rf >> 12))) << x << "," << y;
  }
}

TEST_F(LargeImage, QuarterAndFreeTurns) {
  TovImage* out = nullptr;
  ASSERT_EQ(TovRotateImage(nullptr, image_, &out, 900, {}), TOV_OK);
  TovImagePtr quarter(out);
  for (const auto& [x, y] : Samples(kSide, kSide)) ASSERT_EQ(Get(quarter.get(), kSide - 1 - y, x), Pattern(x, y));
  // Frees the 400 MB result before the next one is made.
  quarter.reset();

  // Five degrees: cos and sin times 10000 are 9961 and 871.
  ASSERT_EQ(TovRotateImage(nullptr, image_, &out, 50, {0, 0, 0}), TOV_OK);
  TovImagePtr turned(out);
  // Integer division leaves cs = 4080 and sn = 356.
  const int64_t cs = 9961 * 4096 / 10000, sn = 871 * 4096 / 10000;
  // The output's left edge in rotated coordinates: (-7120000 - 4095) >> 12 is -1740.
  const int64_t left = (-int64_t{kSide} * sn - 4095) >> 12, bottom = -1;
  for (const auto& [j, i] : Samples(turned->width, turned->height)) {
    // Turns an output position back into the source. X = 100, Y = 200 gives px = 479200 and py =
    // 780400, which is source pixel (116, 190). Positions outside the source expect the
    // background, 0.
    const int64_t X = left + j, Y = bottom + i, px = cs * X + sn * Y, py = cs * Y - sn * X;
    const bool in = px >= 0 && (px >> 12) < kSide && py >= 0 && (py >> 12) < kSide;
    ASSERT_EQ(Get(turned.get(), j, i), in ? Pattern(px >> 12, py >> 12) : 0) << j << "," << i;
  }
}

}  // namespace
