// Screen capture against the headless framebuffer: the whole screen, a clicked window with its
// frame, its client area or the window itself (clipped to the screen), the pointer drawn in, the
// countdown on the virtual clock with the main window hidden, cancelling, and the bitmap context.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "newcap_fixture.h"
#include "orv/dialogs.h"

namespace progtest {
namespace {

// Paints an opaque test pattern in which neighbouring 8-pixel cells differ in colour, so a capture
// shifted by a cell, or taken from another window, doesn't match the screen. Other messages go to
// the default procedure.
MRESULT EXPENTRY PatternProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return WinDefWindowProc(h, msg, mp1, mp2);
  RECTL all;
  HPS hps = WinBeginPaint(h, NULLHANDLE, nullptr);
  WinQueryWindowRect(h, &all);
  // Switches the presentation space to RGB mode. Without it WinFillRect would take the computed
  // values as colour indexes.
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  for (LONG y = 0; y < all.yTop; y += 8)
    for (LONG x = 0; x < all.xRight; x += 8) {
      RECTL cell{x, y, x + 8, y + 8};
      // Red, green and blue each depend on the cell's position: at x = 8, y = 16 they are 40, 48
      // and 24, which gives 0x283018.
      WinFillRect(hps, &cell, (x * 5 & 0xff) << 16 | (y * 3 & 0xff) << 8 | ((x + y) & 0xff));
    }
  WinEndPaint(hps);
  return nullptr;
}

RECTL DesktopRectOf(HWND w) {
  RECTL r;
  WinQueryWindowRect(w, &r);
  // A RECTL has the layout of two POINTLs, lower left and upper right, so one call maps both
  // corners.
  WinMapWindowPoints(w, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&r), 2);
  return r;
}

// The screen's pixels under the image at (left, bottom) that differ from it, as desktop points.
std::vector<POINTL> Differences(const TovImage* image, LONG left, LONG bottom, const std::vector<uint32_t>& screen) {
  std::vector<POINTL> out;
  // Image rows count from the bottom and screen rows from the top, hence h - 1 - (bottom + y): on
  // a screen 768 high, image row 0 at bottom 0 is screen row 767. The image must lie wholly on the
  // screen, because the index isn't checked.
  const int w = pm::test::ScreenWidth(), h = pm::test::ScreenHeight();
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x)
      if (ImagePixel(image, x, y) != screen[size_t(h - 1 - (bottom + y)) * size_t(w) + size_t(left + x)])
        out.push_back(POINTL{left + x, bottom + y});
  return out;
}

class CaptureTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // A function-local static is initialised once per process, so later tests reuse the first
    // registration's result.
    static bool registered = WinRegisterClass(0, "CapturePattern", PatternProc, CS_SIZEREDRAW, 0);
    ASSERT_TRUE(registered);
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
    target = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "CapturePattern", "Target", 0, 0, 0, &client);
    frames.push_back(target);
    Place(600, 300);
    // Last, so that a test counts only the alarms it causes itself.
    pm::test::ClearAlarms();
  }
  void Place(LONG x, LONG y) {
    WinSetWindowPos(target, HWND_TOP, x, y, 240, 160, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    pm::test::RunUntilIdle();
  }
  // The setting's five numbers, as the tests use them: countdown on, pointer drawn, main window
  // hidden, mode (1 screen, 2 frame, 3 client area, 4 the window under the click), seconds to
  // count. It is stored before the command is sent, because the command acts on it. In modes 2 to
  // 4 the image comes only after a later click.
  void Capture(const char* setting) {
    SetSetting("Capture", setting);
    WinSendMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(IDM_CAPTURE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    pm::test::RunUntilIdle();
  }
  HWND target = 0, client = 0;
};

TEST_F(CaptureTest, TheClickedWindowHoldsTheScreensPixels) {
  struct Case {
    const char* name;
    LONG mode, x, y;  // frame position; the click lands in the client unless on the title
    bool onTitle;
    int expect;  // 0 frame, 1 client, 2 title bar
  };
  const Case cases[] = {
      {"frame", 2, 600, 300, false, 0},         {"client", 3, 600, 300, false, 1},
      {"deepest window", 4, 600, 300, false, 1}, {"title bar", 4, 600, 300, true, 2},
      {"frame off the screen", 2, -50, -40, false, 0},
  };
  for (const Case& c : cases) {
    KeepingDisplay display;
    Place(c.x, c.y);
    WinSetActiveWindow(HWND_DESKTOP, target);  // mode 2 activates it: it is drawn as before
    pm::test::AdvanceClock(1000);              // no double click with the case before
    HWND title = WinWindowFromID(target, FID_TITLEBAR);
    const HWND want = c.expect == 0 ? target : c.expect == 1 ? client : title;
    // The middle of this rectangle stays on the screen even for the frame at (-50, -40), so the
    // click can be made there.
    const RECTL click = DesktopRectOf(c.onTitle ? title : client);
    Capture(("0,0,0," + std::to_string(c.mode) + ",0").c_str());
    // The command has only taken the mouse so far; the next click picks the window.
    ASSERT_EQ(WinQueryCapture(HWND_DESKTOP), g_mainClient) << c.name;
    pm::test::Click((click.xLeft + click.xRight) / 2, (click.yBottom + click.yTop) / 2, 1);
    pm::test::RunUntilIdle();
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u) << c.name;
    ASSERT_EQ(g_kept.size(), 1u) << c.name;
    RECTL r = DesktopRectOf(want);
    // Only the left and bottom edges are clipped, as no case crosses the others. The 240 by 160
    // frame at (-50, -40) leaves 190 by 120.
    r.xLeft = std::max<LONG>(r.xLeft, 0);
    r.yBottom = std::max<LONG>(r.yBottom, 0);
    EXPECT_EQ(g_kept[0]->width, r.xRight - r.xLeft) << c.name;
    EXPECT_EQ(g_kept[0]->height, r.yTop - r.yBottom) << c.name;
    EXPECT_EQ(g_kept[0]->bitCount, 24) << c.name;
    EXPECT_TRUE(Differences(g_kept[0].get(), r.xLeft, r.yBottom, pm::test::ReadScreen()).empty()) << c.name;
    EXPECT_EQ(g_displayed.back(), "(untitled)");
  }
}

TEST_F(CaptureTest, ClientModeOnADialogTakesItsClientArea) {
  KeepingDisplay display;
  HWND dlg = WinLoadDlg(HWND_DESKTOP, g_mainClient, UnitsDlgProc, g_languageModule, IDD_UNITS, nullptr);
  ASSERT_NE(dlg, 0u);
  frames.push_back(dlg);
  WinShowWindow(dlg, TRUE);
  pm::test::RunUntilIdle();
  // The click goes to a child of the dialog, so the capture has to find its way from the button to
  // the dialog around it.
  const RECTL ok = DesktopRectOf(WinWindowFromID(dlg, DID_OK));
  Capture("0,0,0,3,0");
  pm::test::Click((ok.xLeft + ok.xRight) / 2, (ok.yBottom + ok.yTop) / 2, 1);
  pm::test::RunUntilIdle();
  ASSERT_EQ(g_kept.size(), 1u);
  RECTL inner = DesktopRectOf(dlg);
  // TRUE turns the frame rectangle into the client rectangle, in place.
  WinCalcFrameRect(dlg, &inner, TRUE);
  EXPECT_EQ(g_kept[0]->width, inner.xRight - inner.xLeft);
  EXPECT_EQ(g_kept[0]->height, inner.yTop - inner.yBottom);
  EXPECT_TRUE(Differences(g_kept[0].get(), inner.xLeft, inner.yBottom, pm::test::ReadScreen()).empty());
}

