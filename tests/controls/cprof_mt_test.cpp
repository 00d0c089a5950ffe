// The settings service reached from other threads: their sends are handled one at a time on the
// window's own thread, and each write is announced there before the sender goes on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../pm/res_testutil.h"
#include "ks/cprof.h"
#include "pm/pmtest.h"

namespace {

std::vector<std::string> g_notices;  // written on the main thread only
std::thread::id g_main;
// Atomic because a notice on a wrong thread would set it while the main thread is running.
std::atomic<bool> g_offThread{false};

MRESULT EXPENTRY ListenerProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == XMM_PROF_CHANGED) {
    if (std::this_thread::get_id() != g_main) g_offThread = true;
    g_notices.push_back(static_cast<const char*>(mp1));
    return nullptr;
  }
  return WinDefWindowProc(h, msg, mp1, mp2);
}

TEST(CProfThreads, WorkersWriteAndReadThroughTheWindowsThread) {
  pmtest::TempDir temp;
  // Set before PM starts, so the writes go to a private file.
  setenv("PM_USER_PROFILE", temp.File("user.ini").c_str(), 1);
  ASSERT_TRUE(pm::test::Start("headless:320x240x24"));
  g_main = std::this_thread::get_id();
  const HAB hab = WinInitialize(0);
  const HMQ hmq = WinCreateMsgQueue(hab, 0);
  ASSERT_TRUE(WinRegisterClass(hab, "KsMtListener", ListenerProc, 0, 0));
  const HWND listener = WinCreateWindow(HWND_OBJECT, "KsMtListener", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  const HWND prof = CreateProfileWindow(hab, "OrvOS");
  ASSERT_NE(prof, 0u);
  WinSendMsg(prof, XMM_PROF_REGISTER, MPFROMHWND(listener), nullptr);

  constexpr int kWorkers = 3, kWrites = 40;
  std::atomic<int> running{kWorkers}, wrong{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&, w] {
      const HAB wab = WinInitialize(0);
      // A thread needs its own message queue before it can send window messages.
      const HMQ wmq = WinCreateMsgQueue(wab, 0);
      // Each worker has its own key, so a value read back that differs cannot come from another
      // worker's write.
      const std::string key = "Worker" + std::to_string(w);
      for (int i = 0; i < kWrites; ++i) {
        WinSendMsg(prof, XMM_PROF_WRITEINT, MPFROMP(key.c_str()), MPFROMLONG(i));
        if (LONG(LONGFROMMR(WinSendMsg(prof, XMM_PROF_QUERYINT, MPFROMP(key.c_str()), nullptr))) != i) ++wrong;
      }
      WinDestroyMsgQueue(wmq);
      WinTerminate(wab);
      // Counted down last, so the main thread keeps dispatching as long as a worker may still
      // send.
      --running;
    });
  QMSG qmsg;
  // The workers' sends wait until this thread looks at its queue. Peeking, not waiting for a
  // message, lets the loop notice the last worker's end, which posts nothing.
  while (running > 0)
    if (WinPeekMsg(hab, &qmsg, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &qmsg);
    else std::this_thread::yield();
  // Joining before the loop has ended would deadlock, as a worker blocked in a send needs this
  // thread.
  for (std::thread& t : workers) t.join();

  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(g_offThread);
  // One notice for each write, 3 * 40 = 120, with none lost or merged.
  EXPECT_EQ(g_notices.size(), size_t(kWorkers * kWrites));
  for (int w = 0; w < kWorkers; ++w) {
    char buf[KS_PROF_VALUE_MAX];
    // Reads the profile directly, past the service's cache; the last value of each worker is 39.
    PrfQueryProfileString(HINI_USERPROFILE, "OrvOS", ("Worker" + std::to_string(w)).c_str(), "", buf, sizeof buf);
    EXPECT_STREQ(buf, std::to_string(kWrites - 1).c_str());
  }
  WinDestroyWindow(prof);
  WinDestroyWindow(listener);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

}  // namespace
