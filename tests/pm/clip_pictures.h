// Bitmaps and a palette known to both sides of the clipboard tests (the test process and its
// peer): made from a pattern, and read back as the platform gives their bits.
#pragma once

#include <cstring>
#include <vector>

#include "pm/pm.h"

namespace clippic {

// A bitmap's contents in the platform's layout: rows bottom-up, padded to 4 bytes; for 1, 4
// and 8 bits the colour table (0x00RRGGBB) that goes with them.
struct Picture {
  LONG cx = 0, cy = 0;
  int bits = 24;
  std::vector<uint32_t> table;
  std::vector<BYTE> rows;
  bool operator==(const Picture&) const = default;
};

inline size_t Stride(LONG cx, int bits) { return ((size_t(cx) * size_t(bits) + 31) / 32) * 4; }

// Every byte of a pel differs from its neighbours'; padding stays 0.
inline Picture Make(LONG cx, LONG cy, int bits, int entries = 0) {
  Picture p{cx, cy, bits, {}, std::vector<BYTE>(Stride(cx, bits) * size_t(cy), 0)};
  if (bits <= 8) {
    const int n = entries ? entries : 1 << bits;
    for (int i = 0; i < n; ++i) p.table.push_back(uint32_t(i * 0x030507 + 0x402010) & 0xFFFFFF);
  }
  for (LONG y = 0; y < cy; ++y) {
    BYTE* row = p.rows.data() + size_t(y) * Stride(cx, bits);
    for (LONG x = 0; x < cx; ++x) {
      const int v = int(x * 7 + y * 13);
      if (bits == 24) {
        row[3 * x] = BYTE(v);
        row[3 * x + 1] = BYTE(v * 3 + 1);
        row[3 * x + 2] = BYTE(255 - v);
      } else {
        const int idx = v % int(p.table.size());
        if (bits == 1) row[x / 8] = BYTE(row[x / 8] | idx << (7 - x % 8));
        if (bits == 4) row[x / 2] = BYTE(row[x / 2] | idx << (x % 2 ? 0 : 4));
        if (bits == 8) row[x] = BYTE(idx);
      }
    }
  }
  return p;
}

// A BITMAPINFO2 with room for 256 entries.
struct Info2 {
  BITMAPINFOHEADER2 h{};
  RGB2 table[256]{};
  Info2(LONG cx, LONG cy, int bits, size_t used = 0) {
    h.cbFix = sizeof(BITMAPINFOHEADER2);
    h.cx = ULONG(cx);
    h.cy = ULONG(cy);
    h.cPlanes = 1;
    h.cBitCount = USHORT(bits);
    h.cclrUsed = ULONG(used);
  }
  PBITMAPINFO2 Ptr() { return reinterpret_cast<PBITMAPINFO2>(this); }
};

inline HBITMAP Create(const Picture& p) {
  Info2 info(p.cx, p.cy, p.bits, p.table.size());
  for (size_t i = 0; i < p.table.size(); ++i)
    info.table[i] = RGB2{BYTE(p.table[i]), BYTE(p.table[i] >> 8), BYTE(p.table[i] >> 16), 0};
  return GpiCreateBitmap(0, &info.h, CBM_INIT, p.rows.data(), info.Ptr());
}

// The bitmap's bits at its own bit count and the first `entries` entries of its table, through
// a memory presentation space; false when it is not a bitmap.
inline bool Read(HAB hab, HBITMAP hbm, size_t entries, Picture* out) {
  BITMAPINFOHEADER2 h{};
  h.cbFix = sizeof h;
  if (!GpiQueryBitmapInfoHeader(hbm, &h)) return false;
  HDC hdc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, 0);
  SIZEL size{0, 0};
  HPS hps = GpiCreatePS(hab, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  Picture p{LONG(h.cx), LONG(h.cy), h.cBitCount, {}, std::vector<BYTE>(Stride(LONG(h.cx), h.cBitCount) * h.cy)};
  Info2 info(p.cx, p.cy, p.bits);
  bool ok = GpiSetBitmap(hps, hbm) != HBM_ERROR && GpiQueryBitmapBits(hps, 0, p.cy, p.rows.data(), info.Ptr()) == p.cy;
  GpiSetBitmap(hps, 0);
  GpiDestroyPS(hps);
  DevCloseDC(hdc);
  for (size_t i = 0; p.bits <= 8 && i < entries; ++i)
    p.table.push_back(uint32_t(info.table[i].bRed) << 16 | uint32_t(info.table[i].bGreen) << 8 | info.table[i].bBlue);
  *out = p;
  return ok;
}

// The palette the peer puts on the clipboard: one entry flagged for animation.
inline std::vector<ULONG> PaletteEntries() { return {0x00FF0000, 0x0000FF00, PC_RESERVED << 24 | 0x000000FF, 0x00123456}; }
constexpr ULONG kPaletteOptions = LCOL_PURECOLOR;

}  // namespace clippic