TEST_F(CaptureTest, ThePointerIsDrawnAtItsHotSpotOnlyWhenAsked) {
  const LONG px = 700, py = 380;
  pm::test::MouseMove(px, py);
  pm::test::RunUntilIdle();
  const HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  WinSetPointer(HWND_DESKTOP, arrow);
  POINTERINFO info{};
  ASSERT_TRUE(WinQueryPointerInfo(arrow, &info));
  const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYPOINTER);
  for (bool withPointer : {false, true}) {
    KeepingDisplay display;
    Capture(withPointer ? "0,1,0,1,0" : "0,0,0,1,0");
    ASSERT_EQ(g_kept.size(), 1u);
    EXPECT_EQ(g_kept[0]->width, pm::test::ScreenWidth());
    EXPECT_EQ(g_kept[0]->height, pm::test::ScreenHeight());
    // The screen read back is without the pointer, so the differing pixels are those the capture
    // drew itself.
    const std::vector<POINTL> diff = Differences(g_kept[0].get(), 0, 0, pm::test::ReadScreen());
    // With the pointer asked for, at least one pixel must differ; otherwise the bounds below would
    // pass on an empty list.
    EXPECT_EQ(diff.empty(), !withPointer);
    for (const POINTL& p : diff) {
      EXPECT_GE(p.x, px - info.xHotspot);
      EXPECT_LT(p.x, px - info.xHotspot + cx);
      EXPECT_GE(p.y, py - info.yHotspot);
      EXPECT_LT(p.y, py - info.yHotspot + cy);
    }
  }
}

TEST_F(CaptureTest, CountdownBeepsEachSecondThenCapturesWithoutTheMainWindow) {
  struct Case {
    const char* setting;
    size_t notes;
  };
  // Five seconds give four notes, and the capture comes with the fifth. Zero and negative counts
  // act like one second: no notes, and the capture at the first tick.
  for (const Case& c : {Case{"1,0,1,1,5", 4}, Case{"1,0,1,1,0", 0}, Case{"1,0,1,1,-3", 0}}) {
    KeepingDisplay display;
    pm::test::ClearAlarms();
    Capture(c.setting);
    EXPECT_FALSE(WinIsWindowVisible(g_mainFrame)) << c.setting;
    for (size_t i = 0; i < c.notes; ++i) {
      pm::test::AdvanceClock(1000);
      EXPECT_EQ(pm::test::Alarms().size(), i + 1) << c.setting;
    }
    EXPECT_TRUE(g_kept.empty()) << c.setting;
    // Read before the last tick, since the main window is back on the screen once the capture is
    // done.
    const std::vector<uint32_t> hidden = pm::test::ReadScreen();
    pm::test::AdvanceClock(1000);
    std::vector<ULONG> expect(c.notes, WA_NOTE);
    expect.push_back(WA_ERROR);
    EXPECT_EQ(pm::test::Alarms(), expect) << c.setting;
    ASSERT_EQ(g_kept.size(), 1u) << c.setting;
    EXPECT_TRUE(Differences(g_kept[0].get(), 0, 0, hidden).empty()) << c.setting;
    EXPECT_TRUE(WinIsWindowVisible(g_mainFrame)) << c.setting;
    pm::test::AdvanceClock(3000);
    EXPECT_EQ(g_kept.size(), 1u) << "the timer stopped";
  }
}

