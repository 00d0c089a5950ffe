// Message round trips between two threads, beside a plain condition-variable ping-pong in the
// same run: a cross-thread WinSendMsg, and a WinPostMsg answered by a WinPostMsg (each side in
// WinGetMsg). Prints nanoseconds per round trip and the ratios to the ping-pong.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

#include "pm/pmtest.h"

namespace {

constexpr int kRounds = 100000;
constexpr ULONG kPing = WM_USER + 1, kQuitLoop = WM_USER + 2;
// Set in main before any peer thread starts and only read by PostBackProc on those threads, so it
// needs no lock.
HWND mainWindow = 0;

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double CondVarPingPong() {
  std::mutex m;
  std::condition_variable cv;
  // Both waits test turn under the mutex, so a notify sent before the other side waits isn't lost
  // and a spurious wake-up does no harm.
  int turn = 0;  // 0: main's turn, 1: the other's
  std::thread other([&] {
    for (int i = 0; i < kRounds; ++i) {
      std::unique_lock lk(m);
      cv.wait(lk, [&] { return turn == 1; });
      turn = 0;
      cv.notify_all();
    }
  });
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    std::unique_lock lk(m);
    turn = 1;
    cv.notify_all();
    cv.wait(lk, [&] { return turn == 0; });
  }
  double s = Seconds(t0);
  other.join();
  return s;
}

MRESULT EXPENTRY EchoProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kPing) return mp1;
  return WinDefWindowProc(h, msg, mp1, mp2);
}

MRESULT EXPENTRY PostBackProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kPing) {
    WinPostMsg(mainWindow, kPing, mp1, nullptr);
    return nullptr;
  }
  return WinDefWindowProc(h, msg, mp1, mp2);
}

struct Peer {
  std::thread thread;
  HWND hwnd = 0;
  // Returns only once the new thread has made its window: get() blocks until set_value, so the
  // caller can use hwnd at once, and made, captured by reference, still exists when the thread
  // sets it. The window belongs to the thread that made it, so proc runs there.
  void Start(PFNWP proc) {
    std::promise<HWND> made;
    thread = std::thread([&made, proc] {
      HAB hab = WinInitialize(0);
      HMQ q = WinCreateMsgQueue(hab, 0);
      WinRegisterClass(hab, "BenchPeer", proc, 0, 0);
      made.set_value(WinCreateWindow(HWND_OBJECT, "BenchPeer", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr));
      QMSG m;
      while (WinGetMsg(hab, &m, 0, 0, 0)) WinDispatchMsg(hab, &m);
      WinDestroyMsgQueue(q);
      WinTerminate(hab);
    });
    hwnd = made.get_future().get();
  }
  // WM_QUIT makes WinGetMsg return FALSE, which ends the peer's loop. The join must come before
  // the Peer is destroyed, as destroying a joinable std::thread ends the program.
  void Stop() {
    WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
    thread.join();
  }
};

double SendRoundTrips() {
  Peer peer;
  peer.Start(EchoProc);
  auto t0 = std::chrono::steady_clock::now();
  // WinSendMsg returns only after EchoProc has answered on the peer's thread, so one call is a
  // whole round trip. Thread start and stop stay outside the timing.
  for (int i = 0; i < kRounds; ++i) WinSendMsg(peer.hwnd, kPing, MPFROMLONG(i), nullptr);
  double s = Seconds(t0);
  peer.Stop();
  return s;
}

double PostRoundTrips(HAB hab) {
  Peer peer;
  peer.Start(PostBackProc);
  QMSG m;
  auto t0 = std::chrono::steady_clock::now();
  // The next ping goes out only after the last one came back, so one is in flight at a time; other
  // messages met on the way are dispatched.
  for (int i = 0; i < kRounds; ++i) {
    WinPostMsg(peer.hwnd, kPing, MPFROMLONG(i), nullptr);
    while (WinGetMsg(hab, &m, 0, 0, 0) && m.msg != kPing) WinDispatchMsg(hab, &m);
  }
  double s = Seconds(t0);
  peer.Stop();
  return s;
}

}  // namespace

int main() {
  pm::test::Start("headless:640x480x24", false);
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "BenchMain", WinDefWindowProc, 0, 0);
  mainWindow = WinCreateWindow(HWND_OBJECT, "BenchMain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  double cv = 1e9, send = 1e9, post = 1e9;
  for (int rep = 0; rep < 3; ++rep) {
    cv = std::min(cv, CondVarPingPong());
    send = std::min(send, SendRoundTrips());
    post = std::min(post, PostRoundTrips(hab));
  }
  // A total of 0.5 s over 100000 rounds is 5000 ns per trip.
  auto ns = [](double s) { return s * 1e9 / kRounds; };
  std::printf("condition-variable ping-pong  %8.0f ns per round trip\n", ns(cv));
  std::printf("WinSendMsg across threads     %8.0f ns per round trip  (%.2fx)\n", ns(send), send / cv);
  std::printf("WinPostMsg + WinGetMsg pair   %8.0f ns per round trip  (%.2fx)\n", ns(post), post / cv);
  WinDestroyWindow(mainWindow);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
