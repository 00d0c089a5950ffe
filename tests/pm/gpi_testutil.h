// Shared helpers of the graphics tests: a memory presentation space over a bitmap of a chosen
// depth, read back as 0x00RRGGBB through GpiQueryBitmapBits, and bits in the platform's layout.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pm/pmtest.h"

namespace gpitest {

// A BITMAPINFO2 with room for 256 entries.
struct Info2 {
  BITMAPINFOHEADER2 h{};
  RGB2 table[256]{};
  Info2(LONG cx, LONG cy, USHORT bits) {
    h.cbFix = sizeof(BITMAPINFOHEADER2);
    h.cx = ULONG(cx);
    h.cy = ULONG(cy);
    h.cPlanes = 1;
    h.cBitCount = bits;
  }
  void Set(int i, uint32_t rgb) { table[i] = RGB2{BYTE(rgb), BYTE(rgb >> 8), BYTE(rgb >> 16), 0}; }
  uint32_t Get(int i) const { return uint32_t(table[i].bRed) << 16 | uint32_t(table[i].bGreen) << 8 | table[i].bBlue; }
  PBITMAPINFO2 Ptr() { return reinterpret_cast<PBITMAPINFO2>(this); }
  PBITMAPINFOHEADER2 Hdr() { return &h; }
};

inline size_t Stride(LONG cx, int bits) { return ((size_t(cx) * size_t(bits) + 31) / 32) * 4; }

// A memory DC, a micro PS on it and a bitmap of cx x cy at bits selected into it.
struct MemPS {
  HDC hdc = 0;
  HPS hps = 0;
  HBITMAP hbm = 0;
  LONG cx = 0, cy = 0;
  MemPS(HAB hab, LONG w, LONG h, USHORT bits) : cx(w), cy(h) {
    hdc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL size{0, 0};
    hps = GpiCreatePS(hab, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    Info2 info(w, h, bits);
    hbm = GpiCreateBitmap(hps, info.Hdr(), 0, nullptr, nullptr);
    GpiSetBitmap(hps, hbm);
  }
  ~MemPS() {
    GpiSetBitmap(hps, 0);
    GpiDeleteBitmap(hbm);
    GpiDestroyPS(hps);
    DevCloseDC(hdc);
  }
  MemPS(const MemPS&) = delete;
  MemPS& operator=(const MemPS&) = delete;
  // Every pel as 0x00RRGGBB, rows bottom-up.
  std::vector<uint32_t> Read() const {
    Info2 info(cx, cy, 24);
    std::vector<BYTE> bits(Stride(cx, 24) * size_t(cy));
    EXPECT_EQ(GpiQueryBitmapBits(hps, 0, cy, bits.data(), info.Ptr()), cy);
    std::vector<uint32_t> out(size_t(cx) * size_t(cy));
    for (LONG y = 0; y < cy; ++y)
      for (LONG x = 0; x < cx; ++x) {
        const BYTE* p = bits.data() + size_t(y) * Stride(cx, 24) + size_t(x) * 3;
        out[size_t(y) * size_t(cx) + size_t(x)] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      }
    return out;
  }
  uint32_t At(const std::vector<uint32_t>& px, LONG x, LONG y) const { return px[size_t(y) * size_t(cx) + size_t(x)]; }
  void Clear(LONG color) {
    RECTL all{0, 0, cx, cy};
    WinFillRect(hps, &all, color);
  }
};

// A 24-bit picture as 0x00RRGGBB, rows bottom-up, into the platform's BGR rows.
inline std::vector<BYTE> Pack24(const std::vector<uint32_t>& px, LONG cx, LONG cy) {
  std::vector<BYTE> bits(Stride(cx, 24) * size_t(cy));
  for (LONG y = 0; y < cy; ++y)
    for (LONG x = 0; x < cx; ++x) {
      uint32_t c = px[size_t(y) * size_t(cx) + size_t(x)];
      BYTE* p = bits.data() + size_t(y) * Stride(cx, 24) + size_t(x) * 3;
      p[0] = BYTE(c);
      p[1] = BYTE(c >> 8);
      p[2] = BYTE(c >> 16);
    }
  return bits;
}

// A fixture with an anchor block and a message queue on a screen of its own.
class GpiTest : public ::testing::Test {
 protected:
  static void Screen(const char* spec) { ASSERT_TRUE(pm::test::Start(spec)); }
  void SetUp() override {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, 0u);
  }
  void TearDown() override {
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  HAB hab = 0;
  HMQ hmq = 0;
};

}  // namespace gpitest
