// A full repaint of a 1024 x 768 view at 100 %, 25 % and 400 % on the 24-bit screen (a 24-bit
// image) and on the 8-bit palette screen (an 8-bit image), beside memcpy of the window's bytes
// in the same run; prints milliseconds (best of the runs) and the ratio to memcpy.
#include "lib/best_of.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "orvdisp/view.h"
#include "pm/pmtest.h"

namespace {

constexpr LONG kViewW = 1024, kViewH = 768;
constexpr int kRuns = 15;

double BestMs(const std::function<void()>& f) { return ::BestMs(f, kRuns); }

void Run(const char* screen, int bits) {
  if (!pm::test::Start(screen, false)) {
    std::fprintf(stderr, "cannot open %s\n", screen);
    return;
  }
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "BenchDocument", WinDefWindowProc, CS_CLIPCHILDREN, 0);
  RegisterViewClass(hab);
  HWND doc = WinCreateWindow(HWND_DESKTOP, "BenchDocument", "", WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kViewW, kViewH, 0,
                             HWND_TOP, 1, nullptr, nullptr);
  WinSetFocus(HWND_DESKTOP, doc);
  HWND view = WinCreateWindow(doc, ORV_VIEW_CLASS, "", WS_VISIBLE | WS_CLIPSIBLINGS | WS_SYNCPAINT, 0, 0, kViewW, kViewH,
                              doc, HWND_BOTTOM, ORV_VIEW_ID, nullptr, nullptr);
  // The framebuffer keeps XRGB pels on the true-colour screen.
  const size_t windowBytes = size_t(kViewW) * kViewH * (pm::test::ScreenBits() == 8 ? 1 : 4);
  std::vector<unsigned char> a(windowBytes, 1), b(windowBytes);
  const double copy = BestMs([&] { std::memcpy(b.data(), a.data(), a.size()); });
  std::printf("%s, %d-bit image: memcpy of the window %.3f ms\n", screen, bits, copy);
  for (int percent : {100, 25, 400}) {
    const LONG w = kViewW * 100 / percent, h = kViewH * 100 / percent;
    TovImage* raw = nullptr;
    TovCreateImage(&raw, w, h, bits, 72, 72, bits == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE);
    std::unique_ptr<TovImage, TovImageDeleter> image(raw);
    for (LONG y = 0; y < h; ++y) {
      uint8_t* row = TovGetRowAddress(raw, y);
      for (LONG x = 0; x < w * bits / 8; ++x) row[x] = uint8_t(x * 7 + y * 3);
    }
    if (bits == 8) {
      TovColor pal[256];
      for (int i = 0; i < 256; ++i) pal[i] = TovColor{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
      TovSetPalette(raw, 0, 256, pal);
    }
    WinSendMsg(view, XMM_SETIMAGE, MPFROMP(raw), nullptr);
    pm::test::RunUntilIdle();
    const double paint = BestMs([&] {
      WinInvalidateRect(view, nullptr, FALSE);
      pm::test::RunUntilIdle();
    });
    std::printf("  %4d %%: repaint %.3f ms, %.2f x memcpy\n", percent, paint, paint / copy);
    WinSendMsg(view, XMM_SETIMAGE, nullptr, nullptr);
  }
  WinDestroyWindow(doc);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

}  // namespace

int main() {
  Run("headless:1024x768x24", 24);
  Run("headless:1024x768x8", 8);
  return 0;
}
