// Reading the desktop: the screen PS copied into a memory bitmap holds every window's pixels, and
// WinLockVisRegions holds off another thread's drawing on the screen until it is unlocked.
#include <atomic>
#include <thread>

#include "gpi_testutil.h"

using namespace gpitest;

namespace {

class ScreenReadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:320x240x24")); }
  void SetUp() override {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
  }
  void TearDown() override {
    if (window) WinDestroyWindow(window);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  // A window of the desktop at (x, y), filled with one colour.
  void Fill(LONG x, LONG y, LONG color) {
    window = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", WS_VISIBLE, x, y, 60, 40, 0, HWND_TOP, 1, nullptr, nullptr);
    HPS hps = WinGetPS(window);
    RECTL all{0, 0, 60, 40};
    WinFillRect(hps, &all, color);
    WinReleasePS(hps);
  }
  HAB hab = 0;
  HMQ hmq = 0;
  HWND window = 0;
};

TEST_F(ScreenReadTest, TheScreenPsCopiesWhatTheScreenShows) {
  Fill(100, 50, CLR_RED);
  MemPS m(hab, 80, 60, 24);
  HPS screen = WinGetScreenPS(HWND_DESKTOP);
  ASSERT_NE(screen, 0u);
  const POINTL pts[3] = {{0, 0}, {79, 59}, {90, 40}};
  ASSERT_NE(GpiBitBlt(m.hps, screen, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
  WinReleasePS(screen);
  const auto px = m.Read();
  for (LONG y = 0; y < 60; ++y)
    for (LONG x = 0; x < 80; ++x) ASSERT_EQ(m.At(px, x, y), pm::test::ReadPixel(90 + x, 40 + y)) << x << "," << y;
  EXPECT_EQ(m.At(px, 10, 10), 0xFF0000u);  // the window's corner at (100, 50)
}

TEST_F(ScreenReadTest, LockedVisibleRegionsHoldOffAnotherThreadsDrawing) {
  Fill(10, 10, CLR_WHITE);
  ASSERT_TRUE(WinLockVisRegions(HWND_DESKTOP, TRUE));
  ASSERT_TRUE(WinLockVisRegions(HWND_DESKTOP, TRUE));  // nested
  std::atomic<bool> drawn{false};
  std::thread painter([&] {
    HAB h = WinInitialize(0);
    HMQ q = WinCreateMsgQueue(h, 0);
    HPS hps = WinGetScreenPS(HWND_DESKTOP);
    RECTL r{10, 10, 30, 30};
    WinFillRect(hps, &r, CLR_BLUE);
    WinReleasePS(hps);
    drawn = true;
    WinDestroyMsgQueue(q);
    WinTerminate(h);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // time to reach the drawing
  EXPECT_FALSE(drawn);
  EXPECT_EQ(pm::test::ReadPixel(15, 15), 0xFFFFFFu);
  ASSERT_TRUE(WinLockVisRegions(HWND_DESKTOP, FALSE));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(drawn) << "one unlock of two still holds the screen";
  ASSERT_TRUE(WinLockVisRegions(HWND_DESKTOP, FALSE));
  painter.join();
  EXPECT_TRUE(drawn);
  EXPECT_EQ(pm::test::ReadPixel(15, 15), 0x0000FFu);
  EXPECT_FALSE(WinLockVisRegions(HWND_DESKTOP, FALSE)) << "not locked";
}

}  // namespace
