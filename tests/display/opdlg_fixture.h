// The operation dialogs from the shipped OrvXDisp.NLS over a document, driven from inside their
// modal loops. A stand-in preview control records what the dialogs set on it; the settings are
// the fixture's real settings service.
#pragma once

#include <deque>
#include <map>
#include <utility>

#include "commands_fixture.h"
#include "dialogs/dialogs.h"
#include "ks/nls.h"
#include "ks/smi.h"
#include "orv/preview.h"

namespace dlgtest {

using namespace doctest;

// The last value of each property, by the preview's window id.
inline std::map<std::pair<USHORT, USHORT>, LONG> g_preview;
inline MRESULT EXPENTRY PreviewStandIn(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != XMM_PREV_SET) return WinDefWindowProc(h, msg, mp1, mp2);
  g_preview[{WinQueryWindowUShort(h, QWS_ID), SHORT1FROMMP(mp1)}] = LONGFROMMP(mp2);
  return nullptr;
}

// Steps run once the dialog with their id is up; a step that never finds it fails the test.
struct Step {
  USHORT dialog;
  std::function<void(HWND)> run;
};
inline std::deque<Step> g_steps;
inline int g_tries = 0;
inline HWND g_stepper = NULLHANDLE;
inline constexpr ULONG kStep = WM_USER + 77;
inline MRESULT EXPENTRY StepperProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != kStep || g_steps.empty()) return WinDefWindowProc(h, msg, mp1, mp2);
  const HWND dlg = WinWindowFromID(HWND_DESKTOP, g_steps.front().dialog);
  if (dlg && WinIsWindowVisible(dlg)) {
    const Step step = std::move(g_steps.front());
    g_steps.pop_front();
    g_tries = 0;
    step.run(dlg);
  } else if (++g_tries > 20000) {
    ADD_FAILURE() << "dialog " << g_steps.front().dialog << " never came";
    g_steps.clear();
  }
  if (!g_steps.empty()) WinPostMsg(h, kStep, nullptr, nullptr);
  return nullptr;
}

inline LONG Value(HWND dlg, ULONG id) {
  LONG v = -1;
  WinSendDlgItemMsg(dlg, id, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
  return v;
}
inline bool On(HWND dlg, ULONG id) { return SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, nullptr, nullptr)) != 0; }
inline bool Live(HWND dlg, ULONG id) { return WinIsWindowEnabled(WinWindowFromID(dlg, id)); }
inline bool Visible(HWND dlg, ULONG id) { return WinIsWindowVisible(WinWindowFromID(dlg, id)); }
inline std::string Text(HWND dlg, ULONG id) {
  char buf[300] = "";
  WinQueryDlgItemText(dlg, id, sizeof buf, buf);
  return buf;
}
inline LONG Selected(HWND dlg, ULONG id) {
  return SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
}
// As the user does: a click on a button, typing over a field's text, a list entry chosen.
inline void ClickOn(HWND dlg, ULONG id) {
  WinSendDlgItemMsg(dlg, id, BM_CLICK, nullptr, nullptr);
  pm::test::RunUntilIdle();
}
inline void TypeInto(HWND dlg, ULONG id, const char* text) {
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, id));
  WinSendMsg(WinQueryFocus(HWND_DESKTOP), EM_SETSEL, MPFROM2SHORT(0, 0x7fff), nullptr);
  pm::test::TypeText(text);
  pm::test::RunUntilIdle();
}
inline void Choose(HWND dlg, ULONG id, LONG item) {
  WinSendDlgItemMsg(dlg, id, LM_SELECTITEM, MPFROMSHORT(item), MPFROMSHORT(TRUE));
  pm::test::RunUntilIdle();
}
// A number with the national decimal separator.
inline std::string Dec(const char* whole, const char* fraction) { return std::string(whole) + NlsDecimalSeparator() + fraction; }
// Ends the dialog by keyboard: Enter (OK) or Esc (Cancel).
inline void Close(bool ok) {
  pm::test::PressKey(ok ? VK_ENTER : VK_ESC);
  pm::test::RunUntilIdle();
}

class OpDialogTest : public CommandsFixture {
 protected:
  void SetUp() override {
    CommandsFixture::SetUp();
    ASSERT_TRUE(WinRegisterClass(hab, ORV_PREVIEW_CLASS, PreviewStandIn, 0, 0));
    ASSERT_TRUE(RegisterToolbarClasses(hab));
    ASSERT_TRUE(WinRegisterClass(hab, "OpDialogStepper", StepperProc, 0, 0));
    g_stepper = WinCreateWindow(HWND_OBJECT, "OpDialogStepper", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    g_steps.clear();
    g_preview.clear();
  }
  void TearDown() override {
    EXPECT_TRUE(g_steps.empty()) << "steps left over";
    g_steps.clear();
    WinDestroyWindow(g_stepper);
    CommandsFixture::TearDown();
  }

  void When(USHORT dialog, std::function<void(HWND)> run) {
    g_steps.push_back({dialog, std::move(run)});
    WinPostMsg(g_stepper, kStep, nullptr, nullptr);
  }
  // Runs the dialog over the document as its row does; the dialog's result.
  ULONG Run(PFNWP proc, USHORT id) {
    HWND self = doc;
    return WinDlgBox(HWND_DESKTOP, doc, proc, g_displayNls, id, &self);
  }
  std::string Key(const char* key) {
    char value[KS_PROF_VALUE_MAX] = "";
    WinSendMsg(prof, XMM_PROF_QUERYSTRING, MPFROMP(key), MPFROMP(value));
    return value;
  }
  LONG Preview(USHORT window, USHORT property) {
    const auto it = g_preview.find({window, property});
    return it == g_preview.end() ? -1 : it->second;
  }
};

}  // namespace dlgtest