TEST_F(CaptureTest, AtOnceWithHideTheScreenIsTakenWithoutTheMainWindow) {
  KeepingDisplay display;
  // Hides the window by hand to get the expected picture, then shows it again so that the command
  // has to hide it.
  WinShowWindow(g_mainFrame, FALSE);
  pm::test::RunUntilIdle();
  const std::vector<uint32_t> hidden = pm::test::ReadScreen();
  WinShowWindow(g_mainFrame, TRUE);
  pm::test::RunUntilIdle();
  // Atomic, because this thread sets it while the clock thread polls it.
  std::atomic<bool> done{false};
  std::thread clock([&] {  // the half-second wait runs on the virtual clock
    while (!done) {
      pm::test::StepClock(100);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  Capture("0,0,1,1,0");
  done = true;
  // Joined before the assertions: a failing ASSERT returns at once, and destroying a thread that
  // is still joinable ends the process.
  clock.join();
  ASSERT_EQ(g_kept.size(), 1u);
  EXPECT_TRUE(Differences(g_kept[0].get(), 0, 0, hidden).empty());
  EXPECT_TRUE(WinIsWindowVisible(g_mainFrame));
}

TEST_F(CaptureTest, ButtonTwoOrAClickOutsideAnyFrameCapturesNothing) {
  struct Case {
    const char* name;
    int button;
    std::vector<ULONG> alarms;
  };
  // Button 2 cancels silently, while a click that finds no frame sounds WA_ERROR.
  const Case cases[] = {{"button 2", 2, {}}, {"outside any frame", 1, {WA_ERROR}}};
  for (const Case& c : cases) {
    KeepingDisplay display;
    pm::test::ClearAlarms();
    Capture("0,0,1,2,0");
    EXPECT_FALSE(WinIsWindowVisible(g_mainFrame));
    // The target covers 600 to 840 across and 300 to 460 up, so this point misses it.
    pm::test::Click(300, 100, c.button);  // the desktop itself while the main window is hidden
    pm::test::RunUntilIdle();
    EXPECT_TRUE(g_kept.empty()) << c.name;
    EXPECT_EQ(pm::test::Alarms(), c.alarms) << c.name;
    EXPECT_TRUE(WinIsWindowVisible(g_mainFrame)) << c.name;
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u) << c.name;
  }
}

TEST(BitmapContext, ImagesGoThroughAMemoryBitmapUnchanged) {
  for (int bits : {1, 4, 8, 24}) {
    TovImage* made = nullptr;
    ASSERT_EQ(TovCreateImage(&made, 13, 5, bits, 1000, 1000, bits == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE), 0);
    TovImagePtr image(made);
    for (int i = 0; i < 256 && bits <= 8; ++i) image->palette[i] = TovColor{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    // A one-bit image is expected back as TOV_MODEL_BW, so its palette must be plain black and
    // white.
    if (bits == 1) image->palette[0] = TovColor{0, 0, 0}, image->palette[1] = TovColor{255, 255, 255};
    for (int y = 0; y < 5; ++y)
      for (int32_t b = 0; b < image->rowBytes; ++b) TovGetRowAddress(made, y)[b] = uint8_t(b * 37 + y * 11);
    BitmapContext ctx;
    ASSERT_EQ(ImageToBitmap(made, &ctx, NULLHANDLE), TOV_OK) << bits;
    TovImage* back = nullptr;
    ASSERT_EQ(BitmapToImage(&back, &ctx), TOV_OK) << bits;
    TovImagePtr owned(back);
    // The context is freed before the comparisons, so the image read back must not depend on it.
    FreeBitmapContext(&ctx);
    EXPECT_EQ(ctx.hps, 0u);
    ASSERT_EQ(back->bitCount, bits);
    EXPECT_EQ(back->model, bits == 1 ? TOV_MODEL_BW : bits == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE);
    // Counts whole bytes only: 13 pixels make 1 byte at 1 bit, 6 at 4 bits, 13 at 8 bits and 39 at
    // 24 bits. At 1 bit the last 5 pixels go unchecked.
    const size_t whole = size_t(13 * bits / 8);  // the bits past the last pixel need not survive
    for (int y = 0; y < 5; ++y)
      EXPECT_EQ(0, std::memcmp(TovGetRowAddress(back, y), TovGetRowAddress(made, y), whole)) << bits;
    // Compares the 2, 16 or 256 entries the depth can address; 24-bit images skip the loop.
    for (int i = 0; bits <= 8 && i < (1 << bits); ++i)
      EXPECT_TRUE(back->palette[i].red == made->palette[i].red && back->palette[i].blue == made->palette[i].blue) << i;
  }
}

}  // namespace
}  // namespace progtest
