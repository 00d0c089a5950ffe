// Posting, retrieval order and filters, a full queue, WM_QUIT, and timers on the virtual clock.
#include "win_testutil.h"


using namespace wintest;

namespace {

class QueueTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    r.watch = {WM_USER, WM_USER + 1, WM_TIMER, WM_PAINT};
    h = Make(r, HWND_DESKTOP, 0, 0, 50, 50);
    pm::test::RunUntilIdle();
    Take();
  }
  void TearDown() override {
    WinDestroyWindow(h);
    WinTest::TearDown();
  }
  std::vector<ULONG> Drain() {
    std::vector<ULONG> got;
    QMSG m;
    while (WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE)) {
      got.push_back(m.msg);
      WinDispatchMsg(hab, &m);
    }
    return got;
  }
  Rec r{"w"};
  HWND h = 0;
};

TEST_F(QueueTest, PostedBeforePaintBeforeTimer) {
  WinStartTimer(hab, h, 1, 10);
  WinInvalidateRect(h, nullptr, FALSE);
  WinPostMsg(h, WM_USER, MPFROMLONG(1), nullptr);
  WinPostMsg(h, WM_USER + 1, MPFROMLONG(2), nullptr);
  pm::test::AdvanceClock(0);
  EXPECT_EQ(Take(), (Log{"w:0x1000", "w:0x1001", "w:PAINT"}));
  // The timer fires once its time has come, not before.
  pm::test::AdvanceClock(9, 9);
  EXPECT_TRUE(Take().empty());
  WinInvalidateRect(h, nullptr, FALSE);
  pm::test::StepClock(1);
  WinPostMsg(h, WM_USER, nullptr, nullptr);
  EXPECT_EQ(Drain(), (std::vector<ULONG>{WM_USER, WM_PAINT, WM_TIMER}));
  WinStopTimer(hab, h, 1);
}

TEST_F(QueueTest, FiltersPickByWindowAndRange) {
  Rec other{"o"};
  HWND ho = Make(other, HWND_OBJECT, 0, 0, 0, 0, 0);
  WinPostMsg(h, WM_USER, nullptr, nullptr);
  WinPostMsg(ho, WM_USER + 5, nullptr, nullptr);
  WinPostMsg(h, WM_CLOSE, nullptr, nullptr);
  QMSG m;
  ASSERT_TRUE(WinPeekMsg(hab, &m, ho, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.msg, ULONG(WM_USER + 5));
  ASSERT_TRUE(WinPeekMsg(hab, &m, 0, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  EXPECT_EQ(m.hwnd, h);
  // A reversed range takes what lies outside it: here all but WM_USER itself.
  ASSERT_TRUE(WinPeekMsg(hab, &m, 0, WM_USER + 1, WM_USER - 1, PM_REMOVE));
  EXPECT_EQ(m.msg, ULONG(WM_USER + 5));
  ASSERT_TRUE(WinGetMsg(hab, &m, 0, 0, 0));
  EXPECT_EQ(m.msg, ULONG(WM_USER));
  EXPECT_FALSE(WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE));
  WinDestroyWindow(ho);
}

TEST_F(QueueTest, QuitEndsGetMsgAndDeadWindowsAreNotDispatched) {
  Rec gone{"gone"};
  gone.watch = {WM_USER};
  HWND hg = Make(gone, HWND_OBJECT, 0, 0, 0, 0, 0);
  WinPostMsg(hg, WM_USER, nullptr, nullptr);
  WinDestroyWindow(hg);
  WinPostMsg(h, WM_CLOSE, nullptr, nullptr);  // the default answer posts WM_QUIT
  QMSG m;
  int loops = 0;
  while (WinGetMsg(hab, &m, 0, 0, 0)) {
    WinDispatchMsg(hab, &m);
    ++loops;
  }
  EXPECT_EQ(m.msg, ULONG(WM_QUIT));
  EXPECT_EQ(loops, 2);
  EXPECT_TRUE(Take().empty());
}

TEST_F(QueueTest, TimersRestartStopAndCanBeRemovedFromTheQueue) {
  EXPECT_EQ(WinStartTimer(hab, h, 7, 100), 7u);
  pm::test::AdvanceClock(60);
  EXPECT_EQ(WinStartTimer(hab, h, 7, 100), 7u);  // starting again restarts the count
  pm::test::AdvanceClock(60);
  EXPECT_TRUE(Take().empty());
  pm::test::AdvanceClock(40);
  EXPECT_EQ(Take(), (Log{"w:TIMER"}));
  // Ticks missed while the thread was busy come as one.
  pm::test::StepClock(1000);
  pm::test::RunUntilIdle();
  EXPECT_EQ(Take(), (Log{"w:TIMER"}));
  // A due tick can be taken out of the queue unseen.
  pm::test::StepClock(100);
  QMSG m;
  ASSERT_TRUE(WinPeekMsg(hab, &m, h, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(SHORT1FROMMP(m.mp1), 7);
  pm::test::RunUntilIdle();
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(WinStopTimer(hab, h, 7));
  EXPECT_FALSE(WinStopTimer(hab, h, 7));
  pm::test::AdvanceClock(500, 100);
  EXPECT_TRUE(Take().empty());
  // A zero interval still lets the queue go idle between ticks.
  WinStartTimer(hab, h, 1, 0);
  pm::test::AdvanceClock(50, 10);
  EXPECT_EQ(Take().size(), 5u);
  WinStopTimer(hab, h, 1);
  // Timers die with their window.
  WinStartTimer(hab, h, 2, 10);
  WinDestroyWindow(h);
  h = 0;
  pm::test::AdvanceClock(30);
  EXPECT_TRUE(Take().empty());
}

TEST_F(QueueTest, WindowlessTimersGetTheirOwnIds) {
  ULONG a = WinStartTimer(hab, 0, 0, 20), b = WinStartTimer(hab, 0, 0, 20);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  pm::test::StepClock(20);
  QMSG m;
  ASSERT_TRUE(WinPeekMsg(hab, &m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(m.hwnd, 0u);
  EXPECT_TRUE(WinStopTimer(hab, 0, a));
  EXPECT_TRUE(WinStopTimer(hab, 0, b));
}

}  // namespace
