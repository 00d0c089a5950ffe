// Different operations on different images in two threads at once: each call keeps its working
// storage (row windows, tables, generators, caches) to itself.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "pixel_fixture.h"
#include "tov/bw.h"
#include "tov/filter.h"
#include "tov/gray.h"
#include "tov/reduce.h"

namespace {

using Op = std::function<TovImagePtr(const TovImage*)>;

// Works on a copy, so threads can share the source, which is only read. EXPECT is used because
// ASSERT returns without a value and cannot stand in a function that returns an image.
TovImagePtr InPlace(const TovImage* src, const std::function<int(TovImage*)>& f) {
  TovImagePtr img = Copy(src);
  EXPECT_EQ(f(img.get()), TOV_OK);
  return img;
}

// Takes ownership of the image that f creates; if f sets nothing, the returned pointer is empty.
TovImagePtr Made(const std::function<int(TovImage**)>& f) {
  TovImage* out = nullptr;
  EXPECT_EQ(f(&out), TOV_OK);
  return TovImagePtr(out);
}

TEST(FiltersThreads, ConcurrentOperationsMatchTheirSerialResults) {
  TovImagePtr color = MakeColor(160, 90), gray = MakeGray(150, 80);
  FillRandom(color.get(), 1);
  FillRandom(gray.get(), 2);
  // Static storage lets the lambdas without a capture list use the table; the two parameter sets
  // below are locals and are captured by reference.
  static const int32_t kEdge[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
  const TovReduceParams fs{0, 0, TOV_REDUCE_DIFFUSE, 1, TOV_PALSPEC_SOURCE, 256, nullptr};
  const TovReduceParams cube{0, 0, TOV_REDUCE_ORDERED, 1, 0x060606, 256, nullptr};
  const std::vector<std::pair<const TovImage*, Op>> ops = {
      {color.get(), [](const TovImage* s) { return InPlace(s, [](TovImage* i) { return TovConvolve(nullptr, i, 3, kEdge, 1, 0); }); }},
      {gray.get(), [](const TovImage* s) { return InPlace(s, [](TovImage* i) { return TovMedianFilter(nullptr, i, 5, 0); }); }},
      {color.get(), [](const TovImage* s) { return InPlace(s, [](TovImage* i) { return TovMedianFilter(nullptr, i, 3, 10); }); }},
      {gray.get(), [](const TovImage* s) { return InPlace(s, [](TovImage* i) { return TovSmoothAdaptive(nullptr, i, 3); }); }},
      {color.get(), [&](const TovImage* s) { return Made([&](TovImage** o) { return TovReduceColors(nullptr, s, o, &fs); }); }},
      {color.get(), [&](const TovImage* s) { return Made([&](TovImage** o) { return TovReduceColors(nullptr, s, o, &cube); }); }},
      {gray.get(), [](const TovImage* s) { return Made([&](TovImage** o) { return TovConvertToBW(nullptr, s, o, 0, 0, 3, 50, 3, 10, 0); }); }},
      {color.get(), [](const TovImage* s) { return Made([&](TovImage** o) { return TovConvertToGray(nullptr, s, o, 70, 50, 256); }); }},
  };
  // Results are stored in the order of ops, so the same index later finds both an operation and
  // its expected image.
  std::vector<TovImagePtr> serial;
  for (const auto& [src, op] : ops) serial.push_back(op(src));

  // Pairs of different operations, each pair in two threads at once, several rounds.
  for (int round = 0; round < 3; ++round)
    for (size_t i = 0; i < ops.size(); ++i) {
      // The step from i to j is 1 to 3 in a list of eight, so an operation never meets itself. For
      // i = 7 in round 2, j is 10 % 8 = 2.
      const size_t j = (i + 1 + static_cast<size_t>(round)) % ops.size();
      // One thread writes a and the other b; they are compared only after both joins, so no lock
      // is needed.
      TovImagePtr a, b;
      std::thread ta([&] { a = ops[i].second(ops[i].first); });
      std::thread tb([&] { b = ops[j].second(ops[j].first); });
      ta.join();
      tb.join();
      EXPECT_TRUE(SamePixels(a.get(), serial[i].get())) << i;
      EXPECT_TRUE(SamePixels(b.get(), serial[j].get())) << j;
    }

  // Noise and randomised diffusion draw from generators of their own: both threads run to the end.
  TovImagePtr n1 = Copy(gray.get()), n2 = Copy(color.get());
  // Written by the second thread alone and released after the join. These results are random, so
  // only the return codes are checked.
  TovImage* bw = nullptr;
  std::thread t1([&] { EXPECT_EQ(TovAddNoise(nullptr, n1.get(), 40), TOV_OK); });
  std::thread t2([&] {
    EXPECT_EQ(TovAddNoise(nullptr, n2.get(), 40), TOV_OK);
    EXPECT_EQ(TovConvertToBW(nullptr, color.get(), &bw, 0, 0, 3, 50, 1, 0, 50), TOV_OK);
  });
  t1.join();
  t2.join();
  TovDeleteImage(bw);
}

}  // namespace
