// The test interface itself: choosing the screen, reading it back and writing screenshots.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "pm/pmtest.h"

namespace {

// Checks the headless test screen by starting it from descriptions and by reading back what was
// drawn. A Spec joins a description to whether Start takes it and, if so, to the width, height and
// depth it must give; a missing size means 1024x768 and a missing depth 24. The second test paints
// one pixel and looks for it both on the screen and in the bytes of the screenshot.
struct Spec {
  const char* text;
  bool ok;
  int cx = 0, cy = 0, bits = 0;
};

TEST(TestScreen, SpecsAreParsedOrRefused) {
  for (const Spec& s : {Spec{"headless:800x600x8", true, 800, 600, 8}, Spec{"headless:320x200x24", true, 320, 200, 24},
                        Spec{"headless:64x48", true, 64, 48, 24}, Spec{"headless", true, 1024, 768, 24},
                        Spec{"headless:0x10x24", false, 0, 0, 0}, Spec{"headless:10x10x16", false, 0, 0, 0}, Spec{"headless:10x", false, 0, 0, 0},
                        Spec{"headless:axbx8", false, 0, 0, 0}, Spec{"sdl", false, 0, 0, 0}, Spec{"vga", false, 0, 0, 0}}) {
    // Each entry begins on a known small screen, so the sizes checked below cannot be left over
    // from the entry before.
    ASSERT_TRUE(pm::test::Start("headless:16x16x24"));
    EXPECT_EQ(pm::test::Start(s.text), s.ok) << s.text;
    if (!s.ok) continue;
    EXPECT_EQ(pm::test::ScreenWidth(), s.cx) << s.text;
    EXPECT_EQ(pm::test::ScreenHeight(), s.cy) << s.text;
    EXPECT_EQ(pm::test::ScreenBits(), s.bits) << s.text;
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), s.cx) << s.text;
  }
}

TEST(TestScreen, ScreenshotsAreTopDownPpm) {
  ASSERT_TRUE(pm::test::Start("headless:40x30x24"));
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "Plain", WinDefWindowProc, 0, 0);
  HWND h = WinCreateWindow(HWND_DESKTOP, "Plain", "", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr);
  EXPECT_FALSE(pm::test::Start("headless:80x60x24"));  // not while a window exists
  pm::test::RunUntilIdle();
  HPS ps = WinGetPS(h);
  // The right and top edges are not part of a filled rectangle, so this covers exactly one pixel.
  RECTL r{0, 0, 1, 1};
  WinFillRect(ps, &r, CLR_RED);  // the bottom-left pixel
  WinReleasePS(ps);
  EXPECT_EQ(pm::test::ReadPixel(0, 0), 0xFF0000u);
  std::string path = ::testing::TempDir() + "pm_screen.ppm";
  ASSERT_TRUE(pm::test::WriteScreenshot(path));
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string header = "P6\n40 30\n255\n";
  // The header has 13 bytes and the picture 40 * 30 * 3 = 3600, so the file must have 3613, with
  // no padding after the rows.
  ASSERT_EQ(data.size(), header.size() + 40 * 30 * 3);
  EXPECT_EQ(data.substr(0, header.size()), header);
  // Twenty-nine rows of 120 bytes come before the bottom one, so it begins at 13 + 3480 = 3493.
  size_t lastRow = header.size() + 29 * 40 * 3;  // the bottom row comes last
  EXPECT_EQ(uint8_t(data[lastRow]), 0xFF);
  EXPECT_EQ(uint8_t(data[lastRow + 1]), 0);
  std::remove(path.c_str());
  EXPECT_FALSE(pm::test::WriteScreenshot("/nonexistent-dir/x.ppm"));
  WinDestroyWindow(h);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

}  // namespace
