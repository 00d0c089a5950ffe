// The view window inside a document-like parent on a headless screen, and the test images the
// view benchmarks show (a 24-bit image, or an 8-bit one with a full palette).
#pragma once

#include <cstdio>
#include <memory>

#include "orvdisp/view.h"
#include "pm/pmtest.h"

struct ViewScene {
  HAB hab = 0;
  HMQ hmq = 0;
  HWND doc = 0, view = 0;

  // Opens the screen and makes a parent of the screen's size holding the view, both at (0, 0).
  bool Open(const char* screen, LONG cx, LONG cy) {
    if (!pm::test::Start(screen, false)) {
      std::fprintf(stderr, "cannot open %s\n", screen);
      return false;
    }
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "BenchDocument", WinDefWindowProc, CS_CLIPCHILDREN, 0);
    RegisterViewClass(hab);
    doc = WinCreateWindow(HWND_DESKTOP, "BenchDocument", "", WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, cx, cy, 0, HWND_TOP, 1,
                          nullptr, nullptr);
    WinSetFocus(HWND_DESKTOP, doc);
    view = WinCreateWindow(doc, ORV_VIEW_CLASS, "", WS_VISIBLE | WS_CLIPSIBLINGS | WS_SYNCPAINT, 0, 0, cx, cy, doc,
                           HWND_BOTTOM, ORV_VIEW_ID, nullptr, nullptr);
    return true;
  }
  // The view lets go of its image (XMM_SETIMAGE 0) before the image is deleted.
  ~ViewScene() {
    if (!hab) return;
    WinDestroyWindow(doc);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  // The framebuffer keeps XRGB pels on the true-colour screen, indexes on the palette screen.
  static size_t ScreenBytes(LONG cx, LONG cy) { return size_t(cx) * size_t(cy) * (pm::test::ScreenBits() == 8 ? 1 : 4); }
};

// A picture with every row different: 24 bits true colour, or 8 bits with a 256-colour palette.
inline std::unique_ptr<TovImage, TovImageDeleter> MakeBenchImage(LONG w, LONG h, int bits) {
  TovImage* raw = nullptr;
  TovCreateImage(&raw, w, h, bits, 72, 72, bits == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE);
  std::unique_ptr<TovImage, TovImageDeleter> image(raw);
  if (!raw) return image;
  for (LONG y = 0; y < h; ++y) {
    uint8_t* row = TovGetRowAddress(raw, y);
    for (LONG x = 0; x < w * bits / 8; ++x) row[x] = uint8_t(x * 7 + y * 3);
  }
  if (bits == 8) {
    TovColor pal[256];
    for (int i = 0; i < 256; ++i) pal[i] = TovColor{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    TovSetPalette(raw, 0, 256, pal);
  }
  return image;
}

// Runs a benchmark on the 24-bit screen with a 24-bit image, then on the 8-bit palette screen
// with an 8-bit image.
inline void OnBothScreens(void (*run)(const char* screen, int bits)) {
  run("headless:1024x768x24", 24);
  run("headless:1024x768x8", 8);
}
