// Shared fixture of the control tests: a headless screen on the virtual clock, and an owner window
// that records the notices its controls send (WM_CONTROL, WM_COMMAND, WM_HELP, WM_SYSCOMMAND)
// in the order they arrive, and may answer them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pm/pmtest.h"

namespace ctltest {

using Log = std::vector<std::string>;

inline std::string CodeName(USHORT code) { return std::to_string(code); }

class CtlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:640x480x24")); }

  void SetUp() override {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, 0u);
    ASSERT_TRUE(WinRegisterClass(hab, "CtlTestOwner", OwnerProc, 0, 8));
    owner = WinCreateWindow(HWND_DESKTOP, "CtlTestOwner", "", WS_VISIBLE, 20, 20, 500, 400, 0, HWND_TOP, 1, this,
                            nullptr);
    ASSERT_NE(owner, 0u);
    WinSetActiveWindow(HWND_DESKTOP, owner);
    pm::test::RunUntilIdle();
  }
  void TearDown() override {
    WinDestroyWindow(owner);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }

  // A control under (and owned by) the recording window, later ones after earlier ones in Z-order.
  HWND Make(PCSZ cls, ULONG style, LONG x, LONG y, LONG cx, LONG cy, ULONG id, PVOID ctlData = nullptr,
            PCSZ text = nullptr) {
    return WinCreateWindow(owner, cls, text, style | WS_VISIBLE, x, y, cx, cy, owner, HWND_BOTTOM, id, ctlData, nullptr);
  }

  Log Take() {
    pm::test::RunUntilIdle();
    Log out;
    out.swap(log);
    data.clear();
    return out;
  }
  Log TakeNow() {  // without running the queue: what arrived while the call ran
    Log out;
    out.swap(log);
    return out;
  }

  // Input at a point of a window (window coordinates).
  void ClickAt(HWND hwnd, LONG x, LONG y, bool twice = false) {
    pm::test::StepClock(1000);  // so that clicks in a row are not taken for double clicks
    POINTL p{x, y};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    if (twice) pm::test::DoubleClick(p.x, p.y);
    else pm::test::Click(p.x, p.y);
    pm::test::RunUntilIdle();
  }
  void MoveTo(HWND hwnd, LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    pm::test::MouseMove(p.x, p.y);
    pm::test::RunUntilIdle();
  }
  void Key(USHORT vk, USHORT ch = 0) {
    pm::test::PressKey(vk, ch);
    pm::test::RunUntilIdle();
  }
  void ShiftKey(USHORT vk) {
    pm::test::KeyDown(VK_SHIFT);
    pm::test::PressKey(vk);
    pm::test::KeyUp(VK_SHIFT);
    pm::test::RunUntilIdle();
  }
  void Type(const char* text) {
    pm::test::TypeText(text);
    pm::test::RunUntilIdle();
  }
  void Focus(HWND hwnd) {
    WinSetFocus(HWND_DESKTOP, hwnd);
    Take();
  }

  static std::string Text(HWND hwnd) {
    char buf[512];
    WinQueryWindowText(hwnd, sizeof buf, buf);
    return buf;
  }
  static LONG Send(HWND hwnd, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) {
    return LONG(LONGFROMMR(WinSendMsg(hwnd, msg, mp1, mp2)));
  }

  HAB hab = 0;
  HMQ hmq = 0;
  HWND owner = 0;
  Log log;                    // "C id code" for WM_CONTROL, "CMD id source", "HELP id", "SYS id"
  std::vector<MPARAM> data;   // mp2 of each WM_CONTROL, in the same order
  // Answers a notice itself when set and returning true.
  std::function<bool(ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* result)> answer;
  // Called for each WM_CONTROL while it is being sent (to look at the control's state then).
  std::function<void(USHORT id, USHORT code, MPARAM mp2)> onControl;

 private:
  static MRESULT EXPENTRY OwnerProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* self = static_cast<CtlTest*>(msg == WM_CREATE ? mp1 : WinQueryWindowPtr(h, 0));
    if (msg == WM_CREATE) WinSetWindowPtr(h, 0, self);
    if (!self) return WinDefWindowProc(h, msg, mp1, mp2);
    char line[64] = "";
    switch (msg) {
      case WM_CONTROL:
        std::snprintf(line, sizeof line, "C %u %u", SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
        self->data.push_back(mp2);
        if (self->onControl) self->onControl(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), mp2);
        break;
      case WM_COMMAND: std::snprintf(line, sizeof line, "CMD %u %u", SHORT1FROMMP(mp1), SHORT1FROMMP(mp2)); break;
      case WM_HELP: std::snprintf(line, sizeof line, "HELP %u", SHORT1FROMMP(mp1)); break;
      case WM_SYSCOMMAND: std::snprintf(line, sizeof line, "SYS %u", SHORT1FROMMP(mp1)); break;
      default: break;
    }
    if (*line) self->log.push_back(line);
    MRESULT result = nullptr;
    if (self->answer && self->answer(msg, mp1, mp2, &result)) return result;
    if (*line) return nullptr;
    return WinDefWindowProc(h, msg, mp1, mp2);
  }
};

}  // namespace ctltest
