// Messages across threads: blocking sends, sends answered while waiting, no deadlock between two
// threads sending to each other, destruction of a waiting thread's window, and notices posted to
// another thread's window.
#include <atomic>
#include <future>
#include <thread>

#include "win_testutil.h"

using namespace wintest;

namespace {

// Sends and posts messages between the test's thread and helper threads; a helper that sends or
// owns windows makes a queue first. A window's procedure runs on the thread that made the window,
// so kAsk is meant for a helper and kBack for the test's thread. That thread answers only while it
// waits in a send or reads messages, so it keeps its loop running until a helper needs no more
// answers, and joins only then. Results a helper leaves in plain variables are read after the
// join.
constexpr ULONG kAsk = WM_USER + 1, kBack = WM_USER + 2;

// A thread with its own queue and one window, running a message loop until WM_QUIT.
class Worker {
 public:
  // Comes back once the window exists, with hwnd filled in. setup runs on the new thread with the
  // window made but no message read by the loop yet. rec is used by that thread until Stop, so it
  // has to outlive the worker.
  template <class Setup>
  void Start(Rec* rec, Setup setup) {
    std::promise<HWND> ready;
    auto got = ready.get_future();
    thread_ = std::thread([this, rec, setup, &ready] {
      HAB hab = WinInitialize(0);
      HMQ q = WinCreateMsgQueue(hab, 0);
      HWND h = WinCreateWindow(HWND_OBJECT, kRecClass, rec->name.c_str(), 0, 0, 0, 0, 0, 0, HWND_TOP, 1, rec, nullptr);
      // Written before set_value, so Id() is valid once Start has returned.
      tid_ = std::this_thread::get_id();
      setup(h);
      ready.set_value(h);
      QMSG m;
      while (WinGetMsg(hab, &m, 0, 0, 0)) WinDispatchMsg(hab, &m);
      WinDestroyMsgQueue(q);
      WinTerminate(hab);
    });
    hwnd = got.get();
  }
  void Stop() {
    // Stop runs a second time from the destructor, and then finds nothing to join.
    if (!thread_.joinable()) return;
    WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
    thread_.join();
  }
  // A std::thread destroyed while joinable ends the process, so an early return from a test must
  // stop it too.
  ~Worker() { Stop(); }
  std::thread::id Id() const { return tid_; }
  HWND hwnd = 0;

 private:
  std::thread thread_;
  std::thread::id tid_;
};

class ThreadTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    mainRec.watch = {0xFFFF};
    mainWin = Make(mainRec, HWND_OBJECT, 0, 0, 0, 0, 0);
  }
  Rec& mainRec = NewRec("main");
  HWND mainWin = 0;
};

TEST_F(ThreadTest, ASendToAnotherThreadRunsThereAndReturnsItsAnswer) {
  Rec& w = NewRec("w");
  w.watch = {0xFFFF};
  std::thread::id ranOn;
  w.hook = [&](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT* res) {
    if (msg != kAsk) return false;
    ranOn = std::this_thread::get_id();
    *res = MRFROMLONG(LONGFROMMP(mp1) + 1);
    return true;
  };
  Worker worker;
  worker.Start(&w, [](HWND) {});
  for (ULONG i = 0; i < 100; ++i) EXPECT_EQ(LONGFROMMR(WinSendMsg(worker.hwnd, kAsk, MPFROMLONG(i), nullptr)), i + 1);
  worker.Stop();
  EXPECT_EQ(ranOn, worker.Id());
}

TEST_F(ThreadTest, AThreadWaitingInASendAnswersSendsToItsOwnWindows) {
  Rec& w = NewRec("w");
  w.watch = {0xFFFF};
  HWND mw = mainWin;
  w.hook = [mw](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT* res) {
    if (msg != kAsk) return false;
    // Back to the main thread, which is blocked in its send to us.
    *res = MRFROMLONG(LONGFROMMR(WinSendMsg(mw, kBack, mp1, nullptr)) + 1);
    return true;
  };
  std::thread::id mainOn;
  mainRec.hook = [&](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT* res) {
    if (msg != kBack) return false;
    mainOn = std::this_thread::get_id();
    *res = MRFROMLONG(LONGFROMMP(mp1) * 10);
    return true;
  };
  Worker worker;
  worker.Start(&w, [](HWND) {});
  // 4 goes to the worker and on to the main thread, which returns 40; the worker adds 1.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(worker.hwnd, kAsk, MPFROMLONG(4), nullptr)), 41u);
  EXPECT_EQ(mainOn, std::this_thread::get_id());
  worker.Stop();
  // mainWin outlives this body, but the hook refers to the local mainOn.
  mainRec.hook = nullptr;
}

