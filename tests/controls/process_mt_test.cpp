// The progress bar, created and driven by a worker thread over a window of the main thread.
#include <gtest/gtest.h>

#include <atomic>

#include "../pm/ctl_testutil.h"
#include "ks/process.h"
#include "worker_thread.h"

namespace {

using ctltest::CtlTest;
using ctltest::WorkerThread;

constexpr ULONG kBarId = 77;

class ProgressTest : public CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    ASSERT_TRUE(RegisterProgressBarClass(hab));
    original = reinterpret_cast<PFNWP>(WinQueryWindowPtr(owner, QWP_PFNWP));
  }
  HWND NewBar(const char* caption = "Loading") {
    HWND bar = 0;
    worker.Call([&] { bar = CreateProgressBar(owner, kBarId, caption); });
    pm::test::RunUntilIdle();
    return bar;
  }
  void Destroy(HWND bar) {
    worker.Call([&] { WinDestroyWindow(bar); });
    pm::test::RunUntilIdle();
  }
  void SetPercent(HWND bar, ULONG p) {
    WinSendMsg(bar, XMM_PROCESS_SETPERCENT, MPFROMSHORT(p), nullptr);
    pm::test::RunUntilIdle();
  }
  // Screen colour at a point of the bar (window coordinates).
  static uint32_t PixelOf(HWND w, LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(w, HWND_DESKTOP, &p, 1);
    return pm::test::ReadPixel(p.x, p.y);
  }
  // The end of the inverted run along the bar's bottom row.
  static LONG FilledEnd(HWND bar) {
    SWP swp;
    WinQueryWindowPos(bar, &swp);
    const LONG h = swp.cy, start = 2 * h + 2;
    const uint32_t face = PixelOf(bar, swp.cx - h - 2, 2);
    LONG x = start;
    while (x < swp.cx - h && PixelOf(bar, x, 2) != face) ++x;
    return x;
  }
  WorkerThread worker;
  PFNWP original = nullptr;
};

TEST_F(ProgressTest, PercentIsClampedShownAndRedrawnOnlyOnChange) {
  HWND bar = NewBar();
  ASSERT_NE(bar, 0u);
  SWP swp;
  WinQueryWindowPos(bar, &swp);
  const LONG h = swp.cy, span = swp.cx - 3 * h - 4;
  struct Case { ULONG set, shown; };
  for (Case c : {Case{0, 0}, Case{40, 40}, Case{250, 100}, Case{7, 7}}) {
    SCOPED_TRACE(c.set);
    SetPercent(bar, c.set);
    EXPECT_EQ(WinQueryWindowUShort(bar, QWS_PROCESS_PERCENT), c.shown);
    EXPECT_EQ(FilledEnd(bar), 2 * h + 2 + LONG(c.shown) * span / 100);
  }
  // The same percent again changes nothing: the time of the last change stays.
  const ULONG when = WinQueryWindowULong(bar, QWL_PROCESS_TIME);
  pm::test::StepClock(500);
  SetPercent(bar, 7);
  EXPECT_EQ(WinQueryWindowULong(bar, QWL_PROCESS_TIME), when);
  SetPercent(bar, 8);
  EXPECT_NE(WinQueryWindowULong(bar, QWL_PROCESS_TIME), when);
  // A repaint of the whole bar shows what the step-wise inversions showed.
  const LONG end = FilledEnd(bar);
  worker.Call([&] { WinInvalidateRect(bar, nullptr, TRUE); });
  pm::test::RunUntilIdle();
  EXPECT_EQ(FilledEnd(bar), end);
  Destroy(bar);
}

TEST_F(ProgressTest, StopButtonReachesTheOwner) {
  HWND bar = NewBar();
  HWND stop = WinWindowFromID(bar, KS_PROCESS_STOP);
  ASSERT_NE(stop, 0u);
  SWP swp;
  WinQueryWindowPos(stop, &swp);
  EXPECT_EQ(swp.cx, swp.cy);
  Take();
  ClickAt(stop, swp.cx / 2, swp.cy / 2);
  EXPECT_EQ(Take(), (ctltest::Log{"CMD 2 1"}));
  EXPECT_EQ(Text(stop), "Loading");  // the caption lives in the button's text
  worker.Call([&] { WinSetWindowText(bar, "Saving"); });
  EXPECT_EQ(Text(stop), "Saving");
  Destroy(bar);
}

