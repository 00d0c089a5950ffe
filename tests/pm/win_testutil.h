// Shared fixture of the window-manager tests: a headless screen on the virtual clock, a message
// queue for the test thread, and a window class that records the messages it gets.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "pm/pmtest.h"

namespace wintest {

inline std::string MsgName(ULONG msg) {
  switch (msg) {
    case WM_CREATE: return "CREATE";
    case WM_DESTROY: return "DESTROY";
    case WM_ENABLE: return "ENABLE";
    case WM_SHOW: return "SHOW";
    case WM_MOVE: return "MOVE";
    case WM_SIZE: return "SIZE";
    case WM_ADJUSTWINDOWPOS: return "ADJUSTWINDOWPOS";
    case WM_WINDOWPOSCHANGED: return "WINDOWPOSCHANGED";
    case WM_ACTIVATE: return "ACTIVATE";
    case WM_SETFOCUS: return "SETFOCUS";
    case WM_FOCUSCHANGE: return "FOCUSCHANGE";
    case WM_PAINT: return "PAINT";
    case WM_TIMER: return "TIMER";
    case WM_CHAR: return "CHAR";
    case WM_MOUSEMOVE: return "MOUSEMOVE";
    case WM_BUTTON1DOWN: return "B1DOWN";
    case WM_BUTTON1UP: return "B1UP";
    case WM_BUTTON1DBLCLK: return "B1DBLCLK";
    case WM_BUTTON2DOWN: return "B2DOWN";
    case WM_BUTTON2UP: return "B2UP";
    case WM_BUTTON1MOTIONSTART: return "B1MOTIONSTART";
    case WM_BUTTON1MOTIONEND: return "B1MOTIONEND";
    case WM_BUTTON1CLICK: return "B1CLICK";
    case WM_BUTTON2CLICK: return "B2CLICK";
    case WM_HITTEST: return "HITTEST";
    case WM_CONTROLPOINTER: return "CONTROLPOINTER";
    case WM_PRESPARAMCHANGED: return "PRESPARAMCHANGED";
    case WM_SETWINDOWPARAMS: return "SETWINDOWPARAMS";
    case WM_QUERYWINDOWPARAMS: return "QUERYWINDOWPARAMS";
    case WM_COMMAND: return "COMMAND";
    case WM_CLOSE: return "CLOSE";
    default: return "0x" + [&] { char b[16]; snprintf(b, sizeof b, "%04x", unsigned(msg)); return std::string(b); }();
  }
}

// What a recording window is, passed as its creation data.
struct Rec {
  Rec(const char* n) : name(n) {}
  std::string name;
  std::vector<std::string>* log = nullptr;
  std::set<ULONG> watch;  // empty: everything
  // Handles a message itself when it returns true; *result is the answer.
  std::function<bool(HWND, ULONG, MPARAM, MPARAM, MRESULT*)> hook;
  HWND hwnd = 0;
};

inline MRESULT EXPENTRY RecProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Rec* r = msg == WM_CREATE ? static_cast<Rec*>(mp1) : static_cast<Rec*>(WinQueryWindowPtr(h, 0));
  if (msg == WM_CREATE && r) {
    WinSetWindowPtr(h, 0, r);
    r->hwnd = h;
  }
  if (r) {
    if (r->log && (r->watch.empty() || r->watch.count(msg))) r->log->push_back(r->name + ":" + MsgName(msg));
    MRESULT res = nullptr;
    if (r->hook && r->hook(h, msg, mp1, mp2, &res)) return res;
  }
  return WinDefWindowProc(h, msg, mp1, mp2);
}

inline constexpr const char* kRecClass = "WinTestRec";

class WinTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:640x480x24")); }
  void SetUp() override {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, 0u);
    ASSERT_TRUE(WinRegisterClass(hab, kRecClass, RecProc, 0, 8));
  }
  void TearDown() override {
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  HWND Make(Rec& r, HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE, HWND owner = 0,
            ULONG id = 0, const char* cls = kRecClass) {
    if (!r.log) r.log = &log;
    return WinCreateWindow(parent, cls, r.name.c_str(), style, x, y, cx, cy, owner, HWND_TOP, id, &r, nullptr);
  }
  // A recorder that lives as long as the test, so windows may outlive the test body.
  Rec& NewRec(const char* name) { return recs.emplace_back(name); }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  HAB hab = 0;
  HMQ hmq = 0;
  std::vector<std::string> log;
  std::deque<Rec> recs;
};

using Log = std::vector<std::string>;

}  // namespace wintest