TEST_F(ThreadTest, TwoThreadsSendingToEachOtherAtOnceDoNotDeadlock) {
  Rec& w = NewRec("w");
  w.watch = {0xFFFF};
  std::atomic<int> mainAnswered{0};
  w.hook = [](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT* res) {
    if (msg != kAsk) return false;
    *res = mp1;
    return true;
  };
  mainRec.hook = [&](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT* res) {
    if (msg != kBack) return false;
    ++mainAnswered;
    *res = mp1;
    return true;
  };
  Worker worker;
  worker.Start(&w, [](HWND) {});
  constexpr int kRounds = 300;
  HWND mw = mainWin;
  std::atomic<bool> go{false};
  std::thread other([&] {
    // A second thread with a queue of its own, sending to the main thread while it sends to us.
    HAB hab2 = WinInitialize(0);
    HMQ q2 = WinCreateMsgQueue(hab2, 0);
    while (!go) std::this_thread::yield();
    for (int i = 0; i < kRounds; ++i) EXPECT_EQ(LONGFROMMR(WinSendMsg(mw, kBack, MPFROMLONG(i), nullptr)), ULONG(i));
    WinDestroyMsgQueue(q2);
    WinTerminate(hab2);
  });
  go = true;
  for (int i = 0; i < kRounds; ++i) EXPECT_EQ(LONGFROMMR(WinSendMsg(worker.hwnd, kAsk, MPFROMLONG(i), nullptr)), ULONG(i));
  // The main thread keeps answering until the other thread is through.
  while (mainAnswered < kRounds) pm::test::RunUntilIdle(50);
  // Joining before the count is reached could hang: the other thread may be blocked in a send that
  // only this thread answers.
  other.join();
  worker.Stop();
  mainRec.hook = nullptr;
}

TEST_F(ThreadTest, AWaitingThreadsWindowCanBeDestroyedFromTheOtherThread) {
  // The worker creates a window, then waits in a send to the main thread, whose answer destroys
  // that window: the destruction runs on the worker's thread, inside its wait.
  Rec& bar = NewRec("bar");
  bar.watch = {WM_DESTROY};
  // The window is made with WinCreateWindow and not Make, so the log is set by hand.
  bar.log = &log;
  std::thread::id destroyedOn;
  bar.hook = [&](HWND, ULONG msg, MPARAM, MPARAM, MRESULT*) {
    if (msg == WM_DESTROY) destroyedOn = std::this_thread::get_id();
    return false;
  };
  mainRec.hook = [](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT* res) {
    if (msg != kBack) return false;
    *res = MRFROMLONG(WinDestroyWindow(HWNDFROMMP(mp1)));
    return true;
  };
  std::thread::id workerId;
  // The start values are the failing ones, so a step that never ran shows up below.
  BOOL destroyed = FALSE, stillThere = TRUE;
  std::atomic<bool> finished{false};
  HWND mw = mainWin;
  std::thread t([&] {
    HAB hab2 = WinInitialize(0);
    HMQ q2 = WinCreateMsgQueue(hab2, 0);
    workerId = std::this_thread::get_id();
    HWND hb = WinCreateWindow(HWND_OBJECT, kRecClass, "bar", 0, 0, 0, 0, 0, 0, HWND_TOP, 50, &bar, nullptr);
    destroyed = BOOL(LONGFROMMR(WinSendMsg(mw, kBack, MPFROMHWND(hb), nullptr)));
    stillThere = WinIsWindow(hab2, hb);
    // From here on the thread needs no answer from the main thread, which can stop its loop and
    // join.
    finished = true;
    WinDestroyMsgQueue(q2);
    WinTerminate(hab2);
  });
  while (!finished) pm::test::RunUntilIdle(20);
  t.join();
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(stillThere);
  EXPECT_EQ(destroyedOn, workerId);
  EXPECT_EQ(Take(), (Log{"bar:DESTROY"}));
  mainRec.hook = nullptr;
}

TEST_F(ThreadTest, SentMessagesComeBeforePostedOnes) {
  mainRec.watch = {WM_USER + 7, WM_USER + 8};
  WinPostMsg(mainWin, WM_USER + 7, nullptr, nullptr);
  HWND mw = mainWin;
  std::thread t([mw] {
    HAB hab2 = WinInitialize(0);
    HMQ q2 = WinCreateMsgQueue(hab2, 0);
    WinSendMsg(mw, WM_USER + 8, nullptr, nullptr);
    WinDestroyMsgQueue(q2);
    WinTerminate(hab2);
  });
  while (!(WinQueryQueueStatus(HWND_DESKTOP) & QS_SENDMSG)) std::this_thread::yield();
  // Reading before the send has arrived would return the posted message first; the loop above
  // rules that out.
  QMSG m;
  ASSERT_TRUE(WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE));  // answers the send on the way
  EXPECT_EQ(m.msg, ULONG(WM_USER + 7));
  WinDispatchMsg(hab, &m);
  t.join();
  // WM_USER is 0x1000, so 0x1008 is the send and 0x1007 the post made before it.
  EXPECT_EQ(Take(), (Log{"main:0x1008", "main:0x1007"}));
}

