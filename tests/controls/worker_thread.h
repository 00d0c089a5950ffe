// A worker thread with its own message queue, as the program's I/O and operation workers have:
// Call(fn) runs fn on it by a send to its object window, so the caller waits (and answers what is
// sent to its own windows meanwhile), and the worker dispatches its windows' messages in between.
#pragma once

#include <functional>
#include <future>
#include <thread>

#include "pm/pm.h"

namespace ctltest {

class WorkerThread {
 public:
  WorkerThread() {
    std::promise<HWND> ready;
    auto got = ready.get_future();
    thread_ = std::thread([this, &ready] { Loop(ready); });
    call_ = got.get();
  }
  ~WorkerThread() {
    WinPostMsg(call_, WM_QUIT, nullptr, nullptr);
    thread_.join();
  }
  void Call(const std::function<void()>& fn) { WinSendMsg(call_, kCall, MPFROMP(const_cast<std::function<void()>*>(&fn)), nullptr); }

 private:
  static constexpr ULONG kCall = WM_USER + 77;
  static MRESULT EXPENTRY CallProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == kCall) {
      (*static_cast<std::function<void()>*>(PVOIDFROMMP(mp1)))();
      return nullptr;
    }
    return WinDefWindowProc(h, msg, mp1, mp2);
  }
  void Loop(std::promise<HWND>& ready) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "CtlTestWorker", CallProc, 0, 0);
    HWND call = WinCreateWindow(HWND_OBJECT, "CtlTestWorker", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    ready.set_value(call);
    QMSG q;
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    WinDestroyWindow(call);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  std::thread thread_;
  HWND call_ = 0;
};

}  // namespace ctltest
