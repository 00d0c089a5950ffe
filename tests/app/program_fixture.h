// The program started in-process on the headless screen with its real language module, help
// library and format modules (built beside it), a profile of its own, and stand-in document
// frames: a class that records the messages it is sent and can refuse to close.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "ks/cprof.h"
#include "ks/docmgr.h"
#include "ks/info.h"
#include "orv/app_state.h"
#include "orv/ids.h"
#include "orv/program.h"
#include "pm/pm.h"
#include "pm/pmframe.h"
#include "pm/pmtest.h"

namespace progtest {

namespace fs = std::filesystem;

// Messages a stand-in document window was sent: "ID:MSG mp1".
inline std::vector<std::string> g_docLog;
inline bool g_refuseClose = false;

inline MRESULT EXPENTRY DocProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const USHORT id = WinQueryWindowUShort(WinQueryWindow(h, QW_PARENT), QWS_ID);
  switch (msg) {
    case WM_CLOSE:
      g_docLog.push_back(std::to_string(id) + ":CLOSE");
      if (g_refuseClose) return MRFROMLONG(1);
      WinDestroyWindow(WinQueryWindow(h, QW_PARENT));
      return nullptr;
    case WM_COMMAND:
    case 0x2236:  // XMM_REPLACEIMAGE
    case 0x2237:  // XMM_SETSTATE
      g_docLog.push_back(std::to_string(id) + ":" + std::to_string(msg) + " " +
                         std::to_string(uintptr_t(PVOIDFROMMP(mp1))));
      return nullptr;
    default: return WinDefWindowProc(h, msg, mp1, mp2);
  }
}

// Frames' WM_COMMAND reaches their client, as the display module's frames pass it on.
class ProgramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("orvprog-" + std::to_string(getpid()));
    fs::create_directories(dir);
    setenv("PM_USER_PROFILE", (dir / "user.ini").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ASSERT_TRUE(pm::test::Start("headless:1024x768x24"));
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    const char* bin = std::getenv("ORV_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    std::snprintf(nlsPath, sizeof nlsPath, "%s/OrvOS.NLS", bin);
    ASSERT_EQ(DosLoadModule(nullptr, 0, nlsPath, &g_languageModule), 0u) << nlsPath;
    ASSERT_TRUE(WinRegisterClass(hab, "ProgTestDoc", DocProc, 0, 0));
    const char* argv[] = {"OrvOS"};
    ASSERT_EQ(StartProgram(hab, FilterCommandLine(1, argv), nlsPath), 0);
    pm::test::RunUntilIdle();
  }
  static void TearDownTestSuite() {
    EndProgram();
    DosFreeModule(g_languageModule);
    g_languageModule = NULLHANDLE;
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    fs::remove_all(dir);
  }
  void SetUp() override {
    g_docLog.clear();
    g_refuseClose = false;
  }
  void TearDown() override {
    g_refuseClose = false;
    for (HWND f : frames)
      if (WinIsWindow(hab, f)) WinDestroyWindow(f);
    frames.clear();
    pm::test::RunUntilIdle();
  }

  // A document frame in the main client with the given window id and title, on top.
  HWND AddFrame(USHORT id, const char* title = "") {
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND client = 0;
    HWND f = WinCreateStdWindow(g_mainClient, WS_VISIBLE, &fcf, "ProgTestDoc", title, 0, 0, 0, &client);
    WinSetWindowUShort(f, QWS_ID, id);
    WinSetWindowPos(f, HWND_TOP, 10, 10, 200, 150, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    frames.push_back(f);
    return f;
  }

  static std::string Setting(const char* key) {
    char value[KS_PROF_VALUE_MAX] = "";
    WinSendMsg(g_settingsWindow, XMM_PROF_QUERYSTRING, MPFROMP(key), MPFROMP(value));
    return value;
  }
  static void SetSetting(const char* key, const char* value) {
    WinSendMsg(g_settingsWindow, XMM_PROF_WRITESTRING, MPFROMP(key), MPFROMP(value));
  }
  static HWND Descendant(HWND w, USHORT id) {
    HENUM e = WinBeginEnumWindows(w);
    HWND found = 0;
    for (HWND c; !found && (c = WinGetNextWindow(e));)
      found = WinQueryWindowUShort(c, QWS_ID) == id ? c : Descendant(c, id);
    WinEndEnumWindows(e);
    return found;
  }
  static std::string StatusMessage() {
    char text[256] = "";
    WinQueryWindowText(Descendant(WinWindowFromID(g_mainFrame, ID_STATUSLINE), INFO_MESSAGE), sizeof text, text);
    return text;
  }
  static std::string String(ULONG id) {
    char text[256] = "";
    WinLoadString(0, g_languageModule, id, sizeof text, text);
    return text;
  }
  // Runs the main thread's messages until the condition holds; a generous guard fails the test
  // rather than hanging it (work of the I/O worker arrives as sent messages).
  void PumpUntil(const std::function<bool()>& done) {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      QMSG m;
      if (WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE)) {
        if (m.msg != WM_QUIT) WinDispatchMsg(hab, &m);
        continue;
      }
      ASSERT_LT(std::chrono::steady_clock::now(), guard) << "the condition never held";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  static HWND MenuBar() { return WinWindowFromID(g_mainFrame, FID_MENU); }

  static inline fs::path dir;
  static inline HAB hab = 0;
  static inline HMQ hmq = 0;
  static inline char nlsPath[ORV_PATH_MAX] = "";
  std::vector<HWND> frames;
};

}  // namespace progtest
