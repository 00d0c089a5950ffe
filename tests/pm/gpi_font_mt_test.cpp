// The font engine from several threads at once: each thread draws text of its own sizes and
// angles onto its own surface and gets the pixels a lone thread gets.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "gpi/font.h"
#include "gpi/raster.h"

namespace {

using namespace pm::gpi;

std::vector<uint8_t> Render(int variant) {
  Surface s;
  s.Create(160, 80, 32);
  Font f;
  bool exact;
  f.face = MapFaceName(variant % 2 ? "Tms Rmn" : "Helv", variant % 3 == 0, variant % 4 == 1, &exact);
  f.scalable = true;
  f.hollow = variant % 5 == 2;
  double size = 10 + 7 * variant, a = variant * 23 * M_PI / 180;
  Placement p;
  p.ax = size * std::cos(a), p.ay = size * std::sin(a);
  p.bx = -size * std::sin(a), p.by = size * std::cos(a);
  std::lock_guard g(s.Lock());
  DrawText(s, Region(RECTL{0, 0, 160, 80}), 20, 20, f, p, "Quick fox", 9, 0xFFFFFF, FM_OVERPAINT);
  std::vector<uint8_t> px;
  for (int y = 0; y < 80; ++y) px.insert(px.end(), s.Row(y), s.Row(y) + 160 * 4);
  return px;
}

TEST(FontEngineThreads, ConcurrentDrawingGivesTheSamePixels) {
  constexpr int kVariants = 8;
  std::vector<std::vector<uint8_t>> expected;
  for (int v = 0; v < kVariants; ++v) expected.push_back(Render(v));
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        int v = (t * 3 + round) % kVariants;
        if (Render(v) != expected[size_t(v)]) ++mismatches[size_t(t)];
      }
    });
  for (auto& th : threads) th.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace
