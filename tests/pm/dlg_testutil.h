// Shared pieces of the dialog, message box and file dialog tests: a dialog procedure that a test
// scripts with a lambda, an application class for templates, and input helpers. Modal loops run
// on the test thread, so input is injected beforehand (it is routed when the loop takes it) or
// from inside a message the loop dispatches.
#pragma once

#include <functional>
#include <vector>

#include "pm/pmctl.h"
#include "pm/pmdlg.h"
#include "win_testutil.h"

namespace dlgtest {

using wintest::Rec;

inline constexpr ULONG kMarkKey = VK_F24;  // a key no control uses: the dialog records state on it
inline constexpr ULONG kScript = WM_USER + 77;

// The scripted dialog procedure: the hook sees every message first; true means handled.
using Hook = std::function<bool(HWND, ULONG, MPARAM, MPARAM, MRESULT*)>;
inline Hook& CurrentHook() {
  static Hook h;
  return h;
}

inline MRESULT EXPENTRY ScriptedDlgProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MRESULT r = nullptr;
  if (CurrentHook() && CurrentHook()(h, msg, mp1, mp2, &r)) return r;
  return WinDefDlgProc(h, msg, mp1, mp2);
}

inline bool IsMarkKey(ULONG msg, MPARAM mp1, MPARAM mp2) {
  return msg == WM_CHAR && !(SHORT1FROMMP(mp1) & KC_KEYUP) && SHORT2FROMMP(mp2) == kMarkKey;
}

inline USHORT IdOf(HWND h) { return h ? WinQueryWindowUShort(h, QWS_ID) : 0; }

inline POINTL CenterOnScreen(HWND h) {
  RECTL r;
  WinQueryWindowRect(h, &r);
  POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
  WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
  return p;
}

inline void ShiftTab() {
  pm::test::KeyDown(VK_SHIFT);
  pm::test::PressKey(VK_TAB);
  pm::test::KeyUp(VK_SHIFT);
}
inline void Mark() { pm::test::PressKey(kMarkKey); }

// An application class for templates: it records its creation data and answers no dialog code.
struct AppSeen {
  std::vector<uint8_t> ctlData;
  bool created = false;
};
inline AppSeen& Seen() {
  static AppSeen s;
  return s;
}
inline MRESULT EXPENTRY AppProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    Seen().created = true;
    const auto* p = static_cast<const uint8_t*>(mp1);
    Seen().ctlData.assign(p, p + (p ? 8 : 0));
  }
  return WinDefWindowProc(h, msg, mp1, mp2);
}

class DlgTest : public wintest::WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    ASSERT_TRUE(WinRegisterClass(hab, "DlgTestApp", AppProc, 0, 4));
    CurrentHook() = nullptr;
    Seen() = AppSeen{};
  }
  void TearDown() override {
    CurrentHook() = nullptr;
    pm::test::RunUntilIdle();
    WinTest::TearDown();
  }
};

// For dialogs that run their own modal loop: a window of the test whose posted message that loop
// dispatches. By then the dialog exists, so the script can find it (the active window) and aim at it.
class ModalDlgTest : public DlgTest {
 protected:
  void SetUp() override {
    DlgTest::SetUp();
    helper.hook = [this](HWND, ULONG msg, MPARAM, MPARAM, MRESULT*) {
      if (msg != kScript) return false;
      if (script) script(WinQueryActiveWindow(HWND_DESKTOP));
      return true;
    };
    hHelper = Make(helper, HWND_DESKTOP, 0, 0, 50, 50);
    helper.log = nullptr;
  }
  // Runs fn on the dialog once it is up.
  void WhenShown(std::function<void(HWND)> fn) {
    script = std::move(fn);
    WinPostMsg(hHelper, kScript, nullptr, nullptr);
  }
  Rec& helper = NewRec("helper");
  HWND hHelper = 0;
  std::function<void(HWND)> script;
};

}  // namespace dlgtest