TEST_F(ThreadTest, PositionChangesOfAnotherThreadsWindowArriveAsPostedNotices) {
  Rec& w = NewRec("w");
  // WM_SHOW and WM_ADJUSTWINDOWPOS are watched to show that they do not come: the log must hold
  // WM_SIZE alone.
  w.watch = {WM_SIZE, WM_SHOW, WM_ADJUSTWINDOWPOS};
  std::vector<std::string> wlog;
  // A log of its own, since the worker's thread writes it; it is read after Stop has joined.
  w.log = &wlog;
  std::promise<void> sized;
  // Setting a promise twice throws, so a second WM_SIZE must not reach set_value.
  bool once = false;
  w.hook = [&](HWND, ULONG msg, MPARAM, MPARAM mp2, MRESULT*) {
    if (msg == WM_SIZE && !once) {
      once = true;
      EXPECT_EQ(SHORT1FROMMP(mp2), 40);
      sized.set_value();
    }
    return false;
  };
  Worker worker;
  worker.Start(&w, [](HWND) {});
  EXPECT_TRUE(WinSetWindowPos(worker.hwnd, 0, 0, 0, 40, 30, SWP_SIZE));  // does not wait for the worker
  sized.get_future().wait();
  worker.Stop();
  EXPECT_EQ(wlog, (Log{"w:SIZE"}));
  w.hook = nullptr;
}

TEST_F(ThreadTest, SendersToAQueueThatGoesAwayGetZero) {
  Rec& w = NewRec("w");
  w.watch = {0xFFFF};
  std::promise<HWND> made;
  std::thread t([&] {
    HAB hab2 = WinInitialize(0);
    HMQ q2 = WinCreateMsgQueue(hab2, 0);
    made.set_value(WinCreateWindow(HWND_OBJECT, kRecClass, "w", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, &w, nullptr));
    while (!(WinQueryQueueStatus(HWND_DESKTOP) & QS_SENDMSG)) std::this_thread::yield();
    // The send is pending but unanswered here; the end of the queue releases the sender with a
    // zero result and destroys the window.
    WinDestroyMsgQueue(q2);  // never reads the message
    WinTerminate(hab2);
  });
  HWND hw = made.get_future().get();
  EXPECT_EQ(WinSendMsg(hw, kAsk, MPFROMLONG(5), nullptr), nullptr);
  t.join();
  EXPECT_FALSE(WinIsWindow(hab, hw));
}

TEST_F(ThreadTest, APostWakesAThreadWaitingForMessages) {
  std::promise<void> started;
  HWND mw = mainWin;
  std::thread t([&] {
    started.get_future().wait();
    EXPECT_TRUE(WinPostMsg(mw, WM_USER + 3, nullptr, nullptr));
  });
  // The post may land before or during the wait in WinGetMsg; both must bring the message back.
  started.set_value();
  QMSG m;
  ASSERT_TRUE(WinGetMsg(hab, &m, 0, 0, 0));
  EXPECT_EQ(m.msg, ULONG(WM_USER + 3));
  t.join();
}

}  // namespace

namespace {

TEST_F(ThreadTest, AThreadThatEndsWithoutCleaningUpTakesItsWindowsAlong) {
  Rec& w = NewRec("w");
  w.watch = {WM_DESTROY};
  w.log = &log;
  HWND hw = 0;
  std::thread t([&] {
    HAB hab2 = WinInitialize(0);
    // The handle is dropped and nothing is torn down: the end of the thread has to do it.
    WinCreateMsgQueue(hab2, 0);
    hw = WinCreateWindow(HWND_OBJECT, kRecClass, "w", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, &w, nullptr);
  });
  t.join();
  EXPECT_EQ(Take(), (Log{"w:DESTROY"}));
  EXPECT_FALSE(WinIsWindow(hab, hw));
  EXPECT_EQ(WinSendMsg(hw, kAsk, nullptr, nullptr), nullptr);  // answered at once, not waited for
}

TEST_F(ThreadTest, PostingToAFullQueueFails) {
  // A thread of its own, with a queue of four.
  std::thread t([] {
    HAB hab2 = WinInitialize(0);
    HMQ q = WinCreateMsgQueue(hab2, 4);
    ASSERT_NE(q, 0u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(WinPostQueueMsg(q, WM_USER + ULONG(i), nullptr, nullptr));
    EXPECT_FALSE(WinPostQueueMsg(q, WM_USER + 9, nullptr, nullptr));
    // ERRORIDERROR keeps the error code and drops the severity.
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab2)), PMERR_QUEUE_FULL);
    // A window of 0 means the calling thread's own queue, so this post meets the same limit.
    EXPECT_FALSE(WinPostMsg(0, WM_USER, nullptr, nullptr));
    QMSG m;
    // Takes out the oldest message, WM_USER + 0, and frees one of the four places.
    ASSERT_TRUE(WinPeekMsg(hab2, &m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.msg, ULONG(WM_USER));
    EXPECT_TRUE(WinPostMsg(0, WM_USER + 8, nullptr, nullptr));  // room again
    WinDestroyMsgQueue(q);
    WinTerminate(hab2);
  });
  t.join();
}

}  // namespace
