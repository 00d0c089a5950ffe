// Reading an 8-bit palette-managed screen: the screen PS copied into a bitmap of the device's
// preferred format gives back the colours the screen shows.
#include "gpi_testutil.h"

using namespace gpitest;

namespace {

TEST(ScreenRead8, TheScreenPsCopiesWhatTheScreenShows) {
  ASSERT_TRUE(pm::test::Start("headless:320x240x8"));
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  HWND w = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", WS_VISIBLE, 20, 20, 60, 40, 0, HWND_TOP, 1, nullptr, nullptr);
  HPS hps = WinGetPS(w);
  const LONG colors[3] = {CLR_RED, CLR_DARKCYAN, CLR_YELLOW};
  for (LONG i = 0; i < 3; ++i) {
    RECTL r{i * 20, 0, i * 20 + 20, 40};
    WinFillRect(hps, &r, colors[i]);
  }
  WinReleasePS(hps);
  MemPS probe(hab, 1, 1, 24);
  LONG format[2] = {0, 0};
  ASSERT_TRUE(GpiQueryDeviceBitmapFormats(probe.hps, 2, format));
  ASSERT_EQ(format[1], 8);
  MemPS m(hab, 80, 60, USHORT(format[1]));
  HPS screen = WinGetScreenPS(HWND_DESKTOP);
  const POINTL pts[3] = {{0, 0}, {79, 59}, {10, 10}};
  ASSERT_NE(GpiBitBlt(m.hps, screen, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
  WinReleasePS(screen);
  const auto px = m.Read();
  for (LONG y = 0; y < 60; ++y)
    for (LONG x = 0; x < 80; ++x) ASSERT_EQ(m.At(px, x, y), pm::test::ReadPixel(10 + x, 10 + y)) << x << "," << y;
  WinDestroyWindow(w);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

}  // namespace