TEST_F(ProgressTest, BarFollowsTheParentsWidth) {
  HWND bar = NewBar();
  for (LONG cx : {300L, 620L, 40L}) {
    SCOPED_TRACE(cx);
    WinSetWindowPos(owner, 0, 0, 0, cx, 200, SWP_SIZE);
    pm::test::RunUntilIdle();
    SWP swp;
    WinQueryWindowPos(bar, &swp);
    EXPECT_EQ(swp.x, 0);
    EXPECT_EQ(swp.y, 0);
    EXPECT_EQ(swp.cx, cx);
    EXPECT_EQ(swp.cy, WinQuerySysValue(HWND_DESKTOP, SV_CYMENU));
    WinQueryWindowPos(WinWindowFromID(bar, KS_PROCESS_STOP), &swp);
    EXPECT_EQ(swp.x, cx - swp.cy);
  }
  Destroy(bar);
}

TEST_F(ProgressTest, ParentGetsItsProcedureBackAndSlotsAreReused) {
  for (int round = 0; round < 2; ++round) {
    HWND bar = NewBar();
    EXPECT_EQ(reinterpret_cast<PFNWP>(WinQueryWindowPtr(owner, QWP_PFNWP)), ProgressParentSubclassProc);
    EXPECT_EQ(ProgressSlotsInUse(), 1u);
    Destroy(bar);
    EXPECT_EQ(reinterpret_cast<PFNWP>(WinQueryWindowPtr(owner, QWP_PFNWP)), original);
    EXPECT_EQ(ProgressSlotsInUse(), 0u);
  }
  // Every slot taken: one more bar is still made, it just does not follow. Bars destroyed in any
  // order leave the parent with its own procedure.
  std::vector<HWND> bars;
  for (int i = 0; i < KS_PROCESS_SLOTS + 1; ++i) bars.push_back(NewBar());
  EXPECT_NE(bars.back(), 0u);
  EXPECT_EQ(ProgressSlotsInUse(), ULONG(KS_PROCESS_SLOTS));
  for (size_t i = 0; i < bars.size(); i += 2) Destroy(bars[i]);
  EXPECT_EQ(reinterpret_cast<PFNWP>(WinQueryWindowPtr(owner, QWP_PFNWP)), ProgressParentSubclassProc);
  for (size_t i = 1; i < bars.size(); i += 2) Destroy(bars[i]);
  EXPECT_EQ(reinterpret_cast<PFNWP>(WinQueryWindowPtr(owner, QWP_PFNWP)), original);
  EXPECT_EQ(ProgressSlotsInUse(), 0u);
}

// Bars come and go on the worker while the main thread keeps sending to the parent: every message
// reaches the parent's own procedure, none is swallowed on the way.
TEST_F(ProgressTest, NoMessageIsLostWhileBarsComeAndGo) {
  constexpr ULONG kPing = WM_USER + 5;
  int answered = 0;
  answer = [&](ULONG msg, MPARAM, MPARAM, MRESULT* r) {
    if (msg != kPing) return false;
    ++answered;
    *r = MRFROMLONG(1);
    return true;
  };
  std::atomic<bool> done{false};
  std::thread churn([&] {
    HAB h = WinInitialize(0);
    HMQ q = WinCreateMsgQueue(h, 0);
    for (int i = 0; i < 200; ++i) {
      HWND bar = CreateProgressBar(owner, kBarId, "x");
      WinDestroyWindow(bar);
    }
    WinDestroyMsgQueue(q);
    WinTerminate(h);
    done = true;
  });
  int sent = 0, ok = 0;
  while (!done || sent < 200) {
    ok += Send(owner, kPing) == 1;
    ++sent;
  }
  churn.join();
  pm::test::RunUntilIdle();
  EXPECT_EQ(ok, sent);
  EXPECT_EQ(answered, sent);
  EXPECT_EQ(reinterpret_cast<PFNWP>(WinQueryWindowPtr(owner, QWP_PFNWP)), original);
}

}  // namespace
