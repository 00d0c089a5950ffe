// Stretched GpiBitBlt of a 6000 x 4000 bitmap onto a 1600 x 1000 window at 1/4, 1/1 (a
// window-sized part) and 16/1, and a full-window XOR rectangle outline, beside memcpy of the
// window's framebuffer bytes in the same run. Runs on the 24-bit screen with 24- and 8-bit
// bitmaps and on the 8-bit palette screen with an 8-bit bitmap; prints milliseconds (best of
// the runs) and the ratio to memcpy.
#include "lib/best_of.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "pm/pmtest.h"

namespace {

constexpr LONG kSrcW = 6000, kSrcH = 4000, kWinW = 1600, kWinH = 1000;
constexpr int kRuns = 15;

// The leading :: picks the global two-argument BestMs; unqualified, the name would find this
// one-argument function, which hides the other.
double BestMs(const std::function<void()>& f) { return ::BestMs(f, kRuns); }

// The colour table must follow the header directly: GpiCreateBitmap gets a pointer to the whole
// struct as a PBITMAPINFO2 and reads the colours behind the header.
struct Info {
  BITMAPINFOHEADER2 h{};
  RGB2 table[256]{};
};

// palette: the view's way on the 8-bit screen, an image on the 6 x 6 x 6 cube whose palette is
// selected into both presentation spaces and realised.
void Run(const char* screen, USHORT bits, bool palette = false) {
  if (!pm::test::Start(screen, false)) {
    std::fprintf(stderr, "cannot open %s\n", screen);
    return;
  }
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "BenchView", WinDefWindowProc, 0, 0);
  HWND w = WinCreateWindow(HWND_DESKTOP, "BenchView", "", WS_VISIBLE, 0, 0, kWinW, kWinH, 0, HWND_TOP, 1, nullptr, nullptr);
  pm::test::RunUntilIdle();
  SIZEL size{0, 0};
  HPS win = GpiCreatePS(hab, WinOpenWindowDC(w), &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  HDC mdc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, 0);
  HPS mem = GpiCreatePS(hab, mdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  Info info;
  info.h.cbFix = sizeof(BITMAPINFOHEADER2);
  info.h.cx = kSrcW;
  info.h.cy = kSrcH;
  info.h.cPlanes = 1;
  info.h.cBitCount = bits;
  for (int i = 0; i < 256; ++i) info.table[i] = RGB2{BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
  const int colours = palette ? 216 : 256;
  std::vector<ULONG> entries;
  if (palette) {
    info.h.cclrUsed = ULONG(colours);
    for (int i = 0; i < colours; ++i) {
      // Blue runs fastest, then green, then red, in steps of 51: entry 100 has levels 4, 4 and 2,
      // so 204, 204, 102. The palette entry pushed next must be the same colour, here 0x66CCCC, or
      // pixel values and palette indices would no longer agree.
      info.table[i] = RGB2{BYTE(i % 6 * 51), BYTE(i / 6 % 6 * 51), BYTE(i / 36 * 51), 0};
      entries.push_back(ULONG(i / 36 * 51) << 16 | ULONG(i / 6 % 6 * 51) << 8 | ULONG(i % 6 * 51));
    }
  }
  const size_t stride = ((size_t(kSrcW) * bits + 31) / 32) * 4;
  std::vector<BYTE> pixels(stride * kSrcH);
  // The modulo keeps each 8-bit pixel inside the colours defined, 216 of them for the cube: i = 1
  // gives 324027 after the shift, so 27 there and 187 with 256.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = BYTE((i * 2654435761u >> 13) % (bits == 8 ? colours : 256));
  HPAL hpal = 0;
  if (palette) {
    hpal = GpiCreatePalette(hab, LCOL_PURECOLOR, LCOLF_CONSECRGB, ULONG(colours), entries.data());
    GpiSelectPalette(mem, hpal);
    GpiSelectPalette(win, hpal);
    ULONG changed = 0;
    WinRealizePalette(w, win, &changed);
  }
  HBITMAP hbm = GpiCreateBitmap(mem, &info.h, CBM_INIT, pixels.data(), reinterpret_cast<PBITMAPINFO2>(&info));
  GpiSetBitmap(mem, hbm);

  const int screenBits = pm::test::ScreenBits();
  const size_t bytes = size_t(kWinW) * kWinH * (screenBits == 8 ? 1 : 4);
  std::vector<BYTE> a(bytes, 1), b(bytes, 2);
  const double copy = BestMs([&] { std::memcpy(a.data(), b.data(), bytes); });
  auto report = [&](const char* what, double ms) {
    std::printf("  %-34s %8.3f ms   %5.2f x memcpy\n", what, ms, ms / copy);
  };
  std::printf("%s, %d-bit bitmap %ldx%ld onto a %ldx%ld window%s (memcpy of %zu bytes: %.3f ms)\n", screen, bits,
              long(kSrcW), long(kSrcH), long(kWinW), long(kWinH), palette ? ", realised cube palette" : "", bytes, copy);
  // Target corners are inclusive and source corners exclusive: 0..1499 by 0..999 takes all 6000 x
  // 4000 pixels, exactly a quarter each way.
  POINTL quarter[] = {{0, 0}, {kSrcW / 4 - 1, kSrcH / 4 - 1}, {0, 0}, {kSrcW, kSrcH}};
  report("stretch 1/4 (whole bitmap)", BestMs([&] { GpiBitBlt(win, mem, 4, quarter, ROP_SRCCOPY, BBO_IGNORE); }));
  POINTL one[] = {{0, 0}, {kWinW - 1, kWinH - 1}, {1000, 1000}, {1000 + kWinW, 1000 + kWinH}};
  report("1/1 (a window-sized part)", BestMs([&] { GpiBitBlt(win, mem, 4, one, ROP_SRCCOPY, BBO_IGNORE); }));
  // 1000 rows don't divide by 16, so the source is rounded up to 63 rows and the target runs 8
  // rows past the window, to 1008. That keeps the factor at exactly 16: 100 x 63 onto 1600 x 1008.
  POINTL sixteen[] = {{0, 0}, {kWinW - 1, kWinH + 7}, {3000, 2000}, {3000 + kWinW / 16, 2000 + (kWinH + 15) / 16}};
  report("stretch 16/1", BestMs([&] { GpiBitBlt(win, mem, 4, sixteen, ROP_SRCCOPY, BBO_IGNORE); }));
  GpiSetMix(win, FM_XOR);
  GpiSetColor(win, CLR_WHITE);
  POINTL o{0, 0}, c{kWinW - 1, kWinH - 1};
  // GpiBox draws from the current position to c, so each run first moves back to the opposite
  // corner.
  report("XOR rectangle outline (GpiBox)", BestMs([&] {
           GpiMove(win, &o);
           GpiBox(win, DRO_OUTLINE, &c, 0, 0);
         }));
  RECTL all{0, 0, kWinW, kWinH};
  // DB_AREAMIXMODE takes the mix from the presentation space, so this has to run before FM_XOR is
  // reset.
  report("XOR border (WinDrawBorder)",
         BestMs([&] { WinDrawBorder(win, &all, 1, 1, CLR_WHITE, CLR_BLACK, DB_AREAMIXMODE); }));
  GpiSetMix(win, FM_DEFAULT);
  report("WinFillRect of the window", BestMs([&] { WinFillRect(win, &all, CLR_RED); }));

  // Palette and bitmap are taken out of the presentation spaces before they are deleted, and the
  // memory space goes before its device context.
  GpiSelectPalette(mem, 0);
  GpiSelectPalette(win, 0);
  if (hpal) GpiDeletePalette(hpal);
  GpiSetBitmap(mem, 0);
  GpiDeleteBitmap(hbm);
  GpiDestroyPS(mem);
  DevCloseDC(mdc);
  GpiDestroyPS(win);
  WinDestroyWindow(w);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

}  // namespace

int main() {
  Run("headless:1600x1000x24", 24);
  Run("headless:1600x1000x24", 8);
  Run("headless:1600x1000x8", 8);
  Run("headless:1600x1000x8", 8, true);
  return 0;
}
