// The program's dialogs on the headless screen, loaded from the shipped OrvOS.NLS, with a stand-in
// settings service (values in memory, a list of printers with their capability texts, a log of
// what was asked) and scripted steps that run from inside a dialog's modal loop.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ks/cprof.h"
#include "orv/app_state.h"
#include "orv/dialogs.h"
#include "orv/ids.h"
#include "orv/preview.h"
#include "pm/pm.h"
#include "pm/pmtest.h"

namespace dlgapp {

struct Printer {
  std::string name;
  std::string caps;  // the XMM_PROF_PRINTERCAPS text; empty: the query fails
};

struct FakeSettings {
  std::map<std::string, std::string> values;
  std::vector<std::string> writes;  // "Key=value", in order
  std::vector<Printer> printers;
  ULONG current = 0xFFFF;
  std::vector<std::string> calls;  // printer messages: "select 1", "caps -1", "jobprops 0"
};
inline FakeSettings g_fake;

inline MRESULT EXPENTRY FakeSettingsProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  FakeSettings& f = g_fake;
  const LONG count = LONG(f.printers.size());
  switch (msg) {
    case XMM_PROF_QUERYSTRING: {
      auto* out = static_cast<char*>(mp2);
      auto it = f.values.find(static_cast<const char*>(mp1));
      std::snprintf(out, KS_PROF_VALUE_MAX, "%s", it == f.values.end() ? "" : it->second.c_str());
      return MRFROMLONG(it != f.values.end());
    }
    case XMM_PROF_WRITESTRING: {
      const std::string key = static_cast<const char*>(mp1), value = static_cast<const char*>(mp2);
      f.values[key] = value;
      f.writes.push_back(key + "=" + value);
      return MRFROMLONG(1);
    }
    case XMM_PROF_LISTPRINTERS: {
      auto** names = static_cast<PCSZ*>(mp2);
      for (LONG i = 0; i < std::min<LONG>(LONGFROMMP(mp1), count); ++i) names[i] = f.printers[size_t(i)].name.c_str();
      return MRFROMLONG(count);
    }
    case XMM_PROF_QUERYPRINTER: return MRFROMLONG(f.current);
    case XMM_PROF_SELECTPRINTER: {
      const ULONG i = LONGFROMMP(mp1);
      f.calls.push_back("select " + std::to_string(i));
      if (i >= ULONG(count)) return MRFROMLONG(0);
      f.current = i;
      return MRFROMLONG(1);
    }
    case XMM_PROF_PRINTERCAPS: {
      const LONG asked = LONG(LONGFROMMP(mp1)), i = asked == -1 ? LONG(f.current) : asked;
      f.calls.push_back("caps " + std::to_string(asked));
      auto* out = static_cast<char*>(mp2);
      out[0] = 0;
      if (i < 0 || i >= count) return MRFROMLONG(0);
      std::snprintf(out, KS_PROF_VALUE_MAX, "%s", f.printers[size_t(i)].caps.c_str());
      return MRFROMLONG(!f.printers[size_t(i)].caps.empty());
    }
    case XMM_PROF_JOBPROPERTIES:
      f.calls.push_back("jobprops " + std::to_string(LONG(LONGFROMMP(mp1))));
      return MRFROMLONG(1);
    default: return WinDefWindowProc(h, msg, mp1, mp2);
  }
}

inline std::deque<std::function<void(HWND)>> g_steps;
inline std::vector<std::string> g_notices;  // WM_CONTROL to the owner: "id code mp2"
inline constexpr ULONG kStep = WM_USER + 50;
inline MRESULT EXPENTRY HelperProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CONTROL) {
    g_notices.push_back(std::to_string(SHORT1FROMMP(mp1)) + " " + std::to_string(SHORT2FROMMP(mp1)) + " " +
                        std::to_string(uintptr_t(mp2)));
    return nullptr;
  }
  if (msg == kStep && !g_steps.empty()) {
    auto step = std::move(g_steps.front());  // taken first: a step may queue the next one
    g_steps.pop_front();
    step(WinQueryActiveWindow(HWND_DESKTOP));
    return nullptr;
  }
  return WinDefWindowProc(h, msg, mp1, mp2);
}

// Reading and working the items of a dialog.
inline LONG Value(HWND dlg, ULONG id) {
  LONG v = -1;
  WinSendDlgItemMsg(dlg, id, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
  return v;
}
inline std::string Text(HWND dlg, ULONG id) {
  char buf[128] = "";
  WinQueryDlgItemText(dlg, id, sizeof buf, buf);
  return buf;
}
inline LONG Selection(HWND dlg, ULONG id) {
  return SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
}
inline bool Enabled(HWND dlg, ULONG id) { return WinIsWindowEnabled(WinWindowFromID(dlg, id)); }
// Replaces a field's text by typing, as the user does.
inline void TypeInto(HWND dlg, ULONG id, const char* text) {
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, id));
  WinSendMsg(WinQueryFocus(HWND_DESKTOP), EM_SETSEL, MPFROM2SHORT(0, 0x7fff), nullptr);
  pm::test::TypeText(text);
  pm::test::RunUntilIdle();
}
// A choice in a drop-down list by keyboard: Up to its first item, then Down position times.
inline void ChooseByKeys(HWND dlg, ULONG id, int position) {
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, id));
  for (int i = 0; i < 8; ++i) pm::test::PressKey(VK_UP);
  for (int i = 0; i < position; ++i) pm::test::PressKey(VK_DOWN);
  pm::test::RunUntilIdle();
}

class AppDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:1024x768x24")); }
  void SetUp() override {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    const char* bin = std::getenv("ORV_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string nls = std::string(bin) + "/OrvOS.NLS";
    ASSERT_EQ(DosLoadModule(nullptr, 0, nls.c_str(), &g_languageModule), 0u) << nls;
    ASSERT_TRUE(RegisterPreviewClass(hab));
    ASSERT_TRUE(WinRegisterClass(hab, "FakeSettings", FakeSettingsProc, 0, 0));
    ASSERT_TRUE(WinRegisterClass(hab, "DialogTestOwner", HelperProc, 0, 0));
    g_fake = FakeSettings{};
    g_steps.clear();
    g_notices.clear();
    g_settingsWindow =
        WinCreateWindow(HWND_OBJECT, "FakeSettings", "", 0, 0, 0, 0, 0, 0, HWND_TOP, KS_CPROF_ID, nullptr, nullptr);
    owner = WinCreateWindow(HWND_DESKTOP, "DialogTestOwner", "", WS_VISIBLE, 100, 100, 600, 400, 0, HWND_TOP, 1,
                            nullptr, nullptr);
    ASSERT_NE(owner, 0u);
    pm::test::RunUntilIdle();
  }
  void TearDown() override {
    pm::test::RunUntilIdle();
    WinDestroyWindow(owner);
    WinDestroyWindow(g_settingsWindow);
    g_settingsWindow = NULLHANDLE;
    DosFreeModule(g_languageModule);
    g_languageModule = NULLHANDLE;
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }

  // Runs step on the dialog that is active once the next modal loop is up.
  void WhenShown(std::function<void(HWND)> step) {
    g_steps.push_back(std::move(step));
    WinPostMsg(owner, kStep, nullptr, nullptr);
  }

  HAB hab = 0;
  HMQ hmq = 0;
  HWND owner = 0;
};

}  // namespace dlgapp
