// Blits large enough to be shared out in bands of rows over threads: the pels are those of the
// pel mapping, also when several threads blit at once and in a child made by fork.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "gpi/blit.h"

namespace {

using namespace pm::gpi;

uint32_t Pel(LONG x, LONG y) { return uint32_t(x) << 12 | uint32_t(y); }

struct Case {
  const char* name;
  int srcBits, dstBits;
  LONG sw, sh, tw, th;
  uint8_t rop;
};

// Blits a distinct-pel source onto a target and counts the pels that differ from the mapping.
long Wrong(const Case& c) {
  Surface src, dst;
  src.Create(c.sw, c.sh, c.srcBits);
  dst.Create(c.tw, c.th, c.dstBits);
  for (LONG y = 0; y < c.sh; ++y)
    for (LONG x = 0; x < c.sw; ++x) {
      if (c.srcBits == 8) src.Row(y)[x] = uint8_t(x + y);
      else reinterpret_cast<uint32_t*>(src.Row(y))[x] = Pel(x, y);
    }
  const Region clip(RECTL{0, 0, c.tw, c.th});
  BlitJob j;
  j.dst = &dst;
  j.clip = &clip;
  j.dstRect = RECTL{0, 0, c.tw, c.th};
  j.src = &src;
  j.srcRect = RECTL{0, 0, c.sw, c.sh};
  j.rop = c.rop;
  // Onto 8 bits a table that is neither the identity nor an offset.
  auto lut = [&](uint32_t v) { return c.dstBits == 8 ? (v * 7 + 3) & 255 : v * 0x010101u; };
  for (uint32_t v = 0; v < 256; ++v) j.lut[v] = lut(v);
  {
    std::lock_guard g(dst.Lock());
    Blit(j);
  }
  long wrong = 0;
  for (LONG y = 0; y < c.th; ++y)
    for (LONG x = 0; x < c.tw; ++x) {
      const LONG sx = LONG(int64_t(x) * c.sw / c.tw), sy = LONG(int64_t(y) * c.sh / c.th);
      uint32_t s = c.srcBits == 8 ? lut(uint8_t(sx + sy)) : Pel(sx, sy);
      if (c.rop == 0x33) s = ~s & 0xffffff;  // ROP_NOTSRCCOPY
      wrong += dst.RawPixel(x, y) != s;
    }
  return wrong;
}

// Each at least kBandPels target pels, so each is shared out.
const Case kCases[] = {
    {"400 % of 24 bits", 32, 32, 250, 190, 1000, 760, 0xCC},
    {"25 % of 24 bits", 32, 32, 2800, 2000, 700, 500, 0xCC},
    {"2/3 of 8 bits", 8, 32, 1200, 900, 800, 600, 0xCC},
    {"inverted, unscaled", 32, 32, 700, 500, 700, 500, 0x33},
    {"8 bits onto 8 through a table", 8, 8, 701, 500, 701, 500, 0xCC},
};

TEST(BlitBands, LargeBlitsGiveThePelsOfTheMapping) {
  for (const Case& c : kCases) EXPECT_EQ(Wrong(c), 0) << c.name;
}

TEST(BlitBands, ThreadsBlittingAtOnceEachGetTheirPels) {
  std::vector<long> wrong(8, -1);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < wrong.size(); ++i)
    threads.emplace_back([&, i] { wrong[i] = Wrong(kCases[i % std::size(kCases)]); });
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < wrong.size(); ++i) EXPECT_EQ(wrong[i], 0) << kCases[i % std::size(kCases)].name;
}

TEST(BlitBands, AForkedChildBlitsWithoutTheWorkers) {
  EXPECT_EQ(Wrong(kCases[0]), 0);  // the workers exist in this process now
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(Wrong(kCases[0]) == 0 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
